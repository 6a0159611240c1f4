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

// The start routine. `commandLine` is the whole argument text, compared without trimming: "UPDATE" in
// any case starts in update mode, "Convert" exactly rewrites the price-list table and ends, anything
// else starts normally; a MAIN.NEW in `programFolder` (the program's own folder, a path of this
// machine) turns any run into the hand-over. `state` must carry its prompter, drive map, program
// runner and settings object.
StartOutcome Main(
    AppState &state, const QString &commandLine, const QString &programFolder, const StartHooks &hooks);

} // namespace startup
