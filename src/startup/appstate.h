#pragma once

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "startup/language.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Prompter;
class DriveMap;
class ProgramRunner;
}

namespace startup {

class CRegSettings;
class StatusDisplay;

// Where the store's files are, as the program sees them ("C:\PRG\"); the drive map turns them into
// paths of this machine.
struct StorePaths
{
    QString gsDrive; // "C:"
    QString gvRepPrg; // gsDrive + "\PRG\"
    QString gvRepTravail; // gsDrive + "\QDQD\" unless the options dialog changed it
    QString gvRepGL; // gsDrive + "\QDGL\"
    QString gvRepInfo; // gsDrive + "\QDINFO\"
};

// The settings, as read at start-up and changed in memory by the options dialog, and the settings
// object that reads and writes them (owned elsewhere, set at start-up).
struct SessionSettings
{
    QString gsRegKey = QStringLiteral("Software\\Ferrowick");
    CRegSettings *goReg = nullptr;

    qint16 giLang = 0; // the stored language number; see language()
    qint16 giClearSel = 0;
    qint16 giSaveLayout = 0;
    float gsngWidth = 0.0f;
    float gsngHeight = 0.0f;
    qint16 giInstal = 0; // edition: 1 French, 2 English
    QString gsIP;
    int giPort = 0;

    Language language() const { return languageFromNumber(giLang); }
};

// The open data: the two connections and the five shared recordsets. close() releases them all.
struct StoreData
{
    std::unique_ptr<dbase::Connection> gcnListes; // over gvRepTravail
    std::unique_ptr<dbase::Connection> gcnPrg; // over gvRepPrg
    std::unique_ptr<dbase::Recordset> grsPrixList; // SELECT * FROM PRIXLIST ORDER BY [DESC]
    std::unique_ptr<dbase::Recordset> grsPrixCodes; // SELECT FICHIER, CODEGRO FROM PRIXLIST
    std::unique_ptr<dbase::Recordset> grsCataList; // SELECT * FROM CATALIST ORDER BY [DESC]
    std::unique_ptr<dbase::Recordset> grsCataFichiers; // SELECT FICHIER FROM CATALIST
    std::unique_ptr<dbase::Recordset> grsDepart; // SELECT TOP 13 * FROM DEPART

    // Opens gcnListes over the working directory, gcnPrg over the program directory (found through
    // the drive map), then the five recordsets in their order. The first error stops the opening;
    // what is open stays open.
    platform::Result<void> open(const platform::DriveMap &driveMap, const StorePaths &paths);
    // Closes the recordsets, then the connections, and releases them all.
    void close();
};

// The services of this machine (owned elsewhere, set at start-up), and what the core asks of the
// windows around it; the program wires them, tests stand in for them.
struct Services
{
    platform::Prompter *prompter = nullptr;
    platform::DriveMap *driveMap = nullptr;
    platform::ProgramRunner *programRunner = nullptr; // starts and waits for the companion program

    // The splash's progress line while the start routine runs; nullptr when there is none.
    StatusDisplay *splashWindow = nullptr;
    // Shows a prepared text in the error window, modally. Unset, the text goes through the prompter
    // as an OK box (see ShowErrMsg in startup/errmsg.h).
    std::function<void(const QString &text)> showErrorWindow;
    // Unloads the frame window, which closes the main window; unset while there is none.
    std::function<void()> unloadFrame;
};

// The run itself: its mode, the texts the windows share and the companion program's last task.
struct RunState
{
    bool gbUpdateMode = false;
    bool gbClosing = false; // the program is closing itself: no quit question
    QString gvContact; // string 34, the help-desk contact line
    QString gsErrMsg; // the text the error window shows
    qint64 glTaskId = 0; // the companion program's last started task, kept for the end of a transfer
    // The application title: the title of message boxes that give none (kept in the prompter too).
    QString appTitle;

    // Selection table: one row per price-list position; column 0 the file code while the user has the
    // list ticked, column 1 "1" when the last rebuild found the list to update.
    std::vector<std::array<QString, 2>> gaListes;
};

// The program's shared state, in its parts. One instance lives for the whole run; the windows get it
// by their constructors, and code that needs only a part takes that part.
struct AppState : StorePaths, SessionSettings, StoreData, Services, RunState
{
    void setAppTitle(const QString &title);

    // String n of the string table in the current language (falls back to French).
    QString str(int n) const;
};

} // namespace startup
