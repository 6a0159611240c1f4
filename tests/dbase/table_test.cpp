/*
 * Checks the dBASE table code from single values up to whole files. The first tests format, decode
 * and encode one field at a time and compare the result with Qt, the C library or a table of
 * expected bytes. The TableFiles tests build .DBF and .DBT bytes through the fixtures or
 * TableBuilder, open them with dbase::Table, write through that handle, then check the file's
 * bytes or open it again. Most are tables of cases in which a null string or a false flag stands
 * for an expected refusal, and a refused write must leave the table file's bytes as they were.
 */
#include "dbase/codepage.h"
#include "dbase/fielddecode_p.h"
#include "dbase/table.h"
#include "fixtures.h"
#include "printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <sys/stat.h>

using dbase::FieldInfo;
using dbase::Value;
using platform::Error;

// Width counts the sign, the point and the decimals, and is tested after rounding. 123.4 with two
// decimals becomes "123.40", six characters for a width of five, and 999.6 with none becomes
// "1000", four for a width of three; both are refused.
TEST(NumericField, StoresRightAlignedOrRefuses)
{
    struct Case
    {
        int width, decimals;
        std::optional<double> value;
        const char *stored;
    };
    const Case cases[] = {
        { 6, 0, -42.0, "   -42" }, // right-aligned, blank-padded
        { 5, 2, 12.5, "12.50" }, // fills the width exactly
        { 6, 2, std::nullopt, "      " }, // Null stores blanks
        { 5, 2, 123.4, nullptr }, // one too wide: refused, never cut
        { 4, 1, -0.01, " 0.0" }, // rounds to zero without a sign
        { 3, 0, 999.6, nullptr }, // rounding makes it one digit wider
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << '.' << c.decimals);
        const auto bytes = dbase::formatNumeric(c.value, c.width, c.decimals);
        // EXPECT lets the loop go on after a mismatch, so the next line checks both sides again
        // before either is dereferenced.
        EXPECT_EQ(bool(bytes), c.stored != nullptr);
        if (bytes && c.stored) {
            EXPECT_EQ(*bytes, QByteArray(c.stored));
        }
    }
}

// The digits stored for a number are those Qt's 'f' formatting gives, an exact half rounded away
// from zero (0.125 to two places is 0.13), where printf would round it to even.
TEST(NumericField, RoundsHalvesAwayFromZeroAndEverythingElseToNearest)
{
    // Real ties stand beside numbers that only look like ties. 0.125, 0.375 and 2.5 are exact in
    // binary, while 1.005 and 0.045 are held slightly below their decimal text, so to two places
    // they go down to 1.00 and 0.04. The large halves are still exact, because doubles below 2 to
    // the 52nd can hold a fraction of one half.
    std::vector<double> values = { 0.125, 2.5, 0.375, 1.005, 12.125, 3.5, 0.5, 1e15 + 0.5, 4503599627370495.5,
        9.995, 0.045, 1e-7, 5e-324, 1e22, 123456789.125 };
    // Sixteenths are exact in binary, so their halves are true ties: 1/16 is 0.0625, halfway
    // between 0.062 and 0.063.
    for (int k = -400; k <= 400; ++k)
        values.push_back(k / 16.0); // every multiple of 1/16: ties at 0 to 3 places
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-100000.0, 100000.0);
    for (int i = 0; i < 2000; ++i)
        values.push_back(spread(random));
    for (const double value : values) {
        // Negating each value also brings in -0.0, from k = 0 above.
        for (const double signedValue : { value, -value }) {
            for (int decimals = 0; decimals <= 6; ++decimals) {
                QByteArray expected = QByteArray::number(signedValue, 'f', decimals);
                // Qt writes a sign for a negative number that rounds to zero, but a field stores
                // none. If zeros and points account for every character except one, that one is
                // the minus: "-0.00" has three zeros and a point in five characters, so the sign
                // goes, while "-0.01" has only three such characters and keeps it.
                if (expected.startsWith('-')
                    && expected.count('0') + expected.count('.') == expected.size() - 1)
                    expected.remove(0, 1);
                // Forty columns hold the widest value here, 1e22 with six decimals and a sign (31
                // characters), so no refusal for width can hide a rounding mistake. The padding is
                // trimmed before comparing.
                const auto stored = dbase::formatNumeric(signedValue, 40, decimals);
                ASSERT_TRUE(stored);
                ASSERT_EQ(stored->trimmed(), expected) << signedValue << " to " << decimals << " places";
            }
        }
    }
}

