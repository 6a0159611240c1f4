/*
 * Drives the modal question box and its department list through real widgets: clicks, key presses
 * and mouse moves are sent while the box is up, and the outcome is read back through its
 * accessors. The QuestionBox tests share one pattern, in which state is prepared first,
 * FrmQuestion is built on it, and a script passed to showWhile acts inside the modal show and ends
 * it with a button. Reading a widget loads the form, while Bouton and TitreFenetre leave it
 * unloaded, so the order of calls matters wherever isLoaded is checked. The list is also tested
 * alone, without a box or a database.
 */
#include "startup/ui/frmquestion.h"

#include "dbase/connection.h"
#include "dbase/table.h"
#include "startup/appstate.h"
#include "startup/ui/datacombo.h"

#include "printers.h"
#include "scriptedprompter.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using startup::DataCombo;
using startup::FrmQuestion;

class QuestionBox : public testing::Test
{
protected:
    void SetUp() override
    {
        state.prompter = &prompter; // the box asks nothing through it: any question fails the test
        // 1000 selects French, so a test that leaves giLang alone works with the captions Annuler
        // and Abandon.
        state.giLang = 1000;
    }

    // Shows the box modally and runs `whileShown` inside the modal show. A script that leaves the box
    // up fails the test instead of hanging it.
    void showWhile(FrmQuestion &box, std::function<void()> whileShown)
    {
        // The timer is tied to this object, so a callback still pending when the function returns
        // is dropped and cannot run later on references to locals that are gone.
        QObject context;
        bool ran = false;
        // A zero timer fires only when an event loop runs. The next one to run is inside
        // showModal, so the script starts with the box already up.
        QTimer::singleShot(0, &context, [&] {
            ran = true;
            whileShown();
            // isLoaded comes first because form() loads the box when it is not loaded. After
            // Abandon, asking for the form straight away would bring back what the button had just
            // unloaded.
            if (box.isLoaded() && box.form()->isVisible()) {
                ADD_FAILURE() << "the box is still shown";
                // The box ignores close(), so the dialog is ended directly. Without this the modal
                // loop would go on and the test would never return.
                box.form()->done(0);
            }
        });
        box.showModal();
        // A showModal that returned without running events would skip the script and all its
        // checks, and the test would pass having tested nothing.
        EXPECT_TRUE(ran);
    }

    static void click(QWidget *label) { QTest::mouseClick(label, Qt::LeftButton); }

    // Sends the move straight to the widget, with the position in that widget's own coordinates,
    // so the real pointer plays no part. sendEvent returns after delivery, so colours can be read
    // on the next line even though the box is not shown.
    static void moveOver(QWidget *widget, QPoint position)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(position), widget->mapToGlobal(QPointF(position)),
            Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }

    // Background and text must both match, so a label with only one of the two colours changed
    // counts neither as highlighted nor as plain.
    static bool highlighted(QLabel *label)
    {
        return label->palette().color(QPalette::Window) == QColor(0, 107, 153)
            && label->palette().color(QPalette::WindowText) == QColor(Qt::white);
    }
    static bool plain(QLabel *label)
    {
        return label->palette().color(QPalette::Window) == QColor(Qt::white)
            && label->palette().color(QPalette::WindowText) == QColor(Qt::black);
    }

    // Googletest builds a new fixture for each test, so a language or recordset put in here does
    // not reach the next one.
    startup::AppState state;
    testsupport::ScriptedPrompter prompter;
};

// Bouton counts from 1 and lblBouton from 0: a click on index 0 gives "1", one on index 2 gives
// "3", and "0" means that no button was used yet. The answer and the header belong to the box
// object and survive an unload, while the text of lblQuestion belongs to the form and is lost with
// it.
TEST_F(QuestionBox, BoutonTellsTheLastButtonAcrossShowsAndUnloads)
{
    FrmQuestion box(state);
    EXPECT_EQ(box.Bouton(), QStringLiteral("0"));
    EXPECT_FALSE(box.isLoaded());

    box.TitreFenetre(QStringLiteral("LISTE A"));
    box.lblQuestion()->setText(QStringLiteral("\nMatrice?"));
    showWhile(box, [&] { click(box.lblBouton(0)); });
    EXPECT_EQ(box.Bouton(), QStringLiteral("1"));
    ASSERT_TRUE(box.isLoaded()); // OK hides; the answer is still there to read
    EXPECT_FALSE(box.form()->isVisible());
    EXPECT_EQ(box.lblQuestion()->text(), QStringLiteral("\nMatrice?"));

    showWhile(box, [&] { click(box.lblBouton(2)); });
    EXPECT_EQ(box.Bouton(), QStringLiteral("3"));
    EXPECT_FALSE(box.isLoaded()); // Abandon unloads

    // The next access loads it afresh; the fields outlived the unload.
    EXPECT_TRUE(box.lblQuestion()->text().isEmpty());
    EXPECT_EQ(box.lblEntete()->text(), QStringLiteral("LISTE A"));
    EXPECT_EQ(box.Bouton(), QStringLiteral("3"));
    // Reading the labels above loaded the form again, so there is something to unload here.
    box.unload();
    EXPECT_FALSE(box.isLoaded());
}

