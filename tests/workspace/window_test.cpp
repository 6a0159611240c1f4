// The main window driven through its real widgets, offscreen, over a small store written for each
// test: the trees and their states, the tick protocol, the catalogue marking, the captions, the life
// cycle and the pane layout.
#include "workspace/ui/frmmain.h"
#include "workspace/workspacemodel.h"

#include "workspace/liststate.h"
#include "workspace/ui/colours.h"

#include "dbase/recordset.h"
#include "platform/ui/widgetprompter.h"
#include "platform/wait.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/pricetables.h"
#include "startup/ui/mdifrmmain.h"
#include "storefixture.h"
#include "workspace/panelayout.h"
#include "workspace/treekeys.h"
#include "workspace/ui/workspacetree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace workspace {
namespace {

using storefixture::Catalogue;
using storefixture::List;
using Answer = platform::Prompter::Answer;

// Read once at start-up. The records are dated relative to it, so the current, to-update and
// to-come cases hold on whatever day the tests run.
const QDate today = QDate::currentDate();

// Runs a real frmMain over a store in a temporary directory. The services given to the window are
// lambdas that mostly append their name to calls, so a test can check which steps ran and in what
// order, and two flags make a chosen step return an error. Questions go to the scripted prompter,
// so an answer has to be queued before the step that asks for it.
class MainWindow : public ::testing::Test
{
protected:
    MainWindow() { storefixture::setUpState(state, prompter); }

    // Writes the store, opens it and loads a fresh window over it.
    void load(const std::vector<List> &lists, const std::vector<Catalogue> &catalogues = {})
    {
        QString error;
        // A fatal assertion in a helper returns from the helper only. If the store cannot be
        // loaded, the calling test still goes on, without a new window.
        ASSERT_TRUE(store.load(lists, catalogues, state, &error)) << error.toStdString();
        makeWindow();
        window->Form_Load();
    }

    // Creates the window without running Form_Load. Tests call it directly when they have to add
    // controls before the load, or when update mode needs no store.
    void makeWindow()
    {
        FrmMainServices services;
        // The name is recorded before the failure flag is tested, so a failed step shows up in
        // calls as well.
        services.setupEnv = [this]() -> platform::Result<void> {
            calls << QStringLiteral("SetupEnv");
            if (failSetupEnv)
                return platform::makeError(platform::Error::Code::Failed, QStringLiteral("Disk not ready"));
            return {};
        };
        services.setupBulletin = [this]() -> platform::Result<void> {
            calls << QStringLiteral("SetupBulletin");
            return {};
        };
        services.saveSettings = [this]() -> platform::Result<void> {
            calls << QStringLiteral("SaveSettings");
            if (failSaveSettings)
                return platform::makeError(platform::Error::Code::Io, QStringLiteral("Permission denied"));
            return {};
        };
        services.closeData = [this]() -> platform::Result<void> {
            calls << QStringLiteral("CloseData");
            return {};
        };
        services.fullConversion = [this] { calls << QStringLiteral("Convert"); };
        services.endProgram = [this] { calls << QStringLiteral("End"); };
        // This service leaves no entry in calls, so the expected lists are the same whether or not
        // a test supplies a socket.
        services.closeSocket = [this] {
            if (closeSocket)
                closeSocket();
        };
        // The rectangle is read at the time of the call, so a test can change workArea between two
        // activations of the same window.
        services.workArea = [this] { return workArea; };
        // The new window is constructed before the assignment destroys the previous one, so when a
        // test loads twice both exist for a moment over the same state and model.
        window = std::make_unique<frmMain>(state, model, std::move(services));
    }

    // Rebuilds the trees, as every change does.
    void rebuild()
    {
        // Catalogues come first: the walk over each list's CATNO hangs leaves under catalogue
        // nodes that must already exist.
        window->SetupCat();
        window->SetupList();
    }

    // Positions count from 0 in DESC order, and a list has the same key in each list tree. The
    // result is null when the list is not in the given tree.
    QTreeWidgetItem *listNode(int tree, int position) const
    {
        return window->tvwList(tree)->nodeByKey(listKey(position));
    }

    // Searches the tree of activated catalogues only; a catalogue that is not activated has to be
    // looked up in tvwCat(1).
    QTreeWidgetItem *catalogueNode(const char *code) const
    {
        return window->tvwCat(0)->nodeByKey(catalogueKey(QLatin1String(code)));
    }

    // A click of the clerk on a node's check box, or on its text.
    void clickBox(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, storefixture::checkBoxCentre(tree, item));
    }
    void clickText(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // The click lands 20 pixels inside the right edge of the row, clear of the check box at
        // its left, so it selects the node without toggling it.
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 20, r.center().y()));
    }

    // Simulated clicks need items that are laid out and key presses need an active window, so
    // tests that play the clerk call this after load.
    void showWindow()
    {
        window->resize(1000, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QMargins frameMargins() const
    {
        // QRect's right and bottom are inclusive in both rectangles, so the plain differences are
        // the frame's widths. Call it after the window is shown, when the frame is known.
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom());
    }

    startup::AppState state;
    // The window works on this same object, so tests may read and set it here or through
    // window->model().
    workspace::WorkspaceModel model;
    testsupport::ScriptedPrompter prompter;
    storefixture::Store store;
    // Declared after the state, model, prompter and store, so it is destroyed before them and its
    // members can still reach them while it goes.
    std::unique_ptr<frmMain> window;
    QStringList calls;
    QRect workArea { 0, 0, 1000, 600 };
    bool failSetupEnv = false;
    bool failSaveSettings = false;
    std::function<void()> closeSocket; // the transfer's close of its socket, when the test has one
};

// ---- States, colours and keys ----