// decodeField gets a bare pointer and takes the number of bytes from the field, so each case's
// text must be at least as long as its length column. Blank or unreadable bytes are expected to
// give a Null value and not an error.
TEST(FieldValues, BlankReadsAsNullAndEachTypeDecodes)
{
    struct Case
    {
        char type;
        int length, decimals;
        const char *bytes;
        Value expected;
    };
    // In the date cases '/' and ':' are the ASCII neighbours of '0' and '9', which catches a digit
    // test that is off by one. 0xB2 is '2' with the high bit set, which catches one that ignores
    // that bit. Its literal is split in two because a hex escape would otherwise swallow the
    // digits after it.
    const Case cases[] = {
        { 'C', 5, 0, "     ", Value() }, // blank text is Null
        { 'C', 5, 0, " ab  ", Value(" ab") }, // leading blanks kept, trailing dropped
        { 'N', 6, 2, "      ", Value() }, // blank number is Null
        { 'N', 6, 2, " 12.50", Value(12.5) },
        { 'N', 5, 0, "  -7 ", Value(-7.0) },
        { 'N', 5, 0, "*****", Value() }, // stars: another tool's "no value"
        { 'F', 8, 0, "1.5E+02 ", Value(150.0) },
        { 'L', 1, 0, "T", Value(true) },
        { 'L', 1, 0, "n", Value(false) },
        { 'L', 1, 0, "?", Value() }, // unknown logical is Null
        { 'L', 1, 0, " ", Value() },
        { 'D', 8, 0, "20240229", Value(QDate(2024, 2, 29)) },
        { 'D', 8, 0, "        ", Value() },
        { 'D', 8, 0, "00000000", Value() }, // zeros: another tool's empty date
        { 'L', 1, 0, "y", Value(true) },
        { 'L', 1, 0, "F", Value(false) },
        { 'L', 1, 0, "\xD4", Value() }, // a byte past ASCII is no logical
        // A date with any byte that is not a digit, the bytes either side of the digits included.
        { 'D', 8, 0, "2024/1/1", Value() },
        { 'D', 8, 0, "2024010:", Value() },
        { 'D', 8, 0, "/0240101", Value() },
        { 'D', 8, 0,
            "\xB2"
            "0240101",
            Value() },
        { 'D', 8, 0, " 2024010", Value() },
        { 'D', 8, 0, "20240101", Value(QDate(2024, 1, 1)) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        const FieldInfo field { QStringLiteral("F"), c.type, c.length, c.decimals };
        EXPECT_EQ(dbase::decodeField(field, c.bytes), c.expected);
    }
}

// Here end is the length of the text and width that of the field, so the bytes from end onward are
// padding that decoding must drop.
TEST(FieldValues, TextOfEveryWidthAndLengthReadsAsStored)
{
    // Every text length in every field width up to past the inline capacity, with padding of
    // blanks and NULs after it and blanks inside it kept.
    std::mt19937 random(77);
    for (int width = 1; width <= 45; ++width) {
        for (int end = 1; end <= width; ++end) {
            QByteArray stored(width, ' ');
            for (int i = 0; i < end; ++i)
                stored[i] = random() % 5 == 0 ? ' ' : char('A' + random() % 26);
            // The last byte must not be a blank. The random letters may include blanks, and one in
            // this place would be trimmed as padding, making the text shorter than end. A byte
            // from 0xC0 up also means that the text is never plain ASCII.
            stored[end - 1] = char(0xC0 + random() % 32); // an accented letter last
            // NULs and blanks are mixed at random, so trimming has to accept both in any order and
            // not just a run of one kind.
            for (int i = end; i < width; ++i)
                stored[i] = random() % 3 == 0 ? '\0' : ' ';
            SCOPED_TRACE(testing::Message() << width << " " << end);
            const FieldInfo field { QStringLiteral("C"), 'C', width, 0 };
            const Value value = dbase::decodeField(field, stored.constData());
            // The first check compares the characters with a direct decoding of the same bytes;
            // the second compares the Value itself with one built from the trimmed bytes.
            EXPECT_EQ(value.toString(), dbase::decodeText(stored.constData(), end));
            EXPECT_EQ(value, Value::fromStoredText(stored.constData(), end));
        }
    }
}

TEST(FieldValues, DatesReadAsQDateReadsThem)
{
    // Every day of four centuries around the store's dates, and the month ends and leap days of
    // every year, against QDate's own reading; what QDate refuses reads as Null.
    const FieldInfo field { QStringLiteral("D"), 'D', 8, 0 };
    // The parts are taken as numbers so that impossible dates can be written too: year 5, month
    // 13, day 0 gives "00051300". The assertion leaves only this lambda, so the loops below
    // continue after a failure.
    auto check = [&field](int year, int month, int day) {
        const QByteArray stored = QByteArray::number(year).rightJustified(4, '0')
            + QByteArray::number(month).rightJustified(2, '0')
            + QByteArray::number(day).rightJustified(2, '0');
        const QDate date(year, month, day);
        ASSERT_EQ(dbase::decodeField(field, stored.constData()), date.isValid() ? Value(date) : Value())
            << stored.constData();
    };
    // Stepping with addDays visits only real dates, 146097 of them; the refusals come from the
    // loop after this one.
    for (QDate date(1800, 1, 1); date.year() < 2200; date = date.addDays(1))
        check(date.year(), date.month(), date.day());
    // Year 0 belongs here because QDate has no such year, so each of its dates must read as Null.
    // Months 0 and 13 and days 0 and 32 lie just outside the valid ranges.
    for (int year = 0; year <= 9999; ++year) {
        for (int month : { 0, 1, 2, 12, 13 }) {
            for (int day : { 0, 1, 28, 29, 30, 31, 32 })
                check(year, month, day);
        }
    }
}

TEST(FieldValues, NumbersReadAsAFullParseReadsThem)
{
    // Every width and number of decimals a numeric field may have, signs and leading zeros,
    // against the C library's reading of the same text.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Decimals run from 0 to 7 and digits from 1 to 15. With at most 15 digits the number
        // without its point stays below 2 to the 53rd, so a double holds it exactly.
        const int decimals = int(random() % 8);
        const int digits = 1 + int(random() % 15);
        QByteArray text = (random() % 3 == 0) ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            text += char('0' + random() % 10);
            // The point follows the last whole digit: five digits with two decimals get it after
            // index 2, as in "123.45". When there are no more digits than decimals the text has no
            // point and is a whole number.
            if (d == digits - decimals - 1 && decimals > 0 && decimals < digits)
                text += '.';
        }
        // The field declares no decimals whatever the text holds, so the value has to follow the
        // point in the text and not the field's declaration. Twenty bytes leave room for the
        // longest text, 17 characters with sign and point.
        const FieldInfo field { QStringLiteral("N"), 'N', 20, 0 };
        const QByteArray stored = text.rightJustified(20, ' ');
        const Value value = dbase::decodeField(field, stored.constData());
        ASSERT_EQ(value, Value(std::strtod(text.constData(), nullptr))) << text.constData();
    }
}

