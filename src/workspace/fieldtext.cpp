/*
 * Converts between a field's stored value and the text of an edit box. The two directions differ
 * on purpose: showing works from the type of the value, storing from the type of the field, since
 * typed text carries no type of its own. Text that cannot be read comes back as an error naming
 * the field.
 */
#include "workspace/fieldtext.h"

#include <QLocale>

namespace workspace {

namespace {

// Only blanks at the end go; leading blanks belong to the text.
QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

platform::Error unreadable(const dbase::FieldInfo &field, const QString &text, const char *what)
{
    return platform::makeError(platform::Error::Code::Invalid,
        QStringLiteral("field %1: \"%2\" is not %3").arg(field.name, text, QLatin1String(what)));
}

} // namespace

QString valueText(const dbase::Value &value)
{
    return withoutTrailingBlanks(value.toString());
}

QString fieldBoxText(const dbase::FieldInfo &field, const dbase::Value &value, bool numberFormat)
{
    if (value.isNull())
        return {};
    if (value.type() == dbase::Value::Type::Number) {
        // With two decimals 12.5 is shown as 12.50; QString::number writes a point whatever the
        // system's locale.
        if (numberFormat && field.decimals > 0)
            return QString::number(value.toDouble(), 'f', field.decimals);
        return value.toString();
    }
    if (value.type() == dbase::Value::Type::Text)
        return withoutTrailingBlanks(value.toString());
    return value.toString();
}

platform::Result<dbase::Value> fieldBoxValue(const dbase::FieldInfo &field, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return dbase::Value();
    switch (field.type) {
    case 'N':
    case 'F': {
        bool ok = false;
        const double number = QLocale::c().toDouble(trimmed, &ok);
        // The C locale takes a comma as a thousands separator, so 1,234.56 would be read as
        // 1234.56; any comma is therefore refused.
        if (!ok || trimmed.contains(QLatin1Char(',')))
            return unreadable(field, text, "a number");
        return dbase::Value(number);
    }
    case 'L': {
        const QString upper = trimmed.toUpper();
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("T") || upper == QLatin1String("Y"))
            return dbase::Value(true);
        if (upper == QLatin1String("FALSE") || upper == QLatin1String("F") || upper == QLatin1String("N"))
            return dbase::Value(false);
        return unreadable(field, text, "True or False");
    }
    case 'D': {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return unreadable(field, text, "a date");
        return dbase::Value(date);
    }
    default:
        // Uses the untrimmed text, so " AB " is stored as " AB".
        return dbase::Value(withoutTrailingBlanks(text));
    }
}

} // namespace workspace
