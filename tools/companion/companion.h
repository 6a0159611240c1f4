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

// Does what the mode asks; a text saying what was done, or why nothing could be.
//   0      checks the working directory (price-list and catalogue tables, marker file) and the
//          program directory (MENU.EXE);
//   2, 3   applies the part-number replacements (ATREMPLA) or deletions (ATEFFACE) of the program
//          directory to the parts file;
//   5 N    installs the price list received into the program directory: keeps it in the working
//          directory under the list's file code, and sets DATESTK to DATEEFF in PRIXLIST row N
//          (1-based, table order);
//   9 N    the same for a catalogue (its two parts) and CATALIST row N;
//   6, 7   records the new version of the catalogue program (QDVERS row 1) or the accounting program
//          (row 2): the first line of the received update when it reads as a version, else the
//          installed version with its last number raised by one;
//   8      installs the received index archive into the bulletin directory (see installIndexArchive).
platform::Result<QString> perform(const Run &run);

// The index archive QDINFO.ARJ: the text "TBARC 1" and a line feed, then for every member a line
// "<name> <size>" and that many bytes. Members are written into `infoDirectory` (names without a
// folder part). A file that does not begin so is kept whole as QDINFO.ARJ there.
platform::Result<QString> installIndexArchive(const QString &archivePath, const QString &infoDirectory);

// The log line of a run: time stamp, the arguments, what came of it. One line per run is appended
// to the log (COMPANION.LOG in the working directory, or the file TORNBELLE_COMPANION_LOG names).
QString logLine(const QStringList &arguments, const platform::Result<QString> &outcome);
QString logFilePath(const QString &workingDirectory);

} // namespace companion
