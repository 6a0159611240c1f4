#include "workspace/ui/listtreespane.h"

#include "workspace/panelayout.h"
#include "workspace/ui/panegeometry.h"
#include "workspace/ui/workspacetree.h"

#include <QLabel>

namespace workspace {

ListTreesPane::ListTreesPane(QWidget *parent)
    : TreesPane(0, "tbsList", "tvwList", 4, parent)
{
    m_headerStrip = new QWidget(this);
    m_headerStrip->setObjectName(QStringLiteral("picTvw"));
    m_header = new QLabel(m_headerStrip);
    m_header->setObjectName(QStringLiteral("lblTvw"));
    m_header->move(0, 0);
    for (int i = 0; i < 4; ++i) {
        WorkspaceTree *tree = this->tree(i);
        tree->setRootIsDecorated(false); // the list trees hold no children
        connect(tree, &WorkspaceTree::mousePressed, this, [this, tree](Qt::MouseButtons, const QPoint &) {
            m_keyNavigation = false;
            m_beforePress = tree->currentItem();
            m_loadedByPress = nullptr;
        });
        connect(tree, &WorkspaceTree::mousePressHandled, this, [this, i, tree](const QPoint &pos) {
            // A press that selects another node loads it at once. The focus the press gave the tree
            // may have asked the save question: its modal box then took the button's release, and
            // the node highlighted must still be the list the panel shows.
            QTreeWidgetItem *current = tree->currentItem();
            if (!current || current == m_beforePress || current != tree->itemAt(pos))
                return;
            m_loadedByPress = current;
            emit nodeClicked(i, current);
        });
        connect(
            tree, &WorkspaceTree::mouseReleased, this, [this, i, tree](Qt::MouseButton, const QPoint &pos) {
                // The node under the pointer becomes the selection and is loaded (unless its press
                // loaded it already); over no node the selection stays and nothing is loaded.
                QTreeWidgetItem *under = tree->itemAt(pos);
                const bool loaded = under && under == m_loadedByPress;
                m_loadedByPress = nullptr;
                tree->setCurrentNode(under);
                if (!loaded)
                    emit nodeClicked(i, under);
            });
        connect(tree, &WorkspaceTree::keyPressed, this, [this](int key) {
            if (key != Qt::Key_Space)
                m_keyNavigation = true;
        });
        connect(tree, &QTreeWidget::currentItemChanged, this,
            [this, i](QTreeWidgetItem *current, QTreeWidgetItem *) {
                if (m_keyNavigation)
                    emit nodeClicked(i, current);
            });
    }
}

ListTreesPane::~ListTreesPane() = default;

void ListTreesPane::layOut(const PaneContents &contents, double tx, double ty)
{
    TreesPane::layOut(contents, tx, ty);
    m_headerStrip->setGeometry(pixelRect(contents.header, tx, ty));
    m_headerStrip->raise();
    m_header->resize(m_headerStrip->size());
}

} // namespace workspace
