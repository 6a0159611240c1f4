/*
 * Builds and parses the string keys that tie tree nodes to price-list positions and catalogue
 * codes.
 */
#include "workspace/treekeys.h"

namespace workspace {

namespace {
constexpr int shortKeyLimit = 1000;
}

QString listKey(int position)
{
    // Zero-filling to three digits: position 7 gives "L007", position 1000 gives "L1000.".
    if (position < shortKeyLimit)
        return QStringLiteral("L%1").arg(position, 3, 10, QLatin1Char('0'));
    return QStringLiteral("L%1.").arg(position);
}

QString leafKey(int position, int counter)
{
    return listKey(position) + QString::number(counter);
}

int positionFromKey(const QString &key)
{
    if (key.size() < 4 || key.at(0) != QLatin1Char('L'))
        return -1;
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    // For "L1000.0" the dot is at 5, so the four characters "1000" are taken and the counter is
    // dropped.
    const QStringView digits = dot < 0 ? QStringView(key).mid(1, 3) : QStringView(key).mid(1, dot - 1);
    if (digits.isEmpty())
        return -1;
    // isDigit also accepts digits of other scripts, hence the second test.
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
    bool ok = false;
    const int position = digits.toInt(&ok);
    // A dotted position below 1000 is refused because listKey makes none.
    if (!ok || (dot >= 0 && position < shortKeyLimit))
        return -1;
    return position;
}

QString catalogueKey(const QString &code)
{
    return QLatin1Char('C') + code.rightJustified(3, QLatin1Char(' '));
}

QString codeFromCatalogueKey(const QString &key)
{
    QString code = key.mid(1);
    code.remove(QLatin1Char(' '));
    return code;
}

} // namespace workspace
