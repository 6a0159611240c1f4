/*
 * Checks the part search panel and the two text rules behind it: the group code taken from a
 * heading and the line limit taken from a text box. The panel tests build a StoreDrive over a
 * fixture, show the panel in a real window and work it with key presses. What it lists is compared
 * with lines computed from the raw data file, so the index and the panel are tested together. The
 * drive is declared before the panel in each test, because the panel works on the drive's state
 * and must be destroyed first.
 */
#include "parts/ui/partssearchpanel.h"

#include "parts/ntxsearch.h"
#include "parts/searchrules.h"
#include "partsfixture.h"
#include "printers.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

using partstest::StoreDrive;

namespace {

// The panel on a window of its own, with the main window's heading beside it.
struct Panel
{
    explicit Panel(StoreDrive &drive, const QString &heading = QStringLiteral("Part number search"))
    {
        // Label and panel are children of the window, which deletes them; the raw pointers below
        // are only for access.
        lblRecherche = new QLabel(heading, &window);
        panel = new parts::PartsSearchPanel(lblRecherche, drive.state, &window);
        window.show();
        window.activateWindow();
        // Without an active window no widget has the keyboard focus, and the focus checks in the
        // tests would fail.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QStringList lines() const
    {
        QStringList all;
        for (int i = 0; i < panel->lstPieces->count(); ++i)
            all << panel->lstPieces->item(i)->text();
        return all;
    }

    void search(const QString &number)
    {
        // setText sends no key events, so the number arrives whole and only Return starts a
        // search. The tests read the list as soon as this returns, which means that the search has
        // to finish within the key press.
        panel->txtRecherche->setFocus();
        panel->txtRecherche->setText(number);
        QTest::keyClick(panel->txtRecherche, Qt::Key_Return);
    }

    QWidget window;
    QLabel *lblRecherche = nullptr;
    parts::PartsSearchPanel *panel = nullptr;
};

QStringList expected(const StoreDrive &drive, const QString &prefix, int budget)
{
    const auto records = partstest::readRecords(QDir(drive.prg()).filePath(QStringLiteral("STOCK.DBF")));
    // The column heading is expected even when no part matches or the budget is 0.
    return QStringList { parts::NtxSearch::columnHeaderLine(partstest::englishString) }
    + partstest::expectedLines(records, prefix, budget);
}

} // namespace

TEST(SearchRules, GroupCodeIsTheEndOfTheHeadingAfterItsDash)
{
    struct Case
    {
        const char *caption;
        const char *code;
        const char *why;
    };
    // The code is the last four characters, and only when a dash stands right before them: "-  AB"
    // gives AB once the blanks are gone. In "Part-number search" the dash stands further forward,
    // so there is no code.
    const Case cases[] = {
        { "Part number search-  AB", "AB", "a code right-aligned in four" },
        { "Recherche d'un numéro de pièce-ABCD", "ABCD", "a code of four" },
        { "Part number search-    ", "", "a list without a code: four blanks" },
        { "Part number search", "", "no list selected yet" },
        { "Part-number search", "", "a dash elsewhere in the heading" },
        { "", "", "an empty heading" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(parts::groupCodeFromCaption(QString::fromUtf8(c.caption)), QString::fromLatin1(c.code));
    }
}

TEST(SearchRules, LineLimitIsTheNumberTheTextBeginsWithRoundedHalvesToEven)
{
    struct Case
    {
        const char *text;
        qint32 limit;
    };
    // Blanks are dropped first, then the longest leading number counts: " 1 5 " is 15, "7x9" is 7,
    // and "1.5.2" is read as 1.5 and rounds to 2. Halves go to the even neighbour, so 12.5 gives
    // 12 and 13.5 gives 14. Negative numbers give 0, and numbers too large stop at the largest
    // 32-bit value.
    const Case cases[] = {
        { "20", 20 },
        { "", 0 },
        { "abc", 0 },
        { "12.5", 12 },
        { "13.5", 14 },
        { " 1 5 ", 15 },
        { "7x9", 7 },
        { "0.4", 0 },
        { "-3", 0 },
        { "99999999999", 2147483647 },
        { ".5", 0 },
        { "1.5.2", 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parts::lineLimitFromText(QString::fromLatin1(c.text)), c.limit);
    }
}

TEST(PartsSearchPanel, LoadsWithALimitOfTwentyAndAFixedPitchList)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Panel p(drive);
    EXPECT_EQ(p.panel->txtMax->text(), QStringLiteral("20"));
    // QFontInfo describes the font really in use, not the one asked for. The lines are columns
    // padded with blanks and line up only in a fixed pitch.
    EXPECT_TRUE(QFontInfo(p.panel->lstPieces->font()).fixedPitch());
    // Found by object name, so renaming these labels in the panel breaks the test although nothing
    // visible changes.
    EXPECT_EQ(p.panel->findChild<QLabel *>(QStringLiteral("lblMax"))->text(),
        QStringLiteral("Number of lines displayed"));
    EXPECT_EQ(p.panel->findChild<QLabel *>(QStringLiteral("txtRechGroupe"))->text(), QStringLiteral("Code"));
    // Not even the column heading is there before the first search.
    EXPECT_EQ(p.panel->lstPieces->count(), 0);
}

TEST(PartsSearchPanel, LimitBoxKeepsDigitsAndPointsAndEnterMovesOn)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Panel p(drive);
    QLineEdit *txtMax = p.panel->txtMax;
    txtMax->setFocus();
    txtMax->clear();
    // Letters, the comma, the minus and the blank are dropped as they are typed, which leaves
    // 12.5.
    QTest::keyClicks(txtMax, QStringLiteral("1a2,- .5x"));
    EXPECT_EQ(txtMax->text(), QStringLiteral("12.5"));
    QTest::keyClick(txtMax, Qt::Key_Backspace);
    EXPECT_EQ(txtMax->text(), QStringLiteral("12."));
    // The cursor moves to before the point, and Delete then removes it: "12." becomes "12". A
    // filter that swallowed every key other than digits and points would fail here.
    QTest::keyClick(txtMax, Qt::Key_Left);
    QTest::keyClick(txtMax, Qt::Key_Delete);
    EXPECT_EQ(txtMax->text(), QStringLiteral("12")) << "keys without a character keep their use";
    QTest::keyClick(txtMax, Qt::Key_Return);
    EXPECT_EQ(txtMax->text(), QStringLiteral("12"));
    EXPECT_TRUE(p.panel->txtRecherche->hasFocus());
    // Moving on with Enter asks nothing and shows no message.
    EXPECT_TRUE(drive.prompter.asked().empty());
}

