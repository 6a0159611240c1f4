#pragma once

#include <QPixmap>

namespace startup {

// The pictures of the splash window's image list, drawn rather than stored: picture 1 for the French
// edition, picture 2 for the English one. Any other number gives picture 2.
QPixmap splashPicture(int number);

// The frame window's icon.
QPixmap frameIcon();

} // namespace startup
