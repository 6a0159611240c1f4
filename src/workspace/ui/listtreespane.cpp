#include "workspace/ui/listtreespane.h"

#include "workspace/arrayname.h"
#include "workspace/panelayout.h"
#include "workspace/ui/panegeometry.h"
#include "workspace/ui/workspacetree.h"

#include <QLabel>
#include <QTabWidget>

namespace workspace {

ListTreesPane::ListTreesPane(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(arrayName("picForm", 0));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tbsList"));
    for (int i = 0; i < 4; ++i)
        m_tabs->addTab(new QWidget, QString());
    m_headerStrip = new QWidget(this);
    m_headerStrip->setObjectName(QStringLiteral("picTvw"));
    m_header = new QLabel(m_headerStrip);
    m_header->setObjectName(QStringLiteral("lblTvw"));
    m_header->move(0, 0);
    for (int i = 0; i < 4; ++i) {
        auto *tree = new WorkspaceTree(this);
        tree->setObjectName(arrayName("tvwList", i));
        tree->setRootIsDecorated(false); // the list trees hold no children
        tree->setVisible(false);
        m_trees[std::size_t(i)] = tree;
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
        connect(tree, &QTreeWidget::itemChanged, this, [this, i, tree](QTreeWidgetItem *item, int) {
            if (tree->takeUserToggle(item))
                emit nodeTicked(i, item);
        });
        connect(tree, &WorkspaceTree::focusGained, this, [this, i]() { emit treeFocused(i); });
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { emit tabClicked(index + 1); });
}

ListTreesPane::~ListTreesPane() = default;

void ListTreesPane::layOut(const PaneContents &contents, double tx, double ty)
{
    m_tabs->setGeometry(pixelRect(contents.tabStrip, tx, ty));
    for (WorkspaceTree *tree : m_trees) {
        tree->setGeometry(pixelRect(contents.trees, tx, ty));
        tree->raise();
    }
    m_headerStrip->setGeometry(pixelRect(contents.header, tx, ty));
    m_headerStrip->raise();
    m_header->resize(m_headerStrip->size());
}

} // namespace workspace
