#pragma once

#include <QString>
#include <Qt>

// The main window's keys. The window sees every key before the focused control; it asks
// Form_KeyDown what the key means and carries the command out with runKeyCommand:
//   Alt + arrow           moves the configuration frame picFrame by 120 twips;
//   Alt + Shift + arrow   drives a splitter bar by 120 twips through its own drag handlers;
//   Alt (with or without Shift) + any key: consumed, the focused control never sees it;
//   F1                    opens the help page (string 112) with the desktop's URL handler;
//   F5                    the save-or-revert step, whether or not an edit is pending (asked once,
//                         also when the list tree's focus settled the edit);
//   F12                   the full table conversion.
// Function keys act under any other modifiers (Ctrl+F5 and Shift+F5 are F5) and still reach the
// focused control.
namespace workspace {

struct KeyCommand
{
    enum class Kind { None, MoveFrame, DriveSplitter, OpenHelp, SaveOrRevert, FullConversion };
    Kind kind = Kind::None;
    int dx = 0; // twips
    int dy = 0;
    int splitter = -1; // DriveSplitter: 0 the vertical bar, 1 the horizontal bar
    bool consumed = false; // the key code becomes 0: the focused control does not get the key

    bool operator==(const KeyCommand &) const = default;
};

// The command of a key (a Qt::Key) under its modifiers. Only Shift, Ctrl and Alt count.
KeyCommand Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);

// What the window does for the commands.
class KeyCommandHost
{
public:
    virtual ~KeyCommandHost() = default;
    // Moves picFrame by the offset, in twips; no bound applies.
    virtual void movePicFrame(int dx, int dy) = 0;
    // The splitter bars' drag handlers: x and y in twips relative to the bar, buttons 1 left.
    virtual void picSplitter_MouseDown(int index, int button, double x, double y) = 0;
    virtual void picSplitter_MouseMove(int index, int button, double x, double y) = 0;
    virtual void picSplitter_MouseUp(int index, int button, double x, double y) = 0;
    // Gives the visible list tree the focus; false when it cannot take it (disabled during a
    // transfer), and F5 then goes on without it.
    virtual bool focusListTree() = 0;
    virtual qint32 lngChange() const = 0;
    virtual bool SauveChange(qint32 lngMode) = 0;
    // Convert(True): announces itself, rewrites the price-list table and ends the program.
    virtual void fullConversion() = 0;
};

// The desktop's handler of addresses (a browser for a web page).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QString &address) = 0;
};

// Carries a command out. `helpAddress` is string 112 in the current language.
void runKeyCommand(
    const KeyCommand &command, KeyCommandHost &host, UrlOpener &urls, const QString &helpAddress);

} // namespace workspace
