/*
 * Joins the file transfer to the main window and the program's shared state. The window reaches
 * the transfer through the hooks set in addServices, and the transfer calls back here to save
 * pending edits and to lock or reload the window. When the initial files are complete, a signal
 * starts the update phase, which is handed this same object. The services must be filled before
 * the window is built from them, and attach comes after; the methods that use the window test for
 * it first.
 */
#include "app/transferpanel.h"

#include "startup/appstate.h"
#include "startup/cregsettings.h"
#include "startup/modmain.h"
#include "transfer/setupenv.h"
#include "transfer/transfersocket.h"
#include "transfer/ui/downloadoptionsview.h"
#include "transfer/ui/downloadtab.h"
#include "transfer/ui/frmrapport.h"
#include "transfer/ui/transferwindow.h"
#include "transfer/updatesignature.h"
#include "workspace/treekeys.h"
#include "workspace/ui/buttonstrip.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/frmmain.h"
#include "workspace/ui/workspacetree.h"
#include "workspace/workspacemodel.h"

#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

// state.prompter is dereferenced here, so it must be set before the panel is made.
TransferPanel::TransferPanel(
    startup::AppState &state, workspace::WorkspaceModel &model, QString programFolder, Hooks hooks)
    : m_state(state)
    , m_model(model)
    , m_programFolder(std::move(programFolder))
    , m_hooks(std::move(hooks))
    , m_transfer(m_transferModel, *this, *state.prompter)
{
    // The main window refuses to close while the download button reads "Stop".
    QObject::connect(&m_transferModel, &transfer::TransferModel::transferRunningChanged, &m_model,
        &workspace::WorkspaceModel::setTransferRunning);
    // Update mode disables the choices for the whole run.
    QObject::connect(&m_model, &workspace::WorkspaceModel::downloadChoicesEnabledChanged, &m_options,
        &transfer::DownloadOptions::setAllEnabled);
    QObject::connect(
        &m_transfer, &transfer::Transfer::initialFilesComplete, &m_transfer, [this]() { runUpdatePhase(); });
}

TransferPanel::~TransferPanel() = default;

int TransferPanel::languageBase() const
{
    return startup::languageNumber(m_state.language());
}

void TransferPanel::addServices(workspace::FrmMainServices &services)
{
    // Both hooks capture this panel, so it has to outlive every call the window makes through
    // them.
    services.setupEnv = [this]() { return setupEnv(); };
    services.closeSocket = [this]() {
        m_transfer.socket().close();
        m_transfer.socket().waitClosed();
    };
}

void TransferPanel::attach(workspace::frmMain &window)
{
    // A QPointer: it turns null by itself when the window is destroyed, which the tests of
    // m_window in the other methods rely on.
    m_window = &window;
    QWidget *page = window.downloadTab();
    auto *tab = new transfer::DownloadTab(m_transfer, languageBase(), page);
    auto *view = new transfer::DownloadOptionsView(m_options, tab->choicesArea());
    tab->choicesLayout()->addWidget(view);
    // A click on a choice hands the focus to the shown list tree, when it can take it.
    view->setBoxReleaseHandler([this](int) {
        if (!m_window)
            return;
        // Looked up at each click, since the current list tab can change. During a transfer's lock
        // the tree is disabled and is left alone.
        QWidget *tree = m_window->tvwList(m_model.intListTab());
        if (tree && tree->isVisible() && tree->isEnabled())
            tree->setFocus();
    });
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tab);
}

// Reports success even when the window must go: that outcome travels through gbClosing and the
// queued unload instead.
platform::Result<void> TransferPanel::setupEnv()
{
    m_options.setCaptions(languageBase());
    if (m_state.gbUpdateMode)
        m_options.setAllEnabled(false);
    if (transfer::SetupEnv(m_state.gcnPrg.get(), m_state.gbUpdateMode, m_transferModel.astrVersions,
            m_options, *m_state.prompter, m_state.gvContact)
        == transfer::SetupEnvOutcome::UnloadWindow) {
        // Its message was shown; the window goes once its load has ended.
        m_state.gbClosing = true;
        // A zero timer fires only after control is back in an event loop; m_transfer as its
        // context cancels it if the panel is destroyed first.
        QTimer::singleShot(0, &m_transfer, [this]() { unloadMainWindow(); });
    }
    return {};
}

// ---- TransferHost ----

transfer::TransferEnvironment TransferPanel::environment() const
{
    transfer::TransferEnvironment environment;
    environment.folders.gvRepPrg = m_state.gvRepPrg;
    environment.folders.gvRepGL = m_state.gvRepGL;
    environment.folders.gvRepTravail = m_state.gvRepTravail;
    environment.folders.programFolder = m_programFolder;
    environment.driveMap = m_state.driveMap;
    environment.giLang = languageBase();
    environment.gvContact = m_state.gvContact;
    environment.gbUpdateMode = m_state.gbUpdateMode;
    environment.gsIP = m_state.gsIP;
    environment.giPort = m_state.giPort;
    return environment;
}

