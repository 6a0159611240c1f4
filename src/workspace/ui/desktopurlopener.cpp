/*
 * Parses an address strictly, hands it to the desktop's URL handler and returns whether that
 * succeeded.
 */
#include "workspace/ui/desktopurlopener.h"

#include <QDesktopServices>
#include <QUrl>

namespace workspace {

bool DesktopUrlOpener::openUrl(const QString &address)
{
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

} // namespace workspace