// 2400 parts: enough to see the cap of 2000.
TEST(PartsSearchPanel, EnterListsWithinTheLimitAndCapsItAtTwoThousand)
{
    struct Case
    {
        const char *limit;
        const char *boxAfter;
        int partLines;
        const char *why;
    };
    // 2000.4 would round to 2000 and list as many lines either way; the box tells the difference.
    // It changes to 2000 because the value as typed is over the cap, while 12.5 stays as it is. "3
    // 0" can get in only through setText, as the box drops a typed blank.
    const Case cases[] = {
        { "5000", "2000", 2000, "above the cap: the box shows the cap" },
        { "2000.4", "2000", 2000, "the cap is tested before rounding" },
        { "2000", "2000", 2000, "the cap itself stays" },
        { "", "", 0, "an empty box lists only the column-header line and stays empty" },
        { "12.5", "12.5", 12, "halves to even: down" },
        { "13.5", "13.5", 14, "halves to even: up" },
        { "0", "0", 0, "no part line" },
        { "3 0", "3 0", 30, "blanks are ignored" },
    };
    StoreDrive drive(QStringLiteral("inserted-random"));
    Panel p(drive);
    // One panel serves all the cases, so each also shows that the lines of the case before were
    // cleared.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        p.panel->txtMax->setText(QString::fromLatin1(c.limit));
        p.search(QString());
        EXPECT_EQ(p.panel->txtMax->text(), QString::fromLatin1(c.boxAfter));
        EXPECT_EQ(p.lines(), expected(drive, QString(), c.partLines));
        EXPECT_TRUE(p.panel->txtRecherche->hasFocus());
    }
    EXPECT_TRUE(drive.prompter.asked().empty());
}

