// The main window's button strip driven by mouse presses and releases on its buttons, offscreen, over
// a small store: the pending-edit guard of a press, the pressed border, the commands each button
// runs, the selection of lists by name, the focus afterwards and the strip's pointer. Also the
// configuration panel's reach when its pane is short.
#include "workspace/ui/frmmain.h"
#include "workspace/workspacemodel.h"

#include "dbase/recordset.h"
#include "resources/cursors.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/pricetables.h"
#include "storefixture.h"
#include "workspace/treekeys.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/workspacetree.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

namespace workspace {
namespace {

using storefixture::List;
using Answer = platform::Prompter::Answer;
namespace px = startup::prixlist;

const QDate today = QDate::currentDate();

// Answers from the script, and lets a test look at the window while the input box is open.
class ProbePrompter final : public platform::Prompter
{
public:
    Answer message(const QString &text, const QString &title, Buttons buttons, Icon icon) override
    {
        return script.message(text, title, buttons, icon);
    }
    std::optional<QString> input(
        const QString &prompt, const QString &title, const QString &defaultText) override
    {
        if (duringInput)
            duringInput();
        return script.input(prompt, title, defaultText);
    }

    testsupport::ScriptedPrompter script;
    std::function<void()> duringInput;
};

// Lists in every state: two current (tree 0 only), two to update (trees 0 and 1), one to come
// (trees 0 and 2) and one not activated (tree 3). The descriptions test the name rule: "abc" is
// stored in lower case, one description is empty.
const std::vector<List> storeLists = {
    { "ABC", "101", true, today.addDays(-5), today.addDays(-5) },
    { "XAB", "102", true, today.addDays(-5), QDate() },
    { "", "103", true, today.addDays(-5), today.addDays(-5) },
    { "abc", "104", true, today.addDays(-5), QDate() },
    { "ABD", "105", true, today.addDays(9), QDate() },
    { "ZZZ", "106", false, today, today },
};

class Strip : public ::testing::Test
{
protected:
    Strip() { storefixture::setUpState(state, prompter); }

    void load(bool withPanel = true)
    {
        QString error;
        ASSERT_TRUE(store.load(storeLists, {}, state, &error)) << error.toStdString();
        FrmMainServices services;
        const auto command = [this](const char *name) {
            return [this, name]() -> platform::Result<void> {
                calls << QLatin1String(name);
                shownTab = window->tbsInfo()->currentIndex();
                if (failingCommand == QLatin1String(name))
                    return platform::makeError(
                        platform::Error::Code::Failed, QStringLiteral("Out of memory"));
                return {};
            };
        };
        services.mpActivate = command("MPActivate");
        services.mpDesactivate = command("MPDesactivate");
        services.menuAssocier = command("MenuAssocier");
        services.showPartsDialog = command("frmStock");
        services.showOptions = command("frmOptions");
        services.workArea = [this] { return workArea; };
        window = std::make_unique<frmMain>(state, model, std::move(services));
        if (withPanel) {
            panel = new ConfigPanel(*window, state);
            window->setConfigPanel(panel);
        }
        window->Form_Load();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->Form_Activate();

        dbase::Recordset &rs = *state.grsPrixList;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            fichierAt[rs.absolutePosition() - 1] = rs.value(px::Fichier).toString().trimmed();
        rs.moveFirst();
    }

    void press(int button) { QTest::mousePress(window->picMenu(button), Qt::LeftButton, {}, QPoint(4, 4)); }
    void release(int button)
    {
        QTest::mouseRelease(window->picMenu(button), Qt::LeftButton, {}, QPoint(4, 4));
    }
    void click(int button)
    {
        press(button);
        release(button);
    }

    QFrame::Shape border(int button) const
    {
        return qobject_cast<QFrame *>(window->picMenu(button))->frameShape();
    }

