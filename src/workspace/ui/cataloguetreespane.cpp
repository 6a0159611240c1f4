/*
 * Turns raw mouse and key events of two catalogue trees into node clicks and keeps the book
 * pictures in step with expansion. A mouse click is reported on release, for the node under the
 * pointer. A keyboard move is reported when the current node changes, and one flag per tree tells
 * the two apart.
 */
#include "workspace/ui/cataloguetreespane.h"

#include "workspace/ui/pictures.h"
#include "workspace/ui/workspacetree.h"

namespace workspace {

CatalogueTreesPane::CatalogueTreesPane(QWidget *parent)
    : TreesPane(1, "tbsCat", "tvwCat", 2, parent)
{
    for (int i = 0; i < 2; ++i) {
        WorkspaceTree *tree = this->tree(i);
        // The lambdas hold a reference to this member; they are connected with the pane as
        // context, so they end with it.
        bool &keyNavigation = m_keyNavigation[std::size_t(i)];
        connect(tree, &WorkspaceTree::mousePressed, this,
            [&keyNavigation](Qt::MouseButtons, const QPoint &) { keyNavigation = false; });
        connect(tree, &WorkspaceTree::keyPressed, this, [&keyNavigation](int) { keyNavigation = true; });
        connect(
            tree, &WorkspaceTree::mouseReleased, this, [this, i, tree](Qt::MouseButton, const QPoint &pos) {
                if (QTreeWidgetItem *under = tree->itemAt(pos))
                    emit nodeClicked(i, under);
            });
        // A mouse press can change the current node too. The flag is false by then, so the click
        // is reported once, on release.
        connect(tree, &QTreeWidget::currentItemChanged, this,
            [this, i, &keyNavigation](QTreeWidgetItem *current, QTreeWidgetItem *) {
                // The current node is null when the tree loses its last one, for instance when it
                // is cleared.
                if (keyNavigation && current)
                    emit nodeClicked(i, current);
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
    }
}

CatalogueTreesPane::~CatalogueTreesPane() = default;

} // namespace workspace