TEST_F(MainWindow, ListsShowInTheTreesOfTheirStateInTheirColours)
{
    struct Case
    {
        const char *desc;
        std::optional<bool> utiliser;
        QDate dateEff, dateStk;
        std::array<bool, 4> inTree;
        std::uint32_t colour;
        const char *column1;
    };
    // An invalid date, which the store writes as an empty field.
    const QDate none;
    // The leading letters keep the DESC order equal to the table order, so a case's index is its
    // list position. D and E show that the two dates are not treated alike: an empty DATESTK makes
    // a list to update even without a DATEEFF, while an empty DATEEFF with DATESTK set leaves it
    // current.
    const Case cases[] = {
        { "A current", true, today.addDays(-5), today.addDays(-5), { true, false, false, false }, 0x800002,
            "" },
        { "B to update, DATESTK empty", true, today.addDays(-5), none, { true, true, false, false }, 0x4040A0,
            "1" },
        { "C to update, dates differ", true, today, today.addDays(-9), { true, true, false, false }, 0x4040A0,
            "1" },
        { "D both dates empty", true, none, none, { true, true, false, false }, 0x4040A0, "1" },
        { "E DATEEFF empty, DATESTK set", true, none, today, { true, false, false, false }, 0x800002, "" },
        { "F to come beats to update", true, today.addDays(1), today.addDays(-9),
            { true, false, true, false }, 0xC0, "" },
        { "G not activated", false, today.addDays(3), none, { false, false, false, true }, 0x808080, "x" },
        { "H UTILISER empty", std::nullopt, today.addDays(-5), none, { false, false, false, true }, 0x808080,
            "x" },
    };
    // Each letter also becomes the list's FICHIER, through left(1).
    std::vector<List> lists;
    for (const Case &c : cases) {
        List list;
        list.desc = QLatin1String(c.desc);
        list.fichier = QLatin1String(c.desc).left(1);
        list.utiliser = c.utiliser;
        list.dateEff = c.dateEff;
        list.dateStk = c.dateStk;
        list.catno = QStringLiteral("7;"); // ignored for lists that are not activated
        lists.push_back(list);
    }
    // Rows of lists that are not activated keep both columns as they were.
    model.gaListes.assign(lists.size() + 1, { QString(), QStringLiteral("x") });
    load(lists, { { "7", "Catalogue", true, today, today } });

    for (int position = 0; position < int(std::size(cases)); ++position) {
        const Case &c = cases[position];
        SCOPED_TRACE(c.desc);
        for (int tree = 0; tree < 4; ++tree) {
            QTreeWidgetItem *node = listNode(tree, position);
            // The assertion covers both directions: a list missing from a tree it belongs to, and
            // one present where it does not belong. The absent case then has nothing more to
            // check.
            ASSERT_EQ(node != nullptr, c.inTree[std::size_t(tree)]) << "tree " << tree;
            if (!node)
                continue;
            EXPECT_EQ(WorkspaceTree::colour(node), c.colour);
            EXPECT_EQ(node->foreground(0).color(), fromWindowsColour(c.colour));
            EXPECT_EQ(node->icon(0).isNull(), tree == 3) << "the sheet picture on activated lists only";
            EXPECT_FALSE(WorkspaceTree::ticked(node));
        }
        // The second column was filled with "x" before the load. A list to update now has "1",
        // other activated lists an empty text, and G and H still hold the "x".
        EXPECT_EQ(model.gaListes[std::size_t(position)][1], QLatin1String(c.column1));
    }
    // Eight lists, nine rows: the load keeps the table one row longer than the number of lists.
    EXPECT_EQ(model.gaListes.size(), std::size(cases) + 1);
    // Six activated lists hang under catalogue 7; the two others do not.
    EXPECT_EQ(catalogueNode("7")->childCount(), 6);
    // The node text in three columns for the fixed-pitch font.
    EXPECT_TRUE(
        window->tvwList(0)->font().fixedPitch() || QFontInfo(window->tvwList(0)->font()).fixedPitch());
}

TEST_F(MainWindow, CatnoWalksHangLeavesUnderTheirCatalogues)
{
    // The descriptions give A, B and C the positions 0, 1 and 2, on which the keys below are
    // built.
    load({ { "A", "100", true, today, today, "AB", "MAT", "12;;7;" },
             { "B", "101", true, today, QDate(), "", "", "7;7;" }, { "C", "102", true, today, today } },
        { { "7", "Sept", true, today, today }, { "12", "Douze", true, today, QDate() },
            { "123", "Cent", true, today, today } });

    QTreeWidgetItem *twelve = catalogueNode("12");
    QTreeWidgetItem *seven = catalogueNode("7");
    ASSERT_TRUE(twelve && seven && catalogueNode("123"));
    // The code is padded on the left to three characters after the C, so 7 gives two spaces and
    // 123 gives none.
    EXPECT_EQ(WorkspaceTree::key(seven), QStringLiteral("C  7"));
    EXPECT_EQ(WorkspaceTree::key(catalogueNode("123")), QStringLiteral("C123"));
    // "12;;7;": the empty code ends the walk, so only 12 gets the list.
    ASSERT_EQ(twelve->childCount(), 1);
    // A leaf's key is the list's key followed by a counter: L000 for list 0, then 0 for its first
    // leaf.
    EXPECT_EQ(WorkspaceTree::key(twelve->child(0)), QStringLiteral("L0000"));
    EXPECT_EQ(twelve->child(0)->text(0), listNode(0, 0)->text(0));
    // A code listed twice gives two leaves, counted per list.
    ASSERT_EQ(seven->childCount(), 2);
    // Both leaves belong to list 1, whose key is L001. The counter 0 and 1 keeps the two keys
    // distinct.
    EXPECT_EQ(WorkspaceTree::key(seven->child(0)), QStringLiteral("L0010"));
    EXPECT_EQ(WorkspaceTree::key(seven->child(1)), QStringLiteral("L0011"));
    EXPECT_EQ(WorkspaceTree::colour(seven->child(0)), 0x4040A0u) << "the leaf carries the list's colour";
    EXPECT_FALSE(WorkspaceTree::ticked(seven->child(0)));
    // Catalogues with leaves: black and the closed book; 12 is to update, so the marking colours and
    // ticks it; 123 has no leaf and keeps its colour and no picture.
    EXPECT_EQ(WorkspaceTree::colour(seven), 0u);
    EXPECT_FALSE(seven->icon(0).isNull());
    EXPECT_EQ(WorkspaceTree::colour(twelve), 0x4040A0u);
    EXPECT_TRUE(WorkspaceTree::ticked(twelve));
    EXPECT_FALSE(twelve->icon(0).isNull());
    EXPECT_EQ(WorkspaceTree::colour(catalogueNode("123")), 0x800002u);
    EXPECT_TRUE(catalogueNode("123")->icon(0).isNull());
    EXPECT_EQ(window->model().lngCatChecked(), 1);
    // The text: DESC to 34, the group code to 5, then the matrix.
    EXPECT_EQ(listNode(0, 0)->text(0),
        QStringLiteral("A") + QString(33, QLatin1Char(' ')) + QStringLiteral("AB   MAT"));
    // The codes reached by the walks have nodes in the activated tree, so no conversion is asked
    // for.
    EXPECT_TRUE(calls.filter(QStringLiteral("Convert")).isEmpty());
}

