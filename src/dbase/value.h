#pragma once

#include <QDate>
#include <QString>

#include <variant>

namespace dbase {

// One field's value as the program sees it. A blank field reads as Null.
class Value
{
public:
    enum class Type { Null, Text, Number, Logical, Date };

    Value() = default;
    Value(const QString &text)
        : m_data(text)
    {
    }
    Value(const char *text)
        : m_data(QString::fromUtf8(text))
    {
    }
    Value(double number)
        : m_data(number)
    {
    }
    Value(int number)
        : m_data(double(number))
    {
    }
    Value(bool logical)
        : m_data(logical)
    {
    }
    Value(const QDate &date)
        : m_data(date)
    {
    }

    // Text read from a table: its code-page bytes, kept as they are and decoded when asked for, so
    // reading a short text allocates nothing.
    static Value fromStoredText(const char *bytes, qsizetype length);

    Type type() const { return m_data.index() == storedTextIndex ? Type::Text : Type(m_data.index()); }
    bool isNull() const { return m_data.index() == 0; }

    // Conversions as the program uses them: Null reads as "" / 0 / false / an invalid date.
    QString toString() const;
    double toDouble() const;
    bool toBool() const;
    QDate toDate() const;

    bool operator==(const Value &other) const;

private:
    friend class StoredFieldReader; // builds stored texts in place, for the loops over whole tables
    // Up to 30 bytes of code-page text, the usual field of a price list.
    struct StoredText
    {
        static constexpr int capacity = 30;
        char bytes[capacity];
        quint8 length;
    };
    static constexpr size_t storedTextIndex = 5;
    explicit Value(std::in_place_type_t<StoredText> tag)
        : m_data(tag)
    {
    }
    std::variant<std::monostate, QString, double, bool, QDate, StoredText> m_data;
};

// A column of a table: name, dBASE type letter (C, N, F, L, D, M), width and decimals.
struct FieldInfo
{
    QString name;
    char type = 'C';
    int length = 0;
    int decimals = 0;

    bool operator==(const FieldInfo &other) const = default;
};

} // namespace dbase
