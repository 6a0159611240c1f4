// The workspace actions, the keys and the bulletins as the clerk reaches them in the main window:
// the strip's buttons over a small store, the dialogs answered while they are shown, the tables read
// back from disk afterwards.
#include "workspace/ui/frmmain.h"
#include "workspace/workspacemodel.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "files.h"
#include "parts/ui/partssearchpanel.h"
#include "platform/drivemap.h"
#include "printers.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/pricetables.h"
#include "storefixture.h"
#include "workspace/treekeys.h"
#include "workspace/ui/bulletinview.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/frmmainactions.h"
#include "workspace/ui/workspacetree.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace workspace {
namespace {

using storefixture::Catalogue;
using storefixture::List;
using Answer = platform::Prompter::Answer;

// Read once, so the fixture's rows share one date even if a run passes midnight. It has to stand
// above storeLists: objects of one source file are initialised in the order they are written.
const QDate today = QDate::currentDate();

// Lists by DESC: two activated (one filed under catalogue 7), one not activated, one whose UTILISER
// is empty.
const std::vector<List> storeLists = {
    { "ALPHA", "101", true, today.addDays(-5), today.addDays(-5), "AB", "", "7;" },
    { "BETA", "102", true, today.addDays(-5), today.addDays(-5), "CD" },
    { "GAMMA", "103", false, today, today },
    { "OMEGA", "104", std::nullopt, today, today },
};
// Code 7 matches the "7;" held by ALPHA, so this catalogue starts with exactly one list under it;
// the dissociation test relies on that being its last one.
const std::vector<Catalogue> storeCatalogues = { { "7", "Sept", true, today, today } };

// Takes the place of the real opener so that F1 starts no browser. The window owns the recorder,
// so the addresses go into a list of the fixture's, held by reference, where a test can read them.
class UrlRecorder final : public UrlOpener
{
public:
    explicit UrlRecorder(QStringList &opened)
        : m_opened(opened)
    {
    }
    bool openUrl(const QString &address) override
    {
        m_opened << address;
        return true;
    }

private:
    QStringList &m_opened;
};

// A test first changes whatever the window must see at start, such as state.giLang or
// state.driveMap, then calls load(), then drives the window with real mouse and key events.
// Results are read from the window and, for tables, from disk.
class WindowActions : public ::testing::Test
{
protected:
    WindowActions() { storefixture::setUpState(state, prompter); }

    // May be called again in one test once window.reset() has destroyed the previous window. It
    // returns void because ASSERT_TRUE needs that; a failed assertion leaves load() only, and the
    // calling test goes on.
    void load()
    {
        QString error;
        ASSERT_TRUE(store.load(storeLists, storeCatalogues, state, &error)) << error.toStdString();
        FrmMainServices services;
        // A fixed work area keeps the geometry tests independent of the screen they run on.
        services.workArea = [] { return QRect(0, 0, 1000, 700); };
        services.fullConversion = [this] { conversions++; };
        window = std::make_unique<frmMain>(state, model, std::move(services));
        // Built anew on each load, so a test must take its controls from panel after load(); those
        // taken earlier belong to the previous panel.
        panel = new ConfigPanel(*window, state);
        window->setConfigPanel(panel);
        window->actions().setUrlOpener(std::make_unique<UrlRecorder>(opened));
        window->Form_Load();
        window->show();
        QApplication::setActiveWindow(window.get());
        // Key events and focus changes behave as for a clerk only in an active window, so the
        // tests wait for it here instead of assuming that show() was enough.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->Form_Activate();
    }

