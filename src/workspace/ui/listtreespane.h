#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QTabWidget;
class QTreeWidgetItem;

namespace workspace {

class WorkspaceTree;
struct PaneContents;

// Pane 0 of the main window, picForm(0): the tab strip tbsList over the four price-list trees
// tvwList(0..3) and the column header lblTvw. It reports what the clerk does in the trees; the window
// decides what follows.
class ListTreesPane final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListTreesPane)
public:
    explicit ListTreesPane(QWidget *parent = nullptr);
    ~ListTreesPane() override;

    WorkspaceTree *tree(int index) const { return m_trees[std::size_t(index)]; }
    const std::array<WorkspaceTree *, 4> &trees() const { return m_trees; }
    QTabWidget *tabs() const { return m_tabs; }
    QLabel *header() const { return m_header; }

    // Places the tab strip, the trees and the header strip inside the pane.
    void layOut(const PaneContents &contents, double twipsPerPixelX, double twipsPerPixelY);

signals:
    // A click on a node (the node under the pointer becomes the current one; nullptr over no node),
    // or the keyboard moved to it.
    void nodeClicked(int index, QTreeWidgetItem *node);
    // The clerk ticked or unticked a node's box.
    void nodeTicked(int index, QTreeWidgetItem *node);
    void treeFocused(int index);
    // A tab of tbsList, 1-based.
    void tabClicked(int tab);

private:
    QTabWidget *m_tabs = nullptr;
    QWidget *m_headerStrip = nullptr;
    QLabel *m_header = nullptr;
    std::array<WorkspaceTree *, 4> m_trees {};
    bool m_keyNavigation = false;
    // The node current when a press began, and the node that press loaded (its release then
    // loads nothing more).
    QTreeWidgetItem *m_beforePress = nullptr;
    QTreeWidgetItem *m_loadedByPress = nullptr;
};

} // namespace workspace