TEST(PartsSearchPanel, SearchKeyIsTheGroupCodeFollowedByTheTypedText)
{
    struct Case
    {
        const char *heading;
        const char *typed;
        const char *key;
        const char *why;
    };
    // The key is the code joined to the typed text: AB and c1 give ABc1, searched as ABC1. ZZ
    // matches no typed text but still finds ZZ9 by its code alone.
    const Case cases[] = {
        { "Part number search-  AB", "", "AB", "a list with group code AB and no number" },
        { "Part number search-  AB", "12", "AB12", "the code comes first" },
        { "Part number search-  AB", "c1", "ABC1", "typed in lower case, upper-cased by the search" },
        { "Part number search-    ", "ab12", "AB12", "a list without a group code" },
        { "Part number search", "xab", "XAB", "no list selected: the typed text alone" },
        { "Part number search-  ZZ", "", "ZZ", "a group code no part begins with" },
    };
    StoreDrive drive(QStringLiteral("leaf"));
    Panel p(drive);
    // More than the eleven parts of the fixture, so the key alone decides what is listed.
    p.panel->txtMax->setText(QStringLiteral("100"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The heading changes after the panel was built, so the panel has to read the label at
        // each search and not keep the code it saw first.
        p.lblRecherche->setText(QString::fromUtf8(c.heading));
        p.search(QString::fromLatin1(c.typed));
        EXPECT_EQ(p.lines(), expected(drive, QString::fromLatin1(c.key), 100));
        EXPECT_EQ(p.panel->txtRecherche->text(), QString::fromLatin1(c.typed))
            << "the box keeps the text as typed";
    }
}

TEST(PartsSearchPanel, EnterAgainClearsTheListAndFillsItAnew)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Panel p(drive);
    p.search(QStringLiteral("AB"));
    const QStringList first = p.lines();
    ASSERT_EQ(first, expected(drive, QStringLiteral("AB"), 20));
    // Return alone, with the text untouched: a search that did not clear the list would show every
    // line twice.
    QTest::keyClick(p.panel->txtRecherche, Qt::Key_Return);
    EXPECT_EQ(p.lines(), first);
}

TEST(PartsSearchPanel, AFailedSearchShowsStringSeventyNineAndKeepsWhatWasListed)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Panel p(drive);
    // Only the index goes; the data file stays, so it is the search in the index that fails.
    ASSERT_TRUE(QFile::remove(QDir(drive.prg()).filePath(QStringLiteral("STOCK.NTX"))));
    // The scripted prompter must know the answer before the search asks, hence the expectation
    // ahead of the key press.
    drive.prompter.expectMessage(platform::Prompter::Answer::Ok);
    p.search(QStringLiteral("AB"));
    ASSERT_EQ(drive.prompter.texts(),
        QStringList {
            QStringLiteral("Cannot access parts file. Other workstation(s) presently using Dexalon.") });
    // The column heading is missing too, so a failed search on a fresh panel adds nothing at all.
    EXPECT_TRUE(p.lines().isEmpty());
    EXPECT_TRUE(p.panel->txtRecherche->hasFocus());

    // A drive that is not mapped names no folder: the search fails rather than read elsewhere.
    drive.state.gvRepPrg = QStringLiteral("Q:\\PRG\\");
    drive.prompter.expectMessage(platform::Prompter::Answer::Ok);
    p.search(QStringLiteral("AB"));
    // The texts add up over the test: one message from the missing index, one from the unmapped
    // drive.
    EXPECT_EQ(drive.prompter.texts().size(), 2);
    EXPECT_TRUE(drive.prompter.allAnswered());
}

TEST(PartsSearchPanel, FocusMovesBetweenTheListAndTheNumberBoxWhichSelectsItsText)
{
    StoreDrive drive(QStringLiteral("leaf"));
    Panel p(drive);
    p.search(QStringLiteral("AB12"));
    p.panel->lstPieces->setFocus();
    ASSERT_TRUE(p.panel->lstPieces->hasFocus());
    // Return in the list leads back to the number box, ready for the next number.
    QTest::keyClick(p.panel->lstPieces, Qt::Key_Return);
    EXPECT_TRUE(p.panel->txtRecherche->hasFocus());
    // The selection follows the focus event, queued behind it; the check below says what came.
    static_cast<void>(QTest::qWaitFor([&] { return p.panel->txtRecherche->hasSelectedText(); }));
    EXPECT_EQ(p.panel->txtRecherche->selectedText(), QStringLiteral("AB12"));
    // Typing replaces the selected text.
    QTest::keyClicks(p.panel->txtRecherche, QStringLiteral("AC"));
    EXPECT_EQ(p.panel->txtRecherche->text(), QStringLiteral("AC"));
}
