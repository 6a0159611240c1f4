#pragma once

#include <QString>

namespace platform {

class DriveMap;

// The program's file operations on program paths ("C:\QDQD\PRIXLIST.DBF", resolved by the drive map):
//   "MOVE"    renames strSource to strDest; nothing happens when strDest exists;  result false
//   "COPY"    copies strSource over strDest (replaced whole, or left as it was);  result false
//   "DELETE"  deletes the file strSource;                                        result false
//   any other operation (callers pass "") tests whether strSource exists, as a file or a folder.
// The operation names are compared exactly. Nothing is reported: callers test existence afterwards.
bool fileOp(const DriveMap &driveMap, const QString &strOp, const QString &strSource, const QString &strDest);

} // namespace platform