    // The file codes of the ticked nodes of a list tree, and those the selection table records.
    std::set<QString> tickedIn(int tree) const
    {
        std::set<QString> codes;
        WorkspaceTree *t = window->tvwList(tree);
        for (int n = 1; n <= t->nodeCount(); ++n)
            if (WorkspaceTree::ticked(t->node(n)))
                codes.insert(fichierAt.at(positionFromKey(WorkspaceTree::key(t->node(n)))));
        return codes;
    }
    std::set<QString> recorded() const
    {
        std::set<QString> codes;
        for (const auto &row : model.gaListes)
            if (!row[0].isEmpty())
                codes.insert(row[0]);
        return codes;
    }
    int positionOf(const char *fichier) const
    {
        for (const auto &[position, code] : fichierAt)
            if (code == QLatin1String(fichier))
                return position;
        return -1;
    }
    QTreeWidgetItem *nodeOf(int tree, const char *fichier) const
    {
        return window->tvwList(tree)->nodeByKey(listKey(positionOf(fichier)));
    }
    // Ticks lists as a rebuild restores them from the selection table.
    void preTick(std::initializer_list<const char *> codes)
    {
        for (const char *code : codes)
            model.gaListes[std::size_t(positionOf(code))][0] = QLatin1String(code);
        window->SetupCat();
        window->SetupList();
    }

    // The clerk's click on a node's check box.
    void clickBox(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, storefixture::checkBoxCentre(tree, item));
    }

    startup::AppState state;
    workspace::WorkspaceModel model;
    ProbePrompter prompter;
    storefixture::Store store;
    std::unique_ptr<frmMain> window;
    ConfigPanel *panel = nullptr;
    std::map<int, QString> fichierAt;
    QStringList calls;
    int shownTab = -1;
    QString failingCommand;
    QRect workArea { 0, 0, 1000, 700 };
};

// ---- Press, release and the commands ----

TEST_F(Strip, EachButtonRunsItsCommandOnReleaseWithThePressedBorderBetween)
{
    load();
    struct Case
    {
        int button;
        const char *command;
    };
    const Case cases[] = { { 1, "MPActivate" }, { 2, "frmStock" }, { 3, "frmOptions" },
        { 4, "MPDesactivate" }, { 5, "MenuAssocier" }, { 6, "MenuAssocier" } };
    window->tbsList()->setCurrentIndex(1); // the focus goes back to the tree shown, not to tree 0
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        calls.clear();
        window->tbsInfo()->setCurrentIndex(1);
        press(c.button);
        EXPECT_EQ(border(c.button), QFrame::Panel);
        EXPECT_TRUE(calls.isEmpty()) << "nothing runs on the press";
        EXPECT_EQ(window->picMenu(c.button), QApplication::focusWidget())
            << "the pressed button takes the focus";
        release(c.button);
        EXPECT_EQ(border(c.button), QFrame::NoFrame);
        EXPECT_EQ(calls, QStringList { QLatin1String(c.command) });
        EXPECT_EQ(QApplication::focusWidget(), window->tvwList(1));
        // The part-number dialog opens over the parts tab; the others leave the tab alone.
        EXPECT_EQ(shownTab, c.button == 2 ? 3 : 1);
        EXPECT_EQ(window->tbsInfo()->currentIndex(), c.button == 2 ? 3 : 1);
    }
    EXPECT_TRUE(prompter.script.asked().empty());
}

TEST_F(Strip, APressWithAnEditPendingOnlySettlesTheEdit)
{
    load();
    window->model().setLngChange(1);
    prompter.script.expectMessage(Answer::No); // revert
    press(3);
    EXPECT_EQ(prompter.script.texts(), QStringList { state.str(61) });
    EXPECT_EQ(window->model().lngChange(), 0);
    EXPECT_EQ(border(3), QFrame::NoFrame) << "no pressed look";
    EXPECT_TRUE(calls.isEmpty());
    // A release that still reaches the button runs its command, as any release does.
    release(3);
    EXPECT_EQ(calls, QStringList { QStringLiteral("frmOptions") });

    // Batch activations pending: the same question, and again nothing runs on the press.
    prompter.script.clear();
    calls.clear();
    window->model().setLngChange(3);
    prompter.script.expectMessage(Answer::Yes);
    press(1);
    EXPECT_EQ(prompter.script.texts(), QStringList { state.str(61) });
    EXPECT_EQ(window->model().lngChange(), 0);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Strip, AFailedCommandIsReportedAndTheFocusStillReturns)
{
    load();
    failingCommand = QStringLiteral("frmStock");
    prompter.script.expectMessage(Answer::Ok);
    click(2);
    EXPECT_EQ(prompter.script.texts(), QStringList { QStringLiteral("errPicMenu: 51 Out of memory") });
    EXPECT_EQ(prompter.script.asked()[0].title, state.str(0));
    EXPECT_EQ(QApplication::focusWidget(), window->tvwList(0));
    EXPECT_EQ(border(2), QFrame::NoFrame);

    // The selection by name over a closed recordset: reported, and the panel comes back bound.
    prompter.script.clear();
    state.grsPrixList->close();
    prompter.script.expectInput(QStringLiteral("*"));
    prompter.script.expectMessage(Answer::Ok);
    click(0);
    ASSERT_EQ(prompter.script.asked().size(), 2u);
    EXPECT_EQ(prompter.script.asked()[1].text,
        QStringLiteral("errPicMenu: 3704 Operation is not allowed when the object is closed."));
    EXPECT_FALSE(panel->picFrame()->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), window->tvwList(0));
}