// readAlignedNumber may decline a text by returning false, and then readNumber decides. It may
// never accept a text and differ from readNumber, so the first two parts count a refusal as
// agreement, and the named cases at the end check which texts it does accept.
TEST(FieldValues, TheShortWayToReadANumberGivesWhatTheLongWayGives)
{
    // The usual stored number is read from one word; whatever that way accepts must read exactly
    // (to the bit, so -0 stays -0) as the full reading reads it.
    auto agree = [](const QByteArray &text, int decimals) {
        double quick = 0;
        dbase::NumberText quickKind = dbase::NumberText::Invalid;
        if (!dbase::readAlignedNumber(text.constData(), int(text.size()), decimals, &quickKind, &quick))
            return true; // left to the long way
        double full = 0;
        const dbase::NumberText fullKind = dbase::readNumber(text.constData(), int(text.size()), &full);
        // The numbers are compared only when both readers report a number. Comparing bits is
        // stricter than ==, which would let 0 pass for -0.
        return quickKind == fullKind
            && (fullKind != dbase::NumberText::Number
                || std::bit_cast<quint64>(quick) == std::bit_cast<quint64>(full));
    };
    // Every text of up to four bytes from the bytes that matter, for each number of decimals.
    const char alphabet[] = { ' ', '-', '+', '.', '0', '1', '9', 'e', '\0', '*', 'x' };
    QByteArray text;
    // Builds the texts depth first in the shared buffer: append a byte, recurse, take it off
    // again. It is a std::function so that the lambda can call itself by name. Lengths 1 to 4 over
    // eleven bytes give 16104 texts, each tried with five numbers of decimals.
    std::function<void(int)> every = [&](int length) {
        if (text.size() == length) {
            for (int decimals = 0; decimals <= 4; ++decimals)
                ASSERT_TRUE(agree(text, decimals)) << text.toHex().constData() << " ." << decimals;
            return;
        }
        for (char c : alphabet) {
            text.append(c);
            every(length);
            text.chop(1);
            // A failed assertion leaves only the innermost call, so each level looks for it and
            // stops; otherwise thousands more texts would be tried after the first mismatch.
            if (testing::Test::HasFatalFailure())
                return;
        }
    };
    for (int length = 1; length <= 4; ++length)
        every(length);

    // Longer fields: right-aligned numbers of every shape, some with a byte or two changed.
    std::mt19937 random(1204);
    for (int i = 0; i < 200000; ++i) {
        // Lengths stop at 8, the longest text that the named cases below expect the short way to
        // accept.
        const int length = 1 + int(random() % 8);
        const int decimals = int(random() % 7);
        QByteArray number = random() % 4 == 0 ? "-" : "";
        const int whole = int(random() % 5);
        for (int d = 0; d < whole; ++d)
            number += char('0' + random() % 10);
        if (decimals > 0 && random() % 8 != 0) {
            number += '.';
            // Usually the fraction has as many digits as the field declares, the form the short
            // way is meant for. One time in eight the count is random, from 0 to 7, so the point
            // also lands in other places.
            const int fraction = random() % 8 == 0 ? int(random() % 8) : decimals;
            for (int d = 0; d < fraction; ++d)
                number += char('0' + random() % 10);
        }
        // The last argument cuts a number longer than the field down to its first characters:
        // "1234.56" in five bytes becomes "1234.". Without it the text would outgrow the chosen
        // length.
        QByteArray stored = number.rightJustified(length, ' ', true);
        // Up to two bytes are overwritten, at positions that may coincide, which puts signs, NULs
        // or letters inside texts that are otherwise well formed.
        for (int changes = int(random() % 3); changes > 0; --changes)
            stored[int(random() % unsigned(length))] = alphabet[random() % sizeof alphabet];
        ASSERT_TRUE(agree(stored, decimals)) << stored.toHex().constData() << " ." << decimals;
    }

    // The texts worth naming, through the field as a walk reads it; the usual ones take the short
    // way.
    using namespace std::string_view_literals; // the texts with a NUL keep their length
    struct Case
    {
        std::string_view stored;
        int decimals;
        Value expected;
        bool shortWay;
    };
    // The last column is what readAlignedNumber must return, not whether the text is valid. "
    // 12.50" with one declared decimal is declined and still decodes to 12.5, while a blank field
    // is accepted by the short way and is Null.
    const Case cases[] = {
        { " 12.34"sv, 2, Value(12.34), true },
        { "  0.05"sv, 2, Value(0.05), true },
        { " -0.50"sv, 2, Value(-0.5), true },
        { "  -.50"sv, 2, Value(-0.5), false }, // no whole digit
        { "    12"sv, 0, Value(12.0), true },
        { "1"sv, 0, Value(1.0), true },
        { "      "sv, 2, Value(), true }, // blank
        { "******"sv, 2, Value(), false }, // stars: no value
        { "  +1.5"sv, 1, Value(1.5), false },
        { "    1."sv, 0, Value(1.0), false },
        { "    .5"sv, 1, Value(0.5), false },
        { "  - 1 "sv, 0, Value(), false }, // a blank inside
        { "    1-"sv, 0, Value(), false },
        { " 1 .50"sv, 2, Value(), false },
        { "  ..  "sv, 2, Value(), false }, // no digits
        { "\0 12.5"sv, 1, Value(12.5), false }, // NULs pad like blanks
        { " 12.5\0"sv, 1, Value(12.5), false },
        { " 12.50"sv, 1, Value(12.5), false }, // more decimals than the field says
        { " 1.5e2"sv, 1, Value(150.0), false }, // an exponent, as F fields have
        { "12345.67"sv, 2, Value(12345.67), true },
        { "-9999999"sv, 0, Value(-9999999.0), true },
        { "99999999"sv, 0, Value(99999999.0), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored));
        const int length = int(c.stored.size());
        const FieldInfo field { QStringLiteral("N"), 'N', length, c.decimals };
        EXPECT_EQ(dbase::decodeField(field, c.stored.data()), c.expected);
        double number = 0;
        dbase::NumberText kind = dbase::NumberText::Invalid;
        // This keeps the short way in use: a version that declined every text would still pass all
        // the comparisons above.
        EXPECT_EQ(dbase::readAlignedNumber(c.stored.data(), length, c.decimals, &kind, &number), c.shortWay);
    }
    // Sixteen digits and more are read the long way, as a full parse reads them.
    const FieldInfo wide { QStringLiteral("N"), 'N', 20, 0 };
    // The number is above the largest signed 64-bit integer, about 9.22e18, so digits gathered in
    // such an integer would overflow.
    EXPECT_EQ(dbase::decodeField(wide, "12345678901234567890"), Value(12345678901234567890.0));
}

// The opposite direction to decodeField: a value becomes exactly as many bytes as the field is
// long, or nothing at all.
TEST(FieldValues, WritesBlanksForNullAndRefusesWhatDoesNotFit)
{
    struct Case
    {
        char type;
        int length, decimals;
        Value value;
        const char *stored;
    };
    // Text is converted to the field's type where it can be, so "12.5" in a field with two
    // decimals is stored as " 12.50", and empty text counts as Null. A number other than zero is
    // true for a logical, but a number is not taken as a date. 30 February is refused rather than
    // moved into March.
    const Case cases[] = {
        { 'C', 4, 0, Value(), "    " },
        { 'C', 4, 0, Value(""), "    " }, // empty text stores blanks
        { 'C', 4, 0, Value("AB"), "AB  " },
        { 'C', 4, 0, Value("ABCDE"), nullptr }, // too long: refused, never cut
        { 'C', 4, 0, Value(QString(QChar(0x3A9))), nullptr }, // no place in the code page
        { 'N', 6, 2, Value("12.5"), " 12.50" }, // text from a bound box
        { 'N', 6, 2, Value("12,5x"), nullptr },
        { 'N', 6, 2, Value(""), "      " },
        { 'L', 1, 0, Value(true), "T" },
        { 'L', 1, 0, Value(-1), "T" },
        { 'L', 1, 0, Value(), " " },
        { 'L', 1, 0, Value("maybe"), nullptr },
        { 'D', 8, 0, Value(QDate(1999, 12, 31)), "19991231" },
        { 'D', 8, 0, Value("2024-02-30"), nullptr },
        { 'D', 8, 0, Value(3.0), nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << ' ' << c.value.toString().toStdString());
        const FieldInfo field { QStringLiteral("F"), c.type, c.length, c.decimals };
        const auto bytes = dbase::encodeField(field, c.value);
        EXPECT_EQ(bool(bytes), c.stored != nullptr);
        if (bytes && c.stored) {
            EXPECT_EQ(*bytes, QByteArray(c.stored));
        }
    }
}