TEST_F(QuestionBox, AnnulerRestoresTheDefaultAndKeepsTheBoxUp)
{
    FrmQuestion box(state);
    box.ValeurDefaut(QStringLiteral("MAT1"));
    showWhile(box, [&] {
        QLineEdit *answer = box.txtQuestion();
        // Selecting the default first makes the typed keys replace it instead of being added to
        // it.
        answer->selectAll();
        QTest::keyClicks(answer, QStringLiteral("AUTRE"));
        // A failed ASSERT leaves only this lambda, with the box still up. showWhile then reports
        // that and closes it.
        ASSERT_EQ(answer->text(), QStringLiteral("AUTRE"));
        click(box.lblBouton(1));
        EXPECT_EQ(answer->text(), QStringLiteral("MAT1"));
        EXPECT_EQ(box.Bouton(), QStringLiteral("2"));
        EXPECT_TRUE(box.form()->isVisible());
        // Annuler does not end the show, so OK has to. It also replaces the "2" in Bouton with
        // "1".
        click(box.lblBouton(0));
    });
    EXPECT_EQ(box.Bouton(), QStringLiteral("1"));
}

TEST_F(QuestionBox, EveryShowPutsTheDefaultBackWithTheFocus)
{
    FrmQuestion box(state);
    box.ValeurDefaut(QStringLiteral("DEF"));
    showWhile(box, [&] {
        EXPECT_EQ(box.txtQuestion()->text(), QStringLiteral("DEF"));
        EXPECT_EQ(box.form()->focusWidget(), box.txtQuestion());
        box.txtQuestion()->setText(QStringLiteral("TYPED"));
        click(box.lblBouton(0));
    });
    // Hiding with OK leaves the typed text in place for the caller to read. The default returns at
    // the next show, not at the close.
    EXPECT_EQ(box.txtQuestion()->text(), QStringLiteral("TYPED"));

    // The activation code sets the default before each question, but the text typed last never stays.
    showWhile(box, [&] {
        EXPECT_EQ(box.txtQuestion()->text(), QStringLiteral("DEF"));
        // Takes the focus off the text field before closing, so that the focus check in the next
        // show proves it was put back and not merely left there.
        box.cmbDepart()->setFocus();
        click(box.lblBouton(0));
    });
    box.ValeurDefaut(QStringLiteral("NEW"));
    showWhile(box, [&] {
        EXPECT_EQ(box.txtQuestion()->text(), QStringLiteral("NEW"));
        EXPECT_EQ(box.form()->focusWidget(), box.txtQuestion());
        click(box.lblBouton(0));
    });
}

// Covers both ways a header arrives: set before loading, it is kept and appears once the label is
// first read; set on a loaded box, it changes the label at once.
TEST_F(QuestionBox, HeaderShowsTheLastTitreFenetre)
{
    FrmQuestion box(state);
    box.TitreFenetre(QStringLiteral("PREMIERE"));
    EXPECT_FALSE(box.isLoaded()); // setting the header alone does not load
    EXPECT_EQ(box.lblEntete()->text(), QStringLiteral("PREMIERE"));
    showWhile(box, [&] { click(box.lblBouton(0)); });

    box.TitreFenetre(QStringLiteral("SECONDE"));
    EXPECT_EQ(box.lblEntete()->text(), QStringLiteral("SECONDE"));
    showWhile(box, [&] {
        EXPECT_EQ(box.lblEntete()->text(), QStringLiteral("SECONDE"));
        click(box.lblBouton(0));
    });
}

