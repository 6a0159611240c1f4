/*
 * Checks that a 0xBBGGRR colour number turns into a QColor with the right channels and back into
 * the same number.
 */
#include "workspace/ui/colours.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace workspace;

TEST(ListState, WindowsColoursConvertChannelByChannel)
{
    struct Case
    {
        std::uint32_t bbggrr;
        int red, green, blue;
    };
    // 0x800002 shows the order: the top byte 0x80 is blue 128 and the low byte is red 2. With
    // 0x808080 a swap of the two would go unnoticed.
    const Case cases[] = {
        { 0x0000C0, 192, 0, 0 }, // to come: red only
        { 0x800002, 2, 0, 128 }, // current: blue 128, red 2
        { 0x4040A0, 160, 64, 64 }, // to update
        { 0x808080, 128, 128, 128 }, { 0xFF00FF, 255, 0, 255 }, // the transparent magenta
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bbggrr);
        const QColor colour = fromWindowsColour(c.bbggrr);
        EXPECT_EQ(colour.red(), c.red);
        EXPECT_EQ(colour.green(), c.green);
        EXPECT_EQ(colour.blue(), c.blue);
        EXPECT_EQ(toWindowsColour(colour), c.bbggrr);
    }
}

} // namespace
