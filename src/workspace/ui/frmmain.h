#pragma once

#include "platform/result.h"
#include "workspace/panelayout.h"
#include "workspace/ui/buttonstrip.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QTabWidget;
class QTreeWidgetItem;

namespace dbase {
class Recordset;
}
namespace startup {
struct AppState;
}

namespace workspace {

class BulletinBook;
class BulletinView;
class CatalogueTreesPane;
class ConfigPanel;
class FrmMainActions;
class InformationTabs;
class ListTreesPane;
class WorkspaceModel;
class WorkspaceTree;
struct CatalogueRecord;
struct ListRecord;
struct ListTreePlan;

// What the main window calls on other subsystems. Each has a harmless default, so the window runs
// (and is tested) before its neighbours exist.
//
// A hook that can fail returns the error; the window shows it with the procedure's name.
struct FrmMainServices
{
    using Step = std::function<platform::Result<void>()>;

    Step setupEnv; // reads the local data versions into the download choices
    Step setupBulletin; // loads the advertisers' bulletins; unset, the window's own SetupBulletin()
    Step saveSettings; // writes the nine settings (at unload)
    Step closeData; // closes the shared recordsets and connections (at unload)
    // The full table conversion; it announces itself, rewrites PRIXLIST and ends the program.
    std::function<void()> fullConversion;
    // Ends the program at once (a failed unload, an operation on a closed price-list recordset).
    std::function<void()> endProgram;
    // The desktop work area in pixels; the default asks the window's screen.
    std::function<QRect()> workArea;
    // Closes the transfer socket wsckEnvoi and returns once it reports closed, blocking in the event
    // loop meanwhile. Unset while there is no transfer.
    std::function<void()> closeSocket;

    // The commands of the button strip. Each runs to its end before the strip gives the focus back
    // to the visible list tree. The three workspace actions, unset, run through the window's own
    // actions() over the shared recordsets.
    Step mpActivate; // picMenu(1): activates the ticked lists
    Step mpDesactivate; // picMenu(4): deactivates the ticked lists or catalogues
    Step menuAssocier; // picMenu(5) and picMenu(6): associate or dissociate
    Step showPartsDialog; // picMenu(2): the part-number change dialog, modal
    Step showOptions; // picMenu(3): the options dialog, modal
};

// The program's working window: the button strip Picture1, the price-list trees (pane 0), the
// catalogue trees (pane 1), the information area tbsInfo (pane 2) and the two splitter bars.
// It lives inside the frame window from the start-up sequence until the program ends.
//
// It is made of the button strip, the list-trees pane, the catalogue-trees pane and the information
// tabs; the state it shares with the panels, the actions and the transfer is the WorkspaceModel.
//
// Controls carry their program names as objectName; an element of a control array is "name(index)"
// ("tvwList(2)", "picMenu(5)", "lblMenu(4)", "picSplitter(1)", "picForm(0)"). Label() gives the
// controls of its caption table their texts by these names, wherever they sit under the window, so
// the panels of other subsystems (configuration panel, download tab, parts search) get their
// captions at load as long as they are in place before Form_Load().
//
// Life cycle: construct, put the panels in (setConfigPanel, setPartsList, partsTab(),
// downloadTab()), Form_Load(), show. The frame asks Form_QueryUnload() before it closes, then calls
// Form_Unload(); requestClose() does both.
class frmMain final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmMain)
public:
    frmMain(startup::AppState &state, WorkspaceModel &model, FrmMainServices services = {},
        QWidget *parent = nullptr);
    ~frmMain() override;

    // ---- Life cycle ----
    // Title, first field values, strip cursor, captions, SetupEnv, then (normal mode) bulletins,
    // SetupCat and SetupList; update mode disables the strip and the download choices and shows the
    // first, empty, trees instead.
    void Form_Load();
    // The close request; returns true when the close is cancelled (a transfer runs, or the clerk
    // answers No to the quit question).
    bool Form_QueryUnload();
    // Closes the socket and waits for it, saves the settings and, outside update mode, closes the data.
    void Form_Unload();
    // Form_QueryUnload() then, unless cancelled, Form_Unload(); true when the window may close.
    bool requestClose();
    // The layout over the desktop work area from the stored fractions, and the download tab shown.
    // Runs whenever the window becomes active again after another window of the program or
    // another application; not when a message or input box answered over it closes.
    void Form_Activate();

    // ---- Trees ----
    // ---- Bulletins ----
    // Reads the advertisers' bulletins again and shows them on the bulletins tab (at load, and
    // after a transfer brought new ones).
    void SetupBulletin();
    BulletinView *bulletinView() const { return m_bulletinView; }

    // ---- Actions and keys ----
    // The window as the workspace actions and the keys see it; the strip and the keys run through it.
    FrmMainActions &actions() const { return *m_actions; }

    // Rebuilds both catalogue trees from grsCataList. Always followed by SetupList().
    void SetupCat();
    // Rebuilds the four price-list trees and the list leaves under the activated catalogues from
    // grsPrixList, restores the selections, and ends with MPCatalist().
    void SetupList();
    // Ticks, colours and counts the catalogues to update (lngCatChecked).
    void MPCatalist();
    // Makes the list of Node the current record of grsPrixList and shows it in the panel. With an
    // edit pending it runs SauveChange instead. A null Node does nothing. Index is the tree's index.
    void NodeClick(int Index, QTreeWidgetItem *Node);

    // ---- Configuration panel (its own engineer's widget) ----
    // The panel on the configuration tab; nullptr until one is set.
    ConfigPanel *configPanel() const { return m_configPanel; }
    // Puts the panel on the configuration tab (the window takes ownership).
    void setConfigPanel(ConfigPanel *panel);
    // Binds (true) or unbinds (false) the panel; forwards to the panel, nothing without one.
    void MPSetupConfig(bool blnOn);
    // Save or revert of the pending edit (lngMode 1 an edit, 3 a batch of activations, 0 from F5):
    // asks string 61, saves or reverts, sets lngChange to 0 and rebuilds the trees. True when
    // something was written. Defined with the configuration panel (sauvechange.cpp).
    bool SauveChange(qint32 lngMode);

    // ---- Button strip ----
    // A press of strip button Index: with an edit pending it runs SauveChange and nothing else;
    // otherwise the button shows its pressed border until the release.
    void picMenu_MouseDown(int Index);
    // The release: the border goes, the button's command runs, pending events are processed and
    // the focus goes to the visible list tree. A failing command is reported ("errPicMenu: ") and
    // the focus step still runs.
    void picMenu_MouseUp(int Index);
    // Ticks every list of the visible list tree whose description holds the text the clerk types
    // (upper-cased; "*" ticks them all, nothing unticks them all), recording the ticks in gaListes.
    platform::Result<void> MenuSelectByName();

    // ---- Shared state (read and written by the panel, the actions and the transfer) ----
    WorkspaceModel &model() const { return m_model; }
    QTreeWidgetItem *nodX = nullptr; // the node last added or looked up

    // ---- Parts and controls ----
    ButtonStrip *strip() const { return m_strip; }
    ListTreesPane *listTrees() const { return m_listTrees; }
    CatalogueTreesPane *catalogueTrees() const { return m_catalogueTrees; }
    InformationTabs *informationTabs() const { return m_info; }
    WorkspaceTree *tvwList(int index) const;
    WorkspaceTree *tvwCat(int index) const;
    QTabWidget *tbsList() const;
    QTabWidget *tbsCat() const;
    QTabWidget *tbsInfo() const;
    // The pages of the information area, for the panels of other subsystems.
    QWidget *downloadTab() const;
    QWidget *configurationTab() const;
    QWidget *bulletinsTab() const;
    QWidget *partsTab() const;
    QLabel *lblRecherche() const;
    QLabel *lblConfig1() const;
    QWidget *picMenu(int index) const;
    QLabel *lblMenu(int index) const;
    // The parts search's result list, sized with the parts page.
    void setPartsList(QWidget *list);

    // ---- Layout ----
    const PaneLayout &paneLayout() const { return m_layout; }
    // The drag handlers of the bars (0 vertical, 1 horizontal); x and y in twips relative to the bar,
    // buttons the mask 1 left, 2 right, 4 middle. The keyboard moves call them too.
    void picSplitter_MouseDown(int Index, int Button, double X, double Y);
    void picSplitter_MouseMove(int Index, int Button, double X, double Y);
    void picSplitter_MouseUp(int Index, int Button, double X, double Y);
    double twipsPerPixelX() const;
    double twipsPerPixelY() const;

