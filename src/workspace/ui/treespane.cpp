/*
 * Builds a pane whose trees are siblings of the tab strip, not its pages: the tabs hold empty
 * widgets and each tree starts hidden. Tree signals go out again with the tree's 0-based index,
 * ticks only once takeUserToggle() confirms them.
 */
#include "workspace/ui/treespane.h"

#include "workspace/arrayname.h"
#include "workspace/panelayout.h"
#include "workspace/ui/panegeometry.h"
#include "workspace/ui/workspacetree.h"

#include <QTabWidget>

namespace workspace {

TreesPane::TreesPane(int pane, const char *tabsName, const char *treeName, int count, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(arrayName("picForm", pane));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QLatin1String(tabsName));
    for (int i = 0; i < count; ++i)
        m_tabs->addTab(new QWidget, QString());
    for (int i = 0; i < count; ++i) {
        auto *tree = new WorkspaceTree(this);
        tree->setObjectName(arrayName(treeName, i));
        tree->setVisible(false);
        m_trees.append(tree);
        connect(tree, &QTreeWidget::itemChanged, this, [this, i, tree](QTreeWidgetItem *item, int) {
            if (tree->takeUserToggle(item))
                emit nodeTicked(i, item);
        });
        connect(tree, &WorkspaceTree::focusGained, this, [this, i]() { emit treeFocused(i); });
    }
    // The strip counts from 0 and tabClicked() from 1, so index 0 goes out as 1. A
    // setCurrentIndex() from code that changes the tab is reported like a click.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { emit tabClicked(index + 1); });
}

TreesPane::~TreesPane() = default;

void TreesPane::layOut(const PaneContents &contents, double tx, double ty)
{
    m_tabs->setGeometry(pixelRect(contents.tabStrip, tx, ty));
    for (WorkspaceTree *tree : m_trees) {
        tree->setGeometry(pixelRect(contents.trees, tx, ty));
        // The trees share one rectangle and must lie above the strip, their sibling, to be seen.
        tree->raise();
    }
}

} // namespace workspace
