#pragma once

#include "platform/result.h"
#include "workspace/actionhost.h"
#include "workspace/keycommands.h"

#include <functional>
#include <memory>

class QKeyEvent;
class QTreeWidgetItem;

namespace startup {
struct AppState;
}

namespace workspace {

class frmMain;
class WorkspaceTree;

// The main window as the workspace actions and the keys see it: the ActionHost of activation,
// deactivation and association and the KeyCommandHost of Form_KeyDown, over frmMain, its model and
// its configuration panel. The window owns one and runs its strip commands and keys through it.
class FrmMainActions final : public ActionHost, public KeyCommandHost
{
public:
    // `fullConversion` is the window's full table conversion (F12).
    FrmMainActions(frmMain &window, startup::AppState &state, std::function<void()> fullConversion);
    ~FrmMainActions() override;

    // The strip's commands: picMenu(1), picMenu(4), picMenu(5) and picMenu(6).
    platform::Result<void> MPActivate();
    platform::Result<void> MPDesactivate();
    platform::Result<void> MenuAssocier();

    // A key the window saw before its focused control: carries out what it means and returns true
    // when the focused control must not get it.
    bool Form_KeyDown(const QKeyEvent &event);
    // The handler of addresses F1 opens (the desktop's by default); for tests.
    void setUrlOpener(std::unique_ptr<UrlOpener> opener);

    // ActionHost and KeyCommandHost.
    qint32 lngChange() const override;
    void setLngChange(qint32 value) override;
    bool SauveChange(qint32 lngMode) override;
    void MPSetupConfig(bool blnOn) override;
    void rebuildTrees() override;
    QString strActiveTree() const override;
    qint32 intCatTab() const override;
    qint32 lngSelList() const override;
    void setLngSelList(qint32 index) override;
    qint32 lngSelCat() const override;
    void setLngSelCat(qint32 index) override;
    std::optional<TreeNodeInfo> selectedListNode() const override;
    std::optional<TreeNodeInfo> selectedCatalogueNode(int tab) const override;
    QString currentListText(int position) const override;
    CatalogChoice showFrmCatalog(const CatalogView &view) override;

    void movePicFrame(int dx, int dy) override;
    void picSplitter_MouseDown(int index, int button, double x, double y) override;
    void picSplitter_MouseMove(int index, int button, double x, double y) override;
    void picSplitter_MouseUp(int index, int button, double x, double y) override;
    bool focusListTree() override;
    void fullConversion() override;

private:
    // The shared recordsets and the selection; nullopt while the data is not open.
    std::optional<ActionData> data() const;
    static std::optional<TreeNodeInfo> nodeInfo(const WorkspaceTree *tree);

    frmMain &m_window;
    startup::AppState &m_state;
    std::function<void()> m_fullConversion;
    std::unique_ptr<UrlOpener> m_urls;
};

} // namespace workspace
