#pragma once

#include "workspace/ui/treespane.h"

#include <array>

namespace workspace {

// Pane 1 of the main window, picForm(1): the tab strip tbsCat over the two catalogue trees
// tvwCat(0..1). A catalogue holding lists shows the open book while expanded, the closed one
// otherwise. It reports what the clerk does in the trees (a click over no node reports nothing);
// the window decides what follows.
class CatalogueTreesPane final : public TreesPane
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogueTreesPane)
public:
    explicit CatalogueTreesPane(QWidget *parent = nullptr);
    ~CatalogueTreesPane() override;

private:
    std::array<bool, 2> m_keyNavigation {};
};

} // namespace workspace
