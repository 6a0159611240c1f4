#include "workspace/ui/cataloguetreespane.h"

#include "workspace/arrayname.h"
#include "workspace/panelayout.h"
#include "workspace/ui/panegeometry.h"
#include "workspace/ui/pictures.h"
#include "workspace/ui/workspacetree.h"

#include <QTabWidget>

namespace workspace {

CatalogueTreesPane::CatalogueTreesPane(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(arrayName("picForm", 1));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tbsCat"));
    for (int i = 0; i < 2; ++i)
        m_tabs->addTab(new QWidget, QString());
    for (int i = 0; i < 2; ++i) {
        auto *tree = new WorkspaceTree(this);
        tree->setObjectName(arrayName("tvwCat", i));
        tree->setVisible(false);
        m_trees[std::size_t(i)] = tree;
        bool &keyNavigation = m_keyNavigation[std::size_t(i)];
        connect(tree, &WorkspaceTree::mousePressed, this,
            [&keyNavigation](Qt::MouseButtons, const QPoint &) { keyNavigation = false; });
        connect(tree, &WorkspaceTree::keyPressed, this, [&keyNavigation](int) { keyNavigation = true; });
        connect(
            tree, &WorkspaceTree::mouseReleased, this, [this, i, tree](Qt::MouseButton, const QPoint &pos) {
                if (QTreeWidgetItem *under = tree->itemAt(pos))
                    emit nodeClicked(i, under);
            });
        connect(tree, &QTreeWidget::currentItemChanged, this,
            [this, i, &keyNavigation](QTreeWidgetItem *current, QTreeWidgetItem *) {
                if (keyNavigation && current)
                    emit nodeClicked(i, current);
            });
        connect(tree, &QTreeWidget::itemChanged, this, [this, i, tree](QTreeWidgetItem *item, int) {
            if (tree->takeUserToggle(item))
                emit nodeTicked(i, item);
        });
        // Nodes without children (an expand-all reaches them too) keep their picture.
        connect(tree, &QTreeWidget::itemExpanded, this, [tree](QTreeWidgetItem *item) {
            if (item->childCount() > 0)
                tree->setPicture(item, treeIcon(TreePicture::OpenBook));
        });
        connect(tree, &QTreeWidget::itemCollapsed, this, [tree](QTreeWidgetItem *item) {
            if (item->childCount() > 0)
                tree->setPicture(item, treeIcon(TreePicture::ClosedBook));
        });
        connect(tree, &WorkspaceTree::focusGained, this, [this, i]() { emit treeFocused(i); });
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { emit tabClicked(index + 1); });
}

CatalogueTreesPane::~CatalogueTreesPane() = default;

void CatalogueTreesPane::layOut(const PaneContents &contents, double tx, double ty)
{
    m_tabs->setGeometry(pixelRect(contents.tabStrip, tx, ty));
    for (WorkspaceTree *tree : m_trees) {
        tree->setGeometry(pixelRect(contents.trees, tx, ty));
        tree->raise();
    }
}

} // namespace workspace
