/*
 * Drives the change-part-numbers dialog through simulated clicks and keys, then checks its
 * messages, buttons and focus, the work table it writes and the companion mode it asks for. Each
 * test builds a StoreDrive first and a Dialog on top of it, fills boxes, queues the prompter's
 * answers and only then clicks. Delete writes ATEFFACE and asks for mode 3, Replace writes
 * ATREMPLA and asks for mode 2. In most tests a recorder stands in for the companion; the last one
 * starts the built program and searches for its result.
 */
#include "parts/ui/frmstock.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "parts/ntxsearch.h"
#include "parts/partchanges.h"
#include "parts/ui/partssearchpanel.h"
#include "partsfixture.h"
#include "platform/programrunner.h"
#include "printers.h"
#include "resources/hiddenstrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using partstest::StoreDrive;
using Answer = platform::Prompter::Answer;

namespace {

// The start of the refusal message; the tests add one blank and the current number exactly as it
// was typed.
const QString sameSequence = QStringLiteral("Cannot replace this code by the same sequence.");

// The main window's part: the heading and the search panel; the dialog over it, its companion
// program replaced by a recorder that can also apply the work table.
struct Dialog
{
    // The order matters: the panel needs the label, and the dialog needs the panel and the window.
    // The drive is held by reference and must outlive this object.
    explicit Dialog(StoreDrive &drive)
        : drive(drive)
    {
        // The ZZ at the end of the heading acts as a group code for the panel's own search; the
        // tests that need a plain search replace this text.
        lblRecherche = new QLabel(QStringLiteral("Part number search-  ZZ"), &window);
        panel = new parts::PartsSearchPanel(lblRecherche, drive.state, &window);
        window.show();
        dialog = std::make_unique<parts::frmStock>(drive.state, *panel, &window);
        // The recorder captures this, so a Dialog must stay where it was built. It looks at
        // onCompanion on each call, which lets a test set the hook after construction. The mode is
        // kept as its number, "2" for a replacement and "3" for a deletion.
        dialog->setCompanionRunner([this](startup::CompanionMode companionMode) {
            const QString mode = QString::number(int(companionMode));
            modes << mode;
            if (onCompanion)
                onCompanion(mode);
            return qint64(1);
        });
        dialog->show();
        dialog->activateWindow();
        // hasFocus() is true only in an active window, so the focus checks depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // Index n of both arrays is one row of the dialog. setText sends no key events, so the texts
    // arrive without going through the typing that turns letters into upper case.
    void fill(const std::array<const char *, 4> &ori, const std::array<const char *, 4> &nouv)
    {
        for (int row = 0; row < 4; ++row) {
            dialog->txtOri[row]->setText(QString::fromUtf8(ori[row]));
            dialog->txtNouv[row]->setText(QString::fromUtf8(nouv[row]));
        }
    }

    // After a search that worked, the first entry is the column heading, so n parts give n + 1
    // lines.
    QStringList listed() const
    {
        QStringList lines;
        for (int i = 0; i < panel->lstPieces->count(); ++i)
            lines << panel->lstPieces->item(i)->text();
        return lines;
    }

    StoreDrive &drive;
    // Owns the label and the panel as their parent; the pointers below are only for access.
    QWidget window;
    QLabel *lblRecherche = nullptr;
    parts::PartsSearchPanel *panel = nullptr;
    // Declared after window so that it is destroyed first: it then leaves its parent's child list,
    // and the window does not delete it a second time.
    std::unique_ptr<parts::frmStock> dialog;
    QStringList modes;
    // Optional; when empty, a companion call is only recorded in modes.
    std::function<void(const QString &)> onCompanion;
};

// The rows of a work table as stored: ORI, or ORI and NEW separated by "|".
QStringList workTable(const StoreDrive &drive, const QString &table)
{
    auto connection = dbase::Connection::open(drive.prg());
    EXPECT_TRUE(connection.ok());
    auto rows
        = (*connection)->openRecordset(table, dbase::CursorType::ForwardOnly, dbase::LockType::ReadOnly);
    if (!rows) {
        // A missing table fails the test by itself, so a caller that expects an empty list also
        // proves that the table was created.
        ADD_FAILURE() << "no table " << table.toStdString() << ": " << rows.error().message.toStdString();
        return {};
    }
    // Only ATREMPLA is read with a NEW column. The bar is added even when NEW is empty, so such a
    // row reads "B-200|".
    const bool withNew = table == QLatin1String("ATREMPLA");
    QStringList found;
    for ((*rows)->moveFirst(); !(*rows)->eof(); (*rows)->moveNext()) {
        QString row = (*rows)->value(QStringLiteral("ORI")).toString();
        if (withNew)
            row += u'|' + (*rows)->value(QStringLiteral("NEW")).toString();
        found << row;
    }
    return found;
}

// Also checks that Replace and Delete are in the same state, so one result stands for both
// buttons.
bool actionsEnabled(const parts::frmStock &dialog)
{
    EXPECT_EQ(dialog.cmdRemplace->isEnabled(), dialog.cmdEfface->isEnabled());
    return dialog.cmdRemplace->isEnabled();
}

} // namespace

TEST(FrmStock, OpensWithItsCaptionsEmptyBoxesAndBothActions)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Dialog d(drive);
    EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("Change part numbers"));
    EXPECT_EQ(
        d.dialog->findChild<QLabel *>(QStringLiteral("lblAnc"))->text(), QStringLiteral("Current number"));
    EXPECT_EQ(d.dialog->findChild<QLabel *>(QStringLiteral("lblNouv"))->text(), QStringLiteral("New number"));
    EXPECT_EQ(d.dialog->cmdRemplace->text(), QStringLiteral("Replace"));
    EXPECT_EQ(d.dialog->cmdEfface->text(), QStringLiteral("Delete"));
    EXPECT_EQ(d.dialog->cmdFermer->text(), QStringLiteral("OK"));
    EXPECT_TRUE(actionsEnabled(*d.dialog));
    EXPECT_TRUE(d.dialog->txtOri[0]->hasFocus()) << "the focus order starts at the first current number";
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(d.dialog->txtOri[row]->text().isEmpty() && d.dialog->txtNouv[row]->text().isEmpty());
    QTest::mouseClick(d.dialog->cmdFermer, Qt::LeftButton);
    EXPECT_FALSE(d.dialog->isVisible());
    // Closing with OK starts no companion run.
    EXPECT_TRUE(d.modes.isEmpty());
}