TEST(CodePage, EveryByteRoundTripsAndTheEuroIsByte80)
{
    // The size is given, so the NUL at index 0 is an ordinary byte and does not end the text.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = dbase::decodeText(all);
    // Indexing the text by byte value relies on each byte decoding to exactly one QChar. 0x80 and
    // 0x9C have the meanings of Windows-1252, where Latin-1 has control characters.
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    EXPECT_EQ(text.at(0x9C), QChar(0x153));
    const auto back = dbase::encodeText(text);
    ASSERT_TRUE(back);
    // Every byte must survive, including those to which Windows-1252 assigns no character;
    // otherwise reading text and writing it back would alter the stored data.
    EXPECT_EQ(*back, all);
}

// GoogleTest constructs a new fixture object for each test, so each has its own directory, removed
// with it. That is why tests can reuse names such as P.DBF without seeing each other's files.
class TableFiles : public testing::Test
{
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(TableFiles, ReadsLayoutCountsAndSkipsNothingItShouldNot)
{
    fixtures::writeFile(path("PRIXLIST.DBF"), fixtures::priceListBytes());
    const auto table = dbase::Table::open(path("PRIXLIST.DBF"));
    ASSERT_TRUE(table) << table.error().message.toStdString();
    // The first star unwraps the result and the second the pointer inside it, so the assertion
    // above must come first.
    const dbase::Table &t = **table;
    EXPECT_EQ(t.recordCount(), 6);
    EXPECT_EQ(t.fieldCount(), 8);
    EXPECT_EQ(t.fields()[7], (FieldInfo { QStringLiteral("PCT1"), 'N', 6, 2 }));
    // A deleted record keeps its place: it is included in the count of 6 and the records after it
    // keep their numbers.
    EXPECT_TRUE(t.isDeleted(3));
    EXPECT_EQ(t.value(2, 1), Value(QStringLiteral("\u00C9crous")));
    EXPECT_EQ(t.value(0, 3), Value(QDate(2024, 1, 1)));
    EXPECT_EQ(t.value(4, 5), Value());
    // Written in lower case because field names are looked up without regard to case.
    EXPECT_EQ(t.fieldIndex(QStringLiteral("pasobliger")), 5);
}

// The same three-row table is read with each memo layout. The version byte goes with the layout,
// 0x83 for the first and 0x8B for the second, and each row's memo field holds a block number as
// text.
TEST_F(TableFiles, ReadsBothMemoLayouts)
{
    const std::vector<fixtures::Field> fields = { { "NOM", 'C', 4 }, { "TEXTE", 'M', 10 } };
    // dBASE III: 512-byte blocks, text ended by 1A 1A, longer than one block in row 0.
    QByteArray dbt3(512, '\0');
    dbt3[0] = 4;
    const QByteArray longText = QByteArray(600, 'x') + "\xE9";
    dbt3.append(longText + "\x1A\x1A");
    // The long text has 601 bytes and its end mark two, so 421 NULs fill blocks 1 and 2. The short
    // text then starts at offset 1536, which is block 3, and the header's first byte names 4 as
    // the next free block.
    dbt3.append(QByteArray(1024 - longText.size() - 2, '\0'));
    dbt3.append(QByteArray("court\x1A\x1A").leftJustified(512, '\0'));
    // dBASE IV: FF FF 08 00, length with its 8 header bytes, block size in the header.
    QByteArray dbt4(64, '\0');
    dbt4[0] = 3;
    dbt4[20] = 64;
    // The length 0x0D is 13, the 8 header bytes plus the 5 of "hello"; the next block has 0x0A, 8
    // plus 2. The explicit sizes are needed because the literals contain NULs.
    dbt4.append(QByteArray("\xFF\xFF\x08\x00\x0D\x00\x00\x00hello", 13).leftJustified(64, '\0'));
    dbt4.append(QByteArray("\xFF\xFF\x08\x00\x0A\x00\x00\x00li", 10).leftJustified(64, '\0'));
    struct Case
    {
        const char *name;
        unsigned char version;
        QByteArray memo;
        const char *blocks[3];
        QString texts[3];
    };
    const Case cases[] = {
        { "III", 0x83, dbt3, { "1", "3", "" },
            { QString(600, QLatin1Char('x')) + QChar(0xE9), QStringLiteral("court"), {} } },
        { "IV", 0x8B, dbt4, { "1", "2", "0" }, { QStringLiteral("hello"), QStringLiteral("li"), {} } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeFile(path("memo.dbf"),
            fixtures::tableBytes(
                fields, { { "a", c.blocks[0] }, { "b", c.blocks[1] }, { "c", c.blocks[2] } }, c.version));
        fixtures::writeFile(path("MEMO.DBT"), c.memo); // found without regard to case
        const auto table = dbase::Table::open(path("memo.dbf"));
        ASSERT_TRUE(table) << table.error().message.toStdString();
        // An empty expected text stands for Null. The third row covers two ways of pointing at no
        // memo, a blank field and block 0.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ((*table)->value(r, 1), c.texts[r].isEmpty() ? Value() : Value(c.texts[r]));
    }
}

TEST_F(TableFiles, BadFilesGiveErrorsNotCrashes)
{
    const QByteArray good = fixtures::priceListBytes();
    // Overwrites bytes without changing the file's length, so that a case differs from the good
    // table only where it says. Values containing a NUL must be passed as a QByteArray with a
    // size, since a plain literal would end at the NUL.
    auto patched = [&good](int at, QByteArray bytes) {
        QByteArray copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    // 32 bytes of header, 32 for each of the eight fields and one terminator make 289, so the
    // terminator is at offset 288.
    const int headerLength = 32 + 32 * 8 + 1;
    struct Case
    {
        const char *why;
        QByteArray dbf;
        QByteArray dbt;
        Error::Code code;
    };
    const std::vector<fixtures::Field> memoFields = { { "TEXTE", 'M', 10 } };
    QByteArray memo4(512, '\0');
    // Block 1 claims 4096 bytes (little-endian) where the file ends 512 bytes on.
    memo4.append(QByteArray("\xFF\xFF\x08\x00\x00\x10\x00\x00", 8).leftJustified(512, '\0'));
    // The patches hit the version at offset 0, the record count at 4, the header length at 8, the
    // record length at 10 and the first field's type at 32 + 11. Numbers are stored low byte
    // first, so "\x40\x00" is 64, which leaves room for just one descriptor instead of eight.
    const Case cases[] = {
        { "empty file", QByteArray(), {}, Error::Code::Corrupt },
        { "header cut short", good.left(20), {}, Error::Code::Corrupt },
        { "unknown version byte", patched(0, "\xFF"), {}, Error::Code::Unsupported },
        { "record count larger than the file", patched(4, QByteArray("\x07\x00\x00\x00", 4)), {},
            Error::Code::Corrupt },
        { "huge record count", patched(4, "\xFF\xFF\xFF\xFF"), {}, Error::Code::Corrupt },
        { "header length past the file", patched(8, "\xFF\xFF"), {}, Error::Code::Corrupt },
        { "descriptors past the header", patched(8, QByteArray("\x40\x00", 2)), {}, Error::Code::Corrupt },
        { "no header terminator", patched(headerLength - 1, "A"), {}, Error::Code::Corrupt },
        { "record length shorter than the fields", patched(10, QByteArray("\x05\x00", 2)), {},
            Error::Code::Corrupt },
        { "unknown field type", patched(32 + 11, "B"), {}, Error::Code::Unsupported },
        { "memo block outside the memo file", fixtures::tableBytes(memoFields, { { "9" } }, 0x8B), memo4,
            Error::Code::Corrupt },
        { "memo longer than the memo file", fixtures::tableBytes(memoFields, { { "1" } }, 0x8B), memo4,
            Error::Code::Corrupt },
        { "memo pointer without a memo file", fixtures::tableBytes(memoFields, { { "1" } }, 0x8B), {},
            Error::Code::Corrupt },
        { "memo pointer that is not a number", fixtures::tableBytes(memoFields, { { "1-2" } }, 0x8B), memo4,
            Error::Code::Corrupt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Parsing alone must fail, before any value is asked for. So a bad memo pointer is found
        // when the table is opened and not when its text is first read.
        const auto table = dbase::Table::parse(c.dbf, c.dbt, QStringLiteral("T.DBF"));
        ASSERT_FALSE(table);
        EXPECT_EQ(table.error().code, c.code) << table.error().message.toStdString();
    }
    // An unknown field type is named by its letter.
    const auto unknownType = dbase::Table::parse(patched(32 + 11, "B"), {}, QStringLiteral("T.DBF"));
    ASSERT_FALSE(unknownType);
    EXPECT_TRUE(unknownType.error().message.contains(QLatin1String("type 'B'")))
        << unknownType.error().message.toStdString();
    // Every prefix of a good file: an error or a table, never a read past the end.
    for (int length = 0; length < good.size(); ++length)
        (void)dbase::Table::parse(good.left(length), {});
}

TEST_F(TableFiles, OnlyTheHeaderAndTheCountedRecordsAreRead)
{
    const QByteArray good = fixtures::priceListBytes();
    struct Case
    {
        const char *why;
        QByteArray bytes;
        qint64 extendTo; // sparse growth past the records, -1 for none
        bool opens;
    };
    // Only the low byte of the record count changes, so the header promises seven records over the
    // bytes of six.
    QByteArray sevenCounted = good;
    sevenCounted[4] = 7;
    const Case cases[] = {
        { "as written", good, -1, true },
        { "a gigabyte past the records, as another program might leave it", good, qint64(1) << 30, true },
        { "a record counted that the file does not hold", sevenCounted, -1, false },
        { "the last record cut short", good.left(good.size() - 10), -1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fixtures::writeFile(path("P.DBF"), c.bytes);
        // Growing the file with resize avoids building a gigabyte in memory. The table must still
        // open with its six records, because the header's count and not the file's size says where
        // they end.
        if (c.extendTo >= 0) {
            ASSERT_TRUE(QFile::resize(path("P.DBF"), c.extendTo));
        }
        const auto table = dbase::Table::open(path("P.DBF"));
        ASSERT_EQ(bool(table), c.opens);
        if (table) {
            EXPECT_EQ((*table)->recordCount(), 6);
            EXPECT_EQ((*table)->value(5, 2), Value("15"));
        } else {
            EXPECT_EQ(table.error().code, Error::Code::Corrupt);
            EXPECT_TRUE(table.error().message.contains(QLatin1String("shorter")))
                << table.error().message.toStdString();
        }
    }
}

TEST_F(TableFiles, ALargeTableReadInPiecesComesBackWhole)
{
    // Big enough to be read in several spans side by side; every record differs from its
    // neighbours, so a span read to the wrong place or left out shows.
    const std::vector<fixtures::Field> fields = { { "NOM", 'C', 250 } };
    std::vector<std::vector<QByteArray>> rows;
    // With the deletion flag a record is 251 bytes, so 70000 of them come to about 17.6 million.
    const int count = 70000;
    for (int r = 0; r < count; ++r)
        rows.push_back({ QByteArray::number(r).repeated(20).left(250) });
    const QByteArray bytes = fixtures::tableBytes(fields, rows);
    // Guards the test itself: if the rows were made smaller, the table might no longer be large
    // enough to be read in pieces and the checks below would prove less.
    ASSERT_GT(bytes.size(), 16 * 1024 * 1024);
    fixtures::writeFile(path("GRAND.DBF"), bytes);
    const auto table = dbase::Table::open(path("GRAND.DBF"));
    ASSERT_TRUE(table) << table.error().message.toStdString();
    const dbase::Table &t = **table;
    ASSERT_EQ(t.recordCount(), count);
    const qsizetype recordsLength = qsizetype(count) * t.recordLength();
    // Compares all the records in one go, deletion flags and padding included. This needs
    // recordBytes(0) to point at one unbroken run of records.
    EXPECT_EQ(QByteArrayView(t.recordBytes(0), recordsLength),
        QByteArrayView(bytes.constData() + t.headerLength(), recordsLength));
    EXPECT_EQ(t.value(count - 1, 0), Value(QByteArray::number(count - 1).repeated(20).left(250).constData()));
}

TEST_F(TableFiles, AFifoOrFolderNamedAsTableOrMemoIsRefusedWithoutWaiting)
{
    // Nobody writes into the FIFOs: an open that waited for a writer would never return.
    const std::vector<fixtures::Field> memoFields = { { "NOM", 'C', 4 }, { "TEXTE", 'M', 10 } };
    // The only row has a blank memo field, so the refusal of MEMO.DBF comes from the kind of file
    // beside it and not from following a pointer.
    fixtures::writeFile(path("MEMO.DBF"), fixtures::tableBytes(memoFields, { { "a", "" } }, 0x8B));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("MEMO.DBT")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("PIPE.DBF")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("DIR.DBF")));
    for (const char *name : { "MEMO.DBF", "PIPE.DBF", "DIR.DBF" }) {
        SCOPED_TRACE(name);
        const auto table = dbase::Table::open(path(name));
        ASSERT_FALSE(table);
        EXPECT_EQ(table.error().code, Error::Code::Invalid) << table.error().message.toStdString();
    }
    // Appending a memo text refuses the FIFO as well, and leaves the table as it was.
    const QByteArray before = fixtures::readFile(path("MEMO.DBF"));
    // The table has to be opened while its memo is an ordinary file. Only then is it exchanged for
    // a FIFO, so that the refusal comes from appendRecord and not from opening.
    ASSERT_TRUE(QFile::remove(path("MEMO.DBT")));
    fixtures::writeFile(path("MEMO.DBT"), QByteArray(512, '\0'));
    auto table = dbase::Table::open(path("MEMO.DBF"));
    ASSERT_TRUE(table) << table.error().message.toStdString();
    ASSERT_TRUE(QFile::remove(path("MEMO.DBT")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("MEMO.DBT")).constData(), 0600), 0);
    EXPECT_FALSE((*table)->appendRecord({ Value("b"), Value("texte") }));
    // Had the record been written before its memo, the table would now hold a row that points at a
    // text nobody stored.
    EXPECT_EQ(fixtures::readFile(path("MEMO.DBF")), before);
}

TEST_F(TableFiles, EveryVersionByteTheOtherToolsWriteIsRead)
{
    struct Case
    {
        unsigned char version;
        bool read;
    };
    const Case cases[] = {
        { 0x03, true },
        { 0x04, true },
        { 0x05, true },
        { 0x07, true }, // dBASE III to 7, no memo
        { 0x83, true },
        { 0x84, true },
        { 0x85, true },
        { 0x87, true }, // the same with a memo file
        { 0x8B, true },
        { 0xCB, true }, // dBASE IV with memo, and its SQL table
        { 0x30, true },
        { 0xF5, true }, // FoxPro forms, which other tools write when asked
        { 0x00, false },
        { 0x02, false },
        { 0xFF, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.version));
        // No memo bytes are passed, even for the versions that announce a memo file. These tables
        // must open all the same.
        const auto table = dbase::Table::parse(
            fixtures::tableBytes(fixtures::priceListFields(), fixtures::priceListRows(), c.version), {});
        ASSERT_EQ(bool(table), c.read);
        if (table) {
            EXPECT_EQ((*table)->value(2, 1), Value(QStringLiteral("\u00C9crous")));
        } else {
            EXPECT_EQ(table.error().code, Error::Code::Unsupported);
        }
    }
}

// One unreadable value must not keep the user from the rest of the table: the file opens, the
// other fields read normally, and writing one field must not rewrite the others from their decoded
// values.
TEST_F(TableFiles, AnUnreadableNumberOrDateReadsAsNullAndIsKeptOnDisk)
{
    // Field 3 DATEEFF, field 7 PCT1. The record stays writable; its bytes stay as they were.
    struct Case
    {
        int field;
        const char *stored;
    };
    const Case cases[] = {
        { 7, "  1x  " }, { 7, "1.2.3 " }, { 7, "  -   " }, // not numbers
        { 3, "20241301" }, { 3, "20240230" }, { 3, "2024-1-1" }, // not dates
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        auto rows = fixtures::priceListRows();
        rows[0][size_t(c.field)] = c.stored;
        fixtures::writeFile(path("P.DBF"), fixtures::tableBytes(fixtures::priceListFields(), rows));
        auto table = dbase::Table::open(path("P.DBF"));
        ASSERT_TRUE(table) << table.error().message.toStdString();
        EXPECT_EQ((*table)->value(0, c.field), Value());
        EXPECT_EQ((*table)->value(0, 1), Value("Zinc"));
        // Field 4 is written so that the damaged field is left out of the change. If the record
        // were encoded afresh from its values, the damaged field would come back blank, since it
        // reads as Null.
        ASSERT_TRUE((*table)->writeFields(0, { { 4, Value("ZZ") } }));
        const auto reread = dbase::Table::open(path("P.DBF"));
        ASSERT_TRUE(reread);
        // The raw bytes are compared because value() would give Null both for the old bytes and
        // for blanks.
        EXPECT_EQ((*reread)->rawField(0, c.field), QByteArrayView(c.stored));
    }
}

TEST_F(TableFiles, NumberInDeletedRecordIsNotChecked)
{
    auto rows = fixtures::priceListRows();
    rows[3][8] = "zz";
    fixtures::writeFile(path("P.DBF"), fixtures::tableBytes(fixtures::priceListFields(), rows));
    EXPECT_TRUE(dbase::Table::open(path("P.DBF")));
}

TEST_F(TableFiles, WritesOnlyChangedFieldsAndKeepsHeaderAndEndMarker)
{
    const QByteArray before = fixtures::priceListBytes();
    fixtures::writeFile(path("P.DBF"), before);
    auto table = dbase::Table::open(path("P.DBF"));
    ASSERT_TRUE(table);
    ASSERT_TRUE((*table)->writeFields(1, { { 4, Value("XY") }, { 7, Value(3.5) } }));
    const QByteArray after = fixtures::readFile(path("P.DBF"));
    ASSERT_EQ(after.size(), before.size());
    // Record 1 starts one record length after the header; fieldOffset is then counted from the
    // start of the record.
    const int record = (*table)->headerLength() + (*table)->recordLength();
    QByteArray expected = before;
    expected.replace(record + (*table)->fieldOffset(4), 4, "XY  ");
    expected.replace(record + (*table)->fieldOffset(7), 6, "  3.50");
    // Only the date of last change differs in the header.
    EXPECT_EQ(after.mid(4), expected.mid(4));
    EXPECT_EQ(after.back(), '\x1A');

    // Two values are enough for a table of eight fields. The result is the new record's number,
    // counted from 0, so the seventh record is 6.
    const auto appended = (*table)->appendRecord({ Value(true), Value("New") });
    ASSERT_TRUE(appended);
    EXPECT_EQ(*appended, 6);
    const auto reread = dbase::Table::open(path("P.DBF"));
    ASSERT_TRUE(reread);
    EXPECT_EQ((*reread)->recordCount(), 7);
    EXPECT_EQ((*reread)->value(6, 1), Value("New"));
    EXPECT_EQ((*reread)->value(1, 4), Value("XY"));
    const QByteArray grown = fixtures::readFile(path("P.DBF"));
    // One end marker for the whole file: the new record has to replace the old marker and put a
    // new one behind itself, or the size would be one byte too large.
    EXPECT_EQ(grown.size(), (*reread)->headerLength() + 7 * (*reread)->recordLength() + 1);
    EXPECT_EQ(grown.back(), '\x1A');
}

TEST_F(TableFiles, RefusedValueWritesNothing)
{
    const QByteArray before = fixtures::priceListBytes();
    fixtures::writeFile(path("P.DBF"), before);
    auto table = dbase::Table::open(path("P.DBF"));
    ASSERT_TRUE(table);
    // The first value fits and the second does not, "12345.00" being eight characters for a width
    // of six. Since the file must stay as it was, every value has to be encoded before the first
    // is written.
    const auto written = (*table)->writeFields(0, { { 4, Value("OK") }, { 7, Value(12345.0) } });
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, Error::Code::Invalid);
    EXPECT_EQ(fixtures::readFile(path("P.DBF")), before);
}

