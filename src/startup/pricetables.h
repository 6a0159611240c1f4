#pragma once

#include "dbase/value.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <vector>

// The price-list table PRIXLIST, the catalogue table CATALIST and the catalogue-membership text
// CATNO. This is the one place that knows both layouts and how CATNO is read and changed; the trees,
// activation, deactivation, association and the table conversion all go through it.
namespace startup {

namespace prixlist {

// PRIXLIST's columns by 0-based position. The configuration panel binds its boxes by position and a
// few readers reach fields by position; everyone else uses the names below. A current table has all
// 46 columns; the layout the store system delivers stops after FICFAMILLE (45 columns).
enum Position : int {
    Utiliser = 0, // logical: the list is activated; empty counts as false
    Desc = 1, // text: description, sort key of the price-list recordset
    Fichier = 2, // text: file code of the list
    DateEff = 3, // date of the list in the server's directory
    DateStk = 4, // date of the list installed in the store system
    CodeGro = 5, // text (4): group code, ties the list to catalogue categories
    PasObliger = 6,
    CodeQdx = 7,
    CodeUni = 8,
    CodeAck = 9,
    CodeUap = 10,
    CoutDe = 11, // number: cost level 1, 2 or 3; empty is taken as 3
    CoutPct = 12,
    Pct1 = 13,
    Pct2 = 14,
    Pct3 = 15,
    Departem = 16,
    ChDesc1 = 17,
    ChDesc2 = 18,
    ChCout = 19,
    Fournis = 20, // text (25): supplier name
    Sgr1 = 21, // SGR1, SGR1PCT, SGR2, SGR2PCT ... SGR10PCT at 21 to 40
    Sgr10Pct = 40,
    DateMise = 41,
    PlusDispo = 42,
    LFamille = 43,
    FicFamille = 44,
    Catno = 45, // TEXT(254): catalogue membership
};

inline constexpr int fieldCount = 46; // the current layout, CATNO included
inline constexpr int deliveredFieldCount = 45; // UTILISER to FICFAMILLE, without CATNO
inline constexpr int subGroupCount = 10;

// Position of SGRn and of SGRnPCT, n from 1 to 10.
constexpr int subGroupPosition(int n)
{
    return Sgr1 + 2 * (n - 1);
}
constexpr int subGroupPctPosition(int n)
{
    return Sgr1 + 2 * (n - 1) + 1;
}

// The column name at a position ("UTILISER", "SGR3PCT", "CATNO"); empty outside 0 to 45.
QString fieldName(int position);
// The 46 names in table order.
QStringList fieldNames();

// The column definitions of a store's table at positions 0 to columns - 1 (columns at most 46):
// the types every store has, with the usual widths; at least the input limits of the configuration
// panel (CODEGRO 4, FOURNIS 25, sub-group codes 9, FICFAMILLE 8), the other group codes as wide as
// CODEGRO, CATNO TEXT(254). The tables the program reads keep whatever widths they were given.
std::vector<dbase::FieldInfo> usualFields(int columns = fieldCount);

// The statement that copies the delivered 45 columns, in table order, into a new PRIXTEMP.DBF.
QString rewriteStatement();

// The statements that build PRIXTEMP as the delivered table plus CATNO, in the order they run.
QStringList addCatnoStatements();

} // namespace prixlist

namespace catalist {

inline constexpr int categoryCount = 9;

// Field names; CATALIST is read by name only, never by position.
QString fichierField(); // catalogue code, at most 3 characters
QString descField(); // description, sort key of the catalogue recordset
QString utiliserField(); // the catalogue is activated; empty counts as false
QString dateEffField();
QString dateStkField();
// Category n, 1 to 9: GRn the suggested group code (Null: category not used), GRDn its description,
// GRLn the group code in use (Null: none).
QString grField(int n);
QString grdField(int n);
QString grlField(int n);

// A category is used when its suggested code GRn is not empty.
bool categoryUsed(const dbase::Value &gr);
// The code a used category files lists under: GRLn, or GRn when GRLn is Null or empty.
QString categoryCode(const dbase::Value &gr, const dbase::Value &grl);

} // namespace catalist

// CATNO: catalogue codes, each followed by ";", no blanks ("12;7;" files a list under catalogues
// 12 and 7). Null and the empty text both mean no catalogue; the text holds at most 254 characters.
//
// A value whose last code lacks its ";" ("12;7") is read as if the ";" were there: the code is an
// entry, it can be removed, and an append terminates it first, so no code is ever glued to another.
// Blanks that a fixed-width field leaves after the text are ignored.
inline constexpr int catnoMaxLength = 254;

// The text of a CATNO value: Null reads as "".
QString catnoText(const dbase::Value &catno);

// The list belongs to catalogue `code`: the code stands as a whole entry, at the start of the text
// or right after a ";" ("17;7;" holds 7 and 17; "12;" does not hold 2). Empty entries do not end the
// search ("12;;7;" holds 7).
bool catnoContains(const QString &catno, const QString &code);

// A code CATNO can hold: not empty, no ";" and no blank.
bool catnoCodeValid(const QString &code);

// `catno` with `code` and ";" appended. Refused (Error::Code::Invalid) when the code is empty or
// holds ";" or a blank, and when the result would pass 254 characters; the caller then keeps the
// text it had. The caller decides whether a code already present is appended again.
platform::Result<QString> catnoAppend(const QString &catno, const QString &code);

// `catno` without its first whole entry of `code` ("17;7;" less 7 is "17;"); unchanged when the
// text holds no such entry.
QString catnoRemove(const QString &catno, const QString &code);

// The codes in order, as the price-list tree hangs a list under its catalogues: the walk ends at
// the end of the text or at the first empty code, so "12;;7;" gives only 12. A code listed twice
// comes twice.
QStringList catnoCodes(const QString &catno);

} // namespace startup
