#pragma once

class QApplication;

namespace startup {
struct AppState;
class MDIfrmMain;
}
namespace workspace {
class frmMain;
class WorkspaceModel;
struct FrmMainServices;
}

namespace app {

class TransferPanel;

// Runs the program: the platform services of this machine, the start routine, then the event loop
// while the main window is open. Returns the exit status (startup::ExitStatus).
//
// Where things are found:
//  - the store system's drives: the drive map file named by the environment variable
//    TORNBELLE_DRIVES, else ~/.config/tornbelle/drives.conf; one drive a line, "C: /srv/store/c"
//    (a relative folder is taken from the file's own folder). Without a map no drive is found and
//    the drive prompt asks; it takes only a drive of the map ("C:"), and says which drives it holds;
//  - the settings: the INI file named by TORNBELLE_SETTINGS, else ~/.config/tornbelle/settings.ini;
//  - the program folder (MAIN.NEW, MAIN.EXE, the companion program's master copy): the folder
//    named by TORNBELLE_PROGRAM_FOLDER, else the folder of the program file.
int run(QApplication &application);

// Builds the main window inside the frame and gives the frame its ownership. This is the one place
// where the panels of the other subsystems are put into the main window, before its Form_Load().
// With a transfer panel, its hooks go into the services and its download tab onto the window.
workspace::frmMain *buildMainWindow(startup::AppState &state, workspace::WorkspaceModel &model,
    startup::MDIfrmMain &frame, workspace::FrmMainServices services, TransferPanel *transfer = nullptr);

} // namespace app
