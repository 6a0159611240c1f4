#pragma once

#include "platform/errornumbers.h"
#include "platform/fileop.h"
#include "platform/programrunner.h"
#include "platform/result.h"

#include <QString>

#include <optional>

namespace startup {

struct AppState;

// FileOp: the move, copy and delete of files on program paths, and the existence test, through the
// drive map of `state`. Only the existence test
// answers; the three operations always give false. See platform::fileOp.
bool FileOp(const AppState &state, platform::FileOperation operation, const QString &strSource,
    const QString &strDest = QString());

// The companion program's command for a mode: the program in the working directory (gvRepTravail and
// the hidden name hsCompanion), then as separate arguments the mode, the edition code giInstal and,
// for the modes "5" and "9" only, the record number `intParam`. It starts in the current directory
// (gvRepPrg after start-up). Mode "0" runs hidden. Nothing for a mode outside "0" "2" "3" "5" "6" "7"
// "8" "9".
std::optional<platform::Command> companionCommand(
    const AppState &state, const QString &strMode, qint16 intParam);

// ShellWait: runs the companion program in a mode and waits, in the event loop, until it has ended:
// first 500 ms, then as long as the process runs; there is no time limit. The process id is kept in
// glTaskId and returned. When the program cannot be started, a box with the error number and its
// description is shown and -1 returned without waiting. A mode outside the table starts nothing and
// returns the last glTaskId after the 500 ms.
qint64 ShellWait(AppState &state, const QString &strMode, qint16 intParam);

// Waits, in the event loop, until the task glTaskId has ended (the end of a transfer); returns at
// once when it has.
void WaitForTask(AppState &state);

// The error numbers' one table lives with the errors themselves.
using platform::errorNumber;

} // namespace startup
