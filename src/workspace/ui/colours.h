#pragma once

#include <QColor>

#include <cstdint>

namespace workspace {

// 0x00BBGGRR to a QColor; the top byte is ignored.
QColor fromWindowsColour(std::uint32_t bbggrr);
// A QColor back to 0x00BBGGRR (alpha dropped).
std::uint32_t toWindowsColour(const QColor &colour);

} // namespace workspace
