#pragma once

#include "platform/twips.h"

#include <array>
#include <cstdint>

namespace workspace {

// The main window's layout is written in twips (1/1440 inch).
using platform::TwipRect;

// The conversion between twips and pixels is the platform's.
using platform::pixelsToTwips;
using platform::twipsPerPixel;
using platform::twipsToPixels;

// The geometry of the main window's regions, all in twips of the window's inner area: the button
// strip, the three panes (0 price-list trees, 1 catalogue trees, 2 information area), the two
// splitter bars (0 vertical, 1 horizontal) and the parts of the information area that follow the
// panes. The window computes it here and only converts to pixels when it places its widgets.
struct PaneLayout
{
    // Read from the window.
    int innerWidth = 0; // W
    int innerHeight = 0; // H
    int outerWidth = 0; // the drag limits compare with the window's outer size
    int outerHeight = 0;
    int twipsPerPixelY = 15;
    int picFrameWidth = 0; // the configuration frame's own width

    TwipRect picture1 { 0, 0, 0, 855 };
    std::array<TwipRect, 3> pane { TwipRect { 0, 840, 0, 0 }, TwipRect { 0, 840, 0, 0 },
        TwipRect { 0, 0, 0, 0 } };
    std::array<TwipRect, 2> bar { TwipRect { 0, 840, 85, 0 }, TwipRect { 0, 0, 0, 85 } };

    TwipRect picConfig { 120, 1200, 0, 0 }; // on the configuration tab
    int picFrameLeft = 120;
    int rtxBulletinsHeight = 0;
    int lstPiecesWidth = 0;
    int lstPiecesHeight = 0;
};

// The activation layout over the window's inner size from the two stored fractions (vertical bar
// as a fraction of the width, horizontal bar of the height); places the bars last.
void layoutFromFractions(PaneLayout &layout, double widthFraction, double heightFraction);

// Places both bars from the panes: the vertical bar 85 twips before pane 1, from its fixed top down
// to 80 twips above pane 2; the horizontal bar across the window, 90 twips above pane 2.
void placeBars(PaneLayout &layout);

// The fractions that give back the current panes (the settings store them at exit).
double widthFraction(const PaneLayout &layout);
double heightFraction(const PaneLayout &layout);

// Contents of a pane, in twips of the pane: the tab strip and the trees of panes 0 and 1, the header
// strip above the list trees, and the information area of pane 2.
struct PaneContents
{
    TwipRect tabStrip;
    TwipRect trees; // every tree of the pane shares this rectangle
    TwipRect header; // pane 0 only: the column header strip
};
PaneContents paneContents(int index, int paneWidth, int paneHeight);

// The drag of a splitter bar by the mouse, and by the keyboard through the same three handlers.
// Coordinates are twips relative to the bar's top-left corner; buttons are the mask 1 left, 2 right,
// 4 middle. A release applies the limits (vertical bar 365 to outer width - 600, horizontal bar
// 2050 to outer height - 1000), moves the panes by the distance dragged and places the bars again.
class SplitterDrag final
{
public:
    static constexpr std::int32_t noDrag = 0x7FFFFFFF;

    void press(PaneLayout &layout, int index, int buttons, double x, double y);
    void move(PaneLayout &layout, int index, int buttons, double x, double y);
    void release(PaneLayout &layout, int index, int buttons, double x, double y);

    bool dragging(int index) const { return (index == 0 ? lngDragX : lngDragY) != noDrag; }

    std::int32_t lngDragX = noDrag;
    std::int32_t lngDragY = noDrag;
    // The distance the dragged bar has moved since the press; saturates at the 16-bit range.
    std::int16_t intSplitDelta = 0;
};

} // namespace workspace
