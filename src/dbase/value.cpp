/*
 * Builds field values from stored bytes, compares them and converts them between types. A text is
 * held either as raw code-page bytes or as a decoded QString, and type() reports both as Text. The
 * text conversions go through toString(), which decodes stored bytes anew on each call. No
 * conversion reports a failure: a text that cannot be read gives 0, false or an invalid date.
 */
#include "dbase/value.h"

#include "dbase/codepage.h"

#include <cstring>

namespace dbase {

Value Value::fromStoredText(const char *bytes, qsizetype length)
{
    // One object returned from every path, so it is built in the caller's place.
    Value value;
    // A text of 30 bytes stays inline and one of 31 is decoded at once. This test also keeps the
    // copy below inside the array and the length within a quint8.
    if (length > StoredText::capacity) {
        value.m_data.emplace<QString>(decodeText(bytes, length));
    } else {
        StoredText &text = value.m_data.emplace<StoredText>();
        std::memcpy(text.bytes, bytes, size_t(length));
        text.length = quint8(length);
    }
    return value;
}

bool Value::operator==(const Value &other) const
{
    // Nothing is converted for a comparison, so the number 1 and the text "1" differ.
    if (type() != other.type())
        return false;
    if (type() == Type::Text) {
        // Two stored texts compare without decoding; if only one side is stored, both are compared
        // as decoded text.
        const auto *mine = std::get_if<StoredText>(&m_data);
        const auto *theirs = std::get_if<StoredText>(&other.m_data);
        if (mine && theirs)
            return mine->length == theirs->length
                && std::memcmp(mine->bytes, theirs->bytes, mine->length) == 0;
        return toString() == other.toString();
    }
    // Both sides hold the same type here, so std::get cannot throw; two Nulls fall through to
    // true.
    switch (type()) {
    case Type::Number:
        return std::get<double>(m_data) == std::get<double>(other.m_data);
    case Type::Logical:
        return std::get<bool>(m_data) == std::get<bool>(other.m_data);
    case Type::Date:
        return std::get<QDate>(m_data) == std::get<QDate>(other.m_data);
    case Type::Null:
    case Type::Text:
        break;
    }
    return true;
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Text:
        if (const auto *stored = std::get_if<StoredText>(&m_data))
            return decodeText(stored->bytes, stored->length);
        return std::get<QString>(m_data);
    case Type::Number:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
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
        // The whole trimmed text must be a number: " 12.5 " gives 12.5, "12x" gives 0.
        const double number = toString().trimmed().toDouble(&ok);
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
        const QString text = toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("T")
            || text == QLatin1String("t") || text == QLatin1String("Y") || text == QLatin1String("y"))
            return true;
        // Other texts count by their number: "-1" is true, while "0" and "yes" are false.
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
        const QString text = toString().trimmed();
        // "2024-03-15" is read here, "20240315" by the second attempt.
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
