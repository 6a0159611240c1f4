/*
 * Computes the main window's geometry in twips, without touching a widget. layoutFromFractions
 * sets the panes from two stored fractions, and widthFraction and heightFraction turn the panes
 * back into such fractions. SplitterDrag moves only the bar while a drag lasts; its release limits
 * the bar, shifts the panes by the accumulated distance and calls placeBars. The panes are
 * therefore the reference, and the resting position of both bars is derived from them.
 */
#include "workspace/panelayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace workspace {

namespace {
constexpr int paneGap = 40;
constexpr int barThickness = 85;
constexpr int verticalBarMin = 365;
constexpr int verticalBarMarginRight = 600;
constexpr int horizontalBarMin = 2050;
constexpr int horizontalBarMarginBottom = 1000;

// Rounds to the nearest whole number, halves to even.
int roundEven(double value)
{
    return int(std::nearbyint(value));
}

// A size the window cannot take (below zero) leaves the old one.
void setSize(int &field, int value)
{
    if (value >= 0)
        field = value;
}

std::int16_t saturate16(long long value)
{
    return std::int16_t(std::clamp<long long>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// Puts a released bar back within [low, high]; what it is moved back comes off the drag's delta.
void keepBarWithin(int &position, int low, int high, long long &delta)
{
    // For example, a bar dragged from 800 by -500 stands at 300; with a low limit of 365 it goes
    // back to 365 and delta becomes -435, the distance really covered.
    if (position < low) {
        delta -= position - low;
        position = low;
    }
    if (position > high) {
        delta -= position - high;
        position = high;
    }
}

// Both heights derive from picConfig.height, so this has to run after that height changes.
void sizeInfoArea(PaneLayout &l)
{
    const int py = l.twipsPerPixelY;
    setSize(l.rtxBulletinsHeight, l.picConfig.height - 23 * py);
    setSize(l.lstPiecesHeight, l.picConfig.height - 45 * py);
}
} // namespace

void placeBars(PaneLayout &l)
{
    TwipRect &v = l.bar[0];
    // Overwrites whatever position a drag left, so pane 1 must be final before this runs.
    v.left = l.pane[1].left - barThickness;
    v.width = barThickness;
    setSize(v.height, l.pane[2].top - 80 - v.top);
    TwipRect &h = l.bar[1];
    h.left = 0;
    h.top = l.pane[2].top - 90;
    h.width = l.innerWidth;
    h.height = barThickness;
}

void layoutFromFractions(PaneLayout &l, double widthFraction, double heightFraction)
{
    const int W = l.innerWidth;
    const int H = l.innerHeight;
    // With W 12000 and a fraction of 0.25 the split falls at 3000: pane 0 is 2960 wide, pane 1
    // starts at 3040 and is 8960 wide, and placeBars puts the vertical bar at 2955.
    setSize(l.pane[0].width, roundEven(W * widthFraction) - paneGap);
    l.pane[1].left = roundEven(W * widthFraction) + paneGap;
    setSize(l.pane[1].width, W - l.pane[1].left);
    setSize(l.pane[2].width, W);
    // The fraction counts from the top of the inner area, so the pane's own top is taken off. With
    // H 9000 and 0.5, the height is 4500 - 840 - 40 = 3620.
    setSize(l.pane[0].height, roundEven(H * heightFraction) - l.pane[0].top - paneGap);
    setSize(l.pane[1].height, l.pane[0].height);
    l.pane[2].top = roundEven(H * heightFraction) + paneGap;
    setSize(l.pane[2].height, H - l.pane[2].top);

    // Needs the new size of pane 2, and sizeInfoArea below needs this height in turn.
    setSize(l.picConfig.height, l.pane[2].height - l.picConfig.top - 30 * l.twipsPerPixelY);
    setSize(l.picConfig.width, l.pane[2].width - 240);
    // Centres the frame in picConfig, but keeps it at 120 or more when the frame is the wider of
    // the two.
    l.picFrameLeft = std::max(120, (l.picConfig.width - l.picFrameWidth) / 2);
    l.lstPiecesWidth = l.picConfig.width;
    sizeInfoArea(l);
    l.picture1.width = l.outerWidth;
    placeBars(l);
}

double widthFraction(const PaneLayout &l)
{
    // Undoes the gap taken off in layoutFromFractions: (2960 + 40) / 12000 gives 0.25 again. A
    // width of zero yields 0.0 instead of a division by zero.
    return l.innerWidth > 0 ? double(l.pane[0].width + paneGap) / l.innerWidth : 0.0;
}

double heightFraction(const PaneLayout &l)
{
    return l.innerHeight > 0 ? double(l.pane[2].top - paneGap) / l.innerHeight : 0.0;
}

PaneContents paneContents(int index, int paneWidth, int paneHeight)
{
    PaneContents c;
    if (index == 2) {
        c.tabStrip = { 0, 0, paneWidth, paneHeight + 40 };
        return c;
    }
    c.tabStrip = { 0, 0, paneWidth, std::max(0, paneHeight - 5) };
    // The lower bound of 0 keeps a pane smaller than its margins from producing negative sizes.
    c.trees = { 120, 720, std::max(0, c.tabStrip.width - 120 - 120), std::max(0, paneHeight - 720 - 120) };
    if (index == 0)
        c.header = { 120, 480, c.trees.width, 225 };
    return c;
}

void SplitterDrag::press(PaneLayout &layout, int index, int buttons, double x, double y)
{
    // Only the left button alone starts a drag; another press during a drag ends it as a release
    // would. Both coordinates are stored whichever bar is pressed, so dragging() is then true for
    // either index.
    if (buttons == 1) {
        lngDragX = roundEven(x);
        lngDragY = roundEven(y);
        return;
    }
    if (dragging(index))
        release(layout, index, buttons, x, y);
}

void SplitterDrag::move(PaneLayout &layout, int index, int buttons, double x, double y)
{
    if (buttons == 0)
        return;
    if (index == 0) {
        // A repeated coordinate is dropped: after a press at 0, an x of 120 moves the bar by 120,
        // and a second event at 120 adds nothing.
        if (lngDragX == noDrag || roundEven(x) == lngDragX)
            return;
        layout.bar[0].left += roundEven(x);
        lngDragX = roundEven(x);
        intSplitDelta = saturate16(intSplitDelta + roundEven(x));
    } else {
        if (lngDragY == noDrag || roundEven(y) == lngDragY)
            return;
        layout.bar[1].top += roundEven(y);
        lngDragY = roundEven(y);
        intSplitDelta = saturate16(intSplitDelta + roundEven(y));
    }
}

void SplitterDrag::release(PaneLayout &l, int index, int, double, double)
{
    long long delta = intSplitDelta;
    if (index == 0) {
        // The limits come first because they correct delta, and the panes must move by the
        // corrected distance.
        keepBarWithin(l.bar[0].left, verticalBarMin, l.outerWidth - verticalBarMarginRight, delta);
        const int d = saturate16(delta);
        setSize(l.pane[0].width, l.pane[0].width + d);
        l.pane[1].left += d;
        setSize(l.pane[1].width, l.pane[1].width - d);
    } else {
        keepBarWithin(l.bar[1].top, horizontalBarMin, l.outerHeight - horizontalBarMarginBottom, delta);
        const int d = saturate16(delta);
        setSize(l.pane[0].height, l.pane[0].height + d);
        setSize(l.pane[1].height, l.pane[0].height);
        l.pane[2].top += d;
        setSize(l.pane[2].height, l.pane[2].height - d);
        // Shrinks or grows by the same d as pane 2, which keeps the margin between them.
        setSize(l.picConfig.height, l.picConfig.height - d);
        sizeInfoArea(l);
    }
    placeBars(l);
    // Ends the drag for both bars and clears the distance, which would otherwise be added to the
    // next drag.
    lngDragX = noDrag;
    lngDragY = noDrag;
    intSplitDelta = 0;
}

} // namespace workspace
