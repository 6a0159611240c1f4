/*
 * Works real message and input boxes without a user. The prompter's call returns only once its box
 * is closed, so each test first queues a callback with whenShown and then makes the call; the
 * box's own event loop runs the callback, which inspects the box and closes it. What the callback
 * saw is kept in locals captured by reference and checked after the call returns.
 */
#include "platform/ui/widgetprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Prompter;

// Runs `look` on the box once it is up, then lets `answer` close it.
template <typename Box> void whenShown(const std::function<void(Box *)> &look)
{
    // A zero timer fires only once an event loop runs, here the one of the box. The function is
    // captured by value because whenShown has returned by then.
    QTimer::singleShot(0, [look]() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // The cast picks the box by its type, and the visibility check passes over one that
            // exists but is not on screen.
            if (auto *box = qobject_cast<Box *>(widget); box && box->isVisible()) {
                look(box);
                return;
            }
        }
        ADD_FAILURE() << "no box shown";
    });
}

// Sorted because the order of the buttons can differ between desktop styles. The texts keep their
// shortcut mark, and "&" sorts before letters: "&No", "&Yes", "Cancel".
QStringList buttonTexts(const QList<QAbstractButton *> &buttons)
{
    QStringList texts;
    for (const QAbstractButton *button : buttons)
        texts << button->text();
    texts.sort();
    return texts;
}

TEST(WidgetPrompter, BoxButtonsSpeakTheStoresLanguageAndAnswerByTheirRole)
{
    struct Case
    {
        bool french;
        Prompter::Buttons buttons;
        QStringList texts; // sorted
        // The button to press is found by its standard role, so the same lookup works whatever
        // language its text is in.
        QMessageBox::StandardButton pressed;
        Prompter::Answer answer;
    };
    const Case cases[] = {
        { true, Prompter::Buttons::YesNo, { QStringLiteral("&Non"), QStringLiteral("&Oui") }, QMessageBox::No,
            Prompter::Answer::No },
        { true, Prompter::Buttons::OkCancel, { QStringLiteral("Annuler"), QStringLiteral("OK") },
            QMessageBox::Ok, Prompter::Answer::Ok },
        { false, Prompter::Buttons::YesNoCancel,
            { QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel") }, QMessageBox::Yes,
            Prompter::Answer::Yes },
        { false, Prompter::Buttons::Ok, { QStringLiteral("OK") }, QMessageBox::Ok, Prompter::Answer::Ok },
    };
    for (const Case &c : cases) {
        platform::WidgetPrompter prompter;
        // The language is given as a function. It refers to the current case, which outlives the
        // prompter made in this round.
        prompter.setFrench([&c]() { return c.french; });
        prompter.setApplicationTitle(QStringLiteral("Tornbelle"));
        QStringList shown;
        QString title;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            shown = buttonTexts(box->buttons());
            title = box->windowTitle();
            box->button(c.pressed)->click();
        });
        // The title passed is empty, so the box must show the application title set above.
        EXPECT_EQ(
            prompter.message(QStringLiteral("Question"), QString(), c.buttons, Prompter::Icon::Question),
            c.answer);
        EXPECT_EQ(shown, c.texts);
        EXPECT_EQ(title, QStringLiteral("Tornbelle"));
    }
}

TEST(WidgetPrompter, InputBoxGivesTheTextOrNothingWhenCancelled)
{
    platform::WidgetPrompter prompter;
    prompter.setFrench([]() { return true; });
    QStringList shown;
    whenShown<QInputDialog>([&](QInputDialog *dialog) {
        shown = buttonTexts(dialog->findChild<QDialogButtonBox *>()->buttons());
        EXPECT_EQ(dialog->textValue(), QStringLiteral("C:"));
        // Changes the edit field itself, as typing would, so the returned "D:" shows that the
        // answer comes from the field and not from the default "C:".
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("D:"));
        dialog->accept();
    });
    EXPECT_EQ(prompter.input(QStringLiteral("Lecteur ?"), QStringLiteral("Titre"), QStringLiteral("C:")),
        std::optional<QString>(QStringLiteral("D:")));
    EXPECT_EQ(shown, (QStringList { QStringLiteral("Annuler"), QStringLiteral("OK") }));

    // Cancelling gives no value at all, which keeps it apart from an empty text that was accepted.
    whenShown<QInputDialog>([](QInputDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(prompter.input(QStringLiteral("Lecteur ?"), QString(), QString()), std::nullopt);
}

} // namespace
