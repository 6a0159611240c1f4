/*
 * Starts programs and keeps their QProcess objects, so that callers can ask about a program or
 * wait for it by process id. start() returns once the launch has succeeded or failed and records
 * the id with the object; find() looks that id up for isRunning() and waitForEnd(). Ended programs
 * are dropped at the next start, except the newest. startDetached() keeps no record.
 */
#include "platform/programrunner.h"

#include "platform/wait.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcPlatform, "tornbelle.platform")

namespace platform {

ProgramRunner::ProgramRunner() = default;

ProgramRunner::~ProgramRunner()
{
    // A program still running when the client ends is left to run on.
    for (auto &process : m_processes) {
        // Destroying a QProcess kills the program it still runs, so ownership has to be given up
        // first.
        if (process->state() != QProcess::NotRunning) {
            qCWarning(lcPlatform) << "leaving process" << process->processId() << "running";
            // It deletes itself once it ends.
            QProcess *running = process.release();
            running->setParent(nullptr);
            QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        }
    }
}

Result<qint64> ProgramRunner::start(const Command &command)
{
    forgetEnded();
    if (command.program.isEmpty())
        return makeError(Error::Code::Invalid, QStringLiteral("no program to start"));
    if (!QFileInfo(command.program).isFile())
        return makeError(Error::Code::NotFound, QStringLiteral("%1: no such program").arg(command.program));

    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    if (!command.workingDirectory.isEmpty())
        process->setWorkingDirectory(command.workingDirectory);

    // Both signals are registered before start(), which may emit one before it returns. The wait
    // is entered only while the state is still Starting, as a signal already sent would not come
    // again.
    SignalWait started;
    started.on(process.get(), &QProcess::started);
    started.on(process.get(), &QProcess::errorOccurred);
    process->start(command.program, command.arguments, QIODevice::ReadOnly);
    if (process->state() == QProcess::Starting)
        started.exec();
    // Both tests are needed: a very short program may already have ended here, and that is no
    // failed start.
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart)
        return makeError(
            Error::Code::Failed, QStringLiteral("%1: %2").arg(command.program, process->errorString()));

    const qint64 processId = process->processId();
    process->setProperty("tb_pid", processId);
    qCDebug(lcPlatform) << "started" << command.program << command.arguments << "as" << processId;
    m_processes.push_back(std::move(process));
    return processId;
}

QProcess *ProgramRunner::find(qint64 processId) const
{
    // The search runs from the newest entry back, because the system can reuse the id of an ended
    // program.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        // A program that has ended reports a process id of 0; the id it had is kept beside it.
        if ((*it)->property("tb_pid").toLongLong() == processId)
            return it->get();
    }
    return nullptr;
}

bool ProgramRunner::isRunning(qint64 processId) const
{
    const QProcess *process = find(processId);
    // An id that is not on record counts as not running.
    return process && process->state() != QProcess::NotRunning;
}

bool ProgramRunner::waitForEnd(qint64 processId, int timeoutMs)
{
    // An unknown id counts as ended, so the caller does not wait for it.
    QProcess *process = find(processId);
    if (!process)
        return true;
    // The state is tested before each wait, so a program that has already ended returns at once.
    // The timeout applies to each pass.
    while (process->state() != QProcess::NotRunning) {
        SignalWait ended;
        ended.on(process, &QProcess::finished); // also emitted after a crash
        if (ended.exec(timeoutMs) != SignalWait::Outcome::Signalled)
            break;
    }
    // After a timeout the state decides the result, so false means the program still runs.
    return process->state() == QProcess::NotRunning;
}

void ProgramRunner::forgetEnded()
{
    // Keep the last program even when it has ended: the end of a transfer waits on it again.
    if (m_processes.size() <= 1)
        return;
    // With A ended, B running and C ended, in order of start, A goes while B and C stay.
    std::erase_if(m_processes, [this](const std::unique_ptr<QProcess> &process) {
        return process.get() != m_processes.back().get() && process->state() == QProcess::NotRunning;
    });
}

Result<qint64> ProgramRunner::startDetached(const Command &command)
{
    if (!QFileInfo(command.program).isFile())
        return makeError(Error::Code::NotFound, QStringLiteral("%1: no such program").arg(command.program));
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    if (!command.workingDirectory.isEmpty())
        process.setWorkingDirectory(command.workingDirectory);
    // The id goes to the caller alone: isRunning() and waitForEnd() do not learn of this program.
    qint64 processId = 0;
    if (!process.startDetached(&processId))
        return makeError(Error::Code::Failed, QStringLiteral("%1: cannot be started").arg(command.program));
    return processId;
}

} // namespace platform
