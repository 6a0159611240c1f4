#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

namespace parts {

// The group code a parts search starts with: the four characters after the "-" that ends the
// caption of the search heading (string 28, "-", the code right-aligned in four), trimmed. The
// heading alone, before any list was selected, gives none.
QString groupCodeFromCaption(const QString &caption);

// The line limit the text of the limit box gives: the number it begins with (read leniently),
// rounded halves to even, within 0 .. 2^31 - 1. An empty or unreadable text gives 0.
qint32 lineLimitFromText(const QString &text);

// Whether the limit box keeps a typed character: digits, "." and Backspace.
bool lineLimitKeepsCharacter(QChar character);

// The most lines a search from the search panel lists.
inline constexpr int panelLineCap = 2000;

} // namespace parts
