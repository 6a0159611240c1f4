/*
 * Checks the splash, the main frame and the error window by building each one from a fresh state
 * or text and reading back its labels, titles and geometry. Child widgets are looked up by object
 * name, so those names are part of what the tests depend on. Where several languages or text
 * lengths matter, a table of cases drives one loop, and SCOPED_TRACE names the failing row.
 */
#include "startup/ui/frmerrmsg.h"
#include "startup/ui/frmsplash.h"
#include "startup/ui/mdifrmmain.h"

#include "printers.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/ui/splashpictures.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace startup;

// A missing label yields a marker such as "<no Label1>" instead of a null dereference, so the
// comparison fails with a readable message.
QString labelText(const QWidget &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

TEST(frmSplash, PictureAndTextsOfTheLanguage)
{
    struct Case
    {
        qint16 lang;
        int picture;
        qint16 langAfter;
        const char *title;
        const char *status;
        const char *why;
    };
    const Case cases[] = {
        { 1000, 1, 1000, "Quelvaris Version Beta 2004.3.2", "Chargement en cours...", "French" },
        { 2000, 2, 2000, "Tornbelle Version Beta 2004.3.2", "Loading, please wait...", "English" },
        { 3000, 1, 1000, "Quelvaris Version Beta 2004.3.2", "Chargement en cours...",
            "a base without texts falls back to French" },
        { 1500, 1, 1000, "Quelvaris Version Beta 2004.3.2", "Chargement en cours...", "so does one between" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        testsupport::ScriptedPrompter prompter;
        AppState state;
        state.prompter = &prompter;
        // The language must be set before the splash is built, since the constructor settles
        // picture, title and language. With 3000 the test expects picture 1 and giLang changed to
        // 1000.
        state.giLang = test.lang;
        frmSplash splash(state);

        EXPECT_EQ(splash.pictureNumber(), test.picture);
        EXPECT_EQ(state.giLang, test.langAfter);
        const QString title = QString::fromUtf8(test.title);
        EXPECT_EQ(state.appTitle, title);
        EXPECT_EQ(labelText(splash, "Label1"), QString::fromUtf8(test.status));
        EXPECT_EQ(labelText(splash, "Label2"), QStringLiteral("Ferrowick\n") + title);
        const auto *picture = splash.findChild<QLabel *>(QStringLiteral("Picture1"));
        ASSERT_TRUE(picture);
        // Pixmaps have no equality operator, so both sides are compared as images.
        EXPECT_EQ(picture->pixmap().toImage(), splashPicture(test.picture).toImage());
        EXPECT_EQ(splash.size(), picture->pixmap().size()); // the window takes the picture's size

        splash.setStatus(QStringLiteral("Conversion 3/10"));
        EXPECT_EQ(splash.status(), QStringLiteral("Conversion 3/10"));
    }
    // Gives the picture checks in the loop their meaning: if both numbers produced the same image,
    // a splash showing the wrong language's picture would pass.
    EXPECT_NE(splashPicture(1).toImage(), splashPicture(2).toImage());
}

// A main window that agrees to close or refuses.
class MainWindowStandIn final : public QWidget
{
public:
    bool agree = true;
    // Counts close requests, which shows whether the frame really passed the question on.
    int asked = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Counted before the decision, so a refused request counts as well.
        ++asked;
        agree ? event->accept() : event->ignore();
    }
};

TEST(MDIfrmMain, CaptionAndClosingThroughTheMainWindow)
{
    AppState state;
    state.giLang = 2000;
    MDIfrmMain frame(state);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Tornbelle Version Beta 2004.3.2"));
    // The frame leaves the bare name in appTitle and puts the version only in its caption, whereas
    // the splash stores the full title with the version.
    EXPECT_EQ(state.appTitle, QStringLiteral("Tornbelle"));

    auto *main = new MainWindowStandIn;
    frame.setMainWindow(main);
    frame.show();
    main->agree = false;
    // A refusal by the inner window must stop the unload: false comes back and the frame stays on
    // screen.
    EXPECT_FALSE(frame.unload());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(main->asked, 1);

    main->agree = true;
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.isVisible());
    // One more than after the refusal, so close() asked the main window exactly once.
    EXPECT_EQ(main->asked, 2);
}

