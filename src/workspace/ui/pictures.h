#pragma once

#include <QIcon>
#include <QPixmap>

namespace workspace {

// The pictures of the trees and of the button strip, drawn in code.
//
// Tree pictures are 18 x 15 pixels, painted on magenta (0xFF00FF), the transparent colour, which the
// pixmap's mask then hides: 1 a closed book (a collapsed catalogue), 2 an open book (an expanded
// catalogue), 3 a table sheet (a price list). Any other number gives a null pixmap.
enum class TreePicture { ClosedBook = 1, OpenBook = 2, TableSheet = 3 };
QPixmap treePicture(TreePicture picture);
// The picture as the icon of a tree node, made once.
QIcon treeIcon(TreePicture picture);
// The same picture before its mask is applied: magenta where it is transparent.
QImage treePictureImage(TreePicture picture);

// The button strip's pictures, one per button picMenu(0) to picMenu(6), square of the given side:
// 0 select lists, 1 activate, 2 change part numbers, 3 options, 4 deactivate, 5 associate,
// 6 dissociate.
QPixmap stripPicture(int button, int side);

} // namespace workspace
