#include "startup/settings.h"

#include "platform/lenientnumber.h"
#include "startup/appstate.h"
#include "startup/defaults.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <optional>

namespace startup {

namespace {

// The integer value of a text: the text read as a number and rounded, halves to even; nothing when
// the text is no number or lies beyond a 16-bit integer.
std::optional<qint16> integerValue(const QString &text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    const qint64 rounded = platform::roundHalfEven(number);
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

// The numeric value of a text as the program has always read typed numbers: what the text begins
// with, 0 when nothing.
double numericValue(const QString &text)
{
    return platform::readLenientNumber(text);
}

// A stored split fraction the panes can show; any other (0 included, as no number reads as 0) gives
// the default. Written so that a NaN gives the default too.
float showableFraction(float value, float low, float high, float fallback)
{
    return value >= low && value <= high ? value : fallback;
}

} // namespace

QString FixDecimal(const QString &strValue)
{
    QString result = strValue;
    const qsizetype comma = result.indexOf(QLatin1Char(','));
    if (comma >= 0)
        result[comma] = QLatin1Char('.');
    return result;
}

void ReadSettings(AppState &state, const CRegSettings::Rows &rows)
{
    for (const auto &row : rows) {
        const QString &name = row[0];
        const QString &data = row[1];
        if (name == QLatin1String("Nation")) {
            if (const auto value = integerValue(data))
                state.giLang = *value;
        } else if (name == QLatin1String("Drive")) {
            state.gsDrive = data;
        } else if (name == QLatin1String("Selection")) {
            if (const auto value = integerValue(data))
                state.giClearSel = *value;
        } else if (name == QLatin1String("Format")) {
            if (const auto value = integerValue(data))
                state.giSaveLayout = *value;
        } else if (name == QLatin1String("Width")) {
            state.gsngWidth = float(numericValue(FixDecimal(data)));
        } else if (name == QLatin1String("Height")) {
            state.gsngHeight = float(numericValue(FixDecimal(data)));
        } else if (name == QLatin1String("Instal")) {
            if (const auto value = integerValue(data))
                state.giInstal = *value;
        } else if (name == QLatin1String("IP")) {
            state.gsIP = data;
        } else if (name == QLatin1String("Port")) {
            // A port beyond the range of TCP ports counts as missing.
            const qint64 port = platform::roundHalfEven(numericValue(data));
            state.giPort = port >= 0 && port <= 65535 ? int(port) : 0;
        }
    }
}

void ApplyDefaults(AppState &state)
{
    if (state.gsDrive.isEmpty())
        state.gsDrive = defaultDrive();
    state.gsngHeight
        = showableFraction(state.gsngHeight, minHeightFraction, maxHeightFraction, defaultHeight);
    if (state.gsIP.isEmpty())
        state.gsIP = defaultServerHost();
    if (state.giLang < 1000)
        state.giLang = defaultLanguage;
    state.gsngWidth = showableFraction(state.gsngWidth, minWidthFraction, maxWidthFraction, defaultWidth);
    if (state.giPort == 0)
        state.giPort = defaultPort;
}

void LoadSettings(AppState &state)
{
    Q_ASSERT(state.goReg);
    ReadSettings(state, state.goReg->GetAllSettings(state.gsRegKey, 0));
    ApplyDefaults(state);
}

QString fractionText(double value)
{
    // Seven significant digits, as a single-precision value has; the locale's separator, then
    // FixDecimal, so the stored text always has a point.
    return FixDecimal(QLocale().toString(float(value), 'g', 7).remove(QLocale().groupSeparator()));
}

void SaveSettings(AppState &state, const std::function<std::optional<PaneGeometry>()> &panes)
{
    Q_ASSERT(state.goReg);
    CRegSettings &reg = *state.goReg;
    const QString &key = state.gsRegKey;
    reg.SaveSetting(key, QStringLiteral("Nation"), QString::number(state.giLang));
    reg.SaveSetting(key, QStringLiteral("Drive"), state.gvRepTravail.left(2));
    reg.SaveSetting(key, QStringLiteral("Selection"), QString::number(state.giClearSel));
    reg.SaveSetting(key, QStringLiteral("Format"), QString::number(state.giSaveLayout));

    double width = state.gsngWidth;
    double height = state.gsngHeight;
    if (state.giSaveLayout == 1 && panes) {
        if (const auto geometry = panes();
            geometry && geometry->scaleWidth > 0 && geometry->scaleHeight > 0) {
            // A split dragged on a large screen may lie beyond what every screen shows; the nearest
            // fraction that is shown is kept, rather than one the next start would replace.
            width = std::clamp((geometry->pane0Width + 40) / geometry->scaleWidth, double(minWidthFraction),
                double(maxWidthFraction));
            height = std::clamp((geometry->pane2Top - 40) / geometry->scaleHeight, double(minHeightFraction),
                double(maxHeightFraction));
        }
    }
    reg.SaveSetting(key, QStringLiteral("Width"), fractionText(width));
    reg.SaveSetting(key, QStringLiteral("Height"), fractionText(height));

    reg.SaveSetting(key, QStringLiteral("Instal"), QString::number(state.giInstal));
    reg.SaveSetting(key, QStringLiteral("IP"), state.gsIP);
    reg.SaveSetting(key, QStringLiteral("Port"), QString::number(state.giPort));
}

} // namespace startup
