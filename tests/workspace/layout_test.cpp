#include "workspace/panelayout.h"

#include "startup/defaults.h"

#include <gtest/gtest.h>

namespace workspace {
namespace {

PaneLayout workedExample()
{
    PaneLayout layout;
    layout.innerWidth = layout.outerWidth = 15000;
    layout.innerHeight = layout.outerHeight = 9000;
    layoutFromFractions(layout, 0.56f, 0.37f); // the settings hold single-precision fractions
    return layout;
}

TEST(PaneLayout, WorkedExample)
{
    const PaneLayout l = workedExample();
    EXPECT_EQ(l.pane[0], (TwipRect { 0, 840, 8360, 2450 }));
    EXPECT_EQ(l.pane[1], (TwipRect { 8440, 840, 6560, 2450 }));
    EXPECT_EQ(l.pane[2], (TwipRect { 0, 3370, 15000, 5630 }));
    EXPECT_EQ(l.bar[0], (TwipRect { 8355, 840, 85, 2450 }));
    EXPECT_EQ(l.bar[1], (TwipRect { 0, 3280, 15000, 85 }));
    // The information area: 30 pixels (vertical) under the pane's bottom, 240 twips narrower.
    EXPECT_EQ(l.picConfig, (TwipRect { 120, 1200, 14760, 5630 - 1200 - 450 }));
    EXPECT_EQ(l.rtxBulletinsHeight, l.picConfig.height - 23 * 15);
    EXPECT_EQ(l.lstPiecesHeight, l.picConfig.height - 45 * 15);
    EXPECT_EQ(l.lstPiecesWidth, 14760);
    // The stored fractions come back from the panes.
    EXPECT_NEAR(widthFraction(l), 0.56, 1e-6);
    EXPECT_NEAR(heightFraction(l), 0.37, 1e-6);
}

TEST(PaneLayout, ConfigurationFrameNeverStartsLeftOf120)
{
    PaneLayout l;
    l.innerWidth = l.outerWidth = 15000;
    l.innerHeight = l.outerHeight = 9000;
    l.picFrameWidth = 9600;
    layoutFromFractions(l, 0.56, 0.37);
    EXPECT_EQ(l.picFrameLeft, (14760 - 9600) / 2);
    l.innerWidth = 5000;
    layoutFromFractions(l, 0.56, 0.37);
    EXPECT_EQ(l.picFrameLeft, 120);
}

TEST(PaneLayout, StoredFractionsTheSettingsKeepFitTheSmallestWorkArea)
{
    // The settings replace a fraction outside [min, max] by its default. On an 800 x 600 work area
    // the fractions at the limits give three panes with room and bars within their drag limits (a
    // release without a drag leaves them in place); one step beyond puts a bar out of its limits.
    struct Case
    {
        float width, height;
        bool fits;
        const char *why;
    };
    using namespace startup;
    const Case cases[] = {
        { minWidthFraction, minHeightFraction, true, "both bars near the top left" },
        { maxWidthFraction, maxHeightFraction, true, "both bars near the bottom right" },
        { minWidthFraction - 0.01f, 0.37f, false, "vertical bar left of 365 twips" },
        { maxWidthFraction + 0.01f, 0.37f, false, "vertical bar within 600 twips of the right edge" },
        { 0.56f, minHeightFraction - 0.01f, false, "horizontal bar above 2050 twips" },
        { 0.56f, maxHeightFraction + 0.01f, false, "horizontal bar within 1000 twips of the bottom" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        PaneLayout l;
        l.innerWidth = l.outerWidth = 800 * 15;
        l.innerHeight = l.outerHeight = 600 * 15;
        layoutFromFractions(l, test.width, test.height);
        for (const TwipRect &pane : l.pane) {
            EXPECT_GT(pane.width, 0);
            EXPECT_GT(pane.height, 0);
        }
        const PaneLayout laidOut = l;
        SplitterDrag drag;
        for (int bar = 0; bar < 2; ++bar) {
            drag.press(l, bar, 1, 0, 0);
            drag.release(l, bar, 1, 0, 0);
        }
        EXPECT_EQ(l.bar == laidOut.bar && l.pane == laidOut.pane, test.fits);
    }
}

TEST(PaneLayout, PaneContents)
{
    const PaneContents lists = paneContents(0, 8360, 2450);
    EXPECT_EQ(lists.tabStrip, (TwipRect { 0, 0, 8360, 2445 }));
    EXPECT_EQ(lists.trees, (TwipRect { 120, 720, 8360 - 240, 2450 - 840 }));
    EXPECT_EQ(lists.header, (TwipRect { 120, 480, 8360 - 240, 225 }));
    EXPECT_EQ(paneContents(2, 15000, 5630).tabStrip, (TwipRect { 0, 0, 15000, 5670 }));
}

// One drag through the three handlers, as the mouse or the keyboard gives it.
void drag(SplitterDrag &d, PaneLayout &l, int bar, double dx, double dy)
{
    d.press(l, bar, 1, 0, 0);
    d.move(l, bar, 1, dx, dy);
    d.release(l, bar, 1, 0, 0);
}

TEST(SplitterDrag, VerticalBarMovesPanesAndStopsAtItsLimits)
{
    struct Case
    {
        const char *why;
        double dx;
        int barLeft;
    };
    const Case cases[] = {
        { "keyboard right", 120, 8355 + 120 },
        { "keyboard left", -120, 8355 - 120 },
        { "dragged to 200: stops at 365", 200 - 8355, 365 },
        { "past the right edge: outer width - 600", 9000, 15000 - 600 },
        { "a click without a move", 0, 8355 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        PaneLayout l = workedExample();
        SplitterDrag d;
        drag(d, l, 0, c.dx, 0);
        EXPECT_EQ(l.bar[0].left, c.barLeft);
        EXPECT_EQ(l.pane[1].left, c.barLeft + 85); // pane 1 starts 85 twips after the bar
        EXPECT_EQ(l.pane[0].width, c.barLeft + 85 - 80);
        EXPECT_EQ(l.pane[1].width, 15000 - l.pane[1].left);
        EXPECT_FALSE(d.dragging(0));
        EXPECT_EQ(d.intSplitDelta, 0);
    }
}

TEST(SplitterDrag, HorizontalBarResizesAllThreePanes)
{
    // picConfig starts 3980 high (5630 - 1200 - 30 pixels). A release that would make it negative
    // is refused like any size the window cannot take, so it keeps its height then, and the two
    // boxes of the other tabs follow from that height.
    struct Case
    {
        const char *why;
        double dy;
        int barTop;
        int configHeight;
    };
    const Case cases[] = {
        { "keyboard down", 120, 3280 + 120, 3980 - 120 },
        { "keyboard up, but not above 2050", -1300, 2050, 3980 + 1230 },
        { "down 3000: the panel shrinks with pane 2", 3000, 3280 + 3000, 3980 - 3000 },
        { "below outer height - 1000: the panel would go negative", 9000, 9000 - 1000, 3980 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        PaneLayout l = workedExample();
        ASSERT_EQ(l.picConfig.height, 3980);
        SplitterDrag d;
        drag(d, l, 1, 0, c.dy);
        const int moved = c.barTop - 3280;
        EXPECT_EQ(l.bar[1].top, c.barTop);
        EXPECT_EQ(l.pane[2].top, 3370 + moved);
        EXPECT_EQ(l.pane[2].height, 5630 - moved);
        EXPECT_EQ(l.pane[0].height, 2450 + moved);
        EXPECT_EQ(l.pane[1].height, l.pane[0].height);
        EXPECT_EQ(l.bar[0].height, l.pane[2].top - 80 - 840);
        EXPECT_EQ(l.picConfig.height, c.configHeight);
        EXPECT_EQ(l.rtxBulletinsHeight, l.picConfig.height - 23 * 15);
        EXPECT_EQ(l.lstPiecesHeight, l.picConfig.height - 45 * 15);
    }
}

TEST(SplitterDrag, BoxesBelowTheirMarginKeepTheirHeight)
{
    // A panel lower than 45 pixels cannot give the parts list a height: the list keeps the one it had.
    PaneLayout l = workedExample();
    SplitterDrag d;
    drag(d, l, 1, 0, 3980 - 400); // picConfig 400 high: bulletins 55, parts list refused
    EXPECT_EQ(l.picConfig.height, 400);
    EXPECT_EQ(l.rtxBulletinsHeight, 400 - 345);
    EXPECT_EQ(l.lstPiecesHeight, 3980 - 675);
}

TEST(SplitterDrag, OtherButtonEndsTheDrag)
{
    PaneLayout l = workedExample();
    SplitterDrag d;
    d.press(l, 0, 1, 10, 10);
    d.move(l, 0, 1, -500, 0);
    EXPECT_EQ(l.bar[0].left, 8355 - 500);
    EXPECT_EQ(l.pane[0].width, 8360); // the panes wait for the release
    d.press(l, 0, 2, 0, 0); // right button during the drag: released at once
    EXPECT_FALSE(d.dragging(0));
    EXPECT_EQ(l.pane[0].width, 8360 - 500);
    // The left button's later release only applies the limits.
    d.move(l, 0, 1, -300, 0); // no drag under way: nothing moves
    d.release(l, 0, 1, 0, 0);
    EXPECT_EQ(l.pane[0].width, 8360 - 500);
    EXPECT_EQ(l.bar[0].left, 8355 - 500);
}

TEST(SplitterDrag, MovesWithTheSameOffsetTwiceMoveOnce)
{
    PaneLayout l = workedExample();
    SplitterDrag d;
    d.press(l, 0, 1, 0, 0);
    d.move(l, 0, 1, 40.4, 0);
    d.move(l, 0, 1, 40.2, 0); // rounds to the same twip as the previous step
    d.move(l, 0, 0, 300, 0); // no button held
    EXPECT_EQ(l.bar[0].left, 8355 + 40);
    d.release(l, 0, 1, 0, 0);
    EXPECT_EQ(l.pane[0].width, 8360 + 40);
}

TEST(SplitterDrag, DeltaSaturatesInsteadOfWrapping)
{
    PaneLayout l = workedExample();
    l.outerWidth = l.innerWidth = 200000;
    SplitterDrag d;
    d.press(l, 0, 1, 0, 0);
    for (int step = 1; step <= 5; ++step)
        d.move(l, 0, 1, 10000 + step, 0);
    EXPECT_EQ(d.intSplitDelta, 32767);
    d.release(l, 0, 1, 0, 0);
    EXPECT_GT(l.pane[0].width, 8360); // widened, never turned negative
}

TEST(PaneLayout, TwipsAndPixels)
{
    EXPECT_DOUBLE_EQ(twipsPerPixel(96), 15.0);
    EXPECT_DOUBLE_EQ(twipsPerPixel(120), 12.0);
    EXPECT_EQ(twipsToPixels(8355, 15), 557);
    EXPECT_EQ(twipsToPixels(600, 15), 40);
    EXPECT_EQ(pixelsToTwips(1000, 15), 15000);
}

} // namespace
} // namespace workspace
