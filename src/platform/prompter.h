#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace platform {

// The property (true) an interactive prompter sets on every box window it shows. A window that
// becomes active again straight after one of them was answered over it has not been returned to
// from another window, and can tell the two apart by it.
inline constexpr char prompterBoxProperty[] = "prompterBox";

// Every message box, input box and modal question of the program goes through a Prompter, so that
// tests can answer them. The widget implementation lives in the prompter_widgets target.
class Prompter
{
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Information, Question, Warning, Critical };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;

    // A message box. An empty title means the application title.
    virtual Answer message(const QString &text, const QString &title = QString(),
        Buttons buttons = Buttons::Ok, Icon icon = Icon::None)
        = 0;
    // An input box; std::nullopt when the user cancelled.
    virtual std::optional<QString> input(
        const QString &prompt, const QString &title = QString(), const QString &defaultText = QString())
        = 0;

    // The window that owns the boxes (nullptr for none).
    virtual void setParentWindow(QWidget *) { }
    // The title of boxes that give none of their own (the application title).
    virtual void setApplicationTitle(const QString &) { }
};

} // namespace platform
