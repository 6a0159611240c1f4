#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace dbase {
class Recordset;
}
namespace platform {
class Prompter;
}

// What the workspace actions (activation, deactivation, association) need from the main window,
// and the shared data they work on. The actions are plain functions over these two: the window
// implements ActionHost once and hands it, with the shared recordsets, to each action it runs.
//
// ActionHost, for the window to implement:
//   qint32 lngChange() const;                  the pending-edit code
//   void setLngChange(qint32);
//   bool SauveChange(qint32 lngMode);          the save-or-revert step; rebuilds the trees itself
//   void MPSetupConfig(bool blnOn);            binds (true) or unbinds the configuration panel
//   void rebuildTrees();                       SetupCat, then SetupList
//   QString strActiveTree() const;             "tvwList", "tvwCat" or "" (no tree had the focus)
//   qint32 intCatTab() const;                  0 activated catalogues, 1 the others
//   qint32 lngSelList() / lngSelCat() and setters: the remembered selections (0: none)
//   std::optional<TreeNodeInfo> selectedListNode() const;        of tvwList(intListTab)
//   std::optional<TreeNodeInfo> selectedCatalogueNode(int tab) const;   of tvwCat(tab)
//   QString currentListText(int position) const;  the panel's hidden boxes: DESC (1), FICHIER (2),
//                                                 CODEGRO (5), COUTDE (11); kept while unbound
//   CatalogChoice showFrmCatalog(const CatalogView &view);  the catalogue category dialog, modal
namespace workspace {

// The selection table: one row per price-list position; column 0 the file code while the list is
// ticked, column 1 "1" when the last rebuild found the list to update.
using SelectionTable = std::vector<std::array<QString, 2>>;

// The shared state an action works on, owned by the program's data layer and the workspace.
struct ActionData
{
    dbase::Recordset &grsPrixList; // SELECT * FROM PRIXLIST ORDER BY [DESC]
    dbase::Recordset &grsCataList; // SELECT * FROM CATALIST ORDER BY [DESC]
    dbase::Recordset &grsPrixCodes; // SELECT FICHIER, CODEGRO FROM PRIXLIST
    SelectionTable &gaListes;
    platform::Prompter &prompter;
    int giLang = 1000; // language base: 1000 French, 2000 English
    QString gvContact; // the help-desk contact line (string 34)

    // String n of the string table in the current language.
    QString str(int n) const;
};

// A node of a tree as an action sees it. Indexes are 1-based node indexes of their tree.
struct TreeNodeInfo
{
    int index = 0;
    QString key; // "L001", "C  7"
    QString text;
    int childCount = 0;
    bool hasParent = false;
    // The parent node, for a list leaf under a catalogue.
    int parentIndex = 0;
    QString parentKey;
    int parentChildCount = 0;
};

// One used category of a catalogue as the catalogue dialog lists it.
struct CategoryLine
{
    int category = 0; // 1 to 9
    QString text; // GRn, tab, GRDn padded to 25, tab, GRLn
};

// What the catalogue dialog shows.
struct CatalogView
{
    QString caption; // the current list's description
    QString lblCat; // string 40, a space, the selected catalogue node's text
    QString lblCatgroupe; // strings 71 and 72
    std::vector<CategoryLine> lines;
};

// How the catalogue dialog closed: OK with a line chosen, or not.
struct CatalogChoice
{
    bool ok = false;
    int line = -1; // 0-based line of the list; -1 none selected
};

class ActionHost
{
public:
    virtual ~ActionHost() = default;

    virtual qint32 lngChange() const = 0;
    virtual void setLngChange(qint32 value) = 0;
    virtual bool SauveChange(qint32 lngMode) = 0;
    virtual void MPSetupConfig(bool blnOn) = 0;
    virtual void rebuildTrees() = 0;

    virtual QString strActiveTree() const = 0;
    virtual qint32 intCatTab() const = 0;
    virtual qint32 lngSelList() const = 0;
    virtual void setLngSelList(qint32 index) = 0;
    virtual qint32 lngSelCat() const = 0;
    virtual void setLngSelCat(qint32 index) = 0;
    virtual std::optional<TreeNodeInfo> selectedListNode() const = 0;
    virtual std::optional<TreeNodeInfo> selectedCatalogueNode(int tab) const = 0;

    virtual QString currentListText(int position) const = 0;
    virtual CatalogChoice showFrmCatalog(const CatalogView &view) = 0;
};

} // namespace workspace
