/*
 * Runs three workspace widgets with simulated clicks and signals and compares what they show and
 * return. The category dialog is built from a CatalogView, clicked and then asked for its choice;
 * the bulletin view is built over a book that is filled afterwards and then refreshed. The
 * question box blocks in ask, so its answer comes from a timer that fires inside the modal loop.
 */
#include "workspace/ui/bulletinview.h"
#include "workspace/ui/frmcatalog.h"
#include "workspace/ui/questionbox.h"

#include "files.h"
#include "platform/drivemap.h"
#include "printers.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/ui/frmquestion.h"
#include "workspace/bulletins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the list
// widget itself. The row must exist and be scrolled into view, otherwise the item is null or its
// rectangle lies outside the clickable area.
void clickLine(QListWidget *list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

TEST(FrmCatalogDialog, ListsTheCategoriesAndReturnsTheLineClicked)
{
    workspace::CatalogView view;
    view.caption = QStringLiteral("Liste A");
    view.lblCat = QStringLiteral("Catalogue: Sept");
    view.lblCatgroupe = QStringLiteral("Choisissez...");
    // The category numbers skip 3, so the third line stands at index 2 but belongs to category 4.
    // The choice returned further down is the index.
    view.lines = { { 1, QStringLiteral("CD\tFreins                   \tCD") },
        { 2, QStringLiteral("AB\tFiltres                  \t") },
        { 4, QStringLiteral("EF\tHuiles                   \tEF") } };

    for (const bool ok : { true, false }) {
        SCOPED_TRACE(ok ? "OK" : "Annuler");
        workspace::frmCatalog dialog(view);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Liste A"));
        EXPECT_EQ(dialog.lblCat()->text(), QStringLiteral("Catalogue: Sept"));
        ASSERT_EQ(dialog.lstCatgroupe()->count(), 3);
        // The tabs are shown as runs of spaces. Freins has 6 characters and is padded to 25, which
        // leaves 19 spaces before the code in use; the pattern takes 19 or more.
        EXPECT_TRUE(dialog.lstCatgroupe()->item(0)->text().contains(
            QRegularExpression(QStringLiteral("^CD {2,}Freins {19,}CD$"))));
        EXPECT_TRUE(QFontInfo(dialog.lstCatgroupe()->font()).fixedPitch());
        EXPECT_FALSE(dialog.OKButton()->isEnabled());
        clickLine(dialog.lstCatgroupe(), 2);
        EXPECT_TRUE(dialog.OKButton()->isEnabled());
        QTest::mouseClick(ok ? dialog.OKButton() : dialog.CancelButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        const workspace::CatalogChoice choice = dialog.choice();
        EXPECT_EQ(choice.ok, ok);
        // Cancel gives -1 although a line was clicked first, so a caller cannot mistake the
        // highlighted line for a choice.
        EXPECT_EQ(choice.line, ok ? 2 : -1);
    }
}

// Codes of two and four characters: every line's description and code in use start at the same
// character, and each heading stands over its column, whole.
TEST(FrmCatalogDialog, TheHeadingsAndTheColumnsLineUp)
{
    workspace::CatalogView view;
    view.lines = { { 1, QStringLiteral("CD\tFreins                   \tCD") },
        { 2, QStringLiteral("OUTI\tOutillage                \tOUTI") },
        { 3, QStringLiteral("AB\tFiltres                  \t") } };
    workspace::frmCatalog dialog(view);
    dialog.resize(700, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget *list = dialog.lstCatgroupe();
    // A capital followed by a small letter finds the start of the description, because the codes
    // are all capitals: in OUTI Outillage the first match is Ou.
    const QRegularExpression word(QStringLiteral("[A-Z][a-z]"));
    const QString first = list->item(0)->text();
    const qsizetype description = first.indexOf(word);
    const qsizetype used = first.lastIndexOf(QLatin1String("CD"));
    ASSERT_GE(description, 4);
    ASSERT_GE(used, description + 25);
    EXPECT_EQ(list->item(1)->text().indexOf(word), description);
    EXPECT_EQ(list->item(1)->text().lastIndexOf(QLatin1String("OUTI")), used);
    EXPECT_EQ(list->item(2)->text().indexOf(word), description);

    const QFontMetrics metrics(list->fontMetrics());
    const auto heading = [&](const char *name) { return dialog.findChild<QLabel *>(QLatin1String(name)); };
    const auto left = [&](const char *name) { return heading(name)->mapTo(&dialog, QPoint(0, 0)).x(); };
    ASSERT_TRUE(heading("lblCode1") && heading("lblDesc") && heading("lblCode2"));
    const int code = left("lblCode1");
    EXPECT_NEAR(code, list->viewport()->mapTo(&dialog, QPoint(0, 0)).x(), 4);
    // The character offset of a column is turned into pixels with the list's own font, so a
    // heading placed by other metrics would miss its column.
    EXPECT_EQ(left("lblDesc") - code, metrics.horizontalAdvance(first.left(description)));
    EXPECT_EQ(left("lblCode2") - code, metrics.horizontalAdvance(first.left(used)));
    for (const char *name : { "lblCode1", "lblDesc" })
        EXPECT_GE(heading(name)->width(), heading(name)->sizeHint().width()) << name;
}

TEST(BulletinTab, ShowsTheBulletinAsPlainText)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("QDINFO"));
    testsupport::writeBulletinIndex(QDir(dir.path()).filePath(QStringLiteral("QDINFO/QDINDEX.DBF")),
        { { "A", "Un", "<b>Gras</b> &amp; <i>rien</i>\r\nÉté" }, { "B", "Deux", "Texte B" } });
    platform::DriveMap drives;
    drives.setDrive(QLatin1Char('C'), dir.path());
    testsupport::ScriptedPrompter prompter;

    workspace::BulletinBook book;
    workspace::BulletinView view(book);
    // Drive C is mapped to the temporary folder, so this path reaches the index written above. The
    // view was made over the still empty book, hence the refresh that follows.
    book.SetupBulletin(false, drives, QStringLiteral("C:\\QDINFO\\"), prompter);
    view.refresh();
    view.show();
    EXPECT_EQ(view.cmbAnnonceur()->count(), 2);
    EXPECT_EQ(view.cmbSujet()->currentText(), QStringLiteral("Un"));
    EXPECT_EQ(view.rtxBulletins()->toPlainText(), QStringLiteral("<b>Gras</b> &amp; <i>rien</i>\nÉté"));

    // Another advertiser refills the subjects and keeps the text until a subject is chosen.
    view.cmbAnnonceur()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the signal
    // is emitted by hand.
    emit view.cmbAnnonceur()->activated(1);
    EXPECT_EQ(view.cmbSujet()->count(), 1);
    EXPECT_EQ(view.cmbSujet()->currentIndex(), -1);
    EXPECT_TRUE(view.rtxBulletins()->toPlainText().startsWith(QLatin1String("<b>")));
    emit view.cmbSujet()->activated(0);
    EXPECT_EQ(view.rtxBulletins()->toPlainText(), QStringLiteral("Texte B"));
}

TEST(ActivationQuestionBox, AsksThroughFrmQuestion)
{
    testsupport::ScriptedPrompter prompter;
    startup::AppState state;
    state.prompter = &prompter;
    state.giLang = 1000;
    workspace::FrmQuestionBox box(state, nullptr);
    workspace::Question question;
    question.title = QStringLiteral("Liste A");
    question.question = QStringLiteral("\nMatrice?");
    question.entryCaption = QStringLiteral("Matrice");
    question.proposed = QStringLiteral("M1");
    question.optionCaption = QStringLiteral("Appliquer");
    question.optionTicked = true;

    // Inside the modal show: what the box shows, then the clerk's answer.
    const auto answerWith = [&](int button, const QString &typed) {
        // Receiver of the timer: when it goes out of scope at the return, a call still waiting is
        // dropped and cannot run with dangling references.
        QObject context;
        // ask does not return until the box closes, so the zero timer is set first and fires in
        // the modal event loop.
        QTimer::singleShot(0, &context, [&] {
            startup::FrmQuestion &f = box.frmQuestion();
            EXPECT_EQ(f.lblEntete()->text(), QStringLiteral("Liste A"));
            // Checked for both questions: the second must start from M1 and a ticked option again,
            // not from the mat9 and the cleared option left by the first.
            EXPECT_EQ(f.txtQuestion()->text(), QStringLiteral("M1"));
            EXPECT_TRUE(f.chkOption()->isChecked());
            EXPECT_FALSE(f.lblDepartement()->isVisibleTo(f.form()));
            f.txtQuestion()->setText(typed);
            f.chkOption()->setChecked(false);
            QTest::mouseClick(f.lblBouton(button), Qt::LeftButton);
        });
        return box.ask(question);
    };
    const workspace::QuestionAnswer ok = answerWith(0, QStringLiteral("mat9"));
    EXPECT_EQ(ok.button, workspace::QuestionAnswer::Button::Ok);
    EXPECT_EQ(ok.text, QStringLiteral("mat9"));
    EXPECT_FALSE(ok.option);
    const workspace::QuestionAnswer abandoned = answerWith(2, QStringLiteral("x"));
    EXPECT_EQ(abandoned.button, workspace::QuestionAnswer::Button::Abandon);
    EXPECT_FALSE(box.frmQuestion().isLoaded());
    box.unload();
}

} // namespace