TEST_F(TableFiles, RefusesToOverwriteAFieldAnotherProgramChanged)
{
    fixtures::writeFile(path("P.DBF"), fixtures::priceListBytes());
    auto mine = dbase::Table::open(path("P.DBF"));
    auto theirs = dbase::Table::open(path("P.DBF"));
    ASSERT_TRUE(mine && theirs);
    ASSERT_TRUE((*theirs)->writeFields(0, { { 4, Value("ZZ") } }));
    // Each handle keeps the bytes it read when it opened. The file no longer holds what this one
    // read for field 4, so its write is refused, but a conflict in one field does not block a
    // write to another.
    EXPECT_FALSE((*mine)->writeFields(0, { { 4, Value("MM") } }));
    EXPECT_TRUE((*mine)->writeFields(0, { { 1, Value("Other field") } })); // a field they left alone
    const auto reread = dbase::Table::open(path("P.DBF"));
    EXPECT_EQ((*reread)->value(0, 4), Value("ZZ"));
    EXPECT_EQ((*reread)->value(0, 1), Value("Other field"));
}

// What another program may do to a table between two writes of this one: the second write lands
// where the rows now are, or is refused when it could land on the wrong bytes. The first write
// comes before, so the second runs on a handle that has already checked the file once.
TEST_F(TableFiles, ASecondWriteSeesWhatAnotherProgramDidToTheFileMeanwhile)
{
    const QByteArray original = fixtures::priceListBytes();
    // The cast to quint8 matters where char is signed: a byte of 0x80 or more would otherwise
    // become negative and spoil the higher bits.
    const int headerLength = quint8(original[8]) | quint8(original[9]) << 8;
    const int recordLength = quint8(original[10]) | quint8(original[11]) << 8;
    auto setCount = [](QByteArray &bytes, int count) {
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char((count >> (8 * i)) & 0xFF);
    };
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> act;
        bool written;
    };
    const auto rewrite = [](const QString &file, const std::function<void(QByteArray &)> &change) {
        QByteArray bytes = fixtures::readFile(file);
        change(bytes);
        fixtures::writeFile(file, bytes); // in place, the same file
    };
    // Afterwards the path names a different file. A handle that went on writing to the file it
    // first opened would change data that can no longer be reached by name.
    const auto replace = [](const QString &file, const std::function<void(QByteArray &)> &change) {
        QByteArray bytes = fixtures::readFile(file);
        change(bytes);
        const QString fresh = file + QStringLiteral(".new");
        fixtures::writeFile(fresh, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()), 0);
    };
    const auto none = [](QByteArray &) {};
    // Appending leaves record 1 where it was, so the write goes through. Packing is refused
    // although record 1 has not moved, because a smaller count means that rows may have shifted.
    // In the last case offset 2 in the record is the first byte of field 1, after the deletion
    // flag and the one-byte field 0, and field 1 is what the second write changes.
    const Case cases[] = {
        { "appended a record",
            [&](const QString &file) {
                rewrite(file, [&](QByteArray &bytes) {
                    bytes.insert(bytes.size() - 1, bytes.mid(headerLength, recordLength));
                    setCount(bytes, 7);
                });
            },
            true },
        { "packed the last record away",
            [&](const QString &file) {
                rewrite(file, [&](QByteArray &bytes) {
                    bytes.remove(headerLength + 5 * recordLength, recordLength);
                    setCount(bytes, 5);
                });
            },
            false },
        { "restructured the table in place, one byte wider",
            [&](const QString &file) {
                rewrite(file, [&](QByteArray &bytes) {
                    QByteArray wider = bytes.left(headerLength);
                    // Only the low byte of the record length is raised, which is enough as long as
                    // that byte is not already 255. Every record gains a blank, so record 1 now
                    // starts one byte later than the handle expects.
                    wider[10] = char(recordLength + 1);
                    for (int r = 0; r < 6; ++r)
                        wider += bytes.mid(headerLength + r * recordLength, recordLength) + ' ';
                    bytes = wider + '\x1A';
                });
            },
            false },
        { "deleted the record",
            [&](const QString &file) {
                rewrite(file, [&](QByteArray &bytes) { bytes[headerLength + recordLength] = '*'; });
            },
            false },
        { "replaced the file by a rename, rows unchanged", [&](const QString &file) { replace(file, none); },
            true },
        { "replaced the file by a rename, the first letter of DESC changed",
            [&](const QString &file) {
                replace(file, [&](QByteArray &bytes) { bytes[headerLength + recordLength + 2] = 'Q'; });
            },
            false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("P.DBF");
        fixtures::writeFile(file, original);
        auto table = dbase::Table::open(file);
        ASSERT_TRUE(table);
        ASSERT_TRUE((*table)->writeFields(1, { { 7, Value(1.0) } }));
        c.act(file);
        // Taken after the other program's change, since a refused write must preserve that change
        // and not the original file.
        const QByteArray before = fixtures::readFile(file);
        // Field 7 was set to 1.0 by this same handle. The write can only pass if the handle
        // remembers its own last write as the stored value and does not take it for a stranger's.
        const auto written = (*table)->writeFields(1, { { 1, Value("Second") }, { 7, Value(2.0) } });
        EXPECT_EQ(bool(written), c.written);
        if (c.written) {
            const auto reread = dbase::Table::open(file);
            ASSERT_TRUE(reread);
            EXPECT_EQ((*reread)->value(1, 1), Value("Second"));
            EXPECT_EQ((*reread)->value(1, 7), Value(2.0));
        } else {
            // Failed marks a conflict with the state of the file, as opposed to Invalid, which a
            // value that does not fit its field gives.
            EXPECT_EQ(written.error().code, Error::Code::Failed);
            EXPECT_EQ(fixtures::readFile(file), before);
        }
    }
}