TEST_F(MainWindow, CatnoNamingACatalogueWithoutNodeRunsTheFullConversion)
{
    // Catalogue 9 is not activated, catalogue 5 does not exist.
    for (const char *catno : { "9;", "5;" }) {
        SCOPED_TRACE(catno);
        // The load of the previous pass has left its own entries, which would blur the count
        // below.
        calls.clear();
        // Catalogue 9 goes to the not-activated tree, where the walk finds nothing to hang a leaf
        // on, so both codes end the same way.
        load({ { "A", "100", true, today, today, "", "", QLatin1String(catno) } },
            { { "9", "Neuf", false, today, QDate() }, { "4", "Quatre", true, today, QDate() } });
        EXPECT_EQ(calls.filter(QStringLiteral("Convert")).size(), 1);
        // Catalogue 4 is activated and has no DATESTK, so the count would be 1 if the marking had
        // run.
        EXPECT_EQ(window->model().lngCatChecked(), 0) << "the rebuild stops before the marking";
        EXPECT_TRUE(prompter.asked().empty());
    }
}

TEST_F(MainWindow, AClosedPriceListRecordsetEndsTheProgram)
{
    load({ { "A", "100", true, today, today } });
    state.grsPrixList->close();
    // The load has recorded SetupEnv and SetupBulletin. Clearing them leaves just what SetupList
    // causes.
    calls.clear();
    window->SetupList();
    EXPECT_EQ(calls, QStringList { QStringLiteral("End") });
}

TEST_F(MainWindow, AClosedCatalogueRecordsetIsReportedAndTheRebuildGoesOn)
{
    load({ { "A", "100", true, today, today } }, { { "1", "Un", true, today, QDate() } });
    state.grsCataList->close();
    // Queued before SetupCat, which asks while it runs. The box only informs, so the answer does
    // not steer anything.
    prompter.expectMessage(Answer::Ok);
    window->SetupCat();
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith(QStringLiteral("ErrSetupCat: 3704\n")));
    EXPECT_TRUE(prompter.asked()[0].text.endsWith(state.str(34)));
    EXPECT_EQ(window->tvwCat(0)->topLevelItemCount(), 0);
    // The error path has to leave the tree shown, although the failed rebuild put nothing in it.
    EXPECT_TRUE(window->tvwCat(0)->isVisibleTo(window.get()));
    prompter.expectMessage(Answer::Ok);
    window->MPCatalist();
    // The earlier question is still in the record, so the new one is read from its end.
    EXPECT_TRUE(prompter.asked().back().text.startsWith(QStringLiteral("errCatalist:3704 ")));
    EXPECT_EQ(window->model().lngCatChecked(), 0);
}

TEST_F(MainWindow, KeysPast999StayDistinctAndLoadTheirList)
{
    std::vector<List> lists;
    // The number is padded to four digits so that text order is number order. Without it "Liste
    // 1000" would sort before "Liste 2" and the positions would no longer match i.
    for (int i = 0; i < 1002; ++i)
        lists.push_back({ QStringLiteral("Liste %1").arg(i, 4, 10, QLatin1Char('0')), QString::number(i),
            true, today, today, QStringLiteral("G%1").arg(i % 10), QString(), QStringLiteral("1;") });
    load(lists, { { "1", "Un", true, today, today } });
    EXPECT_EQ(window->model().glListCount(), 1002);
    struct Case
    {
        int position;
        const char *key;
        const char *leaf;
    };
    // From position 1000 on, a dot closes the list number. Without it the key of list 1000 would
    // be L1000, which is already the key of the first leaf of list 100: L100 followed by 0.
    for (const Case &c : { Case { 0, "L000", "L0000" }, Case { 999, "L999", "L9990" },
             Case { 1000, "L1000.", "L1000.0" }, Case { 1001, "L1001.", "L1001.0" } }) {
        SCOPED_TRACE(c.key);
        QTreeWidgetItem *node = listNode(0, c.position);
        ASSERT_TRUE(node);
        EXPECT_EQ(WorkspaceTree::key(node), QLatin1String(c.key));
        // Each list names catalogue 1 exactly once, so the child's index equals the list's
        // position.
        EXPECT_EQ(WorkspaceTree::key(catalogueNode("1")->child(c.position)), QLatin1String(c.leaf));
        window->NodeClick(0, node);
        EXPECT_EQ(window->model().glListPos(), c.position);
        EXPECT_EQ(window->lblConfig1()->text(),
            QStringLiteral("Liste %1").arg(c.position, 4, 10, QLatin1Char('0')));
        // The leaf names the same list.
        window->NodeClick(0, catalogueNode("1")->child(c.position));
        EXPECT_EQ(window->model().glListPos(), c.position);
    }
}

// ---- Ticks and the selection table ----

