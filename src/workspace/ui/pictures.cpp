/*
 * Paints the program's small pictures in code. Tree pictures are drawn on an 18 by 15 image filled
 * with a key colour, which a mask then makes transparent, and are kept as icons after the first
 * request. Strip pictures are drawn on a 40 by 40 grid scaled to the size asked for, on a white
 * ground.
 */
#include "workspace/ui/pictures.h"

#include "workspace/liststate.h"
#include "workspace/ui/colours.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace workspace {

namespace {

// Serves both as the background fill and as the mask colour, so no tree picture may draw with it.
// Those pictures are also painted without antialiasing, because blended edge pixels would not
// match the key and would stay visible.
const QColor magenta = fromWindowsColour(wincolour::transparentKey);

void drawClosedBook(QPainter &p)
{
    // Cover, spine and the page edge at the bottom.
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(128, 0, 0));
    // A one-pixel pen makes an outlined rectangle one pixel larger than its size: this one covers
    // x 4 to 15 and y 1 to 12.
    p.drawRect(4, 1, 11, 11);
    p.setBrush(QColor(64, 0, 0));
    p.drawRect(2, 1, 2, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    // Without a pen the fill is exact, x 4 to 14 and y 12 to 13, and it replaces the cover's
    // bottom outline with white pages.
    p.drawRect(4, 12, 11, 2);
    p.setPen(QColor(0, 0, 0));
    p.drawLine(2, 13, 2, 14);
    // Row 14 is the last one of the image.
    p.drawLine(2, 14, 15, 14);
    p.drawLine(15, 12, 15, 14);
    p.setPen(QColor(255, 255, 0));
    p.drawLine(7, 4, 12, 4);
}

// Two mirrored pages, x 1 to 8 and 9 to 16, meet in the middle. The text lines slope by one pixel,
// like the page edges.
void drawOpenBook(QPainter &p)
{
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 255));
    QPolygon left;
    left << QPoint(1, 3) << QPoint(8, 2) << QPoint(8, 12) << QPoint(1, 13);
    QPolygon right;
    right << QPoint(9, 2) << QPoint(16, 3) << QPoint(16, 13) << QPoint(9, 12);
    p.drawPolygon(left);
    p.drawPolygon(right);
    p.setPen(QColor(128, 128, 128));
    for (int y = 5; y <= 10; y += 2) {
        p.drawLine(3, y, 7, y - 1);
        p.drawLine(10, y - 1, 14, y);
    }
    p.setPen(QColor(128, 0, 0));
    p.drawLine(1, 14, 8, 13);
    p.drawLine(9, 13, 16, 14);
}

void drawTableSheet(QPainter &p)
{
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(2, 1, 13, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    // The title bar is filled without a pen so that it stays inside the black outline. The grid
    // lines below run from x 3 to 14 for the same reason.
    p.drawRect(3, 2, 12, 2);
    p.setPen(QColor(128, 128, 128));
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(3, y, 14, y);
    p.drawLine(7, 4, 7, 12);
    p.drawLine(11, 4, 11, 12);
}

// The width is in grid units and grows with the painter's scale, so outlines keep their proportion
// at any picture size.
const QPen stripOutline(QColor(40, 40, 40), 1.5);

// select: a sheet with ticked rows
void drawSelectSheet(QPainter &p)
{
    p.setPen(stripOutline);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 5, 24, 30));
    p.setPen(QPen(QColor(0, 128, 0), 2.5));
    // Three rows, at y 12, 20 and 28. Each tick ends at x 18 and its text line starts at x 20, so
    // they don't touch.
    for (int y = 12; y <= 28; y += 8) {
        p.drawLine(QPointF(11, y), QPointF(13.5, y + 2.5));
        p.drawLine(QPointF(13.5, y + 2.5), QPointF(18, y - 3));
    }
    p.setPen(QPen(QColor(128, 128, 128), 1.5));
    for (int y = 12; y <= 28; y += 8)
        p.drawLine(QPointF(20, y), QPointF(29, y));
}