TEST_F(Strip, DisabledButtonsOfTheUpdateModeDoNothing)
{
    state.gbUpdateMode = true;
    load();
    for (int button = 0; button < 7; ++button) {
        click(button);
        EXPECT_EQ(border(button), QFrame::NoFrame);
    }
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(prompter.script.asked().empty()) << "no input box either";
}

// ---- Selection by name ----

TEST_F(Strip, SelectionByNameTicksTheListsOfTheShownTreeWhoseNameHoldsTheAnswer)
{
    struct Case
    {
        const char *name;
        int tree;
        std::optional<QString> answer;
        std::set<QString> ticked; // in the tree shown
        std::set<QString> recorded; // in the selection table
    };
    // 105 (to come) and 106 (not activated) start ticked.
    const Case cases[] = {
        { "star ticks the whole tree", 0, QStringLiteral("*"), { "101", "102", "103", "104", "105" },
            { "101", "102", "103", "104", "105", "106" } },
        { "empty answer unticks the whole tree", 0, QString(), {}, { "106" } },
        { "cancelled box unticks the whole tree", 0, std::nullopt, {}, { "106" } },
        // "ab" becomes "AB": held anywhere in ABC, XAB and ABD; never in "abc", never in an empty name.
        { "lower-case answer upper-cased", 0, QStringLiteral("ab"), { "101", "102", "105" },
            { "101", "102", "105", "106" } },
        { "case-sensitive", 0, QStringLiteral("bc"), { "101", "105" }, { "101", "105", "106" } },
        { "no match leaves the ticks", 0, QStringLiteral("Q"), { "105" }, { "105", "106" } },
        // The to-update tree holds 102 and 104 only: the lists of other trees keep what they had.
        { "only the shown tree", 1, QStringLiteral("*"), { "102", "104" }, { "102", "104", "105", "106" } },
        { "only the shown tree, emptied", 1, QString(), {}, { "105", "106" } },
        { "the not-activated tree", 3, QString(), {}, { "105" } },
    };
    load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (auto &row : model.gaListes)
            row[0].clear();
        preTick({ "105", "106" });
        window->tbsList()->setCurrentIndex(c.tree);
        prompter.script.clear();
        prompter.script.expectInput(c.answer);
        click(0);
        EXPECT_TRUE(prompter.script.allAnswered());
        EXPECT_EQ(tickedIn(c.tree), c.ticked);
        EXPECT_EQ(recorded(), c.recorded);
    }
    const auto &asked = prompter.script.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].isInput);
    EXPECT_EQ(asked[0].text, state.str(135) + QLatin1Char('\n') + state.str(136));
    EXPECT_EQ(asked[0].title, state.str(0));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Strip, SelectionByNameHidesAndUnbindsThePanelWhileAskingAndComesBackOnTheSelectedList)
{
    load();
    // The clerk is on 102; the walk passes over every list of the tree.
    WorkspaceTree *tree = window->tvwList(0);
    QTreeWidgetItem *selected = nodeOf(0, "102");
    tree->setCurrentItem(selected);
    window->NodeClick(0, selected);
    ASSERT_EQ(panel->txtConfig(px::Desc)->text(), QStringLiteral("XAB"));

    bool frameShown = true;
    int boundWhileAsking = 0;
    prompter.duringInput = [&] {
        frameShown = !panel->picFrame()->isHidden();
        boundWhileAsking = panel->boundField(px::Desc);
    };
    prompter.script.expectInput(QStringLiteral("*"));
    click(0);
    EXPECT_FALSE(frameShown);
    EXPECT_EQ(boundWhileAsking, -1);
    EXPECT_FALSE(panel->picFrame()->isHidden());
    EXPECT_EQ(panel->boundField(px::Desc), px::Desc);
    EXPECT_EQ(QApplication::focusWidget(), tree);
    EXPECT_EQ(panel->txtConfig(px::Desc)->text(), QStringLiteral("XAB"));
    EXPECT_EQ(state.grsPrixList->value(px::Fichier).toString().trimmed(), QStringLiteral("102"));

    // No node selected: the panel stays on the list it showed, not on the tree's last list.
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    state.grsPrixList->moveFirst();
    window->MPSetupConfig(true);
    const QString before = panel->txtConfig(px::Fichier)->text();
    prompter.script.expectInput(QString());
    click(0);
    EXPECT_EQ(panel->txtConfig(px::Fichier)->text(), before);
}

