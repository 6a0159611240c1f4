// The transfer beside the main window, over a real frmMain on a small store: what a transfer locks
// and gives back, the close refused while it runs, the download tab and its options in place, the
// options at load, and the catalogue ticks the update steps read.
#include "app/transferpanel.h"

#include "dbase/connection.h"
#include "files.h"
#include "printers.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "storefixture.h"
#include "workspace/treekeys.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/frmmain.h"
#include "workspace/ui/workspacetree.h"
#include "workspace/workspacemodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using storefixture::Catalogue;
using storefixture::List;
using transfer::DownloadOptions;

// Read once, so the dates in the store all count from the same day even if the run passes
// midnight.
const QDate today = QDate::currentDate();

// The constructor prepares only the state and the prompter; the store, the panel and the window
// wait for load(), so that each test picks its mode first.
class PanelOverWindow : public testing::Test
{
protected:
    PanelOverWindow() { storefixture::setUpState(state, prompter); }

    // Returns void because the ASSERT macros leave the function with a plain return.
    void load(bool updateMode = false)
    {
        // Set first, so that the store, the panel and Form_Load() all start with the mode in
        // place.
        state.gbUpdateMode = updateMode;
        QString error;
        // The lists and the catalogues each get one row whose two dates are equal and one whose
        // second date is empty.
        ASSERT_TRUE(store.load({ { QStringLiteral("A list"), QStringLiteral("A10"), true, today.addDays(-5),
                                     today.addDays(-5), QStringLiteral("GRA") },
                                   { QStringLiteral("B list"), QStringLiteral("B20"), true, today.addDays(-3),
                                       {}, QStringLiteral("GRB") } },
            { { QStringLiteral("1"), QStringLiteral("Brakes"), true, today.addDays(-1), {} },
                { QStringLiteral("2"), QStringLiteral("Axles"), true, today.addDays(-9),
                    today.addDays(-9) } },
            state, &error))
            << error.toStdString();
        ASSERT_TRUE(prg.isValid());
        // The order of the rows matters: the first version is expected in the catalogue program's
        // caption, the second in the accounting program's.
        testsupport::writeTable(prg.filePath(QStringLiteral("QDVERS.DBF")),
            { { QStringLiteral("QDVERSION"), 'C', 10, 0 } },
            { { dbase::Value(QStringLiteral("5.1")) }, { dbase::Value(QStringLiteral("2.0")) } });
        auto connection = dbase::Connection::open(prg.path());
        ASSERT_TRUE(connection);
        state.gcnPrg = std::move(*connection);

        // The order is fixed by what each step needs: the panel fills the services the window is
        // built from, the configuration panel and attach() need the window, and Form_Load() runs
        // once all are joined.
        panel = std::make_unique<app::TransferPanel>(state, model, QString(), app::TransferPanel::Hooks {});
        workspace::FrmMainServices services;
        panel->addServices(services);
        window = std::make_unique<workspace::frmMain>(state, model, std::move(services));
        window->setConfigPanel(new workspace::ConfigPanel(*window, state));
        panel->attach(*window);
        window->Form_Load();
    }

    // Whether each control a transfer locks is enabled, in the order of the locking.
    std::vector<bool> lockedControls() const
    {
        // Twelve values: the seven strip buttons, then the catalogue tabs, the shown catalogue
        // tree, the list tabs, the shown list tree and the configuration frame.
        std::vector<bool> enabled;
        for (int i = 0; i < 7; ++i)
            enabled.push_back(window->picMenu(i)->isEnabled());
        enabled.push_back(window->tbsCat()->isEnabled());
        enabled.push_back(window->tvwCat(model.intCatTab())->isEnabled());
        enabled.push_back(window->tbsList()->isEnabled());
        enabled.push_back(window->tvwList(model.intListTab())->isEnabled());
        enabled.push_back(window->configPanel()->picFrame()->isEnabled());
        return enabled;
    }

