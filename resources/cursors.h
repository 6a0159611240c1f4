#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>

// The program's own mouse pointers, drawn in code.
namespace resources {

// The pointer over the main window's button strip: a pointing hand, 32 x 32 pixels, black outline
// and white fill on a transparent ground, with its hot spot on the tip of the raised finger.
inline constexpr int pointingHandSide = 32;
inline constexpr QPoint pointingHandHotSpot { 12, 1 };

// The picture of the hand (ARGB, transparent where the pointer shows nothing).
QImage pointingHandImage();
// The pointer itself, built once the application's GUI exists.
QCursor pointingHandCursor();

} // namespace resources