// activate: a green tick in a circle
void drawActivateTick(QPainter &p)
{
    p.setPen(QPen(QColor(0, 110, 0), 2));
    p.setBrush(QColor(200, 240, 200));
    p.drawEllipse(QRectF(5, 5, 30, 30));
    p.setPen(QPen(QColor(0, 128, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF() << QPointF(12, 20) << QPointF(18, 27) << QPointF(29, 13));
}

// change part numbers: a pencil over a part
void drawPencilOverPart(QPainter &p)
{
    p.setPen(stripOutline);
    p.setBrush(QColor(180, 180, 190));
    p.drawEllipse(QRectF(6, 16, 18, 18));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(12, 22, 6, 6));
    p.setBrush(QColor(240, 200, 60));
    p.drawPolygon(QPolygonF() << QPointF(20, 26) << QPointF(33, 8) << QPointF(37, 11) << QPointF(24, 29));
    p.setBrush(QColor(40, 40, 40));
    // The tip shares the corners (20, 26) and (24, 29) with the pencil's body, so the two join
    // without a gap.
    p.drawPolygon(QPolygonF() << QPointF(20, 26) << QPointF(24, 29) << QPointF(19, 31));
}

// options: a gear of eight teeth
void drawGear(QPainter &p)
{
    p.setPen(stripOutline);
    p.setBrush(QColor(150, 160, 180));
    QPainterPath gear;
    const QPointF c(20, 20);
    // Sixteen points lie 22.5 degrees apart, with even ones at radius 15 and odd ones at 11. Point
    // 0 is (35, 20) and point 1 about (30.2, 24.2).
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        const double r = (i % 2 == 0) ? 15 : 11;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
    }
    gear.closeSubpath();
    p.drawPath(gear);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 5, 5);
}

// deactivate: a red cross in a circle
void drawDeactivateCross(QPainter &p)
{
    p.setPen(QPen(QColor(160, 0, 0), 2));
    p.setBrush(QColor(250, 210, 210));
    p.drawEllipse(QRectF(5, 5, 30, 30));
    p.setPen(QPen(QColor(192, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(26, 26));
    p.drawLine(QPointF(26, 14), QPointF(14, 26));
}

// associate: two closed links; dissociate: the links apart, with a break mark between them
void drawLinks(QPainter &p, bool apart)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 128), 3.5));
    // Joined links span x 6 to 22 and 18 to 34 and overlap by 4. Apart they span 3 to 19 and 21 to
    // 37, leaving a gap around x 20 for the mark.
    p.drawRoundedRect(QRectF(apart ? 3 : 6, 14, 16, 12), 6, 6);
    p.setPen(QPen(QColor(160, 64, 64), 3.5));
    p.drawRoundedRect(QRectF(apart ? 21 : 18, 14, 16, 12), 6, 6);
    if (apart) {
        p.setPen(QPen(QColor(192, 0, 0), 2));
        p.drawLine(QPointF(20, 6), QPointF(20, 11));
        p.drawLine(QPointF(20, 29), QPointF(20, 34));
    }
}

} // namespace

// Returns the picture still on its key-coloured ground, or a null image for a value that has no
// drawing.
QImage treePictureImage(TreePicture picture)
{
    QImage image(18, 15, QImage::Format_RGB32);
    image.fill(magenta);
    QPainter p(&image);
    switch (picture) {
    case TreePicture::ClosedBook:
        drawClosedBook(p);
        break;
    case TreePicture::OpenBook:
        drawOpenBook(p);
        break;
    case TreePicture::TableSheet:
        drawTableSheet(p);
        break;
    default:
        p.end();
        return QImage();
    }
    p.end();
    return image;
}

QPixmap treePicture(TreePicture picture)
{
    const QImage image = treePictureImage(picture);
    if (image.isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(image);
    // MaskInColor makes the pixels that match the key transparent and leaves the others opaque.
    pixmap.setMask(pixmap.createMaskFromColor(magenta, Qt::MaskInColor));
    return pixmap;
}

QIcon treeIcon(TreePicture picture)
{
    // Built at the first call rather than at program start, because a QPixmap needs the
    // application object to exist. A value without a case gets the sheet.
    static const QIcon closedBook(treePicture(TreePicture::ClosedBook));
    static const QIcon openBook(treePicture(TreePicture::OpenBook));
    static const QIcon sheet(treePicture(TreePicture::TableSheet));
    switch (picture) {
    case TreePicture::ClosedBook:
        return closedBook;
    case TreePicture::OpenBook:
        return openBook;
    case TreePicture::TableSheet:
        break;
    }
    return sheet;
}

// Draws the picture for a strip button in a square of side pixels. An unknown button number gives
// a plain white square.
QPixmap stripPicture(int button, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Each picture is drawn on a 40 x 40 grid.
    const double s = side / 40.0;
    p.scale(s, s);
    switch (button) {
    case 0:
        drawSelectSheet(p);
        break;
    case 1:
        drawActivateTick(p);
        break;
    case 2:
        drawPencilOverPart(p);
        break;
    case 3:
        drawGear(p);
        break;
    case 4:
        drawDeactivateCross(p);
        break;
    case 5:
    case 6:
        // Buttons 5 and 6 share one drawing: 5 shows the links joined, 6 shows them apart.
        drawLinks(p, button == 6);
        break;
    default:
        break;
    }
    p.end();
    return pixmap;
}

} // namespace workspace
