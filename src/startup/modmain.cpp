/*
 * Runs file operations and the companion program on program paths, with the drive map in AppState
 * turning those paths into real ones. ShellWait gets its command from companionCommand, starts it
 * through the program runner and leaves the process id in glTaskId, the same id WaitForTask waits
 * on. The drive map, runner and prompter must be set in the state before these calls.
 */
#include "startup/modmain.h"

#include "platform/drivemap.h"
#include "platform/fileop.h"
#include "platform/prompter.h"
#include "platform/wait.h"
#include "resources/hiddenstrings.h"
#include "startup/appstate.h"
#include "startup/logging.h"

namespace startup {

bool FileOp(const AppState &state, platform::FileOperation operation, const QString &strSource,
    const QString &strDest)
{
    Q_ASSERT(state.driveMap);
    return platform::fileOp(*state.driveMap, operation, strSource, strDest);
}

platform::Command companionCommand(const AppState &state, CompanionMode mode, qint16 intParam)
{
    // Only these two modes pass intParam on; for the others it is dropped. Record 12 in
    // InstallPriceList gives the arguments 5, giInstal, 12, while Check gives just 0 and giInstal.
    const bool extra = mode == CompanionMode::InstallPriceList || mode == CompanionMode::InstallCatalogue;
    Q_ASSERT(state.driveMap);
    platform::Command command;
    command.program
        = state.driveMap->resolve(state.gvRepTravail + resources::CustomString(resources::hsCompanion));
    command.arguments = { QString::number(int(mode)), QString::number(state.giInstal) };
    if (extra)
        command.arguments << QString::number(intParam);
    if (!state.driveMap->currentDirectory().isEmpty())
        command.workingDirectory = state.driveMap->resolve(state.driveMap->currentDirectory());
    command.hidden = mode == CompanionMode::Check;
    return command;
}

qint64 ShellWait(AppState &state, CompanionMode mode, qint16 intParam)
{
    Q_ASSERT(state.programRunner && state.prompter);
    const auto started = state.programRunner->start(companionCommand(state, mode, intParam));
    if (!started) {
        // The message names the program file, a hidden name: it is neither logged nor shown.
        const bool missing = started.error().code == platform::Error::Code::NotFound;
        qCWarning(lcStartup) << "companion program not started, mode" << int(mode)
                             << (missing ? "(missing)" : "(cannot run)");
        state.prompter->message(QString::number(errorNumber(started.error())) + QLatin1Char(' ')
            + (missing ? QStringLiteral("File not found") : QStringLiteral("The program cannot be run")));
        return -1;
    }
    // Set only once the start has succeeded, so a failed start leaves the previous id for
    // WaitForTask.
    state.glTaskId = *started;
    platform::pause(500);
    state.programRunner->waitForEnd(state.glTaskId);
    return state.glTaskId;
}

void WaitForTask(AppState &state)
{
    Q_ASSERT(state.programRunner);
    state.programRunner->waitForEnd(state.glTaskId);
}

} // namespace startup
