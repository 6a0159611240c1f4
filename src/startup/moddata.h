#pragma once

#include <QString>

namespace startup {

struct AppState;

// OpenData: the connection gcnListes over the working directory, gcnPrg over the program directory,
// then the five shared recordsets in their order (grsPrixList, grsPrixCodes, grsCataList,
// grsCataFichiers, grsDepart). The first error stops the opening (what is open stays open) and shows
// string 79 when a table is held by another program, "errOpenData: " and the error's description
// otherwise. True when everything is open.
bool OpenData(AppState &state);

// MPDetectInstal: the edition code, "2" when PROGRAM of PARAPROG.DBF's second row, upper-cased,
// holds the English edition's name, "1" otherwise and in update mode. A table that cannot be opened
// or that has no second row shows one "errMPDetectInstal: " box (number, description, contact line)
// and gives "1", the French edition.
QString MPDetectInstal(AppState &state);

// CloseData: closes grsDepart, grsPrixCodes, grsPrixList, grsCataFichiers, grsCataList, then the
// connections gcnPrg and gcnListes, and releases them all.
void CloseData(AppState &state);

} // namespace startup
