#include "startup/startroutine.h"

#include "platform/drivemap.h"
#include "platform/prompter.h"
#include "platform/wait.h"
#include "resources/hiddenstrings.h"
#include "startup/appstate.h"
#include "startup/logging.h"
#include "startup/moddata.h"
#include "startup/modmain.h"
#include "startup/settings.h"
#include "startup/statusdisplay.h"

#include <memory>
#include <optional>

namespace startup {

using platform::FileOperation;

namespace {

// The splash window for the length of the start routine; unloaded on every way out.
class SplashScope final
{
public:
    explicit SplashScope(AppState &state)
        : m_state(state)
    {
    }
    ~SplashScope() { unload(); }
    SplashScope(const SplashScope &) = delete;
    SplashScope &operator=(const SplashScope &) = delete;

    void show(const StartHooks &hooks)
    {
        if (!hooks.showSplash)
            return;
        m_splash = hooks.showSplash(m_state);
        m_state.splashWindow = m_splash.get();
    }
    void unload()
    {
        m_state.splashWindow = nullptr;
        m_splash.reset();
    }

private:
    AppState &m_state;
    std::unique_ptr<StatusDisplay> m_splash;
};

QString inFolder(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('\\') + name;
}

// Why an answer to the drive question is no drive of the drive map (a folder typed there, a letter
// the map lacks), in the store's language; empty when it is one, or when nothing was typed. The
// answer becomes the "Drive" setting, which holds a drive and nothing more.
QString driveRefusal(const platform::DriveMap &driveMap, const QString &answer, bool french)
{
    if (answer.isEmpty())
        return {};
    const bool driveForm = answer.size() == 2 && answer[0].isLetter() && answer[0].unicode() < 0x80
        && answer[1] == QLatin1Char(':');
    if (driveForm && !driveMap.folder(answer[0]).isEmpty())
        return {};
    QStringList drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!driveMap.folder(QLatin1Char(letter)).isEmpty())
            drives << QString(QLatin1Char(letter)) + QLatin1Char(':');
    }
    const QString mapFile = platform::DriveMap::defaultFilePath();
    if (french) {
        const QString held = drives.isEmpty()
            ? QStringLiteral("La table des lecteurs (%1) n'en contient aucun.").arg(mapFile)
            : QStringLiteral("Lecteurs de la table des lecteurs : %1.")
                  .arg(drives.join(QStringLiteral(", ")));
        return QStringLiteral("« %1 » n'est pas un lecteur. Tapez la lettre d'un lecteur suivie de "
                              "deux-points, par exemple C:.\n%2")
            .arg(answer, held);
    }
    const QString held = drives.isEmpty()
        ? QStringLiteral("The drive map (%1) holds no drive.").arg(mapFile)
        : QStringLiteral("Drives of the drive map: %1.").arg(drives.join(QStringLiteral(", ")));
    return QStringLiteral("“%1” is not a drive. Type a drive letter and a colon, for instance C:.\n%2")
        .arg(answer, held);
}

// 2. The hand-over of a delivered program: MAIN.NEW moved over MAIN.EXE and started; true when it
// was (the start routine ends there). Otherwise a MAIN.EXE left behind is deleted.
bool handOverDeliveredProgram(AppState &state, const QString &programFolder, const StartHooks &hooks)
{
    const QString mainNew = inFolder(programFolder, QStringLiteral("MAIN.NEW"));
    const QString mainExe = inFolder(programFolder, QStringLiteral("MAIN.EXE"));
    if (!FileOp(state, FileOperation::Exists, mainNew)) {
        if (FileOp(state, FileOperation::Exists, mainExe))
            FileOp(state, FileOperation::Delete, mainExe);
        return false;
    }
    FileOp(state, FileOperation::Move, mainNew, mainExe);
    platform::pause(1000);
    // When the move failed (a MAIN.EXE was still in place), whatever MAIN.EXE exists is started.
    platform::Command command;
    command.program = state.driveMap->resolve(mainExe);
    command.workingDirectory = programFolder;
    qCDebug(lcStartup) << "handing over to the delivered program";
    if (hooks.startProgram) {
        hooks.startProgram(command);
    } else if (const auto started = platform::ProgramRunner::startDetached(command); !started) {
        qCWarning(lcStartup) << "delivered program not started:" << started.error().message;
    }
    return true;
}

