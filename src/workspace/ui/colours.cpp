/*
 * Converts colours between QColor and a number with red in the low byte: 0x800002 is red 2, green
 * 0, blue 128.
 */
#include "workspace/ui/colours.h"

namespace workspace {

QColor fromWindowsColour(std::uint32_t bbggrr)
{
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

std::uint32_t toWindowsColour(const QColor &colour)
{
    return std::uint32_t(colour.red()) | (std::uint32_t(colour.green()) << 8)
        | (std::uint32_t(colour.blue()) << 16);
}

} // namespace workspace
