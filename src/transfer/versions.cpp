/*
 * Turns version texts into single numbers that can be compared, and words the outcome for the
 * user. newerVersionOnServer parses strictly and returns an error for text it cannot read, whereas
 * markStorePrograms compares the stored texts for equality only. listMask stands apart and packs
 * three choices into one number.
 */
#include "transfer/versions.h"

#include "resources/strings.h"
#include "resources/version.h"

namespace transfer {

using platform::Error;
using platform::makeError;
using platform::Result;

namespace {

// A decimal number and nothing else: blanks at either end, an optional sign, digits with at most one
// decimal point, at least one digit.
std::optional<double> decimalNumber(const QString &text)
{
    const QString part = text.trimmed();
    qsizetype i = 0;
    if (i < part.size() && (part[i] == QLatin1Char('+') || part[i] == QLatin1Char('-')))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = part.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QString catalogueProgramName()
{
    return QStringLiteral("Dexalon");
}

QString runningVersionText()
{
    return resources::programVersionText();
}

// 2.3.10 becomes 2 * 365 + 3 * 31 + 10 = 833. For whole, non-negative parts the order is that of
// the versions while c stays below 31 and b * 31 + c below 365.
double versionNumber(double a, double b, double c)
{
    return a * 365 + b * 31 + c;
}

Result<double> versionNumber(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1Char('.'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('.'), first + 1);
    if (second < 0)
        return makeError(Error::Code::Invalid, QStringLiteral("version \"%1\" has no two dots").arg(text));
    const std::optional<double> a = decimalNumber(text.left(first));
    const std::optional<double> b = decimalNumber(text.mid(first + 1, second - first - 1));
    const std::optional<double> c = decimalNumber(text.mid(second + 1));
    if (!a || !b || !c)
        return makeError(Error::Code::Invalid, QStringLiteral("version \"%1\" is not numbers").arg(text));
    return versionNumber(*a, *b, *c);
}

Result<bool> newerVersionOnServer(const QString &serverText, int major, int minor, int revision)
{
    const Result<double> server = versionNumber(serverText);
    if (!server)
        return server.error();
    // Strictly greater, so an equal version is not offered.
    return *server > versionNumber(major, minor, revision);
}

QString offerText(int base, const QString &runningVersion)
{
    return resources::loadString(base, 65) + QStringLiteral("\nVersion: ") + runningVersion
        + QStringLiteral("\n\n") + resources::loadString(base, 66);
}

LabelMarks markStorePrograms(const VersionTable &astrVersions, int base)
{
    const auto mark = [&](int row, const QString &name) {
        const QString &server = astrVersions[size_t(row)][serverColumn];
        // Any difference marks the label, even when the server's version is the older one. Equal
        // texts give no mark and no new caption.
        if (server == astrVersions[size_t(row)][installedColumn])
            return LabelMark { false, std::nullopt };
        return LabelMark { true,
            name + QLatin1Char(' ') + server + QLatin1Char(' ') + resources::loadString(base, 64) };
    };
    return { mark(catalogueProgramRow, catalogueProgramName()),
        mark(accountingProgramRow, resources::loadString(base, 48)) };
}

int listMask(bool updateLists, bool selectedLists, bool listsContaining)
{
    // The choices weigh 1, 2 and 4, so each combination has its own number from 0 to 7: the first
    // and third together give 5.
    return int(updateLists) + 2 * int(selectedLists) + 4 * int(listsContaining);
}

} // namespace transfer
