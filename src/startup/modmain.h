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

// The companion program's modes, by the number its command line takes (docs/companion.md).
enum class CompanionMode {
    Check = 0, // start-up: the store's files are in place
    Replacements = 2, // part numbers changed from ATREMPLA
    Deletions = 3, // parts deleted from ATEFFACE
    InstallPriceList = 5, // a received price list, by its row
    CatalogueVersion = 6,
    AccountingVersion = 7,
    IndexArchive = 8,
    InstallCatalogue = 9, // a received catalogue, by its row
};

// The companion program's command for a mode: the program in the working directory (gvRepTravail and
// the hidden name hsCompanion), then as separate arguments the mode's number, the edition code
// giInstal and, for InstallPriceList and InstallCatalogue only, the record number `intParam`. It
// starts in the current directory (gvRepPrg after start-up). Check runs hidden.
platform::Command companionCommand(const AppState &state, CompanionMode mode, qint16 intParam);

// ShellWait: runs the companion program in a mode and waits, in the event loop, until it has ended:
// first 500 ms, then as long as the process runs; there is no time limit. The process id is kept in
// glTaskId and returned. When the program cannot be started, a box with the error number and its
// description is shown and -1 returned without waiting.
qint64 ShellWait(AppState &state, CompanionMode mode, qint16 intParam);

// Waits, in the event loop, until the task glTaskId has ended (the end of a transfer); returns at
// once when it has.
void WaitForTask(AppState &state);

// The error numbers' one table lives with the errors themselves.
using platform::errorNumber;

} // namespace startup