    // Members are destroyed in reverse order, so the window goes first and the panel next, while
    // the model, the store and the state they were built on still exist.
    testsupport::ScriptedPrompter prompter;
    startup::AppState state;
    storefixture::Store store;
    QTemporaryDir prg;
    workspace::WorkspaceModel model;
    std::unique_ptr<app::TransferPanel> panel;
    std::unique_ptr<workspace::frmMain> window;
};

TEST_F(PanelOverWindow, ATransferLocksTheWindowAndGivesItBack)
{
    struct Case
    {
        bool updateMode;
        std::vector<bool> whileLocked;
    };
    const std::vector<bool> stripOn(7, true), stripOff(7, false), restOff(5, false);
    // Both expectations come to twelve times false, seven for the strip and five for the rest. The
    // modes differ in what unlocking must give back, hence the snapshot taken in each case.
    std::vector<bool> normal = stripOff, update = stripOff;
    normal.insert(normal.end(), restOff.begin(), restOff.end());
    update.insert(update.end(), restOff.begin(), restOff.end()); // the strip stays as update mode left it
    for (const Case &c : { Case { false, normal }, Case { true, update } }) {
        SCOPED_TRACE(c.updateMode ? "update mode" : "normal mode");
        // The second case builds again over the same fixture: the window and the panel go before
        // the state is closed, and load() then makes new ones. In the first case both pointers are
        // still null and the resets do nothing.
        window.reset();
        panel.reset();
        state.close();
        load(c.updateMode);
        const std::vector<bool> before = lockedControls();
        panel->lockWindow(c.updateMode);
        EXPECT_EQ(lockedControls(), c.whileLocked);
        panel->unlockWindow(c.updateMode);
        EXPECT_EQ(lockedControls(), before);
        // The trees that are not shown are left alone.
        EXPECT_TRUE(window->tvwList(1)->isEnabled());
    }
}

TEST_F(PanelOverWindow, TheCloseIsRefusedWhileATransferRuns)
{
    load();
    // Set on the transfer's own model; the next check shows that it reaches the WorkspaceModel the
    // window reads.
    panel->transferModel().setTransferRunning(true);
    EXPECT_TRUE(model.transferRunning());
    EXPECT_TRUE(window->Form_QueryUnload()); // cancelled, asking nothing
    // Form_QueryUnload() returns true here and again below, so only the count of questions tells
    // the refusal during a transfer from the clerk's No.
    EXPECT_TRUE(prompter.asked().empty());

    panel->transferModel().setTransferRunning(false);
    // The answer is scripted before the call that asks for it.
    prompter.expectMessage(platform::Prompter::Answer::No);
    EXPECT_TRUE(window->Form_QueryUnload()); // the quit question, answered No
    EXPECT_EQ(prompter.asked().size(), 1u);
}

TEST_F(PanelOverWindow, TheDownloadTabAndItsOptionsAreOnTheFirstPage)
{
    load();
    QWidget *page = window->downloadTab();
    EXPECT_EQ(window->tbsInfo()->indexOf(page), 0);
    auto *button = page->findChild<QPushButton *>(QStringLiteral("cmdOK"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), state.str(96));
    for (int i = 0; i < DownloadOptions::count; ++i) {
        auto *box = page->findChild<QCheckBox *>(QStringLiteral("chkMAJ(%1)").arg(i));
        ASSERT_NE(box, nullptr) << i;
        EXPECT_TRUE(box->isEnabled()) << i;
    }
    // SetupEnv at load: the installed versions after the store programs' names.
    EXPECT_EQ(panel->options().caption(DownloadOptions::catalogueProgram), QStringLiteral("Dexalon 5.1"));
    EXPECT_TRUE(
        panel->options().caption(DownloadOptions::accountingProgram).endsWith(QStringLiteral(" 2.0")));
    // The same version as in the accounting caption, read from the array itself: second row,
    // second column.
    EXPECT_EQ(panel->transferModel().astrVersions[1][1], QStringLiteral("2.0"));
}

