#pragma once

#include "platform/result.h"

#include <QString>

namespace parts {

// The part-number changes the companion program applies to the store's parts file, from the work
// tables the part-number change dialog writes in the \PRG\ directory prgDir:
//
//  - applyReplacements (mode "2"): every live record of STOCK.DBF whose part number is the ORI of
//    a row of ATREMPLA gets that row's NEW number. All rows apply at once, so "A to B" and "B to C"
//    in one table turn A into B and B into C. A row with a blank ORI, or with a blank NEW, changes
//    nothing: a part never loses its number. When two rows name the same ORI, the first counts.
//  - applyDeletions (mode "3"): every live record whose part number is an ORI of ATEFFACE is
//    marked deleted ('*' in its deletion flag), as the store system deletes.
//
// Numbers are compared and written with their surrounding blanks trimmed, as part numbers are
// stored left-aligned. A NEW longer than 15 characters, or one the code page cannot hold, refuses
// the whole table before anything is written. STOCK.DBF is held under an exclusive lock for the
// whole change, so searches and other programs wait it out (they fail at once and may retry);
// STOCK.NTX is then rebuilt from it. Returns the number of records changed.
platform::Result<int> applyReplacements(const QString &prgDir);
platform::Result<int> applyDeletions(const QString &prgDir);

} // namespace parts
