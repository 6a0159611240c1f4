#include "app/wiring.h"

#include "app/transferpanel.h"

#include "parts/ui/frmstock.h"
#include "parts/ui/partssearchpanel.h"
#include "platform/drivemap.h"
#include "platform/programrunner.h"
#include "platform/settingsstore.h"
#include "platform/ui/widgetprompter.h"
#include "startup/appstate.h"
#include "startup/convert.h"
#include "startup/cregsettings.h"
#include "startup/moddata.h"
#include "startup/settings.h"
#include "startup/startroutine.h"
#include "startup/ui/frmerrmsg.h"
#include "startup/ui/frmoptions.h"
#include "startup/ui/frmsplash.h"
#include "startup/ui/mdifrmmain.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/frmmain.h"
#include "workspace/workspacemodel.h"

#include <QApplication>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

Q_LOGGING_CATEGORY(lcApp, "tornbelle.app")

namespace app {

namespace {

struct Models
{
    workspace::WorkspaceModel workspace;
};

// Everything the run needs, in the order it is made; destroyed in reverse, so the windows go before
// the state they read.
struct Program
{
    platform::WidgetPrompter prompter;
    platform::DriveMap driveMap;
    platform::SettingsStore settingsStore { platform::SettingsStore::defaultFilePath() };
    startup::CRegSettings settings { settingsStore };
    platform::ProgramRunner programRunner;
    startup::AppState state;
    Models models;
    // The transfer lives beside the main window, whose download tab shows it: it goes after it.
    std::unique_ptr<TransferPanel> transfer;
    std::unique_ptr<startup::MDIfrmMain> frame;
    QPointer<workspace::frmMain> mainWindow;
    bool ended = false; // the program was told to end before or while its window loaded
    QString shotFile; // TORNBELLE_SHOT: where the picture of the frame window goes
};

// The demo's screenshot (TORNBELLE_SHOT=FILE, see tools/demo.sh): once the frame window is shown and
// active (or, where no window manager activates it, a moment after it is shown), a picture of it is
// saved to FILE and the program ends, asking nothing.
class ShotTaker final : public QObject
{
    Q_DISABLE_COPY_MOVE(ShotTaker)

public:
    ShotTaker(QWidget &window, QString file)
        : QObject(&window)
        , m_window(window)
        , m_file(std::move(file))
    {
        window.installEventFilter(this);
        QTimer::singleShot(shotFallbackMs, this, &ShotTaker::take);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After the activation's own handlers (the main window's layout over the work area).
        if (watched == &m_window && event->type() == QEvent::WindowActivate)
            QTimer::singleShot(shotSettleMs, this, &ShotTaker::take);
        return false;
    }

private:
    static constexpr int shotFallbackMs = 3000;
    static constexpr int shotSettleMs = 200;

    void take()
    {
        if (m_taken)
            return;
        m_taken = true;
        const bool saved = m_window.grab().save(m_file, "PNG");
        if (saved)
            std::fprintf(stderr, "tornbelle: the main window saved to %s\n", qPrintable(m_file));
        else
            std::fprintf(stderr, "tornbelle: cannot write the picture to %s\n", qPrintable(m_file));
        QCoreApplication::exit(saved ? 0 : 1);
    }

