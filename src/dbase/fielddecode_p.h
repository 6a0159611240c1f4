#pragma once

#include "dbase/value.h"

#include <QDate>
#include <QtAlgorithms>
#include <QtEndian>

#include <array>
#include <bit>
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

// The bytes of a field of 1 to 8 bytes as one word with the field's last byte on top (the most
// significant) and blanks below its first: the field right-aligned in 8 bytes, read without
// touching a byte outside it.
Q_ALWAYS_INLINE quint64 rightAlignedWord(const char *bytes, int length)
{
    constexpr quint64 blanks = 0x2020202020202020ull;
    if (length >= 4) {
        const quint64 low = qFromLittleEndian<quint32>(bytes);
        const quint64 high = qFromLittleEndian<quint32>(bytes + length - 4);
        const int below = 8 * (8 - length);
        const quint64 blanksBelow = below == 0 ? 0 : blanks >> (64 - below);
        return high << 32 | low << below | blanksBelow;
    }
    quint64 word = blanks >> 24; // bytes 0-4
    word |= quint64(uchar(length >= 3 ? bytes[0] : ' ')) << 40;
    word |= quint64(uchar(length >= 2 ? bytes[length - 2] : ' ')) << 48;
    return word | quint64(uchar(bytes[length - 1])) << 56;
}

