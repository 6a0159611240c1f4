/*
 * Puts messages and questions to the user in modal Qt dialogs that use Qt's own button captions,
 * and returns once the user has answered. Titles left empty are replaced by the application title,
 * and Qt's results are translated so that callers depend on Prompter alone.
 */
#include "platform/widgetprompter.h"

#include <QInputDialog>
#include <QMessageBox>

namespace platform {

Prompter::Answer WidgetPrompter::message(const QString &text, const QString &title, Buttons buttons, Icon icon)
{
    // Built on the stack, so the box is gone when the answer is returned, even though it has a
    // parent.
    QMessageBox box(m_parent);
    box.setWindowTitle(titleOr(title));
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Whatever is not Ok, Yes or No is reported as Cancel.
    default: return Answer::Cancel;
    }
}

std::optional<QString> WidgetPrompter::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    bool accepted = false;
    const QString text =
            QInputDialog::getText(m_parent, titleOr(title), prompt, QLineEdit::Normal, defaultText, &accepted);
    // The flag has to decide, not the text: getText() returns an empty string on cancel, which a
    // user may also enter and accept.
    if (!accepted)
        return std::nullopt;
    return text;
}

} // namespace platform