    // A list's field as PRIXLIST holds it on disk.
    dbase::Value stored(const char *fichier, int position) const
    {
        // Reads through a connection of its own, opened at each call, so the value comes from the
        // table and not from what the window or the model holds in memory.
        auto connection = dbase::Connection::open(store.path());
        auto rs = (*connection)->openRecordset(QStringLiteral("SELECT * FROM PRIXLIST"));
        for ((*rs)->moveFirst(); !(*rs)->eof(); (*rs)->moveNext()) {
            // dBASE text fields are padded with blanks to their full width, so "101" matches only
            // once the stored code is trimmed.
            if ((*rs)->value(startup::prixlist::Fichier).toString().trimmed() == QLatin1String(fichier))
                return (*rs)->value(position);
        }
        // ASSERT cannot be used in a function that returns a value; this marks the test as failed
        // and lets it continue with an empty value.
        ADD_FAILURE() << "no list " << fichier;
        return {};
    }
    QString storedText(const char *fichier, int position) const
    {
        // A null field and a blank one both give an empty string, so a test expecting QString()
        // accepts either.
        const dbase::Value v = stored(fichier, position);
        return v.isNull() ? QString() : v.toString().trimmed();
    }

    // The node of a list in a tree; the lists sort by DESC, so their positions are those of
    // storeLists.
    QTreeWidgetItem *listNode(int tree, const char *fichier) const
    {
        // Turns the file code into a position and the position into a key: "103" is the third
        // entry, position 2, so listKey(2) is looked up. Null means that the tree does not hold
        // the list, which the tests use to show that a list has left a tree.
        for (std::size_t position = 0; position < storeLists.size(); ++position) {
            if (storeLists[position].fichier == QLatin1String(fichier))
                return window->tvwList(tree)->nodeByKey(listKey(int(position)));
        }
        return nullptr;
    }

    void clickStrip(int button)
    {
        // The click is delivered directly and returns only when its handler has. Answers to
        // questions asked on the way must therefore be queued, or a dialog timer started, before
        // this call.
        QTest::mouseClick(window->picMenu(button), Qt::LeftButton, {}, QPoint(4, 4));
    }
    void clickBox(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // Item views take their mouse events through the viewport, so positions are in its
        // coordinates and the events go there, not to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, storefixture::checkBoxCentre(tree, item));
    }
    void clickText(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // Aims 20 pixels inside the item's right edge, away from the check box on the left, so the
        // click selects without ticking. An item under a collapsed parent has an empty rectangle,
        // so the parent must be expanded first.
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 20, r.center().y()));
    }

    // Runs `answer` on every modal dialog named `name` that opens while `action` runs, in turn.
    int whileDialogs(
        const char *name, const std::function<void(QDialog &)> &answer, const std::function<void()> &action)
    {
        // Counts the calls of `answer`, one for each dialog provided that `answer` closes it; a
        // dialog left open would be answered and counted again at the next tick.
        int shown = 0;
        QTimer timer;
        timer.setInterval(5);
        // `action` is blocked inside the dialog's own event loop, and that loop is what fires this
        // timer. The lambda thus runs while the dialog is up, though the calling code has not
        // moved on.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Passes over ticks with no modal dialog, with one of another name, or with one not on
            // screen, such as a dialog already closed that has not yet returned.
            if (!dialog || dialog->objectName() != QLatin1String(name) || !dialog->isVisible())
                return;
            ++shown;
            answer(*dialog);
        });
        timer.start();
        action();
        timer.stop();
        return shown;
    }

    // The state, model, prompter and store are declared before the window, so the window is
    // destroyed before them.
    startup::AppState state;
    WorkspaceModel model;
    testsupport::ScriptedPrompter prompter;
    storefixture::Store store;
    std::unique_ptr<frmMain> window;
    ConfigPanel *panel = nullptr;
    QStringList opened;
    int conversions = 0;
};

// ---- The strip's actions ----