// The clerk's click, press and release over the box of a shown window: the box takes the press and
// the focus, its release ticks it, and only then does the focus move on to the list tree.
TEST_F(PanelOverWindow, AClickTicksTheChoiceAndHandsTheFocusToTheListTree)
{
    load();
    window->show();
    QApplication::setActiveWindow(window.get());
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The boxes lie on page 0, which must be the current one for them to be visible and take the
    // click.
    window->tbsInfo()->setCurrentIndex(0);
    QWidget *page = window->downloadTab();
    for (int i : { DownloadOptions::selectedLists, DownloadOptions::indexArchive }) {
        SCOPED_TRACE(i);
        auto *box = page->findChild<QCheckBox *>(QStringLiteral("chkMAJ(%1)").arg(i));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        // Polls rather than checks once, because the focus may move only after the click has been
        // handled.
        QTRY_COMPARE(QApplication::focusWidget(), window->tvwList(model.intListTab()));
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(panel->options().ticked(i));
        // The second click unticks the box, and the focus must go to the list tree this time too.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QTRY_COMPARE(QApplication::focusWidget(), window->tvwList(model.intListTab()));
        EXPECT_FALSE(panel->options().ticked(i));
    }

    // The third choice ends with the focus in its search text, so the clerk types the text next.
    auto *box = page->findChild<QCheckBox *>(QStringLiteral("chkMAJ(2)"));
    auto *text = page->findChild<QLineEdit *>(QStringLiteral("txtExpList"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QTRY_COMPARE(QApplication::focusWidget(), text);
    // Gives a late focus change time to arrive; the check is then repeated to show that the focus
    // stays in the text.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::focusWidget(), text);
    EXPECT_TRUE(text->isEnabled());
    // Typed in lower case and expected back in capitals, so the check covers the conversion as
    // well as the typing.
    QTest::keyClicks(text, QStringLiteral("freins"));
    EXPECT_EQ(panel->options().searchText(), QStringLiteral("FREINS"));
}

TEST_F(PanelOverWindow, UpdateModeDisablesTheOptionsAndTheEndEnablesThem)
{
    load(true);
    for (int i = 0; i < DownloadOptions::count; ++i)
        EXPECT_FALSE(panel->options().enabled(i)) << i;
    // Called on the loaded window, so the choices must come back without another load.
    panel->enableDownloadChoices();
    for (int i = 0; i < DownloadOptions::count; ++i)
        EXPECT_TRUE(panel->options().enabled(i)) << i;
}

TEST_F(PanelOverWindow, TheStepsReadTheCatalogueTicksOfTheActivatedTree)
{
    load();
    workspace::WorkspaceTree *tree = window->tvwCat(0);
    QTreeWidgetItem *brakes = tree->nodeByKey(workspace::catalogueKey(QStringLiteral("1")));
    QTreeWidgetItem *axles = tree->nodeByKey(workspace::catalogueKey(QStringLiteral("2")));
    ASSERT_NE(brakes, nullptr);
    ASSERT_NE(axles, nullptr);
    // setTicked() blocks the tree's signals, so no nodeTicked() handler hears of these ticks: the
    // answers below must come from the boxes themselves.
    tree->setTicked(brakes, true);
    tree->setTicked(axles, false);
    EXPECT_EQ(panel->catalogueTicked(QStringLiteral("1")), std::optional<bool>(true));
    EXPECT_EQ(panel->catalogueTicked(QStringLiteral("2")), std::optional<bool>(false));
    // No catalogue 77 was loaded. An unknown code gives an empty optional, which is distinct from
    // the false of an unticked catalogue.
    EXPECT_EQ(panel->catalogueTicked(QStringLiteral("77")), std::nullopt);
    // The two price lists that load() put in the store.
    EXPECT_EQ(panel->glListCount(), 2);
}

} // namespace
