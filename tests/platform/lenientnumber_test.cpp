#include "platform/lenientnumber.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <limits>

TEST(LenientNumber, ReadsTheNumberATextBeginsWith)
{
    struct Case
    {
        const char *text;
        double value;
    };
    const Case cases[] = {
        { "20", 20.0 },
        { "", 0.0 }, // nothing to read
        { "abc", 0.0 }, // no digit before the first other character
        { "12.5", 12.5 },
        { "  1 2\t3\n4 ", 1234.0 }, // blanks, tabs and line feeds ignored wherever they stand
        { "12abc", 12.0 }, // ends at the first character that cannot continue it
        { "12.5.3", 12.5 }, // a second point ends the number
        { "-7", -7.0 },
        { "- 7", -7.0 },
        { "+3", 3.0 },
        { "3-4", 3.0 }, // a sign only leads
        { ".5", 0.5 },
        { "5.", 5.0 },
        { ".", 0.0 },
        { "-", 0.0 },
        { "1e3", 1000.0 },
        { "1D2", 100.0 },
        { "2e-1", 0.2 },
        { "12e", 12.0 }, // dangling exponent mark adds nothing
        { "12e+", 12.0 },
        { "e5", 0.0 }, // an exponent needs a number before it
        { "5000", 5000.0 },
        { "1\r2", 1.0 }, // a carriage return is not ignored
        { "1e400", std::numeric_limits<double>::infinity() }, // too large for a double: no wrap, no garbage
        { "-1e400", -std::numeric_limits<double>::infinity() },
        { "1e-400", 0.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(platform::readLenientNumber(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(LenientNumber, RoundsHalvesToEven)
{
    struct Case
    {
        double value;
        qint64 rounded;
    };
    const Case cases[] = {
        { 12.5, 12 },
        { 13.5, 14 },
        { 0.5, 0 },
        { 1.5, 2 },
        { 2.5, 2 },
        { -2.5, -2 },
        { -3.5, -4 },
        { -0.4, 0 },
        { 12.49, 12 },
        { 12.51, 13 },
        { 7.0, 7 },
        { 1e300, std::numeric_limits<qint64>::max() }, // clamped, never undefined
        { -1e300, std::numeric_limits<qint64>::min() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(platform::roundHalfEven(c.value), c.rounded);
    }
}
