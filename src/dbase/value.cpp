#include "dbase/value.h"

namespace dbase {

QString Value::toString() const
{
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Text:
        return std::get<QString>(m_data);
    case Type::Number:
        return QString::number(std::get<double>(m_data), 'g', 15);
    case Type::Logical:
        return std::get<bool>(m_data) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Date:
        return std::get<QDate>(m_data).toString(Qt::ISODate);
    }
    return {};
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Text: {
        bool ok = false;
        const double number = std::get<QString>(m_data).trimmed().toDouble(&ok);
        return ok ? number : 0.0;
    }
    case Type::Number:
        return std::get<double>(m_data);
    case Type::Logical:
        // A true logical counts as -1, as the store system's programs have it.
        return std::get<bool>(m_data) ? -1.0 : 0.0;
    case Type::Null:
    case Type::Date:
        return 0.0;
    }
    return 0.0;
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Text: {
        const QString text = std::get<QString>(m_data).trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("T")
            || text == QLatin1String("t") || text == QLatin1String("Y") || text == QLatin1String("y"))
            return true;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok && number != 0.0;
    }
    case Type::Number:
        return std::get<double>(m_data) != 0.0;
    case Type::Logical:
        return std::get<bool>(m_data);
    case Type::Null:
    case Type::Date:
        return false;
    }
    return false;
}

QDate Value::toDate() const
{
    switch (type()) {
    case Type::Date:
        return std::get<QDate>(m_data);
    case Type::Text: {
        const QString text = std::get<QString>(m_data).trimmed();
        QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        return date;
    }
    case Type::Null:
    case Type::Number:
    case Type::Logical:
        return {};
    }
    return {};
}

} // namespace dbase
