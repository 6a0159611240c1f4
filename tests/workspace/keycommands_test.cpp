/*
 * Checks how key presses become actions, in two stages. Form_KeyDown turns a key and its modifiers
 * into a KeyCommand, which the first test compares with a table and nothing carries out. The other
 * tests go through Window::press, which hands the command to runKeyCommand with the same object as
 * host and as URL opener. Splitter steps then reach a real SplitterDrag over a PaneLayout, while
 * focus, save, conversion and help steps are logged as text. A test therefore reads either the
 * changed geometry or the log, whose order is the order of the calls.
 */
#include "workspace/keycommands.h"

#include "printers.h"
#include "resources/strings.h"
#include "workspace/panelayout.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace workspace {
namespace {

using Kind = KeyCommand::Kind;

TEST(KeyCommands, DecisionTable)
{
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
    struct Case
    {
        const char *why;
        int key;
        Qt::KeyboardModifiers modifiers;
        KeyCommand command;
    };
    // Each command lists its kind, the horizontal and vertical step in twips, the bar index and
    // whether the key is consumed. Alt+Shift+Left gives -120, 0, bar 0, true; a command that
    // drives no bar carries -1 as its index.
    const Case cases[] = {
        { "Alt+Right moves the frame right", Qt::Key_Right, alt, { Kind::MoveFrame, 120, 0, -1, true } },
        { "Alt+Up moves it up", Qt::Key_Up, alt, { Kind::MoveFrame, 0, -120, -1, true } },
        { "Alt+X is consumed and does nothing", Qt::Key_X, alt, { Kind::None, 0, 0, -1, true } },
        { "Alt+F5 is consumed, no save step", Qt::Key_F5, alt, { Kind::None, 0, 0, -1, true } },
        { "Alt+Shift+Left drives the vertical bar", Qt::Key_Left, altShift,
            { Kind::DriveSplitter, -120, 0, 0, true } },
        { "Alt+Shift+Down drives the horizontal bar", Qt::Key_Down, altShift,
            { Kind::DriveSplitter, 0, 120, 1, true } },
        { "Alt+Shift+F1 is consumed, no help page", Qt::Key_F1, altShift, { Kind::None, 0, 0, -1, true } },
        { "F1 opens the help and reaches the control", Qt::Key_F1, {}, { Kind::OpenHelp, 0, 0, -1, false } },
        { "Ctrl+F5 acts as F5", Qt::Key_F5, Qt::ControlModifier, { Kind::SaveOrRevert, 0, 0, -1, false } },
        { "Shift+F5 acts as F5", Qt::Key_F5, Qt::ShiftModifier, { Kind::SaveOrRevert, 0, 0, -1, false } },
        { "Ctrl+Alt+F12 is not an Alt move", Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier,
            { Kind::FullConversion, 0, 0, -1, false } },
        { "Ctrl+Alt+Right moves nothing and is not consumed", Qt::Key_Right,
            Qt::ControlModifier | Qt::AltModifier, { Kind::None, 0, 0, -1, false } },
        { "the keypad flag does not hide Alt", Qt::Key_Left, Qt::AltModifier | Qt::KeypadModifier,
            { Kind::MoveFrame, -120, 0, -1, true } },
        { "a plain arrow belongs to the focused control", Qt::Key_Left, {}, { Kind::None, 0, 0, -1, false } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Form_KeyDown(c.key, c.modifiers), c.command);
    }
}

// The window's side: the frame's place, the real splitter drag over a window of 15000 x 9000
// twips, and a log of the other steps.
class Window final : public KeyCommandHost, public UrlOpener
{
public:
    Window()
    {
        layout.innerWidth = layout.outerWidth = 15000;
        layout.innerHeight = layout.outerHeight = 9000;
        // The fractions are turned into panes and bars from the window sizes, so the sizes have to
        // be set before this call.
        layoutFromFractions(layout, 0.56, 0.37);
    }
    void movePicFrame(int dx, int dy) override
    {
        // No limit is applied here, so the frame may reach negative positions, which the test of
        // the Alt arrows relies on.
        frameLeft += dx;
        frameTop += dy;
    }
    void picSplitter_MouseDown(int index, int button, double x, double y) override
    {
        // Press, move and release share one SplitterDrag and one layout, so the bar limits seen in
        // the tests come from the real drag code and not from this class.
        drag.press(layout, index, button, x, y);
    }
    void picSplitter_MouseMove(int index, int button, double x, double y) override
    {
        drag.move(layout, index, button, x, y);
    }
    void picSplitter_MouseUp(int index, int button, double x, double y) override
    {
        drag.release(layout, index, button, x, y);
    }
    bool focusListTree() override
    {
        // Logged before the edit is settled and whatever the result, so "focus" comes before a
        // "SauveChange" it sets off, and a refused focus still shows in the log.
        steps << QStringLiteral("focus");
        // The tree's focus handler loads its node, which settles a pending edit first.
        if (focusSettlesTheEdit && treeCanFocus && change != 0)
            SauveChange(change);
        return treeCanFocus;
    }
    qint32 lngChange() const override { return change; }
    bool SauveChange(qint32 lngMode) override
    {
        steps << QStringLiteral("SauveChange(%1)").arg(lngMode);
        // Clearing the pending edit lets a caller that reads lngChange() again see 0 once the save
        // step has run, including when the focus step ran it.
        change = 0;
        return false;
    }
    void fullConversion() override { steps << QStringLiteral("Convert"); }
    bool openUrl(const QString &address) override
    {
        steps << address;
        return true;
    }
    void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // String 112 of the English resources is the help address; it is passed with every key,
        // but only the F1 row expects it in the log.
        runKeyCommand(
            Form_KeyDown(key, modifiers), *this, *this, resources::loadString(resources::englishBase, 112));
    }

