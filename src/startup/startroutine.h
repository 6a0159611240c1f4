#pragma once

#include "platform/programrunner.h"
#include "startup/convert.h"

#include <QString>

#include <functional>
#include <memory>

namespace startup {

struct AppState;
class StatusDisplay;

// What the start routine calls on that lives outside it, so the program wires the real ones and tests
// stand in for them.
struct StartHooks
{
    // Step 12, the table conversion: Convert(state, mode); true when the run may go on.
    // Unset: the normal mode succeeds and the full mode ("Convert") ends the run.
    std::function<bool(AppState &, ConvertMode mode)> convert;
    // Step 5: shows the splash window without waiting, painted at once; it goes when the routine
    // ends. Unset: no splash.
    std::function<std::unique_ptr<StatusDisplay>(AppState &)> showSplash;
    // Step 15: shows the main window inside the frame window, without waiting.
    std::function<void(AppState &)> showMainWindow;
    // The hand-over's start of MAIN.EXE as a program of its own. Unset: started detached.
    std::function<void(const platform::Command &)> startProgram;
};

enum class StartOutcome {
    HandedOver, // MAIN.NEW was installed and started; nothing else ran
    Ended, // a step failed after its message, or the "Convert" run finished
    Started, // the main window is shown: run the event loop
};

// The program's exit status: 0 after a normal end, otherwise why the start ended (the README lists
// them for the scripts that start the program).
enum class ExitStatus : int {
    Normal = 0, // the main window closed, the hand-over, or the "Convert" run's rewrite done
    NoStoreDrive = 2, // the store system's drive was not found after the prompts (string 76)
    DataNotOpened = 3, // the local data could not be opened
    ConversionStopped = 4, // the table conversion was refused or failed
    CompanionFailed = 5, // the companion program is missing or could not be run (strings 77, 78)
};

// The start routine. `commandLine` is the whole argument text, compared without trimming: "UPDATE" in
// any case starts in update mode, "Convert" exactly rewrites the price-list table and ends, anything
// else starts normally; a MAIN.NEW in `programFolder` (the program's own folder, a path of this
// machine) turns any run into the hand-over. `state` must carry its prompter, drive map, program
// runner and settings object. `exitStatus`, when given, receives the status the run ends with when
// the outcome is not Started.
StartOutcome Main(AppState &state, const QString &commandLine, const QString &programFolder,
    const StartHooks &hooks, ExitStatus *exitStatus = nullptr);

} // namespace startup
