#pragma once

#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace companion {

// One run of the companion program. `workingDirectory` is the store's working directory (where the
// program itself lies: price lists, catalogues), `programDirectory` the store system's program
// directory (the folder it is started in).
struct Run
{
    QStringList arguments; // mode, edition code, and for the modes 5 and 9 the record number
    QString workingDirectory;
    QString programDirectory;
};

// Does what the mode asks; a text saying what was done, or why nothing could be. The second
// argument is always the edition code, "1" or "2"; anything else refuses the run.
//   0      checks the working directory (PRIXLIST.DBF, CATALIST.DBF, the marker file) and the
//          program directory (MENU.EXE); changes nothing.
//   2      every live part of STOCK.DBF (program directory) whose number is an ORI of ATREMPLA gets
//          that row's NEW number. A row whose NEW is blank changes nothing: a part never loses its
//          number that way (to remove a part, mode 3 is there). STOCK.NTX is rebuilt afterwards.
//   3      every live part whose number is an ORI of ATEFFACE is marked deleted; STOCK.NTX is
//          rebuilt afterwards. The parts file is held under the exclusive lock for the whole change.
//   5 N    installs the price list received into the program directory: keeps it in the working
//          directory under the list's file code (FICHIER of PRIXLIST row N, 1-based, table order,
//          plus ".DBF"), then sets DATESTK to DATEEFF in that row. A code that is not a plain name
//          (letters, digits, "-", "_") is refused, so no table row can send a file elsewhere.
//   9 N    the same for a catalogue: its two received parts become <code>_1.DBF and <code>_2.DBF,
//          and CATALIST row N gets DATESTK = DATEEFF.
//   6, 7   records the new version of the catalogue program (QDVERS row 1) or the accounting program
//          (row 2): the first line of the received update when it reads as a version ("5.2"), else
//          the installed version with its last number raised by one.
//   8      installs the received index archive QDINFO.ARJ into the bulletin directory (see
//          installIndexArchive).
// Table rows are written through the data layer (its locks and its check that nobody changed the
// row meanwhile); a file that replaces another is put in place only while its exclusive lock can be
// had. A mode that fails leaves the tables as they were, except that a received file already moved
// into place stays there.
platform::Result<QString> perform(const Run &run);

// The index archive QDINFO.ARJ: the text "TBARC 1" and a line feed, then for every member a line
// "<name> <size>" and that many bytes. Members are written into `infoDirectory` (names without a
// folder part). A file that does not begin so is kept whole as QDINFO.ARJ there.
platform::Result<QString> installIndexArchive(const QString &archivePath, const QString &infoDirectory);

// The log line of a run: time stamp, a tab, the arguments joined by blanks, a tab, "ok: ..." or
// "failed: ...". One line per run, whatever came of it, is appended to the log: COMPANION.LOG beside
// the program in the working directory, or the file the environment variable
// TORNBELLE_COMPANION_LOG names.
QString logLine(const QStringList &arguments, const platform::Result<QString> &outcome);
QString logFilePath(const QString &workingDirectory);

} // namespace companion