TEST_F(MainWindow, OnlyTheClerksTicksReachTheSelectionTable)
{
    load({ { "A current", "100", true, today, today }, { "B to update", "101", true, today, QDate() },
        { "C other", "102", true, today, today } });
    showWindow();

    // A tick in the to-update tree records the list; its node in tree 0 waits for the next rebuild.
    window->tbsList()->setCurrentIndex(1);
    QTreeWidgetItem *toUpdate = listNode(1, 1);
    clickBox(window->tvwList(1), toUpdate);
    EXPECT_TRUE(WorkspaceTree::ticked(toUpdate));
    EXPECT_EQ(model.gaListes[1][0], QStringLiteral("101"));
    EXPECT_FALSE(WorkspaceTree::ticked(listNode(0, 1)));
    // The tick is kept in the selection table, and the rebuild puts it on the list's node in both
    // trees. Nodes are looked up by key again afterwards, because a rebuild replaces them.
    rebuild();
    EXPECT_TRUE(WorkspaceTree::ticked(listNode(0, 1)));
    EXPECT_TRUE(WorkspaceTree::ticked(listNode(1, 1)));

    // The code's ticks (selection by name, the rebuild) leave the table alone.
    window->tvwList(1)->setTicked(listNode(1, 1), false);
    EXPECT_EQ(model.gaListes[1][0], QStringLiteral("101"));
    // Unticking by code touched the node in tree 1 only, so B is still ticked in tree 0, ready for
    // the clerk's untick below.
    window->tbsList()->setCurrentIndex(0);
    window->tvwList(0)->setTicked(listNode(0, 2), true);
    EXPECT_TRUE(model.gaListes[2][0].isEmpty());

    // Unticking by the clerk empties the row.
    clickBox(window->tvwList(0), listNode(0, 1));
    EXPECT_FALSE(WorkspaceTree::ticked(listNode(0, 1)));
    EXPECT_TRUE(model.gaListes[1][0].isEmpty());

    // Space toggles the selected node's box and records it; a click on the text ticks nothing but
    // selects the node and loads its list.
    clickText(window->tvwList(0), listNode(0, 0));
    EXPECT_FALSE(WorkspaceTree::ticked(listNode(0, 0)));
    EXPECT_TRUE(model.gaListes[0][0].isEmpty());
    // A text click sets the list position and the headings, while the two checks above show that
    // it leaves the tick and the table row as they were.
    EXPECT_EQ(window->model().glListPos(), 0);
    EXPECT_EQ(window->lblConfig1()->text(), QStringLiteral("A current"));
    // The click above has made node 0 the current one, so the key acts on it.
    QTest::keyClick(window->tvwList(0), Qt::Key_Space);
    EXPECT_TRUE(WorkspaceTree::ticked(listNode(0, 0)));
    EXPECT_EQ(model.gaListes[0][0], QStringLiteral("100"));
    // An arrow key moves the selection and loads the list it reaches.
    QTest::keyClick(window->tvwList(0), Qt::Key_Down);
    EXPECT_EQ(window->model().glListPos(), 1);
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(MainWindow, RebuildKeepsTheSelectionAndForgetsAnIndexPastTheTree)
{
    load({ { "A", "100", true, today, today }, { "B", "101", true, today, today }, { "C", "102", false } },
        { { "1", "Un", true, today, today } });
    showWindow();
    clickText(window->tvwList(0), listNode(0, 1));
    rebuild();
    // The kept selection is a node index counted from 1, so list B at position 1 is kept as 2, and
    // 0 stands for no selection.
    EXPECT_EQ(window->model().lngSelList(), 2);
    EXPECT_EQ(window->tvwList(0)->currentItem(), listNode(0, 1));
    EXPECT_EQ(window->model().glListPos(), 1);
    // A kept catalogue selection is restored by every rebuild, with its click.
    window->model().setLngSelCat(1);
    // Emptying the caption makes the restored click visible: the text can only come back if the
    // rebuild runs the click's handling and does not merely highlight the node.
    window->lblMenu(4)->clear();
    rebuild();
    EXPECT_EQ(window->tvwCat(0)->currentItem(), window->tvwCat(0)->node(1));
    EXPECT_EQ(window->lblMenu(4)->text(), QStringLiteral("Associer"));
    // With 0 there is no catalogue to restore in the rebuild that follows.
    window->model().setLngSelCat(0);
    // The store loses a list: the kept index is past the rebuilt tree; nothing is selected, no box.
    window->model().setLngSelList(5);
    // The tree holds two nodes, so the kept index 5 has no node. The old highlight is removed
    // first to show that the rebuild selects nothing in its place.
    window->tvwList(0)->clearSelection();
    rebuild();
    EXPECT_EQ(window->tvwList(0)->selectedItems().size(), 0);
    EXPECT_TRUE(prompter.asked().empty());
}

// ---- Loading a list ----

TEST_F(MainWindow, NodeClickSetsTheHeadingsAndTheCostLevel)
{
    load({ { "A grouped", "100", true, today, today, "AB" },
        { "B no group, no cost level", "101", true, today, today, "", "", "", std::nullopt },
        { "C not activated", "102", false, today, today, "XY" } });
    namespace px = startup::prixlist;
    window->NodeClick(0, listNode(0, 0));
    EXPECT_EQ(window->lblRecherche()->text(), state.str(28) + QStringLiteral("-  AB"));
    EXPECT_EQ(window->lblConfig1()->text(), QStringLiteral("A grouped"));

    window->NodeClick(0, listNode(0, 1));
    // The group fills four characters after the dash in both cases: two spaces and AB for list A,
    // four spaces when it is empty.
    EXPECT_EQ(window->lblRecherche()->text(), state.str(28) + QStringLiteral("-    "));
    EXPECT_EQ(state.grsPrixList->value(px::CoutDe).toDouble(), 3.0) << "an empty cost level is written as 3";
    // The requery reads the table again, so a 3 held in the recordset but not written would be
    // lost here. List B is then one step from the first record.
    ASSERT_TRUE(state.grsPrixList->requery());
    state.grsPrixList->moveFromFirst(1);
    EXPECT_EQ(state.grsPrixList->value(px::CoutDe).toDouble(), 3.0) << "and saved";

    window->NodeClick(3, listNode(3, 2));
    // For a list that is not activated, a fixed sentence takes the place of its name.
    EXPECT_EQ(window->lblConfig1()->text(), QStringLiteral("Cette liste n'est pas configurée."));
    window->NodeClick(0, nullptr); // no node: nothing
    // The position is still that of the previous click, list C.
    EXPECT_EQ(window->model().glListPos(), 2);
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(MainWindow, TabsSwitchTreesAndTheActivateCaption)
{
    load({ { "A", "100", true, today, today }, { "B", "101", false } },
        { { "1", "Un", true }, { "2", "Deux", false } });
    showWindow();
    // On the tab of lists that are not activated, button 1 offers to activate and button 4 is
    // hidden. Going back to tab 0 reverses both.
    window->tbsList()->setCurrentIndex(3);
    EXPECT_EQ(window->model().intListTab(), 3);
    EXPECT_TRUE(window->tvwList(3)->isVisible());
    EXPECT_FALSE(window->tvwList(0)->isVisible());
    EXPECT_EQ(window->lblMenu(1)->text(), QStringLiteral("Activer"));
    EXPECT_TRUE(window->picMenu(4)->isHidden());
    EXPECT_EQ(window->model().strActiveTree(), QStringLiteral("tvwList"));
    window->tbsList()->setCurrentIndex(0);
    EXPECT_EQ(window->lblMenu(1)->text(), QStringLiteral("Désactiver"));
    EXPECT_FALSE(window->picMenu(4)->isHidden());

    window->tbsCat()->setCurrentIndex(1);
    EXPECT_EQ(window->model().intCatTab(), 1);
    EXPECT_TRUE(window->tvwCat(1)->isVisible());
    // Switching a catalogue tab also makes the catalogue side the active tree, just as the list
    // tab above made the list side active.
    EXPECT_EQ(window->model().strActiveTree(), QStringLiteral("tvwCat"));
    rebuild(); // a rebuild shows the activated catalogues again
    EXPECT_EQ(window->tbsCat()->currentIndex(), 0);
    EXPECT_EQ(window->model().intCatTab(), 0);
    EXPECT_TRUE(window->tvwCat(0)->isVisible());
    EXPECT_FALSE(window->tvwCat(1)->isVisible());
}

// ---- Catalogue trees ----

TEST_F(MainWindow, CatalogueMarkingAndTheClerksTicks)
{
    const QDate none;
    // The letters fix the DESC order in which the marking meets the catalogues. The one without a
    // code has equal dates, so it is not to update and the marking does not need its node.
    load({ { "A", "100", true, today, today, "", "", "1;" } },
        { { "1", "A to update, with a list", true, today, none },
            { "2", "B to update", true, today, today.addDays(-1) },
            { "3", "C dates equal", true, today, today }, { "4", "D no DATEEFF", true, none, today },
            { "5", "E not activated, to update", false, today, none },
            { "6", "F UTILISER empty", std::nullopt, today, none },
            { "", "G no code", true, today, today } });
    // Only catalogues 1 and 2 count: they are activated, have a DATEEFF, and their DATESTK is
    // empty or older. Catalogue 4 lacks the DATEEFF and 5 is not activated.
    EXPECT_EQ(window->model().lngCatChecked(), 2);
    for (const char *code : { "1", "2" }) {
        EXPECT_TRUE(WorkspaceTree::ticked(catalogueNode(code))) << code;
        EXPECT_EQ(WorkspaceTree::colour(catalogueNode(code)), 0x4040A0u) << code;
    }
    // Catalogue 1 has a leaf and so gets the book picture. Catalogue 2 is marked too but has no
    // list under it.
    EXPECT_FALSE(catalogueNode("1")->icon(0).isNull());
    EXPECT_TRUE(catalogueNode("2")->icon(0).isNull());
    for (const char *code : { "3", "4" }) {
        EXPECT_FALSE(WorkspaceTree::ticked(catalogueNode(code))) << code;
        EXPECT_EQ(WorkspaceTree::colour(catalogueNode(code)), 0x800002u) << code;
    }
    EXPECT_EQ(window->tvwCat(0)->topLevelItemCount(), 4);
    ASSERT_EQ(window->tvwCat(1)->topLevelItemCount(), 2) << "no node for an empty code";
    EXPECT_EQ(
        WorkspaceTree::colour(window->tvwCat(1)->nodeByKey(catalogueKey(QStringLiteral("6")))), 0x808080u);

    showWindow();
    WorkspaceTree *cats = window->tvwCat(0);
    clickBox(cats, catalogueNode("2")); // the clerk unticks one
    EXPECT_EQ(window->model().lngCatChecked(), 1);
    // A leaf of a collapsed node has no rectangle on screen, so the node is opened before its leaf
    // can be clicked.
    cats->expandItem(catalogueNode("1"));
    clickBox(cats, catalogueNode("1")->child(0)); // a list leaf counts too
    EXPECT_EQ(window->model().lngCatChecked(), 2);
    window->tbsCat()->setCurrentIndex(1);
    QTreeWidgetItem *inactive = window->tvwCat(1)->topLevelItem(0);
    clickBox(window->tvwCat(1), inactive);
    // One count covers both trees. It went from 2 to 1 by the untick, to 2 with the leaf and to 3
    // with the catalogue that is not activated.
    EXPECT_EQ(window->model().lngCatChecked(), 3);
    rebuild();
    EXPECT_EQ(window->model().lngCatChecked(), 2) << "a rebuild counts the catalogues to update again";
}

TEST_F(MainWindow, MarkingStopsAtACatalogueToUpdateWithoutNode)
{
    // The catalogue without a code sorts first and is to update: it has no node, so the marking
    // reports it and leaves the catalogues after it unticked and uncounted.
    prompter.expectMessage(Answer::Ok);
    // The question comes up during the load itself, which is why its answer is queued before this
    // call.
    load({ { "A", "100", true, today, today } },
        { { "", "A no code", true, today, QDate() }, { "1", "B to update", true, today, QDate() } });
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith(QStringLiteral("errCatalist:35601 ")));
    EXPECT_EQ(window->model().lngCatChecked(), 0);
    EXPECT_FALSE(WorkspaceTree::ticked(catalogueNode("1")));
}

TEST_F(MainWindow, CatalogueClickSwitchesTheAssociateButtonAndExpandShowsTheOpenBook)
{
    load({ { "A", "100", true, today, today, "", "", "1;" }, { "B", "101", true, today, today } },
        { { "1", "Un", true, today, today }, { "2", "Deux", true, today, today } });
    showWindow();
    WorkspaceTree *cats = window->tvwCat(0);
    QTreeWidgetItem *one = catalogueNode("1");
    // QIcon has no equality operator, so the icons are rendered at one size and compared as
    // images.
    const QImage closed = one->icon(0).pixmap(18, 15).toImage();
    cats->expandItem(one);
    EXPECT_NE(one->icon(0).pixmap(18, 15).toImage(), closed) << "expanded: the open book";
    cats->collapseItem(one);
    EXPECT_EQ(one->icon(0).pixmap(18, 15).toImage(), closed);
    // Opened again so that its leaf is on screen for the click below.
    cats->expandItem(one);

    // Loads list 1 first, so that position 0 after the leaf's click proves that the leaf loaded
    // its own list.
    window->NodeClick(0, listNode(0, 1));
    clickText(cats, one->child(0));
    // Button 4's caption depends on what is selected: a list leaf can be detached, a catalogue can
    // receive a list. Button 5 is hidden for the leaf and shown again for the catalogue.
    EXPECT_EQ(window->lblMenu(4)->text(), QStringLiteral("Dissocier"));
    EXPECT_TRUE(window->picMenu(5)->isHidden());
    EXPECT_EQ(window->model().glListPos(), 0) << "the leaf loads its list";
    EXPECT_EQ(window->model().strActiveTree(), QStringLiteral("tvwCat"));
    clickText(cats, catalogueNode("2"));
    EXPECT_EQ(window->lblMenu(4)->text(), QStringLiteral("Associer"));
    EXPECT_FALSE(window->picMenu(5)->isHidden());
}

// ---- Captions and load ----

TEST_F(MainWindow, CaptionTableInBothLanguages)
{
    struct Case
    {
        qint16 lang;
        const char *header, *tabs[4], *cat1, *info[4], *menu[5], *cmdOK, *fraMAJ, *optDe2, *lblCHK5;
    };
    const Case cases[] = {
        { 1000, "Nom ", { "Listes de prix activées", "À mettre à jour", "À venir", "Non activées" },
            "Non activés", { "Téléchargement", "Configuration", "Bulletins", "Pièces" },
            { "Sélectionner", "Désactiver", "Options", "Modifier", "Associer" }, "Télécharger",
            "Mettre à jour:", "Distributeur", "Velmorantix" },
        { 2000, "Name", { "Activated price lists", "To be updated", "In progress", "Deactivated" },
            " Deactivated", { "Downloading", "Configuration", "Newsletters", "Parts" },
            { "Select lists", "Deactivate", "Options", "Modify", "Associate" }, "Download",
            "Update:", "Distributor", "Brisquelton" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        state.giLang = c.lang;
        state.gbUpdateMode = true; // no data needed for the captions
        // The captions are set during the load, so each language gets a window of its own.
        makeWindow();
        // Controls of the other panels, found by name wherever they sit.
        auto *cmdOK = new QPushButton(window->downloadTab());
        cmdOK->setObjectName(QStringLiteral("cmdOK"));
        auto *fraMAJ = new QGroupBox(window->configurationTab());
        fraMAJ->setObjectName(QStringLiteral("fraMAJ"));
        auto *optDe = new QRadioButton(fraMAJ);
        optDe->setObjectName(QStringLiteral("optDe(2)"));
        auto *lblCHK = new QLabel(window->downloadTab());
        lblCHK->setObjectName(QStringLiteral("lblCHK(5)"));
        // The load finds the foreign controls by object name, so they have to exist and be named
        // before this call.
        window->Form_Load();

        // Both headers are four characters long and plain ASCII, so the code column starts at the
        // same place in either language. The other captions may hold accents and are therefore
        // read as UTF-8.
        const QString header = QLatin1String(c.header) + QString(60, QLatin1Char(' '))
            + QStringLiteral("Code") + QString(3, QLatin1Char(' ')) + state.str(63);
        EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("lblTvw"))->text(), header);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(window->tbsList()->tabText(i), QString::fromUtf8(c.tabs[i]));
            EXPECT_EQ(window->tbsInfo()->tabText(i), QString::fromUtf8(c.info[i]));
        }
        EXPECT_EQ(window->tbsCat()->tabText(1), QString::fromUtf8(c.cat1));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(window->lblMenu(i)->text(), QString::fromUtf8(c.menu[i])) << i;
        EXPECT_EQ(cmdOK->text(), QString::fromUtf8(c.cmdOK));
        EXPECT_EQ(cmdOK->toolTip(), QString::fromUtf8(c.cmdOK));
        EXPECT_EQ(fraMAJ->title(), QString::fromUtf8(c.fraMAJ));
        EXPECT_EQ(optDe->text(), QString::fromUtf8(c.optDe2));
        EXPECT_EQ(lblCHK->text(), QString::fromUtf8(c.lblCHK5));
        EXPECT_EQ(window->lblRecherche()->text(), state.str(28));
        // The load also picks the program's title by language, and it stays in the shared state.
        EXPECT_EQ(state.appTitle, c.lang == 1000 ? QStringLiteral("Quelvaris") : QStringLiteral("Tornbelle"));
    }
}

