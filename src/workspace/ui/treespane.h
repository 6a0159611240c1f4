#pragma once

#include <QList>
#include <QWidget>

class QTabWidget;
class QTreeWidgetItem;

namespace workspace {

class WorkspaceTree;
struct PaneContents;

// What the two tree panes of the main window share: a tab strip over a stack of hidden trees, the
// clerk's ticks and the focus reported per tree, and the tab strip's clicks. ListTreesPane and
// CatalogueTreesPane add how a click or a key loads a node.
class TreesPane : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TreesPane)
public:
    ~TreesPane() override;

    WorkspaceTree *tree(int index) const { return m_trees.at(index); }
    const QList<WorkspaceTree *> &trees() const { return m_trees; }
    QTabWidget *tabs() const { return m_tabs; }

    // Places the tab strip and the trees inside the pane.
    virtual void layOut(const PaneContents &contents, double twipsPerPixelX, double twipsPerPixelY);

signals:
    // A click on a node, or the keyboard moved to it (the list trees also report a click over no
    // node, with nullptr).
    void nodeClicked(int index, QTreeWidgetItem *node);
    // The clerk ticked or unticked a node's box.
    void nodeTicked(int index, QTreeWidgetItem *node);
    void treeFocused(int index);
    // A tab of the pane's tab strip, 1-based.
    void tabClicked(int tab);

protected:
    // Pane `pane` of the main window, picForm(pane): the tab strip `tabsName` with `count` tabs over
    // the trees `treeName`(0..count - 1).
    TreesPane(int pane, const char *tabsName, const char *treeName, int count, QWidget *parent);

private:
    QTabWidget *m_tabs = nullptr;
    QList<WorkspaceTree *> m_trees;
};

} // namespace workspace
