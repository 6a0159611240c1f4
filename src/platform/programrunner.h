#pragma once

#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QProcess;

namespace platform {

// A program to start: the file, its arguments one by one (never through a command interpreter, so no
// text of an argument can become a command of its own), the folder it starts in, and whether its
// window is hidden (kept for the record: a console program here has no window either way).
struct Command
{
    QString program;
    QStringList arguments;
    QString workingDirectory; // empty: the program's current folder
    bool hidden = false;

    bool operator==(const Command &other) const = default;
};

// Starts programs and waits for them to end. A started program is kept until it has ended, so a
// later wait on its process id (the end of a transfer waits again on the companion program) finds it.
class ProgramRunner final
{
public:
    ProgramRunner();
    ~ProgramRunner();
    ProgramRunner(const ProgramRunner &) = delete;
    ProgramRunner &operator=(const ProgramRunner &) = delete;

    // Starts the program; its process id once it runs, or an error when it cannot be started.
    Result<qint64> start(const Command &command);
    // True while the process started here under this id has not ended.
    bool isRunning(qint64 processId) const;
    // Waits in the event loop until that process has ended; returns at once when it has, or when no
    // program was started under that id. A negative time limit waits as long as it runs.
    // True when the process has ended.
    bool waitForEnd(qint64 processId, int timeoutMs = -1);

    // Starts a program that lives on by itself (nothing waits for it or keeps it).
    static Result<qint64> startDetached(const Command &command);

private:
    QProcess *find(qint64 processId) const;
    void forgetEnded();

    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace platform
