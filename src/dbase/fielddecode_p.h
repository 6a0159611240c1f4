#pragma once

#include "dbase/value.h"

#include <QDate>
#include <QtAlgorithms>
#include <QtEndian>

#include <charconv>
#include <cstring>

namespace dbase {

inline int daysInMonth(int year, int month)
{
    static constexpr int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

inline bool allOf(const char *bytes, int length, char c)
{
    for (int i = 0; i < length; ++i) {
        if (bytes[i] != c)
            return false;
    }
    return length > 0;
}

// A number as dBASE stores it: blanks, a sign, digits with one decimal point, an exponent for F,
// blanks. Blanks alone (or the stars some tools write for "no value") read as no number.
enum class NumberText { Blank, Number, Invalid };

inline NumberText readNumber(const char *bytes, int length, double *result)
{
    int begin = 0;
    int end = length;
    while (begin < end && (bytes[begin] == ' ' || bytes[begin] == '\0'))
        ++begin;
    while (end > begin && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    if (begin == end || (bytes[begin] == '*' && allOf(bytes + begin, end - begin, '*')))
        return NumberText::Blank;
    int i = begin;
    const bool negative = bytes[i] == '-';
    if (bytes[i] == '+' || bytes[i] == '-')
        ++i;
    // The whole digits, then the decimals after one point. Past 19 digits the mantissa no longer
    // holds the number, but then the text is read the long way below.
    quint64 mantissa = 0;
    const int wholeStart = i;
    while (i < end && uchar(bytes[i] - '0') < 10) {
        mantissa = mantissa * 10 + quint64(bytes[i] - '0');
        ++i;
    }
    int fractionDigits = 0;
    const bool point = i < end && bytes[i] == '.';
    if (point) {
        const int fractionStart = ++i;
        while (i < end && uchar(bytes[i] - '0') < 10) {
            mantissa = mantissa * 10 + quint64(bytes[i] - '0');
            ++i;
        }
        fractionDigits = i - fractionStart;
    }
    const int digits = i - wholeStart - (point ? 1 : 0);
    if (digits == 0)
        return NumberText::Invalid;
    bool exponent = false;
    if (i < end && (bytes[i] == 'e' || bytes[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < end && (bytes[i] == '+' || bytes[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < end && bytes[i] >= '0' && bytes[i] <= '9') {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return NumberText::Invalid;
    }
    if (i != end)
        return NumberText::Invalid;
    // The usual field (at most 15 digits, few decimals): the digits as a whole number, exactly a
    // double, over an exact power of ten gives the correctly rounded value, as a full parse would.
    static constexpr double powersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    if (!exponent && digits <= 15 && fractionDigits <= 22) {
        const double number = double(mantissa) / powersOfTen[fractionDigits];
        *result = negative ? -number : number;
        return NumberText::Number;
    }
    const char *first = bytes + begin + (bytes[begin] == '+' ? 1 : 0);
    double number = 0;
    const auto parsed = std::from_chars(first, bytes + end, number);
    if (parsed.ec != std::errc() || parsed.ptr != bytes + end)
        return NumberText::Invalid;
    *result = number;
    return NumberText::Number;
}

// The length of a text field's bytes without the blanks and NULs that pad it. Wide fields are
// mostly padding, so it is skipped a word at a time: a byte is padding when its bits other than
// 0x20 are all clear.
inline int paddedTextEnd(const char *bytes, int length)
{
    constexpr quint64 padding = 0x2020202020202020ull;
    constexpr quint64 low7 = 0x7F7F7F7F7F7F7F7Full;
    int end = length;
    while (end >= 32) {
        const char *at = bytes + end - 32;
        const quint64 any = (qFromUnaligned<quint64>(at) | qFromUnaligned<quint64>(at + 8)
                                | qFromUnaligned<quint64>(at + 16) | qFromUnaligned<quint64>(at + 24))
            & ~padding;
        if (any != 0)
            break;
        end -= 32;
    }
    while (end >= 8) {
        const quint64 word = qFromLittleEndian<quint64>(bytes + end - 8) & ~padding;
        if (word != 0) {
            // The last byte is the word's most significant: mark the top bit of each byte that
            // is not padding and count the padding bytes above the highest mark.
            const quint64 marks = (((word & low7) + low7) | word) & ~low7;
            return end - int(qCountLeadingZeroBits(marks)) / 8;
        }
        end -= 8;
    }
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    return end;
}

// Where a field lies in a record and how it is read, packed for the loops that read every field
// of every record.
struct StoredField
{
    int offset = 0; // of its bytes from the record's start (the deleted flag)
    quint16 length = 0;
    char type = 'C';
    quint8 decimals = 0;

    StoredField() = default;
    StoredField(const FieldInfo &field, int offsetInRecord)
        : offset(offsetInRecord)
        , length(quint16(field.length))
        , type(field.type)
        , decimals(quint8(field.decimals))
    {
    }
};

// decodeField() itself, inline for the loops that read every field of every record: the value of
// the field's bytes, `bytes` pointing at the field's first (types C, N, F, L and D; Null for M).
Q_ALWAYS_INLINE Value decodeStoredField(const StoredField &field, const char *bytes)
{
    const int length = field.length;
    switch (field.type) {
    case 'C': {
        const int end = paddedTextEnd(bytes, length);
        if (end == 0)
            return {};
        return Value::fromStoredText(bytes, end);
    }
    case 'N':
    case 'F': {
        double number = 0;
        if (readNumber(bytes, length, &number) == NumberText::Number)
            return Value(number);
        return {};
    }
    case 'L':
        switch (bytes[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return Value(true);
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return Value(false);
        default:
            return {};
        }
    case 'D': {
        if (length < 8)
            return {};
        int parts[3] = { 0, 0, 0 };
        const int widths[3] = { 4, 2, 2 };
        int at = 0;
        for (int p = 0; p < 3; ++p) {
            for (int i = 0; i < widths[p]; ++i, ++at) {
                const char c = bytes[at];
                if (c < '0' || c > '9')
                    return {};
                parts[p] = parts[p] * 10 + (c - '0');
            }
        }
        const int year = parts[0];
        const int month = parts[1];
        const int day = parts[2];
        if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
            return {};
        // The Julian day of a date of the Gregorian calendar, as QDate counts it, without QDate's
        // general calendar machinery, which cost more than the rest of a row's dates together.
        const int a = (14 - month) / 12;
        const qint64 y = qint64(year) + 4800 - a;
        const int m = month + 12 * a - 3;
        return Value(
            QDate::fromJulianDay(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045));
    }
    default:
        return {};
    }
}

} // namespace dbase