    QWidget &m_window;
    QString m_file;
    bool m_taken = false;
};

// With TORNBELLE_SHOT set, a start that shows no main window within a minute (a question waits for
// an answer nobody gives) says what it waits on and ends with status 1.
void limitTheShotsWait()
{
    constexpr int shotLimitMs = 60'000;
    QTimer::singleShot(shotLimitMs, qApp, []() {
        QString waiting;
        if (const auto *box = qobject_cast<const QMessageBox *>(QApplication::activeModalWidget()))
            waiting = QStringLiteral(" (a question waits: \"%1\")").arg(box->text());
        else if (const QWidget *modal = QApplication::activeModalWidget())
            waiting = QStringLiteral(" (the window \"%1\" waits)").arg(modal->windowTitle());
        std::fprintf(stderr, "tornbelle: no main window to take a picture of after %d s%s\n",
            shotLimitMs / 1000, qPrintable(waiting));
        std::fflush(stderr);
        // A modal question is still running its own event loop: end at once.
        std::_Exit(1);
    });
}

platform::DriveMap loadDriveMap()
{
    const QString path = platform::DriveMap::defaultFilePath();
    auto map = platform::DriveMap::load(path);
    if (!map) {
        qCWarning(lcApp) << "no drives mapped:" << map.error().message;
        return {};
    }
    return std::move(*map);
}

// The command line as one text: the arguments after the program's name, joined by blanks.
QString commandLineText(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

// The program's own folder: where the program file lies, unless TORNBELLE_PROGRAM_FOLDER names
// another (a program built outside the store, run on a store whose program folder is elsewhere).
QString programFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("TORNBELLE_PROGRAM_FOLDER");
    return fromEnvironment.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnvironment;
}

// Ends the event loop now when it runs, or as soon as it starts.
void endProgram(Program &program)
{
    program.ended = true;
    QCoreApplication::exit(0);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void showMainWindow(Program &program)
{
    startup::AppState &state = program.state;
    program.frame = std::make_unique<startup::MDIfrmMain>(state);
    state.unloadFrame = [&program] {
        if (program.frame)
            program.frame->unload();
    };

    workspace::FrmMainServices services;
    services.saveSettings = [&program]() -> platform::Result<void> {
        startup::SaveSettings(program.state, [&program]() -> std::optional<startup::PaneGeometry> {
            if (!program.mainWindow)
                return std::nullopt;
            const workspace::PaneLayout &layout = program.mainWindow->paneLayout();
            return startup::PaneGeometry { double(layout.pane[0].width), double(layout.pane[2].top),
                double(layout.innerWidth), double(layout.innerHeight) };
        });
        return {};
    };
    services.closeData = [&program]() -> platform::Result<void> {
        startup::CloseData(program.state);
        return {};
    };
    services.fullConversion = [&program]() { startup::Convert(program.state, startup::ConvertMode::Full); };
    services.endProgram = [&program]() { endProgram(program); };

    // The transfer with the vendor's server, its download tab and its hooks.
    TransferPanel::Hooks transferHooks;
    transferHooks.endProgram = [&program]() { endProgram(program); };
    program.transfer = std::make_unique<TransferPanel>(
        state, program.models.workspace, programFolder(), std::move(transferHooks));

    program.mainWindow = buildMainWindow(
        state, program.models.workspace, *program.frame, std::move(services), program.transfer.get());
    program.prompter.setParentWindow(program.frame.get());
    program.mainWindow->Form_Load();
    // The load may already have ended the program (the full conversion unloads the frame). A load
    // error alone only sets gbClosing, so that the later close asks nothing: the program goes on.
    if (program.ended || program.frame->isUnloaded()) {
        endProgram(program);
        return;
    }
    program.frame->show();
    if (!program.shotFile.isEmpty())
        new ShotTaker(*program.frame, program.shotFile);
}

} // namespace

workspace::frmMain *buildMainWindow(startup::AppState &state, workspace::WorkspaceModel &model,
    startup::MDIfrmMain &frame, workspace::FrmMainServices services, TransferPanel *transfer)
{
    if (transfer)
        transfer->addServices(services);
    // The strip's dialogs, made afresh for each opening over the window and its parts panel. The
    // panel is made after the window, so the dialogs find both through this holder.
    struct DialogOwners
    {
        QPointer<workspace::frmMain> window;
        QPointer<parts::PartsSearchPanel> partsPanel;
    };
    auto owners = std::make_shared<DialogOwners>();
    if (!services.showPartsDialog)
        services.showPartsDialog = [&state, owners]() -> platform::Result<void> {
            if (!owners->partsPanel)
                return {};
            parts::frmStock frmStock(state, *owners->partsPanel, owners->window);
            frmStock.exec();
            return {};
        };
    if (!services.showOptions)
        services.showOptions = [&state, owners]() -> platform::Result<void> {
            startup::FrmOptions frmOptions(state, {}, owners->window);
            frmOptions.exec();
            return {};
        };

    auto *window = new workspace::frmMain(state, model, std::move(services));
    window->setConfigPanel(new workspace::ConfigPanel(*window, state));
    auto *partsPanel = new parts::PartsSearchPanel(window->lblRecherche(), state, window->partsTab());
    window->setPartsList(partsPanel->lstPieces);
    owners->window = window;
    owners->partsPanel = partsPanel;
    if (transfer)
        transfer->attach(*window);
    frame.setMainWindow(window);
    return window;
}

int run(QApplication &application)
{
    Program program;
    program.driveMap = loadDriveMap();
    program.shotFile = qEnvironmentVariable("TORNBELLE_SHOT");
    if (!program.shotFile.isEmpty())
        limitTheShotsWait();

    startup::AppState &state = program.state;
    state.prompter = &program.prompter;
    program.prompter.setFrench([&state]() { return state.language() == startup::Language::French; });
    state.driveMap = &program.driveMap;
    state.programRunner = &program.programRunner;
    state.goReg = &program.settings;
    state.showErrorWindow
        = [&program](const QString &text) { startup::frmErrMsg::showModal(text, program.frame.get()); };

    startup::StartHooks hooks;
    hooks.convert
        = [](startup::AppState &state, startup::ConvertMode mode) { return startup::Convert(state, mode); };
    hooks.showSplash = &startup::frmSplash::showNew;
    hooks.showMainWindow = [&program](startup::AppState &) { showMainWindow(program); };

    startup::ExitStatus status = startup::ExitStatus::Normal;
    const startup::StartOutcome outcome
        = startup::Main(state, commandLineText(application.arguments()), programFolder(), hooks, &status);
    if (outcome != startup::StartOutcome::Started)
        return int(status);
    if (program.ended)
        return 0;
    return application.exec();
}

} // namespace app
