/*
 * Fills the catalogue and price-list trees from two shared recordsets, then answers clicks, ticks
 * and tab changes in them. Records are read into plain structs, a planning function turns these
 * into nodes, and the nodes are added to the trees. A node's key gives the position of its list,
 * and loading a node moves the shared price-list recordset there. The model holds that position,
 * the tick array, the open tabs and the selections. SetupCat has to run before SetupList, which
 * hangs its leaves on the catalogue nodes and ends with MPCatalist.
 */
#include "workspace/ui/frmmain.h"

#include "dbase/recordset.h"
#include "platform/errornumbers.h"
#include "platform/prompter.h"
#include "startup/appstate.h"
#include "startup/pricetables.h"
#include "workspace/fieldtext.h"
#include "workspace/liststate.h"
#include "workspace/treekeys.h"
#include "workspace/treeplan.h"
#include "workspace/ui/cataloguetreespane.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/informationtabs.h"
#include "workspace/ui/listtreespane.h"
#include "workspace/ui/pictures.h"
#include "workspace/ui/workspacetree.h"
#include "workspace/workspacemodel.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QRadioButton>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)

namespace workspace {

namespace px = startup::prixlist;

namespace {

const QString closedRecordsetText = QStringLiteral("Operation is not allowed when the object is closed.");

// Covers both a recordset that was never created and one that was closed, so callers can
// dereference it after a true result.
bool recordsetOpen(const std::unique_ptr<dbase::Recordset> &recordset)
{
    return recordset && recordset->isOpen();
}

// The tree's selected node: its current node while that is selected, else none.
QTreeWidgetItem *selectedNode(const QTreeWidget *tree)
{
    QTreeWidgetItem *current = tree->currentItem();
    return current && current->isSelected() ? current : nullptr;
}

} // namespace

// Ticks lists of the tree on show by a piece of their description. "*" ticks every list reached,
// and an empty answer unticks them. With other text, the lists that don't match keep the tick they
// had, so several searches add up.
platform::Result<void> frmMain::tickByName()
{
    const QString prompt = m_state.str(135) + QLatin1Char('\n') + m_state.str(136);
    const std::optional<QString> typed
        = m_state.prompter ? m_state.prompter->input(prompt, m_state.str(0), QString()) : std::nullopt;
    // A missing prompter and a prompt without an answer both end as the empty string, which takes
    // the unticking branch below.
    const QString answer = typed.value_or(QString()).toUpper();

    WorkspaceTree *tree = tvwList(m_model.intListTab());
    const int nodes = tree->nodeCount();
    if (nodes == 0)
        return {};
    if (!recordsetOpen(m_state.grsPrixList))
        return platform::makeNumberedError(platform::errClosedObject, closedRecordsetText);
    dbase::Recordset &rs = *m_state.grsPrixList;
    // The record the panel showed; the walk moves the recordset over every list of the tree, and
    // the panel binds again to the record it left.
    const int shown = rs.absolutePosition();
    // Nodes are numbered from 1 here, so the loop runs up to and including nodes.
    for (int n = 1; n <= nodes; ++n) {
        QTreeWidgetItem *node = tree->node(n);
        const int position = positionFromKey(WorkspaceTree::key(node));
        // A negative position means that the key names no list, and the recordset must not be
        // moved for it.
        if (position < 0)
            continue;
        m_model.setGlListPos(position);
        rs.moveFromFirst(position);
        if (rs.eof()) {
            // A node of a list the recordset no longer holds: the next rebuild drops it.
            qCWarning(lcWorkspace) << "selection by name: no list at position" << position;
            continue;
        }
        const QString fichier = valueText(rs.value(px::Fichier));
        // Ticks from code: the tree reports none of them as the clerk's (tvwList_NodeCheck).
        if (answer.isEmpty()) {
            // The array and the node are changed together: the array is what planListTrees
            // receives at the next rebuild, the node is what the clerk sees.
            recordTick(m_model.gaListes, position, fichier, false);
            tree->setTicked(node, false);
        } else if (answer == QLatin1String("*") || valueText(rs.value(px::Desc)).contains(answer)) {
            recordTick(m_model.gaListes, position, fichier, true);
            tree->setTicked(node, true);
        }
    }
    // A position of zero or less is no record to go back to, so the recordset then stays where the
    // walk ended.
    if (shown > 0)
        rs.setAbsolutePosition(shown);
    return {};
}

// ---- Catalogue trees ----

std::vector<CatalogueRecord> frmMain::readCatalogues(bool *ok)
{
    std::vector<CatalogueRecord> records;
    *ok = recordsetOpen(m_state.grsCataList);
    if (!*ok)
        return records;
    dbase::Recordset &rs = *m_state.grsCataList;
    // The field positions are looked up once, ahead of the loop, and serve for every record.
    const int fichier = rs.fieldIndex(startup::catalist::fichierField());
    const int desc = rs.fieldIndex(startup::catalist::descField());
    const int utiliser = rs.fieldIndex(startup::catalist::utiliserField());
    const int dateEff = rs.fieldIndex(startup::catalist::dateEffField());
    const int dateStk = rs.fieldIndex(startup::catalist::dateStkField());
    const int count = rs.recordCount();
    records.reserve(std::size_t(std::max(count, 0)));
    rs.moveFirst();
    // Both limits are needed: the count bounds the loop, and eof ends it early if the recordset
    // holds fewer records than it reported.
    for (int i = 0; i < count && !rs.eof(); ++i) {
        CatalogueRecord record;
        record.code = valueText(rs.value(fichier)).trimmed();
        record.desc = valueText(rs.value(desc));
        record.activated = rs.value(utiliser).toBool();
        record.dateEff = rs.value(dateEff).toDate();
        record.dateStk = rs.value(dateStk).toDate();
        records.push_back(std::move(record));
        rs.moveNext();
    }
    return records;
}

// Rebuilds both catalogue trees with their top-level nodes only; the list leaves come later from
// placeCatalogueLeaves. On a closed recordset it shows an error and goes on with no records.
void frmMain::SetupCat()
{
    for (WorkspaceTree *tree : m_catalogueTrees->trees()) {
        tree->setVisible(false);
        tree->clearNodes();
    }
    // nodX may point at a node that was just cleared, so it is reset before anything can use it.
    nodX = nullptr;
    tbsCat()->setCurrentIndex(0);
    bool ok = false;
    const std::vector<CatalogueRecord> records = readCatalogues(&ok);
    if (!ok) {
        showError(QStringLiteral("ErrSetupCat: %1\n%2\n%3")
                      .arg(platform::errClosedObject)
                      .arg(closedRecordsetText, m_state.str(34)));
    }
    const CatalogueTreePlan plan = planCatalogueTrees(records);
    for (int t = 0; t < 2; ++t) {
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(plan.trees[std::size_t(t)].size()));
        for (const CatalogueNode &node : plan.trees[std::size_t(t)])
            items.append(WorkspaceTree::makeNode(node.key, node.text, node.colour));
        tvwCat(t)->addTopLevelNodes(items);
        if (!items.isEmpty())
            nodX = items.last();
    }
    tvwCat(0)->setVisible(true);
}

