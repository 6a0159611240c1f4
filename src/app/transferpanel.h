#pragma once

#include "transfer/download.h"
#include "transfer/downloadoptions.h"
#include "transfer/transfer.h"
#include "transfer/transferhost.h"
#include "transfer/transferlink.h"
#include "transfer/transfermodel.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace startup {
struct AppState;
}
namespace workspace {
class frmMain;
class WorkspaceModel;
struct FrmMainServices;
}

namespace app {

// The transfer beside the main window: the conversation (Transfer and its model), the download
// options, the main window's side of a transfer (TransferHost), and the update phase's links to the
// trees and the window. Made before the main window, so that the window's hooks (SetupEnv, the
// socket's close) can be given to it; attach() then puts the download tab on the window's first
// information page.
class TransferPanel final : public transfer::TransferHost,
                            public transfer::TreeSelection,
                            public transfer::UpdatePhaseHost
{
public:
    struct Hooks
    {
        std::function<void()> endProgram; // ends the program at once
    };

    TransferPanel(
        startup::AppState &state, workspace::WorkspaceModel &model, QString programFolder, Hooks hooks);
    ~TransferPanel() override;
    TransferPanel(const TransferPanel &) = delete;
    TransferPanel &operator=(const TransferPanel &) = delete;

    // The window's hooks that belong to the transfer: setupEnv and closeSocket.
    void addServices(workspace::FrmMainServices &services);
    // Puts the download tab, with the options in its choices' area, on the window's download page.
    void attach(workspace::frmMain &window);

    transfer::Transfer &transfer() { return m_transfer; }
    transfer::DownloadOptions &options() { return m_options; }
    transfer::TransferModel &transferModel() { return m_transferModel; }

    // ---- TransferHost ----
    transfer::TransferEnvironment environment() const override;
    bool pendingEdit() const override;
    bool SauveChange() override;
    void lockWindow(bool gbUpdateMode) override;
    void unlockWindow(bool gbUpdateMode) override;
    void enableDownloadChoices() override;
    void reloadAfterTransfer() override;
    void restoreIfMinimised() override;
    void showReport(const QString &strLog) override;
    void waitForCompanion() override;
    void setBusyCursor(bool busy) override;

    // ---- TreeSelection: the trees of the main window ----
    qint32 glListCount() const override;
    qint32 lngCatChecked() const override;
    std::optional<bool> catalogueTicked(const QString &code) const override;
    // ---- UpdatePhaseHost ----
    void Deconnecte(bool blnSansRapport) override;
    void endProgram() override;
    void unloadMainWindow() override;

private:
    void setWindowLocked(bool locked, bool gbUpdateMode);
    void runUpdatePhase();
    platform::Result<void> setupEnv();
    int languageBase() const;

    startup::AppState &m_state;
    workspace::WorkspaceModel &m_model;
    QString m_programFolder;
    Hooks m_hooks;
    transfer::TransferModel m_transferModel;
    transfer::DownloadOptions m_options;
    transfer::Transfer m_transfer;
    transfer::TransferLink m_link { m_transfer };
    QPointer<workspace::frmMain> m_window;
};

} // namespace app