// The number as readNumber() reads it, for the text nearly every field holds: right-aligned in at
// most 8 bytes, blanks, an optional minus, at least one digit, then a point and exactly `decimals`
// digits (no point for none). Read from one word without a branch on the bytes; any other text
// (and more than 6 decimals) gives false, and readNumber() then reads it the long way.
Q_ALWAYS_INLINE bool readAlignedNumber(
    const char *bytes, int length, int decimals, NumberText *kind, double *result)
{
    if (length < 1 || length > 8 || decimals < 0 || decimals > 6)
        return false;
    // The word's bytes by the number of decimals: the decimals (top), the point below them, the
    // whole part below the point.
    struct Shape
    {
        quint64 fraction;
        quint64 point;
        quint64 whole;
        int wholeShift; // moves the whole digits up over the point
        double scale;
    };
    static constexpr Shape shapes[7] = {
        { 0, 0, ~0ull, 0, 1e0 },
        { 0xFF00000000000000ull, 0x00FF000000000000ull, 0x0000FFFFFFFFFFFFull, 8, 1e1 },
        { 0xFFFF000000000000ull, 0x0000FF0000000000ull, 0x000000FFFFFFFFFFull, 8, 1e2 },
        { 0xFFFFFF0000000000ull, 0x000000FF00000000ull, 0x00000000FFFFFFFFull, 8, 1e3 },
        { 0xFFFFFFFF00000000ull, 0x00000000FF000000ull, 0x0000000000FFFFFFull, 8, 1e4 },
        { 0xFFFFFFFFFF000000ull, 0x0000000000FF0000ull, 0x000000000000FFFFull, 8, 1e5 },
        { 0xFFFFFFFFFFFF0000ull, 0x000000000000FF00ull, 0x00000000000000FFull, 8, 1e6 },
    };
    constexpr quint64 blanks = 0x2020202020202020ull;
    constexpr quint64 highBits = 0x8080808080808080ull;
    const Shape &shape = shapes[decimals];
    const quint64 word = rightAlignedWord(bytes, length);
    if (word == blanks) {
        *kind = NumberText::Blank;
        return true;
    }
    // A digit's byte xor '0' is its value, below 10; the high bit of each byte of `other` marks a
    // byte that is not a digit.
    const quint64 values = word ^ 0x3030303030303030ull;
    const quint64 other = (((values & ~highBits) + 0x7676767676767676ull) | values) & highBits;
    if (((other & shape.fraction) | ((word ^ 0x2E2E2E2E2E2E2E2Eull) & shape.point)) != 0)
        return false;
    // Below the whole digits (up to the highest byte of the whole part that is not a digit) only
    // blanks, or blanks and a minus on top.
    const int restBits = std::bit_width(other & shape.whole);
    if (restBits == int(std::bit_width(shape.whole)))
        return false; // no whole digit
    const quint64 rest = (quint64(1) << restBits) - 1;
    const quint64 restDiff = (word ^ blanks) & rest;
    const bool negative = restDiff != 0;
    if (negative && restDiff != quint64(' ' ^ '-') << (restBits - 8))
        return false;
    // The digits' values side by side without the point, the last on top, zeros below: eight
    // digits combined pairwise, then in fours, into one whole number.
    quint64 number = (values & shape.fraction) | (values & shape.whole & ~rest) << shape.wholeShift;
    number = number * 10 + (number >> 8);
    number = (((number & 0x000000FF000000FFull) * (100 + (1000000ull << 32)))
                 + (((number >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))))
        >> 32;
    // As readNumber() computes it: the digits as a whole number, exactly a double, over an exact
    // power of ten.
    const double value = double(number) / shape.scale;
    *result = negative ? -value : value;
    *kind = NumberText::Number;
    return true;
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

// Builds values for the loops that read every field of every record.
class StoredFieldReader
{
public:
    static constexpr int textCapacity = Value::StoredText::capacity;

    // The text of a field's first `end` bytes (1 to textCapacity, at most the field's `length`),
    // code-page bytes kept as they are. The copy takes the field's bytes up to that capacity,
    // padding included, so its size goes by the field's width, not the text's.
    Q_ALWAYS_INLINE static Value shortText(const char *bytes, int end, int length)
    {
        constexpr int capacity = textCapacity;
        Value value(std::in_place_type<Value::StoredText>);
        Value::StoredText &text = *std::get_if<Value::StoredText>(&value.m_data);
        const int copied = qMin(length, capacity);
        char *to = text.bytes;
        // Two copies of a fixed size, overlapping when the field is shorter than both together.
        if (copied >= 16) {
            std::memcpy(to, bytes, 16);
            std::memcpy(to + copied - 16, bytes + copied - 16, 16);
        } else if (copied >= 8) {
            std::memcpy(to, bytes, 8);
            std::memcpy(to + copied - 8, bytes + copied - 8, 8);
        } else if (copied >= 4) {
            std::memcpy(to, bytes, 4);
            std::memcpy(to + copied - 4, bytes + copied - 4, 4);
        } else {
            to[0] = bytes[0];
            to[copied / 2] = bytes[copied / 2];
            to[copied - 1] = bytes[copied - 1];
        }
        text.length = quint8(end);
        return value;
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
        if (end > StoredFieldReader::textCapacity)
            return Value::fromStoredText(bytes, end);
        return StoredFieldReader::shortText(bytes, end, length);
    }
    case 'N':
    case 'F': {
        double number = 0;
        NumberText kind = NumberText::Invalid;
        if (!readAlignedNumber(bytes, length, field.decimals, &kind, &number))
            kind = readNumber(bytes, length, &number);
        if (kind == NumberText::Number)
            return Value(number);
        return {};
    }
    case 'L': {
        // T, t, Y, y true; F, f, N, n false; anything else no value. Looked up, so a column of
        // true and false in no order costs no guess.
        static constexpr auto logicals = [] {
            std::array<quint8, 256> kinds {}; // 0 no value, 1 false, 2 true
            for (const char c : { 'T', 't', 'Y', 'y' })
                kinds[uchar(c)] = 2;
            for (const char c : { 'F', 'f', 'N', 'n' })
                kinds[uchar(c)] = 1;
            return kinds;
        }();
        const quint8 kind = logicals[uchar(bytes[0])];
        if (kind == 0)
            return {};
        return Value(kind == 2);
    }
    case 'D': {
        if (length < 8)
            return {};
        // yyyymmdd, eight digits checked at once (see readAlignedNumber()), then paired: byte 2k
        // of `pairs` is digit 2k times ten plus digit 2k + 1.
        const quint64 values = qFromLittleEndian<quint64>(bytes) ^ 0x3030303030303030ull;
        constexpr quint64 highBits = 0x8080808080808080ull;
        if (((((values & ~highBits) + 0x7676767676767676ull) | values) & highBits) != 0)
            return {};
        const quint64 pairs = values * 10 + (values >> 8);
        const int year = int(pairs & 0xFF) * 100 + int((pairs >> 16) & 0xFF);
        const int month = int((pairs >> 32) & 0xFF);
        const int day = int((pairs >> 48) & 0xFF);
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
