#pragma once

#include <QWidget>

#include <array>

class QCursor;
class QLabel;

namespace workspace {

// The buttons of the strip, by their index in the control array picMenu.
enum class StripButton {
    SelectByName = 0,
    Activate = 1,
    PartsDialog = 2,
    Options = 3,
    Deactivate = 4,
    Associate = 5,
    Dissociate = 6,
};
inline constexpr int stripButtonCount = 7;

// The button strip Picture1 across the top of the main window: seven picture buttons picMenu(0..6)
// and five captions lblMenu(0..4) under them, placed in twips. A press and a release of any mouse
// button on an enabled button are reported; the window decides what they do.
class ButtonStrip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ButtonStrip)
public:
    ButtonStrip(double twipsPerPixelX, double twipsPerPixelY, QWidget *parent = nullptr);
    ~ButtonStrip() override;

    QLabel *button(StripButton which) const { return m_buttons[std::size_t(which)]; }
    QLabel *caption(int index) const { return m_captions[std::size_t(index)]; }

    // The pressed border while a mouse button is down on it.
    void showPressed(StripButton which, bool pressed);
    void setButtonCursor(const QCursor &cursor);
    void setButtonsEnabled(bool enabled);

signals:
    void pressed(workspace::StripButton which);
    void released(workspace::StripButton which);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QLabel *, stripButtonCount> m_buttons {};
    std::array<QLabel *, 5> m_captions {};
};

} // namespace workspace
