#pragma once

#include "platform/programrunner.h"
#include "platform/result.h"
#include "startup/modmain.h"
#include "transfer/versions.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace dbase {
class Connection;
class Recordset;
class Value;
}
namespace platform {
class Prompter;
}

namespace transfer {

class DownloadOptions;

// One request of an update step: the word the receiver routes the reply by (strRequete), the text
// sent, and the parameters the acknowledgements carry.
struct FileRequest
{
    QString strRequete; // "UPDATE", "QDINF", "LISTE", "CAT", "CATA", or a hidden request word
    QString message; // sent as it is, in one send: "UPDA2", "QDINFQDNET", "LISTE" + code, "CAT  " + code...
    QString strFichier; // a list's code or an update parameter; empty for the other requests
    QString strCatalogue; // the catalogue's code while its two parts are fetched; empty otherwise

    bool operator==(const FileRequest &) const = default;
};

// What the update steps need from the conversation with the transfer server. The conversation owns
// strRequete, strFichier, strCatalogue, blnEchec, blnCancel, the progress and lblIDTransfert; the
// receiver files what arrives while a step waits.
class FileRequester
{
public:
    virtual ~FileRequester() = default;

    // Sets strRequete, strFichier and strCatalogue from `request`, sends its message, and waits in
    // the event loop until the progress reaches 100 (the file is complete) or blnEchec is set
    // (refusal, size mismatch, closed connection, stop); then sets the progress to 0. An error
    // when the message could not be sent (no connection).
    virtual platform::Result<void> requestFile(const FileRequest &request) = 0;
    // The version exchange: strRequete = "VERSI", sends "VERSI" + `runningVersion`, and waits until
    // the reply has filled astrVersions(0..2, 0) (the table the update phase was given) or blnEchec
    // is set; then sets the progress to 0. An error when the message could not be sent.
    virtual platform::Result<void> requestVersions(const QString &runningVersion) = 0;

    virtual bool blnEchec() const = 0;
    virtual void setBlnEchec(bool failed) = 0;
    virtual bool blnCancel() const = 0;
    virtual void setBlnCancel(bool cancel) = 0;
    // strRequete emptied and the progress set to 0: the end of a step.
    virtual void endRequest() = 0;
    // lblIDTransfert: what is being fetched.
    virtual void showItem(const QString &text) = 0;
};

// What the list step needs from the trees.
class TreeSelection
{
public:
    virtual ~TreeSelection() = default;
    // The price lists at the last rebuild of the trees.
    virtual qint32 glListCount() const = 0;
    // The ticked nodes of the catalogue trees.
    virtual qint32 lngCatChecked() const = 0;
    // Whether the node of catalogue `code` (FICHIER as stored) in the activated-catalogue tree
    // tvwCat(0), key "C" and the code right-aligned in three characters, is ticked; nullopt when
    // the tree has no such node.
    virtual std::optional<bool> catalogueTicked(const QString &code) const = 0;
};

// What the version check asks of the window when the transfer ends or the program leaves.
class UpdatePhaseHost
{
public:
    virtual ~UpdatePhaseHost() = default;
    // Ends the transfer; with true, without the report window.
    virtual void Deconnecte(bool blnSansRapport) = 0;
    // Ends the program at once, without the main window's closing steps.
    virtual void endProgram() = 0;
    // Unloads the main window after SetupEnv failed (gbClosing is set already).
    virtual void unloadMainWindow() = 0;
};

// What the update phase reads and changes, all owned elsewhere.
struct UpdatePhaseLinks
{
    FileRequester &link;
    TreeSelection &trees;
    UpdatePhaseHost &host;
    DownloadOptions &options;
    platform::Prompter &prompter;
    VersionTable &astrVersions;
    QString &strLog;
    std::vector<std::array<QString, 2>> &gaListes;
    bool &gbClosing;
};

// The data and settings of the update phase. The recordsets and the connection are null in update
// mode, where no data is open.
struct UpdatePhaseData
{
    dbase::Recordset *grsPrixList = nullptr;
    dbase::Recordset *grsPrixCodes = nullptr;
    dbase::Recordset *grsCataList = nullptr;
    dbase::Recordset *grsCataFichiers = nullptr;
    dbase::Connection *gcnPrg = nullptr;