TEST(FrmStock, EnterMovesRowByRowAndLettersArriveInUpperCase)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Dialog d(drive);
    d.panel->txtMax->setText(QStringLiteral("0")); // leaving a current number lists nothing here
    const std::vector<QWidget *> order = { d.dialog->txtOri[0], d.dialog->txtNouv[0], d.dialog->txtOri[1],
        d.dialog->txtNouv[1], d.dialog->txtOri[2], d.dialog->txtNouv[2], d.dialog->txtOri[3],
        d.dialog->txtNouv[3], d.dialog->cmdRemplace };
    order.front()->setFocus();
    // Stops one short of the end: the ninth widget is the Replace button, and the cast to
    // QLineEdit below holds only for the eight boxes.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        ASSERT_TRUE(order[i]->hasFocus()) << "box " << i;
        auto *box = static_cast<QLineEdit *>(order[i]);
        QTest::keyClicks(box, QStringLiteral("ab-"));
        // The event carries é as its own text, so the upper-case rule is checked beyond ASCII
        // letters too.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
        QTest::keyClicks(box, QStringLiteral("1"));
        EXPECT_EQ(box->text(), QStringLiteral("AB-É1"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text(), QStringLiteral("AB-É1")) << "Enter adds nothing";
    }
    EXPECT_TRUE(d.dialog->cmdRemplace->hasFocus());
    // Enter in the last box only moves the focus to Replace; it does not press it.
    EXPECT_TRUE(d.modes.isEmpty());
}