TEST_F(WindowActions, ActivationAsksThroughTheQuestionBoxAndWritesTheTickedLists)
{
    load();
    window->tbsList()->setCurrentIndex(3); // the lists not activated
    WorkspaceTree *tree = window->tvwList(3);
    // GAMMA holds false in UTILISER and OMEGA holds nothing; both must be found here, so an empty
    // field counts as not activated.
    for (const char *fichier : { "103", "104" }) {
        QTreeWidgetItem *node = listNode(3, fichier);
        ASSERT_NE(node, nullptr) << fichier;
        clickBox(tree, node);
    }
    prompter.expectMessage(Answer::Yes); // string 61
    // In the order the boxes ask: matrix, supplier, then the group codes of 103 and 104. They are
    // typed in small letters and expected in capitals, "gc" as "GC", so the test also covers the
    // conversion.
    const QStringList typed = { "mat", "acme", "gc", "omg" };
    int next = 0;
    const int shown = whileDialogs(
        "frmQuestion",
        [&](QDialog &box) {
            // value() gives an empty string past the end of the list, so an unexpected fifth box
            // is still answered and shows up as a wrong count rather than as a crash.
            box.findChild<QLineEdit *>(QStringLiteral("txtQuestion"))->setText(typed.value(next++));
            QTest::mouseClick(box.findChild<QLabel *>(QStringLiteral("lblBouton0")), Qt::LeftButton);
        },
        [&] { clickStrip(1); });

    EXPECT_EQ(shown, 4); // matrix and supplier once, a group code for each list
    EXPECT_TRUE(prompter.allAnswered());
    namespace px = startup::prixlist;
    EXPECT_EQ(stored("103", px::Utiliser), dbase::Value(true));
    EXPECT_EQ(storedText("103", px::CodeGro), QStringLiteral("GC"));
    EXPECT_EQ(stored("104", px::Utiliser), dbase::Value(true));
    EXPECT_EQ(storedText("104", px::CodeGro), QStringLiteral("OMG"));
    EXPECT_EQ(storedText("104", px::FicFamille), QStringLiteral("MAT"));
    EXPECT_EQ(storedText("104", px::Fournis), QStringLiteral("ACME"));
    // The trees were rebuilt: both lists have left the not-activated tree.
    EXPECT_EQ(listNode(3, "103"), nullptr);
    EXPECT_EQ(listNode(3, "104"), nullptr);
}

TEST_F(WindowActions, DeactivationFromTheListTreeTakesTheListOutOfItsCatalogue)
{
    load();
    WorkspaceTree *tree = window->tvwList(0);
    tree->setFocus();
    // Only ALPHA is ticked. BETA is just as activated and must stay so, which the check on 102
    // below confirms.
    clickBox(tree, listNode(0, "101"));
    clickStrip(4);
    namespace px = startup::prixlist;
    EXPECT_EQ(stored("101", px::Utiliser), dbase::Value(false));
    // The catalogue code was "7;" before the click; deactivating clears it along with UTILISER.
    EXPECT_EQ(storedText("101", px::Catno), QString());
    EXPECT_EQ(stored("102", px::Utiliser), dbase::Value(true));
    EXPECT_NE(listNode(3, "101"), nullptr);
}

TEST_F(WindowActions, DissociationFromACatalogueLeafAndTheCatalogueDialog)
{
    load();
    QTreeWidgetItem *catalogue = window->tvwCat(0)->nodeByKey(catalogueKey(QStringLiteral("7")));
    ASSERT_NE(catalogue, nullptr);
    ASSERT_EQ(catalogue->childCount(), 1);
    // The leaf has a place on screen, and can be clicked, only while its parent is expanded.
    window->tvwCat(0)->expandItem(catalogue);

    // The catalogue itself selected: the category dialog opens over the window, modal.
    clickText(window->tvwList(0), listNode(0, "102"));
    // Both selections count: the list comes from the list tree and the catalogue from the other
    // tree. The dialog's caption, BETA, shows which list it was opened for.
    clickText(window->tvwCat(0), catalogue);
    QString shownCaption;
    const int dialogs = whileDialogs(
        "frmCatalog",
        [&](QDialog &dialog) {
            // Copied while the dialog exists; once clickStrip returns it may be gone.
            shownCaption = dialog.windowTitle();
            QTest::mouseClick(
                dialog.findChild<QPushButton *>(QStringLiteral("CancelButton")), Qt::LeftButton);
        },
        [&] { clickStrip(5); });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shownCaption, QStringLiteral("BETA"));

    // The list under it selected: dissociated at once; No keeps the catalogue activated.
    catalogue = window->tvwCat(0)->nodeByKey(catalogueKey(QStringLiteral("7")));
    window->tvwCat(0)->expandItem(catalogue);
    clickText(window->tvwCat(0), catalogue->child(0));
    EXPECT_FALSE(window->picMenu(5)->isVisible());
    prompter.expectMessage(Answer::No); // string 129, the catalogue's last list
    clickStrip(6);
    EXPECT_TRUE(prompter.allAnswered());
    EXPECT_EQ(storedText("101", startup::prixlist::Catno), QString());
    // Losing its catalogue does not deactivate the list: only Catno is emptied.
    EXPECT_EQ(stored("101", startup::prixlist::Utiliser), dbase::Value(true));
    catalogue = window->tvwCat(0)->nodeByKey(catalogueKey(QStringLiteral("7")));
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->childCount(), 0);
}

