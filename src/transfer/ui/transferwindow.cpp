/*
 * Pushes or pops Qt's override cursor, and clears just the minimised flag of a window, so a
 * maximised one comes back maximised.
 */
#include "transfer/ui/transferwindow.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace transfer {

void setBusyCursor(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

void restoreIfMinimised(QWidget &window)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
}

} // namespace transfer