    bool gbUpdateMode = false;
    qint16 giInstal = 1;
    bool giClearSel = false;
    int giLang = 1000; // the language base
    QString gvContact; // string 34

    // The companion program: ShellWait with a mode and a record number; -1 when it did not run.
    std::function<qint64(startup::CompanionMode mode, qint16 intParam)> ShellWait;
    // The update program as a path of this machine: UPDATE.EXE in the program's own folder.
    QString updateProgramPath;
    // The "UpdateKey" setting: the publisher's public key (empty: the built-in key).
    QString updateKeySetting;
    // Starts the update program on its own; platform::ProgramRunner::startDetached unless a test
    // gives another.
    std::function<platform::Result<qint64>(const platform::Command &)> startDetached;
    // The time of day a report line begins with; the system's time format unless a test gives one.
    std::function<QString()> timeText;
};

// The update phase's data as the running program holds it: the shared recordsets and the program
// connection, the update mode, edition, selection rule, language and contact line of the state, the
// companion program through ShellWait, and UPDATE.EXE in the program folder. The key setting, the
// program's start and the time stay at their defaults.
UpdatePhaseData updatePhaseData(startup::AppState &state, const QString &programFolder);

// The update phase of a transfer: the version check VerifMAJ and the steps it runs, Download.
// Runs on the user-interface thread inside the conversation's handling of the third initial file;
// every wait is the conversation's (an event loop), so the stop button stays live.
class UpdatePhase final
{
public:
    UpdatePhase(UpdatePhaseLinks links, UpdatePhaseData data);

    // After the three initial files: the version exchange; the offer of a newer version of this
    // program (string 65, the running version, string 66) and, when the clerk accepts, the program
    // update, which is started only when it arrived whole and carries the publisher's signature,
    // after which the program ends; the marking of the store programs' labels; the ticked steps in
    // their fixed order (index archive, catalogue program, accounting program, lists); then the end
    // of the transfer with its report. A server version that is not a number ends the transfer
    // silently, without a step.
    void VerifMAJ();

    // One step: "VER", "UPD", "REP", "DXN", "VXM", or "LST" and the mask digit (1 to 7). True for
    // "UPD" when UPDATE.EXE arrived whole; false otherwise. Any other code runs only the common
    // end. A failure inside a step shows "errDownload: ", its number, its description and the
    // contact line, leaves blnEchec set and ends the step without its common end.
    bool Download(const QString &strCode);

    // The group-code test after each received list: the step is abandoned, as by an error, when
    // the list's group code CODEGRO holds no value while its flag PASOBLIGER (group code optional)
    // is not true; it goes on in every other case. A blank CODEGRO reads as no value.
    static bool groupCodeAcceptable(const dbase::Value &codegro, const dbase::Value &pasObliger);

private:
    struct Failure
    {
        int number = 0;
        QString description;
    };
    using StepResult = std::optional<Failure>; // nullopt: the step ended normally

    StepResult runStep(const QString &strCode, bool &received);
    StepResult stepUpdate(bool &received);
    StepResult stepVersions();
    StepResult stepIndex();
    StepResult stepProgram(int option);
    StepResult stepLists(int mask);
    StepResult listTaken(int position, int mask, bool &taken);
    StepResult fetchList();
    StepResult fetchCatalogues();
    StepResult commonEnd();
    StepResult request(const FileRequest &fileRequest);
    void fail(const Failure &failure);
    void reportLine(const QString &text);
    QString str(int n) const;
    void runUpdateProgram();

    UpdatePhaseLinks l;
    UpdatePhaseData d;
};

} // namespace transfer
