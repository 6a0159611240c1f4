#pragma once

#include "transfer/transferenvironment.h"

#include <QString>

namespace transfer {

// What the start and the end of a transfer ask of the main window. The window implements it; the
// transfer core never touches a widget. Every call returns when its work is done; showReport() and
// waitForCompanion() block in the event loop (the user interface stays live, the CPU idle).
class TransferHost
{
public:
    virtual ~TransferHost() = default;

    // The settings and folders as they stand now (read when a transfer starts).
    virtual TransferEnvironment environment() const = 0;

    // lngChange is not 0: an edit of the configuration panel is pending.
    virtual bool pendingEdit() const = 0;
    // SauveChange with the pending-edit code: false when the edit was reverted or the save refused.
    virtual bool SauveChange() = 0;

    // Locks, in this order: the button strip picMenu(0..6) unless in update mode, then tbsCat,
    // tvwCat(intCatTab), tbsList, tvwList(intListTab) and picFrame.
    virtual void lockWindow(bool gbUpdateMode) = 0;
    // Unlocks the same controls (the strip unless in update mode).
    virtual void unlockWindow(bool gbUpdateMode) = 0;
    // Enables the six download choices chkMAJ(0..5) (never called in update mode).
    virtual void enableDownloadChoices() = 0;
    // SetupBulletin, SetupCat, then SetupList (never called in update mode).
    virtual void reloadAfterTransfer() = 0;
    // Restores the main window to its normal state when it is minimised.
    virtual void restoreIfMinimised() = 0;
    // Shows frmRapport modally with this report; returns when the user closed it.
    virtual void showReport(const QString &strLog) = 0;
    // Waits until the companion program's last started task has ended (glTaskId).
    virtual void waitForCompanion() = 0;
    // The hourglass pointer over the main window, or the normal one.
    virtual void setBusyCursor(bool busy) = 0;
};

} // namespace transfer