bool TransferPanel::pendingEdit() const
{
    return m_model.lngChange() != 0;
}

bool TransferPanel::SauveChange()
{
    return m_window && m_window->SauveChange(m_model.lngChange());
}

// Locks and unlocks by one path. Update mode leaves the button strip alone both ways, so a lock
// and its unlock need the same gbUpdateMode: locking with false and unlocking with true would
// leave the strip disabled.
void TransferPanel::setWindowLocked(bool locked, bool gbUpdateMode)
{
    if (!m_window)
        return;
    const bool enabled = !locked;
    if (!gbUpdateMode)
        m_window->strip()->setButtonsEnabled(enabled);
    // Only the trees at the model's current tab numbers are touched, so the unlock reaches the
    // same two as long as intCatTab and intListTab have not moved since the lock.
    for (QWidget *control : { static_cast<QWidget *>(m_window->tbsCat()),
             static_cast<QWidget *>(m_window->tvwCat(m_model.intCatTab())),
             static_cast<QWidget *>(m_window->tbsList()),
             static_cast<QWidget *>(m_window->tvwList(m_model.intListTab())) })
        if (control)
            control->setEnabled(enabled);
    if (workspace::ConfigPanel *panel = m_window->configPanel())
        panel->picFrame()->setEnabled(enabled);
}

void TransferPanel::lockWindow(bool gbUpdateMode)
{
    setWindowLocked(true, gbUpdateMode);
}

void TransferPanel::unlockWindow(bool gbUpdateMode)
{
    setWindowLocked(false, gbUpdateMode);
}

void TransferPanel::enableDownloadChoices()
{
    m_options.setAllEnabled(true);
}

void TransferPanel::reloadAfterTransfer()
{
    if (!m_window)
        return;
    m_window->SetupBulletin();
    m_window->SetupCat();
    m_window->SetupList();
}

void TransferPanel::restoreIfMinimised()
{
    // The namespace must be named: inside this method the bare name finds the method itself, not
    // the free function. setBusyCursor needs it for the same reason.
    if (m_window)
        transfer::restoreIfMinimised(*m_window->window());
}

void TransferPanel::showReport(const QString &strLog)
{
    transfer::frmRapport::showReport(strLog, m_window ? m_window->window() : nullptr);
}

void TransferPanel::waitForCompanion()
{
    startup::WaitForTask(m_state);
}

void TransferPanel::setBusyCursor(bool busy)
{
    transfer::setBusyCursor(busy);
}

// ---- The update phase ----

void TransferPanel::runUpdatePhase()
{
    startup::AppState &state = m_state;
    transfer::UpdatePhaseLinks links { m_link, *this, *this, m_options, *state.prompter,
        m_transferModel.astrVersions, m_transferModel.strLog, m_model.gaListes, state.gbClosing };
    transfer::UpdatePhaseData data = transfer::updatePhaseData(state, m_programFolder);
    if (state.goReg)
        data.updateKeySetting = transfer::updateKeySetting(state.goReg->GetAllSettings(state.gsRegKey, 0));
    transfer::UpdatePhase phase(links, std::move(data));
    phase.VerifMAJ();
}

qint32 TransferPanel::glListCount() const
{
    return m_model.glListCount();
}

qint32 TransferPanel::lngCatChecked() const
{
    return m_model.lngCatChecked();
}

std::optional<bool> TransferPanel::catalogueTicked(const QString &code) const
{
    if (!m_window)
        return std::nullopt;
    // Reads tree 0 whichever tab is shown. False means a node that is there but not ticked; an
    // unknown code, like an absent tree or window, gives nullopt.
    const workspace::WorkspaceTree *tree = m_window->tvwCat(0);
    const QTreeWidgetItem *node = tree ? tree->nodeByKey(workspace::catalogueKey(code)) : nullptr;
    if (!node)
        return std::nullopt;
    return workspace::WorkspaceTree::ticked(node);
}

void TransferPanel::Deconnecte(bool blnSansRapport)
{
    m_transfer.Deconnecte(blnSansRapport);
}

void TransferPanel::endProgram()
{
    // Calling an empty std::function throws, hence the test; the same holds for unloadFrame below.
    if (m_hooks.endProgram)
        m_hooks.endProgram();
}

void TransferPanel::unloadMainWindow()
{
    if (m_state.unloadFrame)
        m_state.unloadFrame();
}

} // namespace app
