#pragma once

#include "platform/result.h"

#include <QString>

#include <array>
#include <optional>

// Versions of the transfer: the table astrVersions, the version number that decides whether the
// server's version of this program is newer, and the decisions the version check takes from the
// versions received. Everything here is a plain function; the update phase (transfer/download.h)
// carries the decisions out.
namespace transfer {

// astrVersions: rows 0 the store's catalogue program, 1 its accounting program, 2 this program;
// column 0 the version the server holds (the version reply), column 1 the version installed here
// (QDVERS for rows 0 and 1, the running version for row 2).
using VersionTable = std::array<std::array<QString, 2>, 3>;
enum VersionRow : int { catalogueProgramRow = 0, accountingProgramRow = 1, thisProgramRow = 2 };
enum VersionColumn : int { serverColumn = 0, installedColumn = 1 };

// The catalogue program's name, a fixed text of its option's label (not in the string table).
QString catalogueProgramName();

// This program's version as it is written to the server: major, minor and revision of the version
// resource without leading zeros ("2004.3.2").
QString runningVersionText();

// a × 365 + b × 31 + c.
double versionNumber(double a, double b, double c);
// The number of a version text a.b.c: a is the text before the first ".", b the text between the
// first and the second ".", c everything after the second "." (further dots included). Each part,
// blanks at either end ignored, must be a decimal number (digits, an optional sign and an optional
// fraction). Invalid for a text without a first or a second "." (the empty text of a failed
// exchange included) and for a part that is not a number.
platform::Result<double> versionNumber(const QString &text);

// Whether the server's version of this program is to be offered: its number strictly greater than
// the running one's. Invalid when the server's text has no number (the version check then ends).
platform::Result<bool> newerVersionOnServer(const QString &serverText, int major, int minor, int revision);

// The offer's text: string 65, a line break, "Version: " and the running version, two line breaks,
// string 66; `base` is the language base (1000 or 2000).
QString offerText(int base, const QString &runningVersion);

// What the version check does to the label of a store program's option: turn it bold with a new
// caption when the server holds another version (either direction, compared as exact texts), else
// return it to normal weight and keep its caption.
struct LabelMark
{
    bool bold = false;
    std::optional<QString> caption; // nullopt: the caption stays as it is
};
struct LabelMarks
{
    LabelMark catalogueProgram; // lblCHK(4): "Dexalon " + server version + " " + string 64
    LabelMark accountingProgram; // lblCHK(5): string 48 + " " + server version + " " + string 64
};
LabelMarks markStorePrograms(const VersionTable &astrVersions, int base);

// The list mask of the download options: chkMAJ(0) + 2 × chkMAJ(1) + 4 × chkMAJ(2); 0 fetches no list.
int listMask(bool updateLists, bool selectedLists, bool listsContaining);

} // namespace transfer