TEST_F(TableFiles, NewAndAppendedRecordsAreEncodedAlikeAndMemoNumbersFitTheirField)
{
    // The same row written into a new table and appended to an existing one gives the same bytes.
    const std::vector<FieldInfo> fields = { { QStringLiteral("NOM"), 'C', 6, 0 },
        { QStringLiteral("PRIX"), 'N', 8, 2 }, { QStringLiteral("QUAND"), 'D', 8, 0 },
        { QStringLiteral("OK"), 'L', 1, 0 }, { QStringLiteral("TEXTE"), 'M', 10, 0 } };
    const std::vector<Value> row = { Value(QStringLiteral("\u00C9crou")), Value(12.5),
        Value(QDate(2024, 2, 29)), Value(true), Value("note") };
    auto built = dbase::TableBuilder::create(fields);
    ASSERT_TRUE(built);
    ASSERT_TRUE(built->addRow(row));
    ASSERT_TRUE(built->save(path("NEW.DBF")));
    auto empty = dbase::TableBuilder::create(fields);
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->save(path("APP.DBF")));
    auto appendTo = dbase::Table::open(path("APP.DBF"));
    ASSERT_TRUE(appendTo);
    ASSERT_TRUE((*appendTo)->appendRecord(row));
    const auto fresh = dbase::Table::open(path("NEW.DBF"));
    const auto appended = dbase::Table::open(path("APP.DBF"));
    ASSERT_TRUE(fresh && appended);
    // The records include the memo field, so both ways must also have given the first memo the
    // same block number.
    EXPECT_EQ(QByteArrayView((*fresh)->recordBytes(0), (*fresh)->recordLength()),
        QByteArrayView((*appended)->recordBytes(0), (*appended)->recordLength()));

    // Memo fields of other widths, as other tools make them: 4 bytes hold the block in binary;
    // a block number wider than its field is refused and the record is not written.
    struct Case
    {
        int width;
        quint32 nextFree;
        bool written;
    };
    // A field of width 10 holds the block number as text and one of width 4 holds it in binary.
    // Two characters have room for block 99 but not for 100.
    const Case cases[] = { { 10, 1, true }, { 4, 1, true }, { 2, 99, true }, { 2, 100, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, block " << c.nextFree);
        fixtures::writeFile(
            path("M.DBF"), fixtures::tableBytes({ { "NOM", 'C', 4 }, { "TEXTE", 'M', c.width } }, {}, 0x8B));
        // The memo file is a header alone: the next free block in its first byte, and the block
        // size in bytes 20 and 21, 0x0200 or 512. With block 99 next, the text goes far beyond the
        // file's present end and must still be found there.
        QByteArray memo(512, '\0');
        memo[0] = char(c.nextFree & 0xFF);
        memo[20] = 0x00;
        memo[21] = 0x02;
        fixtures::writeFile(path("M.DBT"), memo);
        auto table = dbase::Table::open(path("M.DBF"));
        ASSERT_TRUE(table) << table.error().message.toStdString();
        ASSERT_EQ(bool((*table)->appendRecord({ Value("a"), Value("memo text") })), c.written);
        const auto reread = dbase::Table::open(path("M.DBF"));
        ASSERT_TRUE(reread) << reread.error().message.toStdString();
        // After a refusal the table must open again with no records, which shows that the count in
        // the header was not raised either.
        ASSERT_EQ((*reread)->recordCount(), c.written ? 1 : 0);
        if (c.written) {
            EXPECT_EQ((*reread)->value(0, 1), Value("memo text"));
        }
    }
}

