#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// Reads the number a text begins with, the way the program has always read numbers typed by the
// clerk or sent by the server: blanks, tabs and line feeds are ignored wherever they stand, an
// optional sign, digits with at most one decimal point and an optional exponent (E or D) are taken,
// and reading ends at the first other character. A text with no number reads as 0.
double readLenientNumber(const QString &text);

// Rounds to the nearest whole number, halves to even (12.5 gives 12, 13.5 gives 14). Values beyond
// the range of qint64 are clamped to it.
qint64 roundHalfEven(double value);

} // namespace platform