// ---- The panel after the save question ----

TEST_F(WindowActions, AfterTheSaveQuestionThePanelShowsTheListClicked)
{
    namespace px = startup::prixlist;
    for (const Answer answer : { Answer::Yes, Answer::No }) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        // The window of the first pass must be gone before load() fills the store again; on the
        // first pass there is none and this does nothing.
        window.reset();
        load();
        window->tbsInfo()->setCurrentIndex(1);
        WorkspaceTree *tree = window->tvwList(0);
        QLineEdit *supplier = panel->txtConfig(px::Fournis);
        // The supplier before any edit, which is what the disk must still hold after No.
        const QString before = storedText("101", px::Fournis);

        // List A loaded and edited.
        clickText(tree, listNode(0, "101"));
        // Without this check a panel that failed to load list A would make the rest of the test
        // edit the wrong list.
        ASSERT_EQ(panel->txtConfig(px::Fichier)->text().trimmed(), QStringLiteral("101"));
        supplier->setFocus();
        supplier->selectAll();
        QTest::keyClicks(supplier, QStringLiteral("FOURA"));
        // Five key strokes in one field count as one pending change. The question asked below
        // depends on this count not being zero.
        ASSERT_EQ(model.lngChange(), 1);

        // The press on list B gives the tree the focus, which asks string 61. The box is modal: the
        // button's release goes to the box, never to the tree.
        prompter.expectMessage(answer);
        const QRect b = tree->visualItemRect(listNode(0, "102"));
        const QPoint onB(b.right() - 20, b.center().y());
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, onB);
        ASSERT_TRUE(prompter.allAnswered());

        // Compared by key and not by pointer, as the save may have rebuilt the tree and replaced
        // its items.
        EXPECT_EQ(WorkspaceTree::key(tree->currentItem()), WorkspaceTree::key(listNode(0, "102")));
        EXPECT_EQ(panel->txtConfig(px::Fichier)->text().trimmed(), QStringLiteral("102"));
        EXPECT_EQ(window->lblConfig1()->text(), QStringLiteral("BETA"));
        EXPECT_EQ(storedText("101", px::Fournis), answer == Answer::Yes ? QStringLiteral("FOURA") : before);
        // Ends the press begun above. It is sent to a label because the tree must not receive the
        // release.
        QTest::mouseRelease(window->lblConfig1(), Qt::LeftButton);

        // The next edit goes to B.
        supplier->setFocus();
        supplier->selectAll();
        QTest::keyClicks(supplier, QStringLiteral("FOURB"));
        prompter.expectMessage(Answer::Yes);
        // F5 with Yes saves what the panel shows. If the panel still pointed at A after the
        // question, FOURB would land in 101, which the two checks below would catch.
        QTest::keyClick(supplier, Qt::Key_F5);
        EXPECT_TRUE(prompter.allAnswered());
        EXPECT_EQ(storedText("102", px::Fournis), QStringLiteral("FOURB"));
        EXPECT_EQ(storedText("101", px::Fournis), answer == Answer::Yes ? QStringLiteral("FOURA") : before);
    }
}

// ---- The keys ----