TEST_F(Strip, TicksOfTheSelectionAreNotTheClerksYetTheClerkCanUndoThem)
{
    load();
    prompter.script.expectInput(QStringLiteral("*"));
    click(0);
    ASSERT_TRUE(WorkspaceTree::ticked(nodeOf(0, "101")));
    // The clerk's untick of one of them reaches the selection table.
    clickBox(window->tvwList(0), nodeOf(0, "101"));
    EXPECT_FALSE(WorkspaceTree::ticked(nodeOf(0, "101")));
    EXPECT_EQ(recorded(), (std::set<QString> { "102", "103", "104", "105" }));
    // And the next rebuild shows the ticks the table holds.
    window->SetupCat();
    window->SetupList();
    EXPECT_EQ(tickedIn(0), (std::set<QString> { "102", "103", "104", "105" }));
}

// ---- Pointer ----

TEST_F(Strip, EveryButtonShowsTheHandWithItsHotSpotOnTheFingertip)
{
    load(false);
    for (int button = 0; button < 7; ++button) {
        const QCursor cursor = window->picMenu(button)->cursor();
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << button;
        EXPECT_EQ(cursor.hotSpot(), QPoint(12, 1)) << button;
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << button;
    }
    // The hot spot is the topmost point of the picture: the raised finger's tip.
    const QImage hand = resources::pointingHandImage();
    ASSERT_EQ(hand.size(), QSize(32, 32));
    EXPECT_GT(qAlpha(hand.pixel(12, 1)), 0);
    int topmost = -1;
    for (int y = 0; y < 32 && topmost < 0; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(hand.pixel(x, y)) > 0) {
                topmost = y;
                EXPECT_LE(std::abs(x - 12), 1) << "the tip lies at the hot spot's column";
                break;
            }
    EXPECT_EQ(topmost, 1);
}

// ---- The configuration panel in a short pane ----

TEST_F(Strip, TheWholeConfigurationPanelIsReachableInAShortPane)
{
    struct Case
    {
        int windowHeight;
        float heightFraction;
        bool scrolls;
    };
    const Case cases[] = { { 800, 0.55f, true }, { 1000, 0.2f, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowHeight);
        workArea = QRect(0, 0, 1200, c.windowHeight);
        state.gsngHeight = c.heightFraction;
        load();
        window->tbsInfo()->setCurrentIndex(1);
        auto *area = window->findChild<QScrollArea *>();
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(area->widget(), panel);
        // The scroll area takes the panel's size once the layout requests posted by the tab change
        // are handled.
        static_cast<void>(
            QTest::qWaitFor([&] { return (area->verticalScrollBar()->maximum() > 0) == c.scrolls; }));
        EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, c.scrolls);
        // The last control of the frame can be brought into view.
        QWidget *last = panel->optDe(2);
        const auto lastInView = [&] {
            area->ensureWidgetVisible(last);
            const QRect inViewport(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
            return area->viewport()->rect().contains(inViewport);
        };
        static_cast<void>(QTest::qWaitFor(lastInView));
        EXPECT_TRUE(lastInView());
        panel = nullptr;
        window.reset();
    }
}

} // namespace
} // namespace workspace
