#pragma once

#include "workspace/ui/treespane.h"

class QLabel;

namespace workspace {

// Pane 0 of the main window, picForm(0): the tab strip tbsList over the four price-list trees
// tvwList(0..3) and the column header lblTvw. It reports what the clerk does in the trees (a click
// makes the node under the pointer the current one, nullptr over no node); the window decides what
// follows.
class ListTreesPane final : public TreesPane
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListTreesPane)
public:
    explicit ListTreesPane(QWidget *parent = nullptr);
    ~ListTreesPane() override;

    QLabel *header() const { return m_header; }

    // Places the tab strip, the trees and the header strip inside the pane.
    void layOut(const PaneContents &contents, double twipsPerPixelX, double twipsPerPixelY) override;

private:
    QWidget *m_headerStrip = nullptr;
    QLabel *m_header = nullptr;
    bool m_keyNavigation = false;
    // The node current when a press began, and the node that press loaded (its release then
    // loads nothing more).
    QTreeWidgetItem *m_beforePress = nullptr;
    QTreeWidgetItem *m_loadedByPress = nullptr;
};

} // namespace workspace