TEST_F(MainWindow, LoadRunsItsStepsInOrder)
{
    load({ { "A", "100", true, today, today } });
    // The order matters here as well: the environment is set up before the bulletins.
    EXPECT_EQ(calls, (QStringList { QStringLiteral("SetupEnv"), QStringLiteral("SetupBulletin") }));
    EXPECT_EQ(window->tvwList(0)->nodeCount(), 1);
    EXPECT_TRUE(window->tvwList(0)->isVisibleTo(window.get()));
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(window->picMenu(i)->isEnabled());
        EXPECT_EQ(window->picMenu(i)->cursor().shape(), Qt::BitmapCursor) << "the strip's own hand";
    }
    EXPECT_EQ(window->model().lngChange(), 0);
    // The flag must still be down after a good load, since a raised one lets the window close
    // without asking.
    EXPECT_FALSE(state.gbClosing);
}

TEST_F(MainWindow, UpdateModeLocksTheStripAndTheChoicesAndLeavesTheTreesEmpty)
{
    state.gbUpdateMode = true;
    // No store is loaded, so the state has no recordsets. The load has to pass over the trees to
    // succeed.
    makeWindow();
    std::vector<QCheckBox *> choices;
    for (int i = 0; i < 6; ++i) {
        auto *choice = new QCheckBox(window->downloadTab());
        choice->setObjectName(QStringLiteral("chkMAJ(%1)").arg(i));
        // The download tab follows the model's download choices.
        QObject::connect(
            &model, &WorkspaceModel::downloadChoicesEnabledChanged, choice, &QWidget::setEnabled);
        choices.push_back(choice);
    }
    auto *cmdOK = new QPushButton(window->downloadTab());
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // The check boxes learn of the lock through the model's signal alone, so they are created and
    // connected before the load emits it.
    window->Form_Load();
    EXPECT_EQ(calls, QStringList { QStringLiteral("SetupEnv") }) << "no bulletins, no trees";
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(window->picMenu(i)->isEnabled()) << i;
    for (QCheckBox *choice : choices)
        EXPECT_FALSE(choice->isEnabled());
    // The lock covers the strip and the choices. The download button stays usable, as it sits
    // outside both.
    EXPECT_TRUE(cmdOK->isEnabled());
    EXPECT_TRUE(window->tvwList(0)->isVisibleTo(window.get()));
    EXPECT_TRUE(window->tvwCat(0)->isVisibleTo(window.get()));
    EXPECT_EQ(window->tvwList(0)->topLevelItemCount(), 0);
    EXPECT_EQ(window->tvwCat(0)->topLevelItemCount(), 0);

    calls.clear();
    // Update mode changes what is unloaded, not the quit question, which is still asked.
    prompter.expectMessage(Answer::Yes);
    EXPECT_TRUE(window->requestClose());
    EXPECT_EQ(calls, QStringList { QStringLiteral("SaveSettings") }) << "no data to close";
}