// Ticks and colours the catalogues that cataloguesToUpdate picks, and counts them from zero. A key
// without a node stops the work with an error, while the nodes handled before it stay ticked and
// counted.
void frmMain::MPCatalist()
{
    m_model.setLngCatChecked(0);
    bool ok = false;
    const std::vector<CatalogueRecord> records = readCatalogues(&ok);
    if (!ok) {
        showError(
            QStringLiteral("errCatalist:%1 %2").arg(platform::errClosedObject).arg(closedRecordsetText));
        return;
    }
    for (const QString &key : cataloguesToUpdate(records)) {
        QTreeWidgetItem *node = tvwCat(0)->nodeByKey(key);
        if (!node) {
            showError(QStringLiteral("errCatalist:%1 %2")
                          .arg(platform::errElementNotFound)
                          .arg(QStringLiteral("Element not found")));
            return;
        }
        nodX = node;
        tvwCat(0)->setTicked(node, true);
        // A tick set from code doesn't come back through tvwCat_NodeCheck, so the count is raised
        // by hand.
        m_model.setLngCatChecked(m_model.lngCatChecked() + 1);
        tvwCat(0)->setColour(node, wincolour::toUpdate);
    }
}

// Tabs count from 1 and trees from 0: tab 2 shows tvwCat(1). m_shownCatTab remembers which tree to
// hide at the next change.
void frmMain::tbsCat_Click(int tab)
{
    tvwCat(m_shownCatTab)->setVisible(false);
    tvwCat(tab - 1)->setVisible(true);
    m_model.setIntCatTab(tab - 1);
    m_shownCatTab = tab - 1;
    // isVisible is false while a parent widget is hidden, and the focus is then left alone.
    if (tvwCat(m_shownCatTab)->isVisible())
        tvwCat(m_shownCatTab)->setFocus();
}