TEST(FrmStock, LeavingACurrentNumberListsItsPartsWithoutGroupCodeOrCap)
{
    // 2100 parts that begin with AB: more than the panel's cap.
    StoreDrive drive { QString() };
    std::vector<parts::StockPart> stock;
    for (int i = 0; i < 2100; ++i) {
        parts::StockPart part;
        // Padded to five digits, the numbers run from AB00000 to AB02099, so all 2100 begin with
        // the AB0 typed further down.
        part.partNumber = QStringLiteral("AB%1").arg(i, 5, 10, QLatin1Char('0'));
        part.description = QStringLiteral("PIECE %1").arg(i);
        stock.push_back(part);
    }
    partstest::writeStock(drive.prg(), stock);
    Dialog d(drive);
    d.panel->txtMax->setText(QStringLiteral("2100"));
    // A marker line: it survives only if leaving a blank box does not touch the list.
    d.panel->lstPieces->addItem(QStringLiteral("an earlier line"));

    // A blank current number searches nothing and leaves the list as it was.
    d.dialog->txtOri[0]->setFocus();
    d.dialog->txtOri[0]->setText(QStringLiteral("   "));
    QTest::keyClick(d.dialog->txtOri[0], Qt::Key_Tab);
    EXPECT_TRUE(d.dialog->txtNouv[0]->hasFocus());
    EXPECT_EQ(d.listed(), QStringList { QStringLiteral("an earlier line") });

    // The number as typed, without the heading's group code ZZ and beyond 2000 lines.
    d.dialog->txtOri[1]->setFocus();
    d.dialog->txtOri[1]->setText(QStringLiteral("AB0"));
    QTest::keyClick(d.dialog->txtOri[1], Qt::Key_Tab);
    EXPECT_TRUE(d.dialog->txtNouv[1]->hasFocus()) << "the focus always moves on";
    const QStringList lines = d.listed();
    // The column heading plus every part.
    ASSERT_EQ(lines.size(), 1 + 2100);
    EXPECT_EQ(lines[0], parts::NtxSearch::columnHeaderLine(partstest::englishString));
    // The part number fills a column of 15 characters: seven for AB00000, then eight blanks before
    // the description.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("AB00000        PIECE 0")));
    EXPECT_EQ(d.panel->txtMax->text(), QStringLiteral("2100")) << "the limit box is not capped";

    // A search that fails shows string 79; the focus still moves on.
    ASSERT_TRUE(QFile::remove(QDir(drive.prg()).filePath(QStringLiteral("STOCK.DBF"))));
    // Answers are queued before the action that raises the message.
    drive.prompter.expectMessage(Answer::Ok);
    d.dialog->txtOri[2]->setFocus();
    d.dialog->txtOri[2]->setText(QStringLiteral("AB1"));
    QTest::keyClick(d.dialog->txtOri[2], Qt::Key_Return);
    EXPECT_TRUE(d.dialog->txtNouv[2]->hasFocus());
    EXPECT_EQ(drive.prompter.texts(),
        QStringList {
            QStringLiteral("Cannot access parts file. Other workstation(s) presently using Dexalon.") });
    // A failed search empties the list, heading included; the 2101 lines of the search before do
    // not stay.
    EXPECT_TRUE(d.listed().isEmpty());
}