TEST_F(TableFiles, MemoWrittenIsReadBack)
{
    auto builder = dbase::TableBuilder::create(
        { { QStringLiteral("NOM"), 'C', 4, 0 }, { QStringLiteral("TEXTE"), 'M', 10, 0 } });
    ASSERT_TRUE(builder);
    ASSERT_TRUE(builder->addRow({ Value("a"), Value(QString(700, QLatin1Char('m'))) }));
    ASSERT_TRUE(builder->addRow({ Value("b"), Value() }));
    ASSERT_TRUE(builder->save(path("NOTES.DBF")));
    auto table = dbase::Table::open(path("NOTES.DBF"));
    ASSERT_TRUE(table) << table.error().message.toStdString();
    // The caller names no version; a table built with a memo field is saved as 0x8B, the form used
    // with dBASE IV memos.
    EXPECT_EQ((*table)->version(), 0x8B);
    EXPECT_EQ((*table)->value(0, 1), Value(QString(700, QLatin1Char('m'))));
    EXPECT_EQ((*table)->value(1, 1), Value());
    // Row 1 had no memo, so this write must add a text to the memo file and store its block number
    // in a field that was blank.
    ASSERT_TRUE((*table)->writeFields(1, { { 1, Value(QStringLiteral("\u20AC note")) } }));
    const auto reread = dbase::Table::open(path("NOTES.DBF"));
    ASSERT_TRUE(reread);
    EXPECT_EQ((*reread)->value(1, 1), Value(QStringLiteral("\u20AC note")));
    // The older memo is read again to show that the new text was not placed over it.
    EXPECT_EQ((*reread)->value(0, 1), Value(QString(700, QLatin1Char('m'))));
}