TEST_F(QuestionBox, OnlyItsLabelButtonsCloseIt)
{
    FrmQuestion box(state);
    EXPECT_TRUE(box.form()->windowFlags() & Qt::FramelessWindowHint);
    showWhile(box, [&] {
        // Return, Escape and a close request commonly end a dialog. Here the box must stay up
        // after all of them, and Bouton must still be "0", so none was taken for a button.
        QTest::keyClick(box.txtQuestion(), Qt::Key_Return);
        QTest::keyClick(box.txtQuestion(), Qt::Key_Enter);
        QTest::keyClick(box.txtQuestion(), Qt::Key_Escape);
        box.form()->close();
        EXPECT_TRUE(box.form()->isVisible());
        EXPECT_EQ(box.Bouton(), QStringLiteral("0"));
        click(box.lblBouton(0));
    });
    EXPECT_EQ(box.Bouton(), QStringLiteral("1"));
}

TEST_F(QuestionBox, ButtonCaptionsFollowTheLanguage)
{
    struct Case
    {
        qint16 language;
        const char *cancel, *abort;
    };
    const Case cases[] = { { 1000, "Annuler", "Abandon" }, { 2000, "Cancel", "Abort" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        state.giLang = c.language;
        // A new box for each language, built after giLang is set, so its captions are loaded under
        // that language.
        FrmQuestion box(state);
        EXPECT_EQ(box.lblBouton(0)->text(), QStringLiteral("OK"));
        EXPECT_EQ(box.lblBouton(1)->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(box.lblBouton(2)->text(), QString::fromUtf8(c.abort));
    }
}

TEST_F(QuestionBox, TheCaptionsListActivationWritesFitInBothLanguages)
{
    for (const qint16 language : { qint16(1000), qint16(2000) }) {
        SCOPED_TRACE(language);
        state.giLang = language;
        FrmQuestion box(state);
        box.TitreFenetre(QStringLiteral("FREINS ET SUSPENSION 2004"));
        box.lblDepartement()->setText(state.str(13));
        for (const int entry : { 10, 14, 63 }) { // group code, supplier, matrix
            box.lblEntree()->setText(state.str(entry));
            // sizeHint follows the text just set, so it gives the width this caption needs in the
            // label's font. A narrower label would cut it off.
            EXPECT_GE(box.lblEntree()->width(), box.lblEntree()->sizeHint().width()) << entry;
        }
        for (const int option : { 144, 145 }) {
            box.chkOption()->setText(state.str(option));
            EXPECT_GE(box.chkOption()->width(), box.chkOption()->sizeHint().width()) << option;
        }
        QWidget *const fixed[]
            = { box.lblEntete(), box.lblDepartement(), box.lblBouton(0), box.lblBouton(1), box.lblBouton(2) };
        for (QWidget *widget : fixed) {
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << widget->objectName().toStdString();
            // geometry() is in the parent's coordinates and rect() in the form's own, so the two
            // compare directly for widgets placed on the form itself.
            EXPECT_TRUE(box.form()->rect().contains(widget->geometry()))
                << widget->objectName().toStdString();
        }
    }
}

TEST_F(QuestionBox, HoverHighlightsOneLabelButtonAndTheBackgroundClearsIt)
{
    FrmQuestion box(state);
    QLabel *buttons[] = { box.lblBouton(0), box.lblBouton(1), box.lblBouton(2) };
    for (QLabel *b : buttons)
        EXPECT_TRUE(plain(b));

    // No leave event is sent between the moves, so highlighting one label must itself clear the
    // one before.
    moveOver(buttons[1], QPoint(3, 3));
    EXPECT_TRUE(plain(buttons[0]));
    EXPECT_TRUE(highlighted(buttons[1]));
    EXPECT_TRUE(plain(buttons[2]));

    moveOver(buttons[2], QPoint(3, 3));
    EXPECT_TRUE(plain(buttons[1]));
    EXPECT_TRUE(highlighted(buttons[2]));

    // Two pixels in from the bottom left corner, and sent to the form itself, so it counts as a
    // move over the background.
    moveOver(box.form(), QPoint(2, box.form()->height() - 2));
    for (QLabel *b : buttons)
        EXPECT_TRUE(plain(b));
}

TEST(DepartmentCombo, ShowsOneFieldAndBindsAnother)
{
    DataCombo combo;
    combo.setRows({ { QStringLiteral("Freins"), QStringLiteral("F") },
        { QStringLiteral("Moteur"), QStringLiteral("M ") }, // padded as a fixed-width field
        { QStringLiteral("Carrosserie"), QStringLiteral("C") } });
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Moteur"));

    QSignalSpy edited(&combo, &DataCombo::boundTextEdited);
    combo.setBoundText(QStringLiteral("C"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Carrosserie"));
    EXPECT_EQ(combo.boundText(), QStringLiteral("C"));
    // "M" finds the row whose code is "M ", so trailing blanks do not count when a code is looked
    // up.
    combo.setBoundText(QStringLiteral("M"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Moteur"));
    EXPECT_EQ(edited.count(), 0); // changes from code are not the clerk's
    EXPECT_FALSE(combo.dataChanged());

    // A code the list lacks shows no row but is handed back as it was, not lost.
    combo.setBoundText(QStringLiteral("Z"));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.boundText(), QStringLiteral("Z"));

    // The clerk's choice, by keyboard on the closed list.
    combo.setBoundText(QStringLiteral("F"));
    // Down moves from row 0, code F, to row 1. The bound text then becomes that row's own code
    // with its padding, "M ", and the signal is sent once with the same value.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Moteur"));
    EXPECT_EQ(combo.boundText(), QStringLiteral("M "));
    EXPECT_TRUE(combo.dataChanged());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.front().front().toString(), QStringLiteral("M "));

    // Rows refilled later select the bound text again.
    combo.setBoundText(QStringLiteral("C"));
    // C was row 2 and is now row 0: the selection follows the code, not the old index.
    combo.setRows({ { QStringLiteral("Carrosserie"), QStringLiteral("C") } });
    EXPECT_EQ(combo.currentIndex(), 0);
    combo.clearRows();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.boundText(), QStringLiteral("C"));
}

TEST_F(QuestionBox, DepartmentComboShowsTheDepartmentsAndAnswersWithTheirCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto builder = dbase::TableBuilder::create(
        { { QStringLiteral("CODEP"), 'C', 2, 0 }, { QStringLiteral("DESCR"), 'C', 20, 0 } });
    ASSERT_TRUE(builder);
    for (const auto &[code, description] :
        { std::pair { "F", "Freins" }, { "MO", "Moteur" }, { "C", "Carrosserie" } })
        ASSERT_TRUE(
            builder->addRow({ dbase::Value(QLatin1String(code)), dbase::Value(QLatin1String(description)) }));
    ASSERT_TRUE(builder->save(QDir(dir.path()).filePath(QStringLiteral("DEPART.DBF")), { .replace = true }));
    auto connection = dbase::Connection::open(dir.path());
    ASSERT_TRUE(connection);
    auto departments = (*connection)->openRecordset(QStringLiteral("SELECT TOP 13 * FROM DEPART"));
    ASSERT_TRUE(departments) << departments.error().message.toStdString();
    state.grsDepart = std::move(*departments);
    state.grsDepart->moveLast(); // the shared rows keep their place

    FrmQuestion box(state);
    DataCombo *combo = box.cmbDepart(); // loading fills the list
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Freins"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Carrosserie"));
    // Filling the list reads every row, yet the recordset is still on C, the last row, where the
    // test left it.
    EXPECT_EQ(state.grsDepart->value(QStringLiteral("CODEP")).toString(), QStringLiteral("C"));

    // The caller sets the code, the clerk chooses by description, the caller reads the code back.
    combo->setBoundText(QStringLiteral("F"));
    showWhile(box, [&] {
        EXPECT_EQ(combo->currentText(), QStringLiteral("Freins"));
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        click(box.lblBouton(0));
    });
    EXPECT_EQ(box.cmbDepart()->currentText(), QStringLiteral("Moteur"));
    EXPECT_EQ(box.cmbDepart()->boundText(), QStringLiteral("MO"));

    // Filled again on demand, the list is the same and the code stays.
    ASSERT_TRUE(box.MPSetupCombo().ok());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->boundText(), QStringLiteral("MO"));
}

// The fixture opens no recordset, so grsDepart is unset. Filling the list still succeeds with no
// rows, and a code set by the caller is handed back although nothing can match it.
TEST_F(QuestionBox, DepartmentComboIsEmptyWithoutDepartments)
{
    FrmQuestion box(state);
    EXPECT_TRUE(box.MPSetupCombo().ok());
    EXPECT_EQ(box.cmbDepart()->count(), 0);
    box.cmbDepart()->setBoundText(QStringLiteral("F"));
    EXPECT_EQ(box.cmbDepart()->boundText(), QStringLiteral("F"));
}

} // namespace
