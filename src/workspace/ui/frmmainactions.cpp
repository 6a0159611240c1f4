/*
 * Carries the strip's workspace commands and the window's keys to the code that performs them, and
 * answers that code's questions about the window. A command first gathers the shared data, stops
 * with an error if it is not available, and otherwise runs the function of the same name in the
 * namespace, passing this object as the host. A key is translated into a command and then run
 * against this same object. Selections, tabs and the pending edit stay in the window's model, so
 * the overrides read and write them there and keep no copy.
 */
#include "workspace/ui/frmmainactions.h"

#include "resources/strings.h"
#include "startup/appstate.h"
#include "workspace/activation.h"
#include "workspace/association.h"
#include "workspace/deactivation.h"
#include "workspace/panelayout.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/desktopurlopener.h"
#include "workspace/ui/frmcatalog.h"
#include "workspace/ui/frmmain.h"
#include "workspace/ui/questionbox.h"
#include "workspace/ui/workspacetree.h"
#include "workspace/workspacemodel.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace workspace {

namespace {

// The one error for every case in which data() gives nothing, a missing prompter included, so the
// text does not tell which part was absent.
platform::Error closedData()
{
    return platform::makeError(platform::Error::Code::Invalid,
        QStringLiteral("Operation is not allowed when the object is closed."));
}

} // namespace

// Only stores the window reference and calls nothing on it, so the window may still be under
// construction here.
FrmMainActions::FrmMainActions(
    frmMain &window, startup::AppState &state, std::function<void()> fullConversion)
    : m_window(window)
    , m_state(state)
    , m_fullConversion(std::move(fullConversion))
    , m_urls(std::make_unique<DesktopUrlOpener>())
{
}

FrmMainActions::~FrmMainActions() = default;

// Gathered afresh for each command, because a recordset may have been closed or replaced since the
// last one. All the checks come before the return, which dereferences the four pointers.
std::optional<ActionData> FrmMainActions::data() const
{
    const auto open = [](const std::unique_ptr<dbase::Recordset> &rs) { return rs && rs->isOpen(); };
    if (!open(m_state.grsPrixList) || !open(m_state.grsCataList) || !open(m_state.grsPrixCodes)
        || !m_state.prompter)
        return std::nullopt;
    // Any language other than English takes the French base. An empty contact name is replaced by
    // string 34.
    const int base
        = m_state.language() == startup::Language::English ? resources::englishBase : resources::frenchBase;
    const QString contact = m_state.gvContact.isEmpty() ? m_state.str(34) : m_state.gvContact;
    return ActionData { *m_state.grsPrixList, *m_state.grsCataList, *m_state.grsPrixCodes,
        m_window.model().gaListes, *m_state.prompter, base, contact };
}

platform::Result<void> FrmMainActions::MPActivate()
{
    const std::optional<ActionData> shared = data();
    if (!shared)
        return closedData();
    // A question box of its own for each run: nothing of an earlier run's answers shows.
    FrmQuestionBox frmQuestion(m_state, &m_window);
    // The namespace qualifier is needed: inside the class the plain name finds the member, which
    // takes no arguments. The success returned below says only that the data was open.
    workspace::MPActivate(*shared, *this, frmQuestion);
    return {};
}

platform::Result<void> FrmMainActions::MPDesactivate()
{
    const std::optional<ActionData> shared = data();
    if (!shared)
        return closedData();
    workspace::MPDesactivate(*shared, *this);
    return {};
}

platform::Result<void> FrmMainActions::MenuAssocier()
{
    const std::optional<ActionData> shared = data();
    if (!shared)
        return closedData();
    workspace::MenuAssocier(*shared, *this);
    return {};
}

bool FrmMainActions::Form_KeyDown(const QKeyEvent &event)
{
    // Whether the key is consumed is settled by this translation alone; what happens while the
    // command runs does not change the answer.
    const KeyCommand command = workspace::Form_KeyDown(event.key(), event.modifiers());
    runKeyCommand(command, *this, *m_urls, m_state.str(112));
    return command.consumed;
}

void FrmMainActions::setUrlOpener(std::unique_ptr<UrlOpener> opener)
{
    // The opener must not be null, since Form_KeyDown dereferences it for every key.
    m_urls = std::move(opener);
}

// ---- The window's state ----

qint32 FrmMainActions::lngChange() const
{
    return m_window.model().lngChange();
}

void FrmMainActions::setLngChange(qint32 value)
{
    m_window.model().setLngChange(value);
}

