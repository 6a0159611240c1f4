#pragma once

#include "workspace/panelayout.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QTabWidget;
class QTreeWidgetItem;

namespace startup {
struct AppState;
}
namespace platform {
struct Error;
}

namespace workspace {

class ConfigPanel;
class WorkspaceTree;
struct CatalogueRecord;

// What the main window calls on other subsystems. Each has a harmless default, so the window runs
// (and is tested) before its neighbours exist.
struct FrmMainServices
{
    std::function<void()> setupEnv; // reads the local data versions into the download choices
    std::function<void()> setupBulletin; // loads the advertisers' bulletins
    std::function<void()> saveSettings; // writes the nine settings (at unload)
    std::function<void()> closeData; // closes the shared recordsets and connections (at unload)
    // The full table conversion; it announces itself, rewrites PRIXLIST and ends the program.
    std::function<void()> fullConversion;
    // Ends the program at once (a failed unload, an operation on a closed price-list recordset).
    std::function<void()> endProgram;
    // The desktop work area in pixels; the default asks the window's screen.
    std::function<QRect()> workArea;
    // Closes the transfer socket wsckEnvoi and returns once it reports closed, processing events
    // meanwhile. The default closes a QAbstractSocket child named "wsckEnvoi", when there is one.
    std::function<void()> closeSocket;

    // The commands of the button strip that live in other subsystems. Each runs to its end before
    // the strip gives the focus back to the visible list tree.
    std::function<void()> mpActivate; // picMenu(1): activates the ticked lists
    std::function<void()> mpDesactivate; // picMenu(4): deactivates the ticked lists or catalogues
    std::function<void()> menuAssocier; // picMenu(5) and picMenu(6): associate or dissociate
    std::function<void()> showPartsDialog; // picMenu(2): the part-number change dialog, modal
    std::function<void()> showOptions; // picMenu(3): the options dialog, modal
};

// The program's working window: the button strip Picture1, the price-list trees (pane 0), the
// catalogue trees (pane 1), the information area tbsInfo (pane 2) and the two splitter bars.
// It lives inside the frame window from the start-up sequence until the program ends.
//
// Controls carry their program names as objectName; an element of a control array is "name(index)"
// ("tvwList(2)", "picMenu(5)", "lblMenu(4)", "picSplitter(1)", "picForm(0)"). Label() finds the
// controls of its caption table by these names anywhere under the window, so the panels of other
// subsystems (configuration panel, download tab, parts search) get their captions at load as long as
// they are in place before Form_Load().
//
// Life cycle: construct, put the panels in (setConfigPanel, partsTab(), downloadTab()), Form_Load(),
// show. The frame asks Form_QueryUnload() before it closes, then calls Form_Unload(); requestClose()
// does both.
class frmMain final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmMain)
public:
    explicit frmMain(startup::AppState &state, FrmMainServices services = {}, QWidget *parent = nullptr);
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
    // Runs on every activation of the window.
    void Form_Activate();

    // ---- Trees ----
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
    void MenuSelectByName();

    // ---- Shared fields (read and written by the panel, activation and the transfer) ----
    qint32 lngChange = 0; // pending edit: 0 none, 1 the current list edited, 3 activations
    QString strActiveTree; // "tvwList" or "tvwCat": the kind of tree that last got the focus
    qint32 intListTab = 0; // the list tree shown, 0 to 3
    qint32 intCatTab = 0; // the catalogue tree shown, 0 or 1
    qint32 lngCatChecked = 0; // ticked catalogue-tree nodes
    qint32 lngSelList = 0; // 1-based node of the shown list tree a rebuild re-selects; 0 none
    qint32 lngSelCat = 0; // 1-based node of tvwCat(0) a rebuild re-selects; 0 none
    qint32 glListCount = 0; // price lists at the last rebuild
    qint32 glListPos = 0; // the list position last read from a node key
    QTreeWidgetItem *nodX = nullptr; // the node last added or looked up

    // ---- Controls ----
    WorkspaceTree *tvwList(int index) const { return m_tvwList[std::size_t(index)]; }
    WorkspaceTree *tvwCat(int index) const { return m_tvwCat[std::size_t(index)]; }
    QTabWidget *tbsList() const { return m_tbsList; }
    QTabWidget *tbsCat() const { return m_tbsCat; }
    QTabWidget *tbsInfo() const { return m_tbsInfo; }
    // The pages of the information area, for the panels of other subsystems.
    QWidget *downloadTab() const;
    QWidget *configurationTab() const;
    QWidget *bulletinsTab() const;
    QWidget *partsTab() const;
    QLabel *lblRecherche() const { return m_lblRecherche; }
    QLabel *lblConfig1() const { return m_lblConfig1; }
    QWidget *picMenu(int index) const { return m_picMenu[std::size_t(index)]; }
    QLabel *lblMenu(int index) const { return m_lblMenu[std::size_t(index)]; }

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
    void buildStrip();
    void buildPanes();
    void Label();
    void applyCaptions();
    void queryUnload(bool &cancel);
    void closeTransferSocket();
    void SetList(bool blnVisible);
    void runRebuild(const char *procedure, void (frmMain::*rebuild)());
    void rebuildCatalogues();
    void rebuildLists();
    bool moveToList(QTreeWidgetItem *node);
    void tbsList_Click(int tab);
    void tbsCat_Click(int tab);
    void tvwList_NodeCheck(int index, QTreeWidgetItem *node);
    void tvwList_GotFocus(int index);
    void tvwCat_NodeClick(int index, QTreeWidgetItem *node);
    void tvwCat_NodeCheck(int index, QTreeWidgetItem *node);
    void tvwCat_GotFocus(int index);
    void picForm_Resize(int index);
    void runStripCommand(int Index);
    void tickByName();
    void applyLayout();
    void layoutFromStoredFractions();
    void showError(const QString &text);
    std::vector<CatalogueRecord> readCatalogues(bool *ok);

    startup::AppState &m_state;
    FrmMainServices m_services;
    ConfigPanel *m_configPanel = nullptr;

    QWidget *m_picture1 = nullptr;
    std::array<QWidget *, 7> m_picMenu {};
    std::array<QLabel *, 5> m_lblMenu {};
    std::array<QWidget *, 3> m_picForm {};
    std::array<QWidget *, 2> m_picSplitter {};
    QTabWidget *m_tbsList = nullptr;
    QTabWidget *m_tbsCat = nullptr;
    QTabWidget *m_tbsInfo = nullptr;
    std::array<WorkspaceTree *, 4> m_tvwList {};
    std::array<WorkspaceTree *, 2> m_tvwCat {};
    QWidget *m_picTvw = nullptr;
    QLabel *m_lblTvw = nullptr;
    QLabel *m_lblConfig1 = nullptr;
    QLabel *m_lblRecherche = nullptr;
    QWidget *m_partsPanel = nullptr;
    QScrollArea *m_scrConfig = nullptr; // holds the configuration panel, scrolls when the pane is short

    PaneLayout m_layout;
    SplitterDrag m_drag;
    bool m_blnKeyNav = false;
    int m_shownCatTab = 0;
    bool m_loaded = false;
};

} // namespace workspace
