#pragma once

#include <QWidget>

#include <array>

class QTabWidget;
class QTreeWidgetItem;

namespace workspace {

class WorkspaceTree;
struct PaneContents;

// Pane 1 of the main window, picForm(1): the tab strip tbsCat over the two catalogue trees
// tvwCat(0..1). A catalogue holding lists shows the open book while expanded, the closed one
// otherwise. It reports what the clerk does in the trees; the window decides what follows.
class CatalogueTreesPane final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogueTreesPane)
public:
    explicit CatalogueTreesPane(QWidget *parent = nullptr);
    ~CatalogueTreesPane() override;

    WorkspaceTree *tree(int index) const { return m_trees[std::size_t(index)]; }
    const std::array<WorkspaceTree *, 2> &trees() const { return m_trees; }
    QTabWidget *tabs() const { return m_tabs; }

    void layOut(const PaneContents &contents, double twipsPerPixelX, double twipsPerPixelY);

signals:
    // A click on a node, or the keyboard moved to it; never for no node.
    void nodeClicked(int index, QTreeWidgetItem *node);
    void nodeTicked(int index, QTreeWidgetItem *node);
    void treeFocused(int index);
    // A tab of tbsCat, 1-based.
    void tabClicked(int tab);

private:
    QTabWidget *m_tabs = nullptr;
    std::array<WorkspaceTree *, 2> m_trees {};
    std::array<bool, 2> m_keyNavigation {};
};

} // namespace workspace
