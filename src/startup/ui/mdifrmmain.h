#pragma once

#include <QMainWindow>
#include <QPointer>

namespace startup {

struct AppState;

// The frame window: the window of the program inside which the main window frmMain opens. It has no
// controls of its own. Closing it asks the main window first (the main window's close event decides,
// and may refuse); unload() does the same, as the full table conversion asks, and the program ends
// once the frame has closed.
class MDIfrmMain final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MDIfrmMain)
public:
    // Loads the frame: the application title becomes string 0, the caption string 0, " Version Beta "
    // and the version. Every window of the program is titled exactly as it sets its title: the
    // platform appends no application name while the frame exists.
    explicit MDIfrmMain(AppState &state, QWidget *parent = nullptr);

    // Puts the main window inside the frame; the frame owns it from then on.
    void setMainWindow(QWidget *mainWindow);
    QWidget *mainWindow() const { return m_mainWindow; }

    // Closes the frame and with it the main window (which may still refuse). True when closed.
    bool unload();
    // True once the frame has closed (an unload or a close that went through).
    bool isUnloaded() const { return m_unloaded; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWidget> m_mainWindow;
    bool m_closing = false;
    bool m_unloaded = false;
};

} // namespace startup