TEST(FrmStock, DeleteWritesEveryFilledCurrentNumberAsTypedThenRunsModeThreeAndSaysDone)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Dialog d(drive);
    // An old work table from an earlier run is replaced.
    ASSERT_TRUE(drive.state.gcnPrg->execute(QStringLiteral("CREATE TABLE ATEFFACE (ORI TEXT(15))")).ok());
    {
        // The inner block ends the life of this recordset before the dialog has to replace the
        // table.
        auto old = drive.state.gcnPrg->openRecordset(QStringLiteral("ATEFFACE"));
        ASSERT_TRUE(old.ok());
        ASSERT_TRUE((*old)->addNew().ok());
        ASSERT_TRUE((*old)->setValue(QStringLiteral("ORI"), dbase::Value(QStringLiteral("OLD"))).ok());
        ASSERT_TRUE((*old)->update().ok());
    }
    // Only rows 1 and 4 count for a deletion: the empty and the blank current numbers are skipped,
    // and the leading blank of " XAB12" is kept. The new numbers play no part, not even the one of
    // 21 characters.
    d.fill({ "AB12", "", "  ", " XAB12" }, { "", "IGNORED", "ZZ", "A-NEW-NUMBER-TOO-LONG" });
    QStringList atCompanion;
    d.onCompanion = [&](const QString &) {
        // Read while the companion is being called, which proves that the table is complete on
        // disk before the program would start.
        atCompanion = workTable(drive, QStringLiteral("ATEFFACE"));
        EXPECT_EQ(d.dialog->cursor().shape(), Qt::WaitCursor);
    };
    drive.prompter.expectMessage(Answer::Ok);
    QTest::mouseClick(d.dialog->cmdEfface, Qt::LeftButton);
    EXPECT_EQ(d.modes, QStringList { QStringLiteral("3") });
    EXPECT_EQ(atCompanion, (QStringList { QStringLiteral("AB12"), QStringLiteral(" XAB12") }));
    EXPECT_EQ(drive.prompter.texts(), QStringList { QStringLiteral("Done") });
    EXPECT_NE(d.dialog->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(actionsEnabled(*d.dialog));
}

TEST(FrmStock, ReplaceRefusesANewNumberThatBeginsWithTheCurrentOneAndWritesTheOtherRows)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Dialog d(drive);
    // Row 1 is refused because AB123 begins with AB12. Row 2 is compared without its outer blanks:
    // XAC1 contains AC1 but does not begin with it.
    d.fill({ "AB12", "  AC1 ", "", "B-200" }, { "AB123", "XAC1", "ZZ9", "" });
    d.onCompanion = [&](const QString &) {
        // Blank rows skipped, AB12 refused, XAC1 accepted although it holds AC1, an empty NEW kept;
        // ORI and NEW as typed.
        EXPECT_EQ(workTable(drive, QStringLiteral("ATREMPLA")),
            (QStringList { QStringLiteral("  AC1|XAC1"), QStringLiteral("B-200|") }));
    };
    drive.prompter.expectMessage(Answer::Ok);
    QTest::mouseClick(d.dialog->cmdRemplace, Qt::LeftButton);
    EXPECT_EQ(drive.prompter.texts(), QStringList { sameSequence + QStringLiteral(" AB12") });
    // A refused row does not stop the run; the companion is still called once for the others.
    EXPECT_EQ(d.modes, QStringList { QStringLiteral("2") });
    EXPECT_FALSE(actionsEnabled(*d.dialog));
    EXPECT_TRUE(drive.prompter.allAnswered()) << "no message follows a replacement";

    // The same number, and a current number typed with blanks, are refused too.
    StoreDrive other(QStringLiteral("leaf"));
    Dialog e(other);
    // The comparison ignores the blanks around AB1, so AB1X is refused, while the message shows
    // the number with its blanks.
    e.fill({ "AB12", " AB1 ", "", "" }, { "AB12", "AB1X", "", "" });
    other.prompter.expectMessage(Answer::Ok);
    other.prompter.expectMessage(Answer::Ok);
    QTest::mouseClick(e.dialog->cmdRemplace, Qt::LeftButton);
    EXPECT_EQ(other.prompter.texts(),
        (QStringList { sameSequence + QStringLiteral(" AB12"), sameSequence + QStringLiteral("  AB1 ") }));
    // With every filled row refused, the table is still created, empty, and mode 2 still runs.
    EXPECT_TRUE(workTable(other, QStringLiteral("ATREMPLA")).isEmpty());
    EXPECT_EQ(e.modes, QStringList { QStringLiteral("2") });
}

