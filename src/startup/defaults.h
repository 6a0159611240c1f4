#pragma once

#include <QString>

namespace startup {

// Defaults of the settings, applied after the settings are read.
inline QString defaultDrive()
{
    return QStringLiteral("C:");
}
inline QString defaultServerHost()
{
    return QStringLiteral("localhost");
}
constexpr int defaultPort = 2001;
constexpr float defaultWidth = 0.56f;
constexpr float defaultHeight = 0.37f;
constexpr int defaultLanguage = 1000;

// The split fractions the main window's panes can show. The splitter bars may be dragged no nearer
// to the window's edges than 365 twips left and 600 right (vertical bar) and 2050 twips from the top
// and 1000 from the bottom (horizontal bar); on the smallest work area the window is laid out over,
// 800 x 600 pixels (12000 x 9000 twips), the bar of a fraction lies at W x fraction - 45 (vertical)
// and H x fraction - 50 (horizontal), so these fractions keep both bars within their limits. A
// fraction outside them leaves a pane without room (a blank window, or bars out of reach).
constexpr float minWidthFraction = 0.04f;
constexpr float maxWidthFraction = 0.95f;
constexpr float minHeightFraction = 0.24f;
constexpr float maxHeightFraction = 0.89f;

} // namespace startup