TEST(MDIfrmMain, TitlesAreTheProgramsOwnTexts)
{
    // The platform appends the application's display name to every title it shows ("Options —
    // Quelvaris"); with the frame up there is none to append, even after the main window's load
    // has named the application.
    struct Case
    {
        int lang;
        const char *frameTitle;
    };
    const Case cases[]
        = { { 1000, "Quelvaris Version Beta 2004.3.2" }, { 2000, "Tornbelle Version Beta 2004.3.2" } };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.lang);
        AppState state;
        state.giLang = qint16(test.lang);
        MDIfrmMain frame(state);
        // Showing comes first for two reasons: a top-level widget has no window handle until its
        // native window is created, and the name set next must meet a frame that is already up.
        frame.show();
        QGuiApplication::setApplicationDisplayName(state.str(0));
        // The name was set just above, yet it has to read back empty while the frame exists.
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QString());
        EXPECT_EQ(frame.windowTitle(), QString::fromUtf8(test.frameTitle));
        ASSERT_TRUE(frame.windowHandle());
        // windowTitle() is the widget's own text and this is the title held by the underlying
        // QWindow, so both are checked.
        EXPECT_EQ(frame.windowHandle()->title(), QString::fromUtf8(test.frameTitle));

        // Declared after its parent frame, the dialog is destroyed first and detaches itself; in
        // the other order the frame would delete an object on the stack.
        QWidget dialog(&frame, Qt::Dialog);
        dialog.setWindowTitle(QStringLiteral("Options"));
        dialog.show();
        EXPECT_EQ(dialog.windowHandle()->title(), QStringLiteral("Options"));
    }
}

TEST(frmErrMsg, PreparedTextThenTheContactLine)
{
    const QString text = frmErrMsg::messageText(
        QStringLiteral("errConvert: 3 Damaged table"), QStringLiteral("Call the help desk."));
    EXPECT_EQ(text, QStringLiteral("errConvert: 3 Damaged table\r\nCall the help desk."));

    frmErrMsg window(text);
    // The prepared text joins its parts with "\r\n", but the window gives back plain "\n": the
    // split leaves no carriage return on the first line.
    EXPECT_EQ(window.text().split(QLatin1Char('\n')),
        QStringList(
            { QStringLiteral("errConvert: 3 Damaged table"), QStringLiteral("Call the help desk.") }));
    EXPECT_TRUE(window.isModal());
    // exec() blocks in its own event loop, so the click is queued beforehand and runs once that
    // loop turns. With the window as context, the timer cannot fire after it is destroyed.
    QTimer::singleShot(0, &window, [&window]() {
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    EXPECT_EQ(window.exec(), QDialog::Accepted); // OK closes it
}

TEST(frmErrMsg, FitsTheWorkAreaWhateverTheLengthOfItsText)
{
    struct Case
    {
        int lines;
        bool scrolls;
        const char *why;
    };
    const Case cases[] = {
        { 2, false, "an ordinary error: the whole text at once" },
        { 375, true, "the appends a conversion left out on a store of 5,000 lists" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        QStringList lines { QStringLiteral("errConvert: ") };
        // Starts at 1 because the heading is already the first line: 375 gives the heading plus
        // CAT0001 to CAT0374, and the contact line follows.
        for (int i = 1; i < test.lines; ++i)
            lines << QStringLiteral("CAT%1: membership text full").arg(i, 4, 10, QLatin1Char('0'));
        frmErrMsg window(frmErrMsg::messageText(lines.join(QLatin1Char('\n')), QStringLiteral("Contact")));
        window.show();
        // Geometry and visibility are read only once the window is exposed, when its layout has
        // taken effect.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const QRect area = window.screen()->availableGeometry();
        // frameGeometry() includes the title bar and borders, which must fit on the screen too.
        EXPECT_LE(window.frameGeometry().height(), area.height());
        const auto *ok = window.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        ASSERT_TRUE(ok);
        EXPECT_TRUE(ok->isVisible());
        // isVisible() stays true for a button pushed past the window's edge, so its rectangle is
        // mapped into window coordinates and must lie wholly inside.
        EXPECT_TRUE(window.rect().contains(QRect(ok->mapTo(&window, QPoint(0, 0)), ok->size())));
        const auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("scrErrMsg"));
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), test.scrolls);
        EXPECT_TRUE(window.text().endsWith(QStringLiteral("\nContact")));
    }
}

TEST(frmErrMsg, ShowErrMsgUsesTheWindowOrThePrompter)
{
    testsupport::ScriptedPrompter prompter;
    AppState state;
    state.prompter = &prompter;
    state.gsErrMsg = QStringLiteral("errConvert: 5");
    state.gvContact = QStringLiteral("Contact");

    // The answer is queued before the call, because the prompter fails the test on a box it has no
    // answer for.
    prompter.expectMessage(platform::Prompter::Answer::Ok);
    ShowErrMsg(state);
    EXPECT_EQ(prompter.texts(), QStringList { QStringLiteral("errConvert: 5\r\nContact") });

    QStringList shown;
    // Once this callback is set, the same text goes to it instead of the prompter.
    state.showErrorWindow = [&shown](const QString &text) { shown << text; };
    ShowErrMsg(state);
    EXPECT_EQ(shown, QStringList { QStringLiteral("errConvert: 5\r\nContact") });
    // Still the single question from the first call, which proves the second one bypassed the
    // prompter.
    EXPECT_EQ(prompter.asked().size(), 1u);
}

} // namespace