bool FrmMainActions::SauveChange(qint32 lngMode)
{
    return m_window.SauveChange(lngMode);
}

void FrmMainActions::MPSetupConfig(bool blnOn)
{
    m_window.MPSetupConfig(blnOn);
}

void FrmMainActions::rebuildTrees()
{
    // The catalogue trees come first because SetupList hangs list leaves under the activated
    // catalogues; in the reverse order SetupCat would rebuild the trees without them.
    m_window.SetupCat();
    m_window.SetupList();
}

QString FrmMainActions::strActiveTree() const
{
    return m_window.model().strActiveTree();
}

qint32 FrmMainActions::intCatTab() const
{
    return m_window.model().intCatTab();
}

qint32 FrmMainActions::lngSelList() const
{
    return m_window.model().lngSelList();
}

void FrmMainActions::setLngSelList(qint32 index)
{
    m_window.model().setLngSelList(index);
}

qint32 FrmMainActions::lngSelCat() const
{
    return m_window.model().lngSelCat();
}

void FrmMainActions::setLngSelCat(qint32 index)
{
    m_window.model().setLngSelCat(index);
}

std::optional<TreeNodeInfo> FrmMainActions::nodeInfo(const WorkspaceTree *tree)
{
    const QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    // In Qt the current item can be unselected, so both conditions are tested. For a selected leaf
    // that is one of three children, childCount is 0 and parentChildCount is 3; a top-level node
    // leaves the parent fields at their defaults.
    if (!node || !node->isSelected())
        return std::nullopt;
    TreeNodeInfo info;
    info.index = tree->indexOf(node);
    info.key = WorkspaceTree::key(node);
    info.text = node->text(0);
    info.childCount = node->childCount();
    if (const QTreeWidgetItem *parent = node->parent()) {
        info.hasParent = true;
        info.parentIndex = tree->indexOf(parent);
        info.parentKey = WorkspaceTree::key(parent);
        info.parentChildCount = parent->childCount();
    }
    return info;
}

std::optional<TreeNodeInfo> FrmMainActions::selectedListNode() const
{
    return nodeInfo(m_window.tvwList(m_window.model().intListTab()));
}

std::optional<TreeNodeInfo> FrmMainActions::selectedCatalogueNode(int tab) const
{
    return nodeInfo(m_window.tvwCat(tab));
}

QString FrmMainActions::currentListText(int position) const
{
    const ConfigPanel *panel = m_window.configPanel();
    const QLineEdit *box = panel ? panel->txtConfig(position) : nullptr;
    // Gives the text as it stands in the box, edits included. An empty result can also mean that
    // there is no panel or no such box.
    return box ? box->text() : QString();
}

CatalogChoice FrmMainActions::showFrmCatalog(const CatalogView &view)
{
    return frmCatalog::showModal(view, &m_window);
}

// ---- The keys ----

void FrmMainActions::movePicFrame(int dx, int dy)
{
    ConfigPanel *panel = m_window.configPanel();
    if (!panel)
        return;
    QWidget *frame = panel->picFrame();
    // The offsets arrive in twips and are converted per axis: at 15 twips per pixel, a dx of 150
    // moves the frame 10 pixels.
    frame->move(frame->pos()
        + QPoint(twipsToPixels(dx, m_window.twipsPerPixelX()), twipsToPixels(dy, m_window.twipsPerPixelY())));
}

void FrmMainActions::picSplitter_MouseDown(int index, int button, double x, double y)
{
    m_window.picSplitter_MouseDown(index, button, x, y);
}

void FrmMainActions::picSplitter_MouseMove(int index, int button, double x, double y)
{
    m_window.picSplitter_MouseMove(index, button, x, y);
}

void FrmMainActions::picSplitter_MouseUp(int index, int button, double x, double y)
{
    m_window.picSplitter_MouseUp(index, button, x, y);
}

bool FrmMainActions::focusListTree()
{
    WorkspaceTree *tree = m_window.tvwList(m_window.model().intListTab());
    // A tree on a hidden page is not visible either, so the focus stays where it was and the
    // caller gets false.
    if (!tree->isEnabled() || !tree->isVisible())
        return false;
    tree->setFocus();
    return true;
}

void FrmMainActions::fullConversion()
{
    // Calling an empty std::function would throw, so without a conversion the command does
    // nothing.
    if (m_fullConversion)
        m_fullConversion();
}

} // namespace workspace
