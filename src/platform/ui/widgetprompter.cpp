/*
 * Asks the user through modal Qt dialogs, each built for one call and run in a nested event loop
 * until it is answered. Both kinds of box carry the prompter property before they are shown, fall
 * back to the application title and take their button captions from the language asked for at that
 * moment. The dialog's result is then turned into the Qt-free answer that callers of Prompter work
 * with.
 */
#include "platform/ui/widgetprompter.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {

namespace {

// The captions of a box's own buttons in the store's language.
QString buttonText(QMessageBox::StandardButton button, bool french)
{
    switch (button) {
    case QMessageBox::Yes:
        return french ? QStringLiteral("&Oui") : QStringLiteral("&Yes");
    case QMessageBox::No:
        return french ? QStringLiteral("&Non") : QStringLiteral("&No");
    case QMessageBox::Cancel:
        return french ? QStringLiteral("Annuler") : QStringLiteral("Cancel");
    // Serves the Ok button, whose caption is the same in both languages.
    default:
        return QStringLiteral("OK");
    }
}

} // namespace

Prompter::Answer WidgetPrompter::message(
    const QString &text, const QString &title, Buttons buttons, Icon icon)
{
    // The parent is held by a QPointer, so a window destroyed meanwhile reads as null and the box
    // simply has no owner.
    QMessageBox box(m_parent);
    box.setProperty(prompterBoxProperty, true);
    box.setWindowTitle(titleOr(title));
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // The function is tested before the call, because calling an empty std::function throws.
    const bool french = m_isFrench && m_isFrench();
    // Must follow setStandardButtons(), which creates the buttons. Each one is mapped back to its
    // standard role to find its caption, and that role, not the caption, decides what exec()
    // returns.
    for (QAbstractButton *button : box.buttons())
        button->setText(buttonText(box.standardButton(button), french));
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel and any result not listed above count as Cancel.
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> WidgetPrompter::input(
    const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dialog(m_parent);
    dialog.setProperty(prompterBoxProperty, true);
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    const bool french = m_isFrench && m_isFrench();
    dialog.setOkButtonText(buttonText(QMessageBox::Ok, french));
    dialog.setCancelButtonText(buttonText(QMessageBox::Cancel, french));
    // An accepted empty text comes back as an empty string, so callers can tell it from a
    // cancelled box.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace platform
