/*
 * Draws the pointing-hand cursor from a character grid in the code, so no image file has to be
 * loaded. The grid becomes an ARGB image, and the cursor is made from that image and a hot spot.
 */
#include "resources/cursors.h"

#include <QPixmap>

#include <array>

namespace resources {

namespace {

// The hand, one text per pixel row: 'X' outline, 'o' fill, '.' transparent.
constexpr std::array<const char *, pointingHandSide> handRows = {
    "................................",
    "............XX..................",
    "...........XooX.................",
    "...........XooX.................",
    "...........XooX.................",
    "...........XooX.................",
    "...........XooXXX...............",
    "...........XooXooXXX............",
    "...........XooXooXooX...........",
    "...........XooXooXooXXX.........",
    "...........XooXooXooXooX........",
    "...........XooXooXooXooX........",
    ".....XXX...XooXooXooXooX........",
    "....XoooX..XooXooXooXooX........",
    ".....XoooX.XoooooooooooX........",
    "......XoooXooooooooooooX........",
    "......XooooooooooooooooX........",
    ".......XoooooooooooooooX........",
    "........XooooooooooooooX........",
    ".........XoooooooooooooX........",
    "..........XooooooooooooX........",
    "...........XoooooooooooX........",
    "............XoooooooooX.........",
    "............XoooooooooX.........",
    "............XXXXXXXXXXX.........",
    "............XoooooooooX.........",
    "............XoooooooooX.........",
    "............XoooooooooX.........",
    "............XXXXXXXXXXX.........",
    "................................",
    "................................",
    "................................",
};

} // namespace

// Each row text must hold at least pointingHandSide characters, as the loop reads that many
// without looking for the end. The compiler rejects surplus rows but not missing ones, which would
// be null pointers here.
QImage pointingHandImage()
{
    QImage image(pointingHandSide, pointingHandSide, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, and the loop writes only 'X' and 'o', so the
    // background has to be cleared first.
    image.fill(Qt::transparent);
    for (int y = 0; y < pointingHandSide; ++y) {
        const char *row = handRows[std::size_t(y)];
        for (int x = 0; x < pointingHandSide; ++x) {
            if (row[x] == 'X')
                image.setPixel(x, y, qRgb(0, 0, 0));
            else if (row[x] == 'o')
                image.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    return image;
}

// QPixmap needs a running QGuiApplication, so call this only after one exists; pointingHandImage()
// has no such need.
QCursor pointingHandCursor()
{
    return QCursor(QPixmap::fromImage(pointingHandImage()), pointingHandHotSpot.x(), pointingHandHotSpot.y());
}

} // namespace resources
