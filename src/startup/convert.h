#pragma once

#include "platform/fileop.h"
#include "platform/result.h"

#include <QString>

#include <functional>

namespace startup {

struct AppState;

// The file steps of the conversion, on paths of this machine: the platform's.
using platform::FileStep;

// The real file steps (what ConvertHost::fileStep does when it is left empty).
platform::Result<void> performFileStep(FileStep step, const QString &source, const QString &destination);

// What the conversion needs of the windows around it. The start routine fills it from the splash, the
// error window and the frame; tests stub it. Empty functions are skipped, except fileStep, which
// then performs the steps itself.
struct ConvertHost
{
    // The splash window's status text; the host repaints it at once.
    std::function<void(const QString &)> setProgress;
    // Shows AppState::gsErrMsg in the error window, modally (the window adds the contact line).
    std::function<void()> showErrorWindow;
    // Unloads the frame window, which closes the main window; the program ends once the caller returns.
    std::function<void()> unloadFrame;
    // Every file the conversion deletes, moves, copies or replaces goes through here.
    std::function<platform::Result<void>(FileStep, const QString &source, const QString &destination)>
        fileStep;
};

// The conversion's two modes; the Part's blnConvert is true for Full.
enum class ConvertMode {
    Normal, // every normal start: CATNO built when the table lacks it
    Full, // the "Convert" command line, F12: the delivered layout, then the program ends
};

// The table conversion of the price-list table (modQDConvert).
//
// Both modes first install a delivered QUELVARI.NEW as QUELVARI.EXE in the working directory.
// Normal (every normal start): when PRIXLIST lacks CATNO, asks to convert, builds the table
// again with CATNO filled from the activated catalogues' categories and puts it in place of the old
// one; the price-list and catalogue recordsets are re-queried. True: the program may go on.
// False: the conversion was refused or failed, and the program must end.
// Full (the "Convert" command line, F12, a list filed under a missing catalogue): rewrites
// PRIXLIST in its delivered 45-column layout without CATNO, sets gbClosing, unloads the frame and
// returns false; the next normal start rebuilds CATNO.
//
// At every moment a complete PRIXLIST.DBF is in place: the new table is built under another name and
// renamed over the old one, so a conversion that fails at any step leaves the old table as it was.
bool Convert(AppState &state, ConvertHost &host, ConvertMode mode);

// The host of the running program: the splash's progress line state.splashWindow, the error window
// (ShowErrMsg) and state.unloadFrame; a window that is not there is skipped.
ConvertHost windowHost(AppState &state);

// Convert with windowHost(state), as start-up step 12, F12 and the price-list tree call it.
bool Convert(AppState &state, ConvertMode mode);

} // namespace startup
