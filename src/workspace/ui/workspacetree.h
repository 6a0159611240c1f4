#pragma once

#include <QHash>
#include <QTreeWidget>

#include <cstdint>
#include <vector>

namespace workspace {

// One tree of the main window: a single-column tree in the fixed-pitch font whose nodes carry a key
// and a check box. It keeps its nodes in the order they were added (the index a rebuild re-selects,
// 1-based) and finds a node by its key. Ticks set by code go through setTicked(), which blocks the
// tree's signals, so itemChanged() only ever reports the clerk's ticks. Mouse presses and releases,
// keys and the focus are reported after the tree has handled them.
class WorkspaceTree final : public QTreeWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkspaceTree)
public:
    enum Role { KeyRole = Qt::UserRole + 1, KnownTickRole, ColourRole };

    explicit WorkspaceTree(QWidget *parent = nullptr);

    // Removes every node.
    void clearNodes();
    // Adds a node at the end of the top level, or as the last child of parent.
    QTreeWidgetItem *addNode(
        const QString &key, const QString &text, std::uint32_t colour, QTreeWidgetItem *parent = nullptr);
    // Adds many top-level nodes at once (the rebuild's bulk path).
    void addTopLevelNodes(const QList<QTreeWidgetItem *> &items);
    static QTreeWidgetItem *makeNode(const QString &key, const QString &text, std::uint32_t colour);

    QTreeWidgetItem *nodeByKey(const QString &key) const { return m_byKey.value(key); }
    // The node at a 1-based index of the node collection; nullptr when there is none.
    QTreeWidgetItem *node(int index) const;
    // The 1-based index of a node; 0 when the node is not in the tree.
    int indexOf(const QTreeWidgetItem *item) const;
    int nodeCount() const { return int(m_nodes.size()); }

    static QString key(const QTreeWidgetItem *item);
    static std::uint32_t colour(const QTreeWidgetItem *item);
    static bool ticked(const QTreeWidgetItem *item);
    // Ticks or unticks a node from code: no itemChanged() reaches the handlers.
    void setTicked(QTreeWidgetItem *item, bool ticked);
    // Changes a node's fore colour (0x00BBGGRR) or picture from code, also without itemChanged().
    void setColour(QTreeWidgetItem *item, std::uint32_t colour);
    void setPicture(QTreeWidgetItem *item, const QIcon &icon);
    // Makes a node the current one from code: no currentItemChanged() reaches the handlers.
    void setCurrentNode(QTreeWidgetItem *item);

    // A user's toggle of a box: true when the box state differs from the last one known, which it
    // then records. Handlers of itemChanged() call it to tell a tick from any other change.
    bool takeUserToggle(QTreeWidgetItem *item);

signals:
    // Before the tree handles the press (the focus has already moved to it).
    void mousePressed(Qt::MouseButtons buttons, const QPoint &position);
    // After the tree has handled the press: its current node is the one the press chose.
    void mousePressHandled(const QPoint &position);
    void mouseReleased(Qt::MouseButton button, const QPoint &position);
    void keyPressed(int key);
    void focusGained();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void index(QTreeWidgetItem *item);

    std::vector<QTreeWidgetItem *> m_nodes;
    QHash<QString, QTreeWidgetItem *> m_byKey;
};

} // namespace workspace