TEST_F(WindowActions, KeysReachTheWindowBeforeTheFocusedControl)
{
    load();
    window->tbsInfo()->setCurrentIndex(1);
    QLineEdit *box = panel->txtConfig(1);
    box->setFocus();
    const QString before = box->text();

    // Alt with any key: consumed, the box never sees it.
    QTest::keyClick(box, Qt::Key_X, Qt::AltModifier);
    // Alt wins over the function key: F1 alone opens the help page, but with Alt held nothing may
    // be opened.
    QTest::keyClick(box, Qt::Key_F1, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(box->text(), before);
    EXPECT_TRUE(opened.isEmpty());

    // Alt+arrows move the configuration frame by 120 twips (8 pixels here).
    QWidget *frame = panel->picFrame();
    const QPoint at = frame->pos();
    QTest::keyClick(box, Qt::Key_Right, Qt::AltModifier);
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    // 120 twips are 8 pixels at 15 twips to the pixel; one step right and one down give (8, 8).
    EXPECT_EQ(frame->pos(), at + QPoint(8, 8));

    // Alt+Shift+arrows drive the bars through their drag handlers.
    const int barLeft = window->paneLayout().bar[0].left;
    QTest::keyClick(box, Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
    // The layout is kept in twips, so the step shows as 120 here and not as 8.
    EXPECT_EQ(window->paneLayout().bar[0].left, barLeft - 120);

    // F1 opens the help page; F12 the full conversion; F5 asks string 61 even with nothing pending.
    QTest::keyClick(box, Qt::Key_F1);
    // The whole list is compared, so this also proves that the earlier Alt combinations opened no
    // page.
    EXPECT_EQ(opened, QStringList { state.str(112) });
    QTest::keyClick(box, Qt::Key_F12);
    EXPECT_EQ(conversions, 1);
    prompter.expectMessage(Answer::No);
    QTest::keyClick(box, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(prompter.allAnswered());
    EXPECT_EQ(prompter.texts().value(0), state.str(61));
}

// ---- The bulletins ----

TEST_F(WindowActions, TheBulletinsTabShowsWhatSetupBulletinRead)
{
    QTemporaryDir drive;
    QDir(drive.path()).mkpath(QStringLiteral("QDINFO"));
    const QString table = QDir(drive.path()).filePath(QStringLiteral("QDINFO/QDINDEX.DBF"));
    testsupport::writeBulletinIndex(table, { { "Acme", "Freins", "Promo\r\nÉté" } });
    platform::DriveMap drives;
    // The temporary folder plays drive C, so "C:\QDINFO\" leads to the QDINFO folder made above.
    // The map must be in the state before load(), which reads the bulletins.
    drives.setDrive(QLatin1Char('C'), drive.path());
    state.driveMap = &drives;
    state.gvRepInfo = QStringLiteral("C:\\QDINFO\\");

    load(); // SetupBulletin runs at load
    BulletinView *view = window->bulletinView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), window->bulletinsTab());
    EXPECT_EQ(view->cmbAnnonceur()->currentText(), QStringLiteral("Acme"));
    // The CR LF stored in the table is one line break in the text box, so plain text gives a
    // single "\n".
    EXPECT_EQ(view->rtxBulletins()->toPlainText(), QStringLiteral("Promo\nÉté"));
    // Resized while another tab is shown, then the clerk picks the bulletins.
    for (const QSize size : { QSize(1000, 700), QSize(800, 600), QSize(1280, 1000) }) {
        SCOPED_TRACE(size.width());
        // A page that is not shown gets no layout of its own at the resize; going away, resizing
        // and coming back checks that it is still right when picked.
        window->tbsInfo()->setCurrentIndex(0);
        window->resize(size);
        window->tbsInfo()->setCurrentIndex(2);
        // The box's geometry is relative to the view; adding the view's position gives coordinates
        // of the page, which the tab's rectangle can be compared with.
        const QRect text = view->rtxBulletins()->geometry().translated(view->pos());
        EXPECT_EQ(
            text.height(), twipsToPixels(window->paneLayout().rtxBulletinsHeight, window->twipsPerPixelY()));
        EXPECT_TRUE(window->bulletinsTab()->rect().contains(text)) << "the text box is cut";
        EXPECT_TRUE(view->rect().contains(view->rtxBulletins()->geometry())) << "the text box is cut";
        const QWidget *pickers = view->cmbAnnonceur()->parentWidget();
        EXPECT_TRUE(view->rect().contains(pickers->geometry()));
        // Direct children only: geometry() is relative to the immediate parent, so deeper widgets
        // would be compared in the wrong coordinates.
        for (const QWidget *control : pickers->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(pickers->rect().contains(control->geometry())) << control->objectName().toStdString();
    }

    // What a transfer's end runs: the new bulletins show.
    testsupport::writeBulletinIndex(table, { { "Bolt", "Huiles", "Neuf" } });
    // The same view is filled again from the rewritten table, so the pointer taken earlier remains
    // good and Acme must have gone.
    window->SetupBulletin();
    EXPECT_EQ(view->cmbAnnonceur()->currentText(), QStringLiteral("Bolt"));
    EXPECT_EQ(view->rtxBulletins()->toPlainText(), QStringLiteral("Neuf"));
    // `drives` dies with this function, while the state and the window live until the fixture is
    // destroyed.
    state.driveMap = nullptr;
}

// ---- Geometry ----

// The text a label shows, as pixels of its parent: centred, clipped to the label.
QRect shownText(const QLabel *label)
{
    // A label at left 10, 100 wide, with a text of 60 gives a text from 30 on. A text wider than
    // its label would start left of it, hence the clipping.
    const int width = QFontMetrics(label->font()).horizontalAdvance(label->text());
    const QRect r = label->geometry();
    const QRect text(r.left() + (r.width() - width) / 2, r.top(), width, r.height());
    return text.intersected(r);
}

TEST_F(WindowActions, TheStripsCaptionsStandApartInBothLanguages)
{
    for (const qint16 language : { qint16(1000), qint16(2000) }) {
        SCOPED_TRACE(language);
        // Set before the window is built, so that the captions are made in this language.
        state.giLang = language;
        window.reset();
        load();
        for (const int tab : { 0, 3 }) { // "Désactiver" on the activated lists, "Activer" on the others
            window->tbsList()->setCurrentIndex(tab);
            // Left to right under the strip: select, (de)activate, modify, associate, options.
            const int order[] = { 0, 1, 3, 4, 2 };
            for (int k = 0; k + 1 < 5; ++k) {
                const QLabel *left = window->lblMenu(order[k]);
                const QLabel *right = window->lblMenu(order[k + 1]);
                SCOPED_TRACE(left->text().toStdString() + " | " + right->text().toStdString());
                const int textWidth = QFontMetrics(left->font()).horizontalAdvance(left->text());
                // Checked on its own, since shownText clips to the label and would hide a caption
                // that is too wide.
                EXPECT_LE(textWidth, left->width()) << "cut";
                // QRect::right() is the last pixel inside, so a text ending at 100 and the next
                // starting at 106 differ by 6 and leave five blank pixels.
                EXPECT_GE(shownText(right).left() - shownText(left).right(), 6) << "touching";
            }
        }
    }
}

TEST_F(WindowActions, ThePartsListEndsInsideItsPage)
{
    load();
    auto *search = new parts::PartsSearchPanel(window->lblRecherche(), state, window->partsTab());
    // The window must know the list to size it, so this comes before the resizes below.
    window->setPartsList(search->lstPieces);
    window->tbsInfo()->setCurrentIndex(3);
    for (const QSize size : { QSize(1000, 700), QSize(800, 600), QSize(1280, 900) }) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        const QWidget *page = window->partsTab();
        const QRect list = search->lstPieces->geometry().translated(search->pos());
        const auto *scrConfig = window->findChild<QScrollArea *>(QStringLiteral("scrConfig"));
        ASSERT_NE(scrConfig, nullptr);
        EXPECT_EQ(list.height(), scrConfig->height() - 45);
        // bottom() is the last row inside: on a page 500 high the list may reach row 499.
        EXPECT_LE(list.bottom(), page->height() - 1) << "the scroll bar's lower arrow is cut";
        EXPECT_TRUE(page->rect().contains(list));
        // Nothing of the page lies under the list.
        const QRect frame1
            = search->findChild<QWidget *>(QStringLiteral("Frame1"))->geometry().translated(search->pos());
        // Strict comparisons: the label, the frame and the list follow each other downwards
        // without sharing a row.
        EXPECT_LT(frame1.bottom(), list.top());
        EXPECT_LT(window->lblRecherche()->geometry().bottom(), frame1.top());
    }
}

} // namespace
} // namespace workspace