TEST_F(MainWindow, ALoadErrorIsShownAndTheLaterCloseAsksNothing)
{
    failSetupEnv = true;
    prompter.expectMessage(Answer::Ok);
    load({ { "A", "100", true, today, today } });
    ASSERT_EQ(prompter.asked().size(), 1u);
    // The text is made of the error number, the error's message and, on a second line, the contact
    // given by setUpState.
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("ErrForm: 51Disk not ready\ncontact"));
    // The failed load raises the closing flag, and that is what lets the later close go through
    // without the quit question.
    EXPECT_TRUE(state.gbClosing);
    EXPECT_EQ(window->tvwList(0)->nodeCount(), 1) << "the load goes on after the failed step";
    EXPECT_TRUE(calls.contains(QStringLiteral("SetupBulletin")));
    EXPECT_TRUE(window->requestClose());
    EXPECT_EQ(prompter.asked().size(), 1u) << "no quit question";
}

// ---- Close ----

TEST_F(MainWindow, CloseIsRefusedDuringATransferAndAsksToQuitOtherwise)
{
    load({ { "A", "100", true, today, today } });
    auto *cmdOK = new QPushButton(window->downloadTab());
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    calls.clear();

    cmdOK->setText(state.str(116)); // "Arrêter": a transfer runs
    model.setTransferRunning(true);
    // Form_QueryUnload returns true to refuse the close, while requestClose returns true when the
    // close went through, so the two results read in opposite ways.
    EXPECT_TRUE(window->Form_QueryUnload());
    EXPECT_TRUE(prompter.asked().empty()) << "refused silently";

    cmdOK->setText(state.str(96));
    model.setTransferRunning(false);
    prompter.expectMessage(Answer::No);
    EXPECT_FALSE(window->requestClose());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("Désirez-vous quitter Quelvaris?"));
    EXPECT_EQ(prompter.asked()[0].title, QStringLiteral("Quelvaris"));
    EXPECT_TRUE(calls.isEmpty()) << "a refused quit unloads nothing";

    prompter.expectMessage(Answer::Yes);
    EXPECT_TRUE(window->requestClose());
    // The settings are saved before the data is closed.
    EXPECT_EQ(calls, (QStringList { QStringLiteral("SaveSettings"), QStringLiteral("CloseData") }));

    // A pending edit is settled first, then the quit question; staying keeps the window open with
    // the edit already settled.
    prompter.clear();
    calls.clear();
    window->model().setLngChange(1);
    prompter.expectMessage(Answer::No); // revert
    prompter.expectMessage(Answer::No); // stay
    EXPECT_FALSE(window->requestClose());
    // The questions have a fixed order, the save question before the quit question, and each takes
    // the next queued answer.
    EXPECT_EQ(prompter.texts(), (QStringList { state.str(61), state.str(35) }));
    EXPECT_EQ(window->model().lngChange(), 0);
    EXPECT_TRUE(calls.isEmpty());

    // The program closing itself asks nothing.
    prompter.clear();
    calls.clear();
    // With the flag up neither question is asked, but the unload still saves the settings and
    // closes the data.
    state.gbClosing = true;
    EXPECT_TRUE(window->requestClose());
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(calls, (QStringList { QStringLiteral("SaveSettings"), QStringLiteral("CloseData") }));
}

