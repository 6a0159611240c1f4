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

    Type type() const { return Type(m_data.index()); }
    bool isNull() const { return m_data.index() == 0; }

    // Conversions as the program uses them: Null reads as "" / 0 / false / an invalid date.
    QString toString() const;
    double toDouble() const;
    bool toBool() const;
    QDate toDate() const;

    bool operator==(const Value &other) const = default;

private:
    std::variant<std::monostate, QString, double, bool, QDate> m_data;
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
