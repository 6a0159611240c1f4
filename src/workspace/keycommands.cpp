/*
 * Turns a key press into a KeyCommand value, then carries that value out. Form_KeyDown decides
 * from its arguments alone, while runKeyCommand acts through the host and the URL opener it is
 * given. The consumed flag is left for the caller, since runKeyCommand does not read it.
 */
#include "workspace/keycommands.h"

namespace workspace {

namespace {

constexpr int step = 120; // twips per key press
constexpr int shiftBit = 1;
constexpr int ctrlBit = 2;
constexpr int altBit = 4;

int modifierState(Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= shiftBit;
    if (modifiers & Qt::ControlModifier)
        state |= ctrlBit;
    if (modifiers & Qt::AltModifier)
        state |= altBit;
    return state;
}

} // namespace

KeyCommand Form_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    KeyCommand command;
    const int state = modifierState(modifiers);
    // The whole state is compared, not just the Alt bit, so Ctrl+Alt falls through to the function
    // keys and is not consumed.
    if (state == altBit || state == (altBit | shiftBit)) {
        // Set before the arrow is known: Alt with another key returns kind None, yet consumed.
        command.consumed = true;
        const bool splitter = state != altBit;
        int dx = 0;
        int dy = 0;
        switch (key) {
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        default:
            return command;
        }
        command.kind = splitter ? KeyCommand::Kind::DriveSplitter : KeyCommand::Kind::MoveFrame;
        command.dx = dx;
        command.dy = dy;
        // A horizontal arrow picks the vertical bar: Alt+Shift+Left gives dx -120 and bar 0,
        // Alt+Shift+Down gives dy 120 and bar 1.
        if (splitter)
            command.splitter = dx != 0 ? 0 : 1;
        return command;
    }
    switch (key) {
    case Qt::Key_F1:
        command.kind = KeyCommand::Kind::OpenHelp;
        break;
    case Qt::Key_F5:
        command.kind = KeyCommand::Kind::SaveOrRevert;
        break;
    case Qt::Key_F12:
        command.kind = KeyCommand::Kind::FullConversion;
        break;
    default:
        break;
    }
    return command;
}

void runKeyCommand(
    const KeyCommand &command, KeyCommandHost &host, UrlOpener &urls, const QString &helpAddress)
{
    constexpr int leftButton = 1;
    switch (command.kind) {
    case KeyCommand::Kind::None:
        break;
    case KeyCommand::Kind::MoveFrame:
        host.movePicFrame(command.dx, command.dy);
        break;
    case KeyCommand::Kind::DriveSplitter:
        // A drag as the mouse makes it, so the bar's own limits apply.
        host.picSplitter_MouseDown(command.splitter, leftButton, 0, 0);
        // Only the move carries the distance; SplitterDrag::release ignores its coordinates, so
        // the zeros passed there do not take it back.
        host.picSplitter_MouseMove(command.splitter, leftButton, command.dx, command.dy);
        host.picSplitter_MouseUp(command.splitter, leftButton, 0, 0);
        break;
    case KeyCommand::Kind::OpenHelp:
        urls.openUrl(helpAddress);
        break;
    case KeyCommand::Kind::SaveOrRevert: {
        // Read before the focus moves, because that step can bring lngChange back to 0. With
        // nothing pending, SauveChange still runs, with mode 0.
        const qint32 pending = host.lngChange();
        host.focusListTree();
        // The tree that takes the focus loads its selected list, which settles a pending edit with
        // the same question: the clerk is not asked a second time.
        if (pending != 0 && host.lngChange() == 0)
            break;
        host.SauveChange(pending);
        break;
    }
    case KeyCommand::Kind::FullConversion:
        host.fullConversion();
        break;
    }
}

} // namespace workspace