signals:
    // grsPrixList moved to another list (NodeClick): a bound panel shows the new current record.
    void currentListChanged();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool previewKey(QObject *watched, QEvent *event);
    void buildPanes();
    void connectParts();
    void Label();
    void SetList(bool blnVisible);
    std::vector<ListRecord> readLists();
    static void discardListEdits(dbase::Recordset &rs);
    void reportSaveError(const platform::Error &error);
    bool saveEditedList(dbase::Recordset &rs);
    void placeCatalogueLeaves(const ListTreePlan &plan, bool *fullConversion);
    void selectAgain();
    bool moveToList(QTreeWidgetItem *node);
    void tbsList_Click(int tab);
    void tbsCat_Click(int tab);
    void tvwList_NodeCheck(int index, QTreeWidgetItem *node);
    void tvwList_GotFocus(int index);
    void tvwCat_NodeClick(int index, QTreeWidgetItem *node);
    void tvwCat_NodeCheck(int index, QTreeWidgetItem *node);
    void tvwCat_GotFocus(int index);
    void picForm_Resize(int index);
    platform::Result<void> runStripCommand(StripButton button);
    platform::Result<void> tickByName();
    void applyLayout();
    void layoutFromStoredFractions();
    void showError(const QString &text);
    std::vector<CatalogueRecord> readCatalogues(bool *ok);

    startup::AppState &m_state;
    WorkspaceModel &m_model;
    FrmMainServices m_services;
    ConfigPanel *m_configPanel = nullptr;
    std::unique_ptr<FrmMainActions> m_actions;
    std::unique_ptr<BulletinBook> m_bulletins;
    BulletinView *m_bulletinView = nullptr;
    // The key event last seen before its control, and that control: the same event handed on to
    // the control's parents is not taken a second time.
    const QEvent *m_previewedKey = nullptr;
    QPointer<QWidget> m_previewedReceiver;
    // The other window of the program made active last, since this one was, is a prompter's box.
    bool m_backFromBox = false;

    ButtonStrip *m_strip = nullptr;
    ListTreesPane *m_listTrees = nullptr;
    CatalogueTreesPane *m_catalogueTrees = nullptr;
    InformationTabs *m_info = nullptr;
    std::array<QWidget *, 3> m_picForm {};
    std::array<QWidget *, 2> m_picSplitter {};

    PaneLayout m_layout;
    SplitterDrag m_drag;
    int m_shownCatTab = 0;
    bool m_loaded = false;
};

} // namespace workspace
