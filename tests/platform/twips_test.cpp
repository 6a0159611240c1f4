#include "platform/twips.h"

#include <gtest/gtest.h>

namespace {

TEST(Twips, ConvertAtTheScreensRatioRoundingHalvesToEven)
{
    struct Case
    {
        int twips;
        double dpi;
        int pixels;
    };
    const Case cases[] = {
        { 6015, 96, 401 }, // 15 twips a pixel
        { 6015, 120, 501 }, // 12 twips a pixel: 501.25
        { 6015, 144, 602 }, // 10 twips a pixel: 601.5 goes to the even neighbour
        { 4005, 144, 400 }, // 400.5 goes down to the even neighbour
        { -15, 96, -1 }, { 100, 0, 7 }, // no ratio known: 15 twips a pixel, 6.67
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.twips << " at " << c.dpi);
        EXPECT_EQ(platform::twipsToPixels(c.twips, platform::twipsPerPixel(c.dpi)), c.pixels);
    }
    static_assert(platform::twipsToPixels(1440, platform::twipsPerPixel(96)) == 96);
    // Back from pixels, halves to even too.
    EXPECT_EQ(platform::pixelsToTwips(1.5, 1), 2);
    EXPECT_EQ(platform::pixelsToTwips(2.5, 1), 2);
    EXPECT_EQ(platform::pixelsToTwips(557, 15), 8355);
}

} // namespace