TEST(FrmStock, AllRowsBlankStillCreateTheTableAndRunTheCompanion)
{
    struct Case
    {
        const char *action;
        const char *table;
        const char *mode;
        QStringList messages;
    };
    const Case cases[] = {
        { "cmdEfface", "ATEFFACE", "3", { QStringLiteral("Done") } },
        { "cmdRemplace", "ATREMPLA", "2", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        StoreDrive drive(QStringLiteral("leaf"));
        Dialog d(drive);
        // X and Y stand beside blank current numbers; a new number alone does not make a row.
        d.fill({ "", " ", "", "" }, { "X", "", "", "Y" });
        for (int i = 0; i < c.messages.size(); ++i)
            drive.prompter.expectMessage(Answer::Ok);
        // The button is found by its object name, so the names in the cases must match those the
        // dialog sets.
        QTest::mouseClick(d.dialog->findChild<QPushButton *>(QString::fromLatin1(c.action)), Qt::LeftButton);
        EXPECT_EQ(d.modes, QStringList { QString::fromLatin1(c.mode) });
        EXPECT_TRUE(workTable(drive, QString::fromLatin1(c.table)).isEmpty());
        EXPECT_EQ(drive.prompter.texts(), c.messages);
        EXPECT_FALSE(actionsEnabled(*d.dialog));
    }
}

TEST(FrmStock, ANumberLongerThanFifteenIsRefusedWholeNeverCut)
{
    struct Case
    {
        const char *action;
        std::array<const char *, 4> ori, nouv;
        const char *table;
    };
    // The long numbers have 16, 16 and 17 characters. In the first and last case AB12 is a valid
    // current number, yet no table may appear: one number that is too long stops the whole action,
    // not just its row.
    const Case cases[] = {
        { "cmdRemplace", { "AB12", "", "", "" }, { "ABCDEFGHIJKLMNOP", "", "", "" }, "ATREMPLA" },
        { "cmdRemplace", { "", "", "AB12345678901234", "" }, { "", "", "X", "" }, "ATREMPLA" },
        { "cmdEfface", { "AB12", "ABCDEFGHIJKLMNOPQ", "", "" }, { "", "", "", "" }, "ATEFFACE" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        StoreDrive drive(QStringLiteral("leaf"));
        Dialog d(drive);
        d.fill(c.ori, c.nouv);
        drive.prompter.expectMessage(Answer::Ok);
        QTest::mouseClick(d.dialog->findChild<QPushButton *>(QString::fromLatin1(c.action)), Qt::LeftButton);
        ASSERT_EQ(drive.prompter.texts().size(), 1);
        EXPECT_TRUE(drive.prompter.texts()[0].contains(QStringLiteral("at most 15")))
            << drive.prompter.texts()[0].toStdString();
        EXPECT_TRUE(d.modes.isEmpty());
        EXPECT_TRUE(
            dbase::Connection::open(drive.prg()).value()->tablePath(QString::fromLatin1(c.table)).isEmpty())
            << "no work table written";
        EXPECT_TRUE(actionsEnabled(*d.dialog)) << "nothing was done: the clerk can shorten it and try again";
    }
    // A new number beside a Delete is not used, so its length does not matter; 15 fits.
    StoreDrive drive(QStringLiteral("leaf"));
    Dialog d(drive);
    // The current number has exactly 15 characters, the longest accepted; the unused new one has
    // 20.
    d.fill({ "AB1234567890123", "", "", "" }, { "ABCDEFGHIJKLMNOPQRST", "", "", "" });
    drive.prompter.expectMessage(Answer::Ok);
    QTest::mouseClick(d.dialog->cmdEfface, Qt::LeftButton);
    EXPECT_EQ(drive.prompter.texts(), QStringList { QStringLiteral("Done") });
    EXPECT_EQ(
        workTable(drive, QStringLiteral("ATEFFACE")), QStringList { QStringLiteral("AB1234567890123") });
}

TEST(FrmStock, AfterAReplaceANewSearchFindsTheNewNumber)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Dialog d(drive);
    d.onCompanion = [&](const QString &mode) {
        // A failed ASSERT here leaves only the lambda, so the mode is asserted again after the
        // click.
        ASSERT_EQ(mode, QStringLiteral("2"));
        const auto applied = parts::applyReplacements(drive.prg());
        ASSERT_TRUE(applied.ok()) << applied.error().message.toStdString();
        EXPECT_EQ(*applied, 1);
    };
    d.fill({ "AC1", "", "", "" }, { "QX-77", "", "", "" });
    QTest::mouseClick(d.dialog->cmdRemplace, Qt::LeftButton);
    ASSERT_EQ(d.modes, QStringList { QStringLiteral("2") });

    // Drops the group code ZZ from the heading, so that the panel searches for the number alone.
    d.lblRecherche->setText(QStringLiteral("Part number search"));
    d.panel->txtRecherche->setText(QStringLiteral("qx"));
    QTest::keyClick(d.panel->txtRecherche, Qt::Key_Return);
    const QStringList lines = d.listed();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("QX-77          BOUGIE"))) << lines[1].toStdString();
    d.panel->txtRecherche->setText(QStringLiteral("AC1"));
    QTest::keyClick(d.panel->txtRecherche, Qt::Key_Return);
    // A search without a match leaves just the column heading, unlike a failed one, which leaves
    // nothing.
    EXPECT_EQ(d.listed().size(), 1) << "the old number is gone";
}