void frmMain::tvwCat_GotFocus(int)
{
    m_model.setStrActiveTree(QStringLiteral("tvwCat"));
}

// Adjusts the count by one step instead of recounting, so it must run exactly once for each change
// of a tick.
void frmMain::tvwCat_NodeCheck(int, QTreeWidgetItem *node)
{
    m_model.setLngCatChecked(m_model.lngCatChecked() + (WorkspaceTree::ticked(node) ? 1 : -1));
}

void frmMain::tvwCat_NodeClick(int index, QTreeWidgetItem *node)
{
    if (!node)
        return;
    WorkspaceTree *tree = tvwCat(index);
    // Only tree 0 gets list leaves. A catalogue is a top-level node and has no parent, so it fails
    // this test even when it has no lists under it.
    const bool leaf = node->parent() && index == 0 && node->childCount() == 0;
    if (leaf) {
        lblMenu(4)->setText(m_state.str(125));
        picMenu(5)->setVisible(false);
        NodeClick(index, node);
    } else {
        lblMenu(4)->setText(m_state.str(124));
        picMenu(5)->setVisible(true);
    }
    tree->setFocus();
}

// ---- Price-list trees ----

void frmMain::SetList(bool blnVisible)
{
    for (WorkspaceTree *tree : m_listTrees->trees()) {
        tree->setVisible(blnVisible);
        tree->clearNodes();
    }
}

// Needs an open recordset, which SetupList checks first. The walk leaves the recordset past its
// last record, so the caller has to move it back before a record is read.
std::vector<ListRecord> frmMain::readLists()
{
    dbase::Recordset &rs = *m_state.grsPrixList;
    const int fUtiliser = rs.fieldIndex(px::fieldName(px::Utiliser));
    const int fDesc = rs.fieldIndex(px::fieldName(px::Desc));
    const int fFichier = rs.fieldIndex(px::fieldName(px::Fichier));
    const int fDateEff = rs.fieldIndex(px::fieldName(px::DateEff));
    const int fDateStk = rs.fieldIndex(px::fieldName(px::DateStk));
    const int fCodeGro = rs.fieldIndex(px::fieldName(px::CodeGro));
    const int fFicFamille = rs.fieldIndex(px::fieldName(px::FicFamille));
    const int fCatno = rs.fieldIndex(px::fieldName(px::Catno));
    std::vector<ListRecord> records;
    records.reserve(std::size_t(std::max(rs.recordCount(), 0)));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ListRecord record;
        record.activated = rs.value(fUtiliser).toBool();
        record.desc = valueText(rs.value(fDesc));
        record.fichier = valueText(rs.value(fFichier));
        record.dateEff = rs.value(fDateEff).toDate();
        record.dateStk = rs.value(fDateStk).toDate();
        record.codeGro = valueText(rs.value(fCodeGro));
        record.ficFamille = valueText(rs.value(fFicFamille));
        // A negative index means the table has no such column. The text is then empty, and the
        // value is not asked for.
        record.catno = fCatno < 0 ? QString() : startup::catnoText(rs.value(fCatno));
        records.push_back(std::move(record));
    }
    return records;
}

