#pragma once

#include "workspace/panelayout.h"

#include <QRect>

namespace workspace {

// A rectangle of the pane layout, in twips, as pixels at the given twips per pixel.
QRect pixelRect(const TwipRect &rect, double twipsPerPixelX, double twipsPerPixelY);

} // namespace workspace
