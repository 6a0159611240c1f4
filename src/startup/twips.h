#pragma once

#include <QRect>

namespace startup {

// The dialogs' layouts are written in twips, 1/1440 inch. A screen of d dots per inch has 1440 / d
// twips per pixel: 15 at 96 dpi, 12 at 120 dpi, 10 at 144 dpi.
inline constexpr double twipsPerInch = 1440.0;

constexpr double twipsPerPixel(double dotsPerInch)
{
    return dotsPerInch > 0 ? twipsPerInch / dotsPerInch : 15.0;
}

// A length in twips as whole pixels of a screen of the given dots per inch, to the nearest pixel,
// halves to even.
constexpr int twipsToPixels(int twips, double dotsPerInch)
{
    const double pixels = twips / twipsPerPixel(dotsPerInch);
    const bool negative = pixels < 0;
    const double magnitude = negative ? -pixels : pixels;
    const auto whole = static_cast<long long>(magnitude);
    const double fraction = magnitude - double(whole);
    long long rounded = whole;
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0))
        rounded = whole + 1;
    return int(negative ? -rounded : rounded);
}

// A rectangle given in twips (left, top, width, height) as a pixel rectangle.
constexpr QRect twipsToPixels(int left, int top, int width, int height, double dotsPerInch)
{
    return QRect(twipsToPixels(left, dotsPerInch), twipsToPixels(top, dotsPerInch),
        twipsToPixels(width, dotsPerInch), twipsToPixels(height, dotsPerInch));
}

} // namespace startup