// The whole road with the companion program stand-in, when it has been built: the dialog writes
// ATREMPLA, ShellWait runs the program in mode "2" from \PRG\ and waits, and the search that
// follows reads the parts file and the index the program rewrote.
TEST(FrmStock, TheCompanionProgramAppliesAReplacementTheNextSearchFinds)
{
    // The index and the data are loaded before the program's name is asked for.
    resources::loadCustomIndex();
    resources::loadCustomData();
    const QString name = resources::CustomString(resources::hsCompanion);
    const QString built = QDir(QStringLiteral(TOOLS_BIN_DIR)).filePath(name);
    // The empty name is tested first: joined to the directory it would give the directory itself,
    // which exists, and the test would not be skipped.
    if (name.isEmpty() || !QFileInfo::exists(built))
        GTEST_SKIP() << "the companion program is not built";
    StoreDrive drive(QStringLiteral("leaf"));
    const QString installed = QDir(drive.root.filePath(QStringLiteral("QDQD"))).filePath(name);
    ASSERT_TRUE(QFile::copy(built, installed));
    platform::ProgramRunner runner;
    // The state receives the address of a local, so the runner is declared before the dialog and
    // outlives it. No recorder is set here.
    drive.state.programRunner = &runner;

    QWidget window;
    auto *lblRecherche = new QLabel(QStringLiteral("Part number search"), &window);
    auto *panel = new parts::PartsSearchPanel(lblRecherche, drive.state, &window);
    parts::frmStock dialog(drive.state, *panel, &window);
    dialog.txtOri[0]->setText(QStringLiteral("ZZ9"));
    dialog.txtNouv[0]->setText(QStringLiteral("QX-1"));
    dialog.show();
    QTest::mouseClick(dialog.cmdRemplace, Qt::LeftButton);
    // No message means that the row was accepted and that the run reported no error.
    EXPECT_TRUE(drive.prompter.asked().empty()) << drive.prompter.texts().join(u'\n').toStdString();

    panel->txtRecherche->setText(QStringLiteral("QX"));
    QTest::keyClick(panel->txtRecherche, Qt::Key_Return);
    ASSERT_EQ(panel->lstPieces->count(), 2);
    EXPECT_TRUE(panel->lstPieces->item(1)->text().startsWith(QStringLiteral("QX-1           DERNIER")));
}
