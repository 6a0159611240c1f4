#include "startup/ui/mdifrmmain.h"

#include "resources/version.h"
#include "startup/appstate.h"
#include "startup/ui/splashpictures.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace startup {

MDIfrmMain::MDIfrmMain(AppState &state, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIfrmMain"));
    state.setAppTitle(state.str(0));
    // The application title is the program's own (the title of boxes that give none). A display
    // name given to Qt would be appended by the platform to every window's title ("Options —
    // Quelvaris"), so while the frame is up the display name stays empty, whoever sets it.
    QGuiApplication::setApplicationDisplayName(QString());
    connect(qGuiApp, &QGuiApplication::applicationDisplayNameChanged, this, []() {
        if (!QGuiApplication::applicationDisplayName().isEmpty())
            QGuiApplication::setApplicationDisplayName(QString());
    });
    setWindowTitle(state.str(0) + QStringLiteral(" Version Beta ") + resources::programVersionText());
    setWindowIcon(QIcon(frameIcon()));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 9 / 10, area.height() * 9 / 10);
    } else {
        resize(1024, 720);
    }
}

void MDIfrmMain::setMainWindow(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
    setCentralWidget(mainWindow);
}

bool MDIfrmMain::unload()
{
    return close();
}

void MDIfrmMain::closeEvent(QCloseEvent *event)
{
    // The main window's close may close the frame in turn; that inner close goes through.
    if (m_closing) {
        m_unloaded = true;
        event->accept();
        return;
    }
    m_closing = true;
    const bool mainWindowAgrees = !m_mainWindow || m_mainWindow->close();
    m_closing = false;
    if (mainWindowAgrees) {
        m_unloaded = true;
        event->accept();
    } else
        event->ignore();
}

} // namespace startup