TEST_F(MainWindow, AFailedUnloadEndsTheProgram)
{
    load({ { "A", "100", true, today, today } });
    calls.clear();
    failSaveSettings = true;
    prompter.expectMessage(Answer::Ok);
    // Called directly, so the close questions are skipped and just the unloading is tested.
    window->Form_Unload();
    EXPECT_EQ(prompter.texts(), QStringList { QStringLiteral("errUnload: Permission denied") });
    // The failed save ends the unload at once: CloseData is not reached, and the program is ended
    // instead.
    EXPECT_EQ(calls, (QStringList { QStringLiteral("SaveSettings"), QStringLiteral("End") }));
}

TEST_F(MainWindow, UnloadWaitsForTheSocketToClose)
{
    load({ { "A", "100", true, today, today } });
    QTcpServer server;
    // Listens on the local machine with a port chosen by the system, so the test does not clash
    // with a port in use.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    auto *socket = new QTcpSocket(window.get());
    socket->setObjectName(QStringLiteral("wsckEnvoi"));
    // The transfer's close: the socket is closed and waited for in the event loop.
    closeSocket = [socket] {
        // With data still to be written, close only starts the shutdown and returns while the
        // socket is in its closing state.
        socket->close();
        while (socket->state() != QAbstractSocket::UnconnectedState) {
            // A new wait is made for each pass because a state change is not necessarily the last
            // one. The loop tests the state again and leaves early when the wait is interrupted.
            platform::SignalWait wait;
            wait.on(socket, &QAbstractSocket::stateChanged);
            if (wait.exec() == platform::SignalWait::Outcome::Interrupted)
                break;
        }
    };
    socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(socket->waitForConnected(5000));
    socket->write(QByteArray(64 * 1024, 'x')); // pending data keeps it closing for a while
    calls.clear();
    window->Form_Unload();
    // Tested right after the unload returns, without running the event loop again, so the unload
    // itself must have waited.
    EXPECT_EQ(socket->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(calls, (QStringList { QStringLiteral("SaveSettings"), QStringLiteral("CloseData") }));
}

// ---- Pane layout ----

TEST_F(MainWindow, ActivationLaysTheWorkedExampleOutAndTheBarsDragWithinTheirLimits)
{
    load({ { "A", "100", true, today, today } });
    // 1000 x 600 pixels at 15 twips per pixel: an inner area of 15000 x 9000 twips.
    ASSERT_DOUBLE_EQ(window->twipsPerPixelX(), 15.0);
    window->show();
    const QMargins frame = frameMargins();
    // The area is enlarged by the frame, so the inner area comes out at exactly 1000 x 600
    // whatever the frame measures. The window has to be shown before the frame can be read.
    workArea = QRect(0, 0, 1000, 600).marginsAdded(frame);
    window->tbsInfo()->setCurrentIndex(2);
    window->Form_Activate();
    EXPECT_EQ(window->tbsInfo()->currentIndex(), 0) << "activation shows the download tab";
    EXPECT_EQ(window->geometry().size(), QSize(1000, 600));
    // A reference to the window's own layout, so the checks after the drags below see the new
    // values without fetching it again.
    const PaneLayout &l = window->paneLayout();
    // The stored fractions put the splits at 15000 x 0.56 = 8400 and 9000 x 0.37 = 3330. The panes
    // stop 40 before and start 40 after them: width 8360 and left 8440, top 3370. Pane 0 starts at
    // 840, so its height is 3330 - 40 - 840 = 2450.
    EXPECT_EQ(l.pane[0], (TwipRect { 0, 840, 8360, 2450 }));
    EXPECT_EQ(l.pane[1], (TwipRect { 8440, 840, 6560, 2450 }));
    EXPECT_EQ(l.pane[2], (TwipRect { 0, 3370, 15000, 5630 }));
    // The bar ends where the right pane begins: 8355 + 85 = 8440.
    EXPECT_EQ(l.bar[0], (TwipRect { 8355, 840, 85, 2450 }));
    EXPECT_EQ(l.bar[1], (TwipRect { 0, 3280, 15000, 85 }));
    // Pixels only at the widgets.
    auto *pane0 = window->findChild<QWidget *>(QStringLiteral("picForm(0)"));
    auto *bar0 = window->findChild<QWidget *>(QStringLiteral("picSplitter(0)"));
    auto *bar1 = window->findChild<QWidget *>(QStringLiteral("picSplitter(1)"));
    // Twips are divided by 15 and rounded to the nearest pixel: 8360 gives 557, 2450 gives 163 and
    // the bar's 85 gives 6.
    EXPECT_EQ(pane0->geometry(), QRect(0, 56, 557, 163));
    EXPECT_EQ(bar0->geometry(), QRect(557, 56, 6, 163));
    EXPECT_EQ(bar1->geometry(), QRect(0, 219, 1000, 6));

    // The clerk drags the vertical bar to 200 twips: the release stops it at 365.
    const auto send
        = [](QWidget *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint pos) {
              QMouseEvent event(
                  type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
              // sendEvent delivers at once, so each check sees the effect of the event before it.
              QApplication::sendEvent(target, &event);
          };
    send(bar0, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(0, 10));
    // The division gives -543 whole pixels, that is -8145 twips. The bar is thus asked to go to
    // 210, still below the limit of 365.
    send(bar0, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint((200 - 8355) / 15, 10));
    EXPECT_EQ(l.pane[0].width, 8360) << "the panes wait for the release";
    send(bar0, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(0, 10));
    EXPECT_EQ(l.bar[0].left, 365);
    EXPECT_EQ(l.pane[1].left, 365 + 85);
    // The same relation as after the activation, where 8355 + 85 - 80 gave 8360.
    EXPECT_EQ(l.pane[0].width, 365 + 85 - 80);
    EXPECT_EQ(bar0->geometry().left(), 24); // 365 twips
    // The horizontal bar dragged past the bottom stops at the outer height - 1000.
    send(bar1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(10, 0));
    // 500 pixels are 7500 twips, so the bar is asked to go to 3280 + 7500 = 10780. Without a frame
    // the limit is 9000 - 1000 = 8000.
    send(bar1, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(10, 500));
    send(bar1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(10, 0));
    // The limits compare with the outer height, the frame included.
    const int bottom = workArea.height() * 15 - 1000;
    EXPECT_EQ(l.outerHeight, workArea.height() * 15);
    EXPECT_EQ(l.bar[1].top, bottom);
    EXPECT_EQ(l.pane[2].top, bottom + 90);
    EXPECT_EQ(l.pane[0].height, bottom + 90 - 80 - 840);
    // The next activation goes back to the stored fractions.
    window->Form_Activate();
    // A drag does not change the fractions in the state, so activation computes the first layout
    // again.
    EXPECT_EQ(l.pane[0], (TwipRect { 0, 840, 8360, 2450 }));
    EXPECT_EQ(l.bar[1].top, 3280);
}

TEST_F(MainWindow, InsideTheFrameEveryActivationLaysTheWindowOut)
{
    load({ { "A", "100", true, today, today } });
    startup::MDIfrmMain frame(state);
    // The fixture gives up its pointer, so window is null from here on and its helpers that use it
    // cannot be called. The test goes on with inner.
    frmMain *inner = window.release();
    frame.setMainWindow(inner);
    workArea = QRect(0, 0, 900, 640);
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Geometry settles through posted events, so this comparison and the next are retried while
    // the event loop runs.
    QTRY_COMPARE(frame.frameGeometry(), workArea);
    QTRY_COMPARE(inner->paneLayout().innerWidth, inner->width() * 15);
    const PaneLayout &l = inner->paneLayout();
    // The frame's own parts take room from the inner window, so the expected values are computed
    // from the size it got, with the same 40 twips on either side of the split.
    EXPECT_EQ(l.pane[0].width, int(std::nearbyint(l.innerWidth * 0.56f)) - 40);
    EXPECT_EQ(l.pane[2].top, int(std::nearbyint(l.innerHeight * 0.37f)) + 40);
    EXPECT_EQ(inner->tbsInfo()->currentIndex(), 0);
}

TEST_F(MainWindow, OnlyAReturnFromAnotherWindowShowsTheDownloadTab)
{
    load({ { "A", "100", true, today, today } });
    showWindow();
    // The scripted prompter opens no window and would leave the activation alone. This one shows
    // real boxes, so the main window loses the activation and gets it back.
    platform::WidgetPrompter boxes;
    boxes.setParentWindow(window.get());
    platform::Prompter &shown = boxes;
    // Closes the box or dialog the step opens, once it is the active window, and gives the
    // activation back to the main window as the desktop does.
    const auto answered = [this](const std::function<void()> &open) {
        // The opening step blocks until its box is closed, so a timer started beforehand closes it
        // from inside the box's event loop.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *shown = QApplication::activeWindow();
            // No active window means that the box is not up yet or that another application is in
            // front, so there is nothing to close.
            if (!shown || shown == window.get())
                return;
            if (auto *dialog = qobject_cast<QDialog *>(shown))
                dialog->reject();
        });
        closer.start();
        open();
        closer.stop();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    };

    struct Case
    {
        const char *why;
        std::function<void()> open;
        int tabAfter;
    };
    // Boxes shown by the prompter do not count as leaving the main window, so the tab stays at 1.
    // A dialog of the program and another application do count, and the return goes to tab 0.
    const Case cases[] = {
        { "the save question",
            [&] {
                state.prompter = &boxes;
                window->SauveChange(0);
                // Put back at once: boxes is local to the test, while the state and the window
                // outlive it.
                state.prompter = &prompter;
            },
            1 },
        { "an error box", [&] { shown.message(QStringLiteral("errPicMenu: 7 Out of memory")); }, 1 },
        { "an input box", [&] { shown.input(QStringLiteral("Nom?")); }, 1 },
        { "a dialog of the program",
            [&] {
                QDialog dialog(window.get());
                dialog.exec();
            },
            0 },
        { "another application",
            [&] {
                QApplication::setActiveWindow(nullptr);
                QTRY_VERIFY(!window->isActiveWindow());
            },
            0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts away from the download tab, so a 0 afterwards can only come from the
        // activation.
        window->tbsInfo()->setCurrentIndex(1);
        answered(c.open);
        EXPECT_EQ(window->tbsInfo()->currentIndex(), c.tabAfter);
    }
}

TEST_F(MainWindow, ActivationFollowsAWorkAreaBesideATaskBar)
{
    load({ { "A", "100", true, today, today } });
    workArea = QRect(40, 0, 960, 600); // a task bar of 40 pixels on the left
    window->show();
    const QMargins frame = frameMargins();
    window->Form_Activate();
    // The window's outer edges cover the work area: left 600 twips, the rest of the screen wide.
    EXPECT_EQ(window->frameGeometry(), workArea);
    EXPECT_EQ(window->paneLayout().innerWidth, (960 - frame.left() - frame.right()) * 15);
    // The outer width is that of the work area, 960 x 15 = 14400 twips. The inner width above is
    // smaller by the frame's two sides.
    EXPECT_EQ(window->paneLayout().outerWidth, 960 * 15);
}

} // namespace
} // namespace workspace
