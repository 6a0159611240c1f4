#pragma once

class QWidget;

namespace transfer {

// Window steps of the end of a transfer, for the main window's TransferHost.

// Shows the hourglass pointer over the program, or takes it away again (calls pair up).
void setBusyCursor(bool busy);
// Restores a minimised window to its normal state; any other window is left as it is.
void restoreIfMinimised(QWidget &window);

} // namespace transfer