    PaneLayout layout;
    SplitterDrag drag;
    int frameLeft = 120;
    int frameTop = 0;
    qint32 change = 0;
    bool treeCanFocus = true;
    bool focusSettlesTheEdit = false;
    QStringList steps;
};

TEST(KeyCommands, AltArrowsMoveTheFrameWithoutBound)
{
    Window w;
    for (int i = 0; i < 3; ++i)
        w.press(Qt::Key_Left, Qt::AltModifier);
    w.press(Qt::Key_Down, Qt::AltModifier);
    // Three steps of 120 to the left take the frame from 120 to -240.
    EXPECT_EQ(w.frameLeft, 120 - 360); // partly out of sight
    EXPECT_EQ(w.frameTop, 120);
    EXPECT_TRUE(w.steps.isEmpty());
}

TEST(KeyCommands, SplitterKeysKeepTheBarsLimits)
{
    Window w;
    const int start = w.layout.bar[0].left;
    w.press(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.layout.bar[0].left, start + 120);
    EXPECT_EQ(w.layout.pane[1].left, start + 120 + 85);
    // Down to the left limit, then once more: the bar stays at 365.
    for (int i = 0; i < 80; ++i)
        w.press(Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
    // The bar starts near 0.56 * 15000 = 8400 twips, so 80 steps of 120, 9600 in all, ask for more
    // than the room it has.
    EXPECT_EQ(w.layout.bar[0].left, 365);
    w.press(Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.layout.bar[0].left, 365);
    // One key press has to run the whole press, move and release; a drag left open would carry
    // over into the next key.
    EXPECT_FALSE(w.drag.dragging(0));
    const int top = w.layout.bar[1].top;
    w.press(Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
    // The horizontal bar starts far enough above its upper limit of 2050 for a full step of 120 to
    // fit.
    EXPECT_EQ(w.layout.bar[1].top, top - 120);
}

TEST(KeyCommands, FunctionKeysRunTheirSteps)
{
    struct Case
    {
        const char *why;
        int key;
        qint32 pending;
        bool treeCanFocus;
        QStringList steps;
        // Comes last with a default so that only the row about settling during the focus step has
        // to name it.
        bool focusSettlesTheEdit = false;
    };
    // In that row the save step must appear once, although both the focus step and F5 could run
    // it. The F2 row leaves an edit pending to show that an unassigned key does not save it.
    const Case cases[] = {
        { "F5 with nothing pending still runs the step", Qt::Key_F5, 0, true, { "focus", "SauveChange(0)" } },
        { "F5 with an edit pending", Qt::Key_F5, 1, true, { "focus", "SauveChange(1)" } },
        { "F5 while the tree cannot take the focus", Qt::Key_F5, 1, false, { "focus", "SauveChange(1)" } },
        { "F5 whose focus step settled the edit asks once", Qt::Key_F5, 1, true,
            { "focus", "SauveChange(1)" }, true },
        { "F1 opens string 112", Qt::Key_F1, 0, true, { "https://help.ferrowick.example/tornbelle/" } },
        { "F12 runs the full conversion", Qt::Key_F12, 0, true, { "Convert" } },
        { "F2 does nothing", Qt::Key_F2, 1, true, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A new window for each row keeps the log and the pending edit of one case out of the
        // next.
        Window w;
        w.change = c.pending;
        w.treeCanFocus = c.treeCanFocus;
        w.focusSettlesTheEdit = c.focusSettlesTheEdit;
        w.press(c.key);
        EXPECT_EQ(w.steps, c.steps);
    }
}

} // namespace
} // namespace workspace
