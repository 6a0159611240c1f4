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

} // namespace startup