// Rebuilds the four price-list trees, hangs the catalogue leaves and restores the selection. The
// panel is switched off through MPSetupConfig(false) before the recordset moves and on again once
// it stands on a record.
void frmMain::SetupList()
{
    MPSetupConfig(false);
    WorkspaceTree *shown = tvwList(m_model.intListTab());
    // The index has to be taken before SetList clears the nodes. It is an index and not a key, so
    // a rebuild that reorders the lists selects whatever now stands there. With nothing selected,
    // the earlier value stays.
    if (QTreeWidgetItem *selected = selectedNode(shown))
        m_model.setLngSelList(shown->indexOf(selected));
    SetList(false);
    nodX = nullptr;

    if (!recordsetOpen(m_state.grsPrixList)) {
        qCWarning(lcWorkspace) << "price-list recordset closed during a rebuild; ending";
        if (m_services.endProgram)
            m_services.endProgram();
        return;
    }
    m_model.setGlListCount(m_state.grsPrixList->recordCount());
    const std::vector<ListRecord> records = readLists();
    // The number of records really read replaces the count the recordset reported.
    m_model.setGlListCount(int(records.size()));

    const ListTreePlan plan = planListTrees(records, QDate::currentDate(), m_model.gaListes);
    const QIcon sheet = treeIcon(TreePicture::TableSheet);
    for (int t = 0; t < 4; ++t) {
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(plan.trees[std::size_t(t)].size()));
        for (const ListNode &node : plan.trees[std::size_t(t)]) {
            QTreeWidgetItem *item = WorkspaceTree::makeNode(node.key, node.text, node.colour);
            if (node.sheetPicture)
                item->setIcon(0, sheet);
            // The item is in no tree yet, so setting its check state sends no change signal.
            // KnownTickRole is set along with it so that the two agree from the start.
            if (node.ticked) {
                item->setCheckState(0, Qt::Checked);
                item->setData(0, WorkspaceTree::KnownTickRole, true);
            }
            items.append(item);
        }
        tvwList(t)->addTopLevelNodes(items);
        if (!items.isEmpty())
            nodX = items.last();
    }

    bool fullConversion = false;
    placeCatalogueLeaves(plan, &fullConversion);
    // The full conversion ends the program, so the panel and the trees are left as they are,
    // hidden and unbound.
    if (fullConversion)
        return;
    m_state.grsPrixList->moveFirst();
    MPSetupConfig(true);
    tvwList(m_model.intListTab())->setVisible(true);
    selectAgain();
    // Has to follow placeCatalogueLeaves, which paints catalogues black and would wipe out the
    // update colour set here.
    MPCatalist();
}

// The lists filed under activated catalogues, as leaves of tvwCat(0).
void frmMain::placeCatalogueLeaves(const ListTreePlan &plan, bool *fullConversion)
{
    const QIcon sheet = treeIcon(TreePicture::TableSheet);
    const QIcon closedBook = treeIcon(TreePicture::ClosedBook);
    WorkspaceTree *catalogues = tvwCat(0);
    for (const CatalogueLeaf &leaf : plan.leaves) {
        QTreeWidgetItem *catalogue = catalogues->nodeByKey(leaf.catalogueKey);
        if (!catalogue) {
            // A list filed under a catalogue that has no node: CATNO is rebuilt from scratch by the
            // full conversion, which ends the program.
            qCWarning(lcWorkspace) << "CATNO names a catalogue without a node:" << leaf.catalogueKey;
            if (m_services.fullConversion)
                m_services.fullConversion();
            *fullConversion = true;
            return;
        }
        nodX = catalogues->addNode(leaf.node.key, leaf.node.text, leaf.node.colour, catalogue);
        catalogues->setPicture(nodX, sheet);
        catalogues->setColour(catalogue, wincolour::black);
        catalogues->setPicture(
            catalogue, catalogue->isExpanded() ? treeIcon(TreePicture::OpenBook) : closedBook);
    }
}

// The nodes selected before the rebuild, selected and loaded again.
void frmMain::selectAgain()
{
    // Zero stands for no saved selection. If the saved index no longer has a node, NodeClick gets
    // whatever is selected, possibly nullptr, which loads nothing.
    if (m_model.lngSelList() != 0) {
        WorkspaceTree *tree = tvwList(m_model.intListTab());
        if (QTreeWidgetItem *node = tree->node(m_model.lngSelList())) {
            tree->setCurrentNode(node);
            tree->scrollToItem(node);
        }
        NodeClick(m_model.intListTab(), selectedNode(tree));
    }
    if (m_model.lngSelCat() != 0) {
        if (QTreeWidgetItem *node = tvwCat(0)->node(m_model.lngSelCat())) {
            tvwCat(0)->setCurrentNode(node);
            tvwCat(0)->scrollToItem(node);
        }
        // Runs after the price-list part, so when both selections exist and this one is a leaf,
        // the leaf's list is the one left loaded.
        tvwCat_NodeClick(m_model.intCatTab(), selectedNode(tvwCat(m_model.intCatTab())));
    }
}

