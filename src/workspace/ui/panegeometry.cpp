/*
 * Turns a twip rectangle into pixels, using tppX horizontally and tppY vertically.
 */
#include "workspace/ui/panegeometry.h"

namespace workspace {

QRect pixelRect(const TwipRect &r, double tppX, double tppY)
{
    return QRect(twipsToPixels(r.left, tppX), twipsToPixels(r.top, tppY), twipsToPixels(r.width, tppX),
        twipsToPixels(r.height, tppY));
}

} // namespace workspace