// 8. The store system's drive: MENU.EXE in its program directory; at most four prompts. False,
// after string 76, when none of the answers led to it.
bool findStoreDrive(AppState &state)
{
    state.gvRepPrg = state.gsDrive + QStringLiteral("\\PRG\\");
    int prompts = 0;
    while (
        !FileOp(state, FileOperation::Exists, state.gvRepPrg + QStringLiteral("MENU.EXE")) && prompts < 4) {
        const QString answer
            = state.prompter->input(state.str(75), QString(), QStringLiteral("C:")).value_or(QString());
        ++prompts;
        // Anything but a drive of the map is refused, and counts as one of the four answers.
        if (const QString refusal
            = driveRefusal(*state.driveMap, answer, state.language() == Language::French);
            !refusal.isEmpty()) {
            state.prompter->message(
                refusal, QString(), platform::Prompter::Buttons::Ok, platform::Prompter::Icon::Warning);
            continue;
        }
        state.gsDrive = answer;
        state.gvRepPrg = state.gsDrive + QStringLiteral("\\PRG\\");
    }
    if (!FileOp(state, FileOperation::Exists, state.gvRepPrg + QStringLiteral("MENU.EXE"))) {
        state.prompter->message(state.str(76));
        return false;
    }
    return true;
}

// 12. The price-list table's layout: the full rewrite for a "Convert" run, the usual check otherwise
// (none in update mode). The exit status when the start routine ends here.
std::optional<ExitStatus> convertLayout(AppState &state, const QString &commandLine, const StartHooks &hooks)
{
    const auto convert = [&](ConvertMode mode) {
        return hooks.convert ? hooks.convert(state, mode) : mode == ConvertMode::Normal;
    };
    const bool convertRun = commandLine == QLatin1String("Convert");
    bool goOn = true;
    if (convertRun)
        goOn = convert(ConvertMode::Full);
    else if (!state.gbUpdateMode)
        goOn = convert(ConvertMode::Normal);
    if (goOn)
        return std::nullopt;
    // The "Convert" run always ends here; its rewrite went through when it set gbClosing.
    return convertRun && state.gbClosing ? ExitStatus::Normal : ExitStatus::ConversionStopped;
}

// 14. The companion program, brought into place and run once in start-up mode; false, after its
// message, when it is missing or fails.
bool checkCompanion(AppState &state, const QString &programFolder)
{
    const QString companion = resources::CustomString(resources::hsCompanion);
    if (!FileOp(state, FileOperation::Exists, state.gvRepTravail + companion))
        FileOp(
            state, FileOperation::Copy, inFolder(programFolder, companion), state.gvRepTravail + companion);
    if (!FileOp(state, FileOperation::Exists, state.gvRepTravail + companion)) {
        state.prompter->message(state.str(77));
        return false;
    }
    if (ShellWait(state, CompanionMode::Check, 0) == -1) {
        state.prompter->message(state.str(78));
        return false;
    }
    return true;
}

} // namespace

StartOutcome Main(AppState &state, const QString &commandLine, const QString &programFolder,
    const StartHooks &hooks, ExitStatus *exitStatus)
{
    Q_ASSERT(state.prompter && state.driveMap && state.programRunner && state.goReg);
    const auto ended = [exitStatus](ExitStatus status) {
        if (exitStatus)
            *exitStatus = status;
        return StartOutcome::Ended;
    };
    if (exitStatus)
        *exitStatus = ExitStatus::Normal;
    // 1. Update mode.
    state.gbUpdateMode = commandLine.toUpper() == QLatin1String("UPDATE");

    // 2. The hand-over, in every mode and before anything else is read.
    if (handOverDeliveredProgram(state, programFolder, hooks))
        return StartOutcome::HandedOver;

    // 3. The hidden string table's offset index.
    resources::loadCustomIndex();

    // 4. The settings and their defaults.
    LoadSettings(state);

    // 5. The splash window, shown without waiting and painted at once.
    SplashScope splash(state);
    splash.show(hooks);

    // 6-7. The contact line; the hidden string table's data.
    state.gvContact = state.str(34);
    resources::loadCustomData();

    if (!findStoreDrive(state))
        return ended(ExitStatus::NoStoreDrive);
    // 9. The other directories.
    state.gvRepTravail = state.gsDrive + QStringLiteral("\\QDQD\\");
    state.gvRepGL = state.gsDrive + QStringLiteral("\\QDGL\\");
    state.gvRepInfo = state.gsDrive + QStringLiteral("\\QDINFO\\");

    // 10. The data.
    if (!state.gbUpdateMode && !OpenData(state))
        return ended(ExitStatus::DataNotOpened);

    // 11. The edition, in every mode.
    state.giInstal = qint16(MPDetectInstal(state).toInt());

    if (const auto stopped = convertLayout(state, commandLine, hooks))
        return ended(*stopped);

    // 13. The current directory: the program directory.
    state.driveMap->setCurrentDirectory(state.gvRepPrg);

    if (!state.gbUpdateMode && !checkCompanion(state, programFolder))
        return ended(ExitStatus::CompanionFailed);

    // 15. The main window, then the splash goes.
    platform::pause(500);
    if (hooks.showMainWindow)
        hooks.showMainWindow(state);
    splash.unload();
    return StartOutcome::Started;
}

} // namespace startup
