#pragma once

#include <QString>

namespace workspace {

// Node keys of the trees.
//
// A price list's key is "L" and its 0-based position in the price-list recordset, three digits
// zero-filled (L000 to L999). A list shown under a catalogue carries its key followed by a counter
// in decimal (position 7: L0070, L0071, ...); the position is read back from the three digits after
// the "L".
//
// Stores with more than 1000 lists: from position 1000 on the key is "L", the position in decimal
// and a "." (L1000., L12345.), and a leaf adds its counter after the "." (L1000.0). Keys below 1000
// never hold a ".", so every key names one position and one counter.
//
// A catalogue's key is "C" and its code right-aligned in three characters, filled with spaces on
// the left ("C  7", "C 12", "C123"); the code is read back by dropping the "C" and the spaces.
QString listKey(int position);
QString leafKey(int position, int counter);
// The position a list or leaf key names; -1 for a key that is not one.
int positionFromKey(const QString &key);

QString catalogueKey(const QString &code);
QString codeFromCatalogueKey(const QString &key);

} // namespace workspace
