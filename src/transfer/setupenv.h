#pragma once

#include "transfer/versions.h"

#include <QString>

namespace dbase {
class Connection;
}
namespace platform {
class Prompter;
}

namespace transfer {

class DownloadOptions;

// What SetupEnv leaves the main window to do.
enum class SetupEnvOutcome {
    Done,
    UnloadWindow, // the versions could not be read: set gbClosing and unload the main window
};

// SetupEnv: reads the installed versions of the store's catalogue and accounting programs, field
// QDVERSION of the first and second rows of QDVERS (in "\PRG\", through gcnPrg), into column 1 of
// rows 0 and 1 of astrVersions (a blank field gives ""), and appends each, after a blank, to the
// caption of its option (lblCHK(4) and lblCHK(5)). In update mode nothing is read or changed.
//
// Every failure of the reading comes from the data layer and is shown: "ErrSetupEnv: ", the error
// number, a blank, its description, a line break and the contact line; then UnloadWindow. Versions
// and captions not yet set when it failed stay as they were. (The three conditions the program has
// always passed over, a bad file number, a file not found and a read past the end of a file, are
// those of direct file reading, which this step does not do.)
SetupEnvOutcome SetupEnv(dbase::Connection *gcnPrg, bool gbUpdateMode, VersionTable &astrVersions,
    DownloadOptions &options, platform::Prompter &prompter, const QString &gvContact);

} // namespace transfer