// Moves the open price-list recordset to the node's list, which becomes glListPos, and tells the
// panel; false when the node names no list.
bool frmMain::moveToList(QTreeWidgetItem *node)
{
    const int position = positionFromKey(WorkspaceTree::key(node));
    if (position < 0)
        return false;
    // The position and the recordset are both set before the signal goes out, so its receivers
    // read the new record.
    m_model.setGlListPos(position);
    m_state.grsPrixList->moveFromFirst(position);
    emit currentListChanged();
    return true;
}

// Loads the node's list into the captions and the option buttons. While a change is pending it
// calls SauveChange and returns without loading the node.
void frmMain::NodeClick(int, QTreeWidgetItem *Node)
{
    if (m_model.lngChange() != 0) {
        SauveChange(m_model.lngChange());
        return;
    }
    if (!Node || !recordsetOpen(m_state.grsPrixList) || !moveToList(Node))
        return;
    dbase::Recordset &rs = *m_state.grsPrixList;

    if (WorkspaceTree::colour(Node) != wincolour::notActivated)
        lblConfig1()->setText(valueText(rs.value(px::Desc)));
    else
        lblConfig1()->setText(m_state.str(29));

    // The code is padded on the left to four characters, so "12" becomes two blanks and "12". An
    // empty code gives four blanks, and a longer one is kept whole.
    const QString code = valueText(rs.value(px::CodeGro));
    lblRecherche()->setText(m_state.str(28) + QLatin1Char('-')
        + (code.isEmpty() ? QString(4, QLatin1Char(' ')) : code.rightJustified(4)));

    // Zero counts as not set and is replaced by 3 in the table itself. The signal is sent again
    // because the record changed after moveToList had announced it.
    if (rs.value(px::CoutDe).toDouble() == 0.0) {
        auto written = rs.setValue(px::CoutDe, dbase::Value(3));
        if (written)
            written = rs.update();
        if (!written) {
            showError(QStringLiteral("errNodeclick: %1 %2")
                          .arg(platform::errorNumber(written.error()))
                          .arg(written.error().message));
        }
        emit currentListChanged();
    }
    // Levels 1 to 3 map to buttons 0 to 2: 2.7 is floored to 2 and checks optDe(1). A level of 5
    // is out of range and reports element 4.
    const int level = int(std::floor(rs.value(px::CoutDe).toDouble()));
    if (level >= 1 && level <= 3) {
        if (QRadioButton *option = m_configPanel ? m_configPanel->optDe(level - 1) : nullptr)
            option->setChecked(true);
    } else {
        showError(QStringLiteral("errNodeclick: %1 Control array element '%2' doesn't exist.")
                      .arg(platform::errNoControlElement)
                      .arg(level - 1));
    }
}

// A tick also makes the node's list the current one, since recordTick needs the file name from its
// record.
void frmMain::tvwList_NodeCheck(int, QTreeWidgetItem *node)
{
    if (!recordsetOpen(m_state.grsPrixList) || !moveToList(node))
        return;
    const QString fichier = valueText(m_state.grsPrixList->value(px::Fichier));
    recordTick(m_model.gaListes, m_model.glListPos(), fichier, WorkspaceTree::ticked(node));
}

// Loads the selected node again when the tree gains the focus, which is also how a pending change
// gets handled at that moment.
void frmMain::tvwList_GotFocus(int index)
{
    m_model.setStrActiveTree(QStringLiteral("tvwList"));
    NodeClick(index, selectedNode(tvwList(index)));
}

void frmMain::tbsList_Click(int tab)
{
    tvwList(m_model.intListTab())->setVisible(false);
    m_model.setIntListTab(tab - 1);
    tvwList(m_model.intListTab())->setVisible(true);
    // Tab 4 is tree 3, the lists that are not activated. They can't be configured or deactivated,
    // so the panel is disabled and the Deactivate button hidden.
    const bool notActivated = m_model.intListTab() == 3;
    if (m_configPanel)
        m_configPanel->setEnabled(!notActivated);
    picMenu(int(StripButton::Deactivate))->setVisible(!notActivated);
    lblMenu(1)->setText(m_state.str(notActivated ? 122 : 121));
    // Comes last, because the focus can lead to tvwList_GotFocus, which loads a list and needs the
    // new tab in place.
    tvwList(m_model.intListTab())->setFocus();
}

} // namespace workspace
