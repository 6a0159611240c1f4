#pragma once

#include "platform/result.h"

#include <QString>

namespace platform {

class DriveMap;

// The program's file operations on program paths ("C:\QDQD\PRIXLIST.DBF", resolved by the drive map):
//   Move    renames strSource to strDest; nothing happens when strDest exists;  result false
//   Copy    copies strSource over strDest (replaced whole, or left as it was);  result false
//   Delete  deletes the file strSource;                                        result false
//   Exists  tests whether strSource exists, as a file or a folder.
// Nothing is reported: callers test existence afterwards.
enum class FileOperation { Exists, Move, Copy, Delete };
bool fileOp(const DriveMap &driveMap, FileOperation operation, const QString &strSource,
    const QString &strDest = QString());

// The file steps that report what went wrong, on paths of this machine.
enum class FileStep {
    Delete, // delete `source`
    Move, // rename `source` to `destination`; fails when `destination` exists
    Copy, // copy `source` to the new file `destination`, replacing one that exists
    Replace, // rename `source` over `destination` in one step: the old file stays until the new one is in
};
Result<void> fileStep(FileStep step, const QString &source, const QString &destination = QString());

// Copies through a temporary file beside the destination, then renames it into place, so a failed
// copy never leaves a half-written file where the destination was. Permissions follow the source
// (a program stays runnable).
Result<void> copyFile(const QString &source, const QString &destination);

} // namespace platform
