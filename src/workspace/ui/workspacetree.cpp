/*
 * Keeps the Qt items, their order of adding (m_nodes) and their keys (m_byKey) in step. Nodes come
 * in through addNode(), or through makeNode() and then addTopLevelNodes(); index() records them
 * either way. Changes from code run under a QSignalBlocker, while a box the clerk clicks emits
 * itemChanged(), whose handler asks takeUserToggle() whether the tick moved.
 */
#include "workspace/ui/workspacetree.h"

#include "workspace/liststate.h"
#include "workspace/ui/colours.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace workspace {

WorkspaceTree::WorkspaceTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setIconSize(QSize(18, 15));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);
}

void WorkspaceTree::clearNodes()
{
    const QSignalBlocker guard(this);
    // Both indexes hold bare pointers to items that clear() deletes, so they are emptied with it.
    m_nodes.clear();
    m_byKey.clear();
    clear();
}

QTreeWidgetItem *WorkspaceTree::makeNode(const QString &key, const QString &text, std::uint32_t colour)
{
    auto *item = new QTreeWidgetItem(QStringList { text });
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setData(0, KeyRole, key);
    item->setData(0, ColourRole, uint(colour));
    // Matches the unchecked box set next; a mismatch would make the first itemChanged() look like
    // a toggle by the clerk.
    item->setData(0, KnownTickRole, false);
    item->setCheckState(0, Qt::Unchecked);
    item->setForeground(0, fromWindowsColour(colour));
    return item;
}

void WorkspaceTree::index(QTreeWidgetItem *item)
{
    m_nodes.push_back(item);
    // With a duplicate key the later node replaces the earlier one here, while m_nodes keeps both.
    m_byKey.insert(key(item), item);
}

QTreeWidgetItem *WorkspaceTree::addNode(
    const QString &key, const QString &text, std::uint32_t colour, QTreeWidgetItem *parent)
{
    const QSignalBlocker guard(this);
    QTreeWidgetItem *item = makeNode(key, text, colour);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    index(item);
    return item;
}

void WorkspaceTree::addTopLevelNodes(const QList<QTreeWidgetItem *> &items)
{
    const QSignalBlocker guard(this);
    m_nodes.reserve(m_nodes.size() + std::size_t(items.size()));
    // Only the items passed in are indexed; children already hanging under them would not be found
    // by node() or nodeByKey().
    for (QTreeWidgetItem *item : items)
        index(item);
    addTopLevelItems(items);
}

QTreeWidgetItem *WorkspaceTree::node(int index) const
{
    if (index < 1 || std::size_t(index) > m_nodes.size())
        return nullptr;
    // With three nodes, 1 gives m_nodes[0] and 3 gives m_nodes[2]; 0 and 4 were turned away above.
    return m_nodes[std::size_t(index) - 1];
}

int WorkspaceTree::indexOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return 0;
    // A linear search, so its cost grows with the number of nodes.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i] == item)
            return int(i) + 1;
    return 0;
}

QString WorkspaceTree::key(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

std::uint32_t WorkspaceTree::colour(const QTreeWidgetItem *item)
{
    return item ? std::uint32_t(item->data(0, ColourRole).toUInt()) : 0;
}

bool WorkspaceTree::ticked(const QTreeWidgetItem *item)
{
    return item && item->checkState(0) == Qt::Checked;
}

void WorkspaceTree::setTicked(QTreeWidgetItem *item, bool ticked)
{
    if (!item)
        return;
    const QSignalBlocker guard(this);
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    // The known tick moves with the box. Otherwise a later change of colour or icon made outside
    // the blocker would pass for a toggle.
    item->setData(0, KnownTickRole, ticked);
}

void WorkspaceTree::setColour(QTreeWidgetItem *item, std::uint32_t colour)
{
    if (!item)
        return;
    const QSignalBlocker guard(this);
    item->setData(0, ColourRole, uint(colour));
    item->setForeground(0, fromWindowsColour(colour));
}

void WorkspaceTree::setPicture(QTreeWidgetItem *item, const QIcon &icon)
{
    if (!item)
        return;
    const QSignalBlocker guard(this);
    item->setIcon(0, icon);
}

void WorkspaceTree::setCurrentNode(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QSignalBlocker guard(this);
    setCurrentItem(item);
}

// Compares the box with KnownTickRole. When the clerk ticks an unticked node, now is true and the
// known value false: true is recorded and returned. A second call finds them equal and returns
// false.
bool WorkspaceTree::takeUserToggle(QTreeWidgetItem *item)
{
    if (!item)
        return false;
    const bool now = ticked(item);
    if (item->data(0, KnownTickRole).toBool() == now)
        return false;
    // Recording the tick changes the item too, which would emit itemChanged() again from inside
    // its own handler.
    const QSignalBlocker guard(this);
    item->setData(0, KnownTickRole, now);
    return true;
}

void WorkspaceTree::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    emit mousePressed(event->buttons(), position);
    QTreeWidget::mousePressEvent(event);
    emit mousePressHandled(position);
}

void WorkspaceTree::mouseReleaseEvent(QMouseEvent *event)
{
    // A release event names its button in button(); buttons() holds only those still down.
    const Qt::MouseButton button = event->button();
    const QPoint position = event->position().toPoint();
    QTreeWidget::mouseReleaseEvent(event);
    emit mouseReleased(button, position);
}

void WorkspaceTree::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Sent before the base class moves the current item, so a handler still sees the node the key
    // is leaving.
    emit keyPressed(key);
    QTreeWidget::keyPressEvent(event);
}

void WorkspaceTree::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    emit focusGained();
}

} // namespace workspace
