#pragma once

#include "dbase/connection.h"
#include "dbase/recordset.h"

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
class frmSplash;
class MDIfrmMain;

// The program's shared state: what the start routine, the settings and the data layer fill, and what
// the main window and the transfer read. One instance lives for the whole run; it is handed to the
// windows by their constructors.
struct AppState
{
    // Start routine
    bool gbUpdateMode = false;
    bool gbClosing = false; // the program is closing itself: no quit question
    QString gsDrive; // "C:"
    QString gvRepPrg; // gsDrive + "\PRG\"
    QString gvRepTravail; // gsDrive + "\QDQD\" unless the options dialog changed it
    QString gvRepGL; // gsDrive + "\QDGL\"
    QString gvRepInfo; // gsDrive + "\QDINFO\"
    QString gvContact; // string 34, the help-desk contact line
    QString gsErrMsg; // the text the error window shows

    // The settings key and the one settings object (owned elsewhere, set at start-up).
    QString gsRegKey = QStringLiteral("Software\\Ferrowick");
    CRegSettings *goReg = nullptr;

    // Settings, as read at start-up and changed in memory by the options dialog
    qint16 giLang = 0; // 1000 French, 2000 English
    qint16 giClearSel = 0;
    qint16 giSaveLayout = 0;
    float gsngWidth = 0.0f;
    float gsngHeight = 0.0f;
    qint16 giInstal = 0; // edition: 1 French, 2 English
    QString gsIP;
    int giPort = 0;

    // Data
    std::unique_ptr<dbase::Connection> gcnListes; // over gvRepTravail
    std::unique_ptr<dbase::Connection> gcnPrg; // over gvRepPrg
    std::unique_ptr<dbase::Recordset> grsPrixList; // SELECT * FROM PRIXLIST ORDER BY [DESC]
    std::unique_ptr<dbase::Recordset> grsPrixCodes; // SELECT FICHIER, CODEGRO FROM PRIXLIST
    std::unique_ptr<dbase::Recordset> grsCataList; // SELECT * FROM CATALIST ORDER BY [DESC]
    std::unique_ptr<dbase::Recordset> grsCataFichiers; // SELECT FICHIER FROM CATALIST
    std::unique_ptr<dbase::Recordset> grsDepart; // SELECT TOP 13 * FROM DEPART

    // Selection table: one row per price-list position; column 0 the file code while the user has the
    // list ticked, column 1 "1" when the last rebuild found the list to update.
    std::vector<std::array<QString, 2>> gaListes;

    // The companion program's last started task, kept for the end of a transfer.
    qint64 glTaskId = 0;

    // Services of the platform layer (owned elsewhere, set at start-up).
    platform::Prompter *prompter = nullptr;
    platform::DriveMap *driveMap = nullptr;
    platform::ProgramRunner *programRunner = nullptr; // starts and waits for the companion program

    // The application title: the title of message boxes that give none (kept in the prompter too).
    QString appTitle;
    void setAppTitle(const QString &title);

    // The splash window while the start routine runs (the conversion writes its progress into it),
    // and the frame window once the main window is shown; nullptr when there is none.
    frmSplash *splashWindow = nullptr;
    MDIfrmMain *frameWindow = nullptr;

    // Shows the error window with gsErrMsg and the contact line, modally (see ShowErrMsg in
    // startup/frmerrmsg.h). Unset, the same text goes through the prompter as an OK box.
    std::function<void(const QString &text)> showErrorWindow;

    // String n of the string table in the current language (falls back to French).
    QString str(int n) const;
};

} // namespace startup
