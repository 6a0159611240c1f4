#pragma once

#include "transfer/protocol.h"

#include <QString>

namespace platform {
class DriveMap;
}

namespace transfer {

// What a transfer reads of the program's settings and folders; taken afresh when a transfer starts,
// since the options dialog may change the working directory, the host or the port in between.
struct TransferEnvironment
{
    TargetFolders folders;
    // Turns program paths ("C:\PRG\QDLISTE.DBF") into this machine's; without one paths stand as given.
    const platform::DriveMap *driveMap = nullptr;
    int giLang = 1000; // language base: 1000 French, 2000 English
    QString gvContact; // the help-desk contact line (string 34)
    bool gbUpdateMode = false;
    QString gsIP = QStringLiteral("127.0.0.1");
    int giPort = 2001;

    // String n in the transfer's language.
    QString str(int n) const;
};

} // namespace transfer
