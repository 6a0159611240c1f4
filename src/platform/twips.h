#pragma once

#include <QRect>

namespace platform {

// Layouts are written in twips, 1/1440 inch, and turned into pixels only at the widgets. A screen of
// d dots per inch has 1440 / d twips per pixel: 15 at 96 dpi, 12 at 120 dpi, 10 at 144 dpi; with no
// ratio known, 15.
inline constexpr double twipsPerInch = 1440.0;

constexpr double twipsPerPixel(double dotsPerInch)
{
    return dotsPerInch > 0 ? twipsPerInch / dotsPerInch : 15.0;
}

// To the nearest whole number, halves to even.
constexpr int roundHalfToEven(double value)
{
    const bool negative = value < 0;
    const double magnitude = negative ? -value : value;
    const auto whole = static_cast<long long>(magnitude);
    const double fraction = magnitude - double(whole);
    long long rounded = whole;
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0))
        rounded = whole + 1;
    return int(negative ? -rounded : rounded);
}

// A length in twips as whole pixels at the given twips per pixel, and back.
constexpr int twipsToPixels(int twips, double twipsPerPixel)
{
    return roundHalfToEven(twips / twipsPerPixel);
}

constexpr int pixelsToTwips(double pixels, double twipsPerPixel)
{
    return roundHalfToEven(pixels * twipsPerPixel);
}

// A rectangle in twips, the unit the windows' layouts are written in.
struct TwipRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipRect &) const = default;
};

// A rectangle given in twips (left, top, width, height) as a pixel rectangle.
constexpr QRect twipsToPixels(int left, int top, int width, int height, double twipsPerPixel)
{
    return QRect(twipsToPixels(left, twipsPerPixel), twipsToPixels(top, twipsPerPixel),
        twipsToPixels(width, twipsPerPixel), twipsToPixels(height, twipsPerPixel));
}

} // namespace platform
