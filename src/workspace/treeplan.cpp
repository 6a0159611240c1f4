/*
 * Turns price-list and catalogue records into plain descriptions of tree nodes, without touching a
 * widget. The list plan works out each record's state once, derives its colour, trees and tick
 * from it, and then copies the node for the catalogues it names. The selection table is the state
 * carried from one rebuild to the next: ticks are read from it and the update marks are written
 * back. Rows are matched by position, so the records must come in the order the ticks were
 * recorded in.
 */
#include "workspace/treeplan.h"

#include "startup/pricetables.h"
#include "workspace/liststate.h"
#include "workspace/treekeys.h"

namespace workspace {

namespace {
constexpr int descColumn = 34;
constexpr int codeColumn = 5;

// Text that already fills the column still gets one space: 34 characters in a column of 34 become
// 35.
QString padColumn(const QString &text, int width)
{
    if (text.size() >= width)
        return text + QLatin1Char(' ');
    return text.leftJustified(width, QLatin1Char(' '));
}
} // namespace

void resizeSelection(SelectionTable &table, int listCount)
{
    // A negative count is taken as 0, so row 0 exists after any resize.
    table.resize(std::size_t(std::max(listCount, 0)) + 1);
}

void recordTick(SelectionTable &table, int position, const QString &fichier, bool ticked)
{
    if (position < 0 || std::size_t(position) >= table.size())
        return;
    table[std::size_t(position)][0] = ticked ? fichier : QString();
}

QString listNodeText(const QString &desc, const QString &codeGro, const QString &ficFamille)
{
    return padColumn(desc, descColumn) + padColumn(codeGro, codeColumn) + ficFamille;
}

ListTreePlan planListTrees(const std::vector<ListRecord> &records, const QDate &today, SelectionTable &table)
{
    ListTreePlan plan;
    resizeSelection(table, int(records.size()));
    plan.trees[0].reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ListRecord &record = records[i];
        const int position = int(i);
        ListNode node;
        node.key = listKey(position);
        node.text = listNodeText(record.desc, record.codeGro, record.ficFamille);
        node.position = position;
        // The reference stays valid because the table was sized before the loop and is not resized
        // inside it.
        std::array<QString, 2> &row = table[i];
        const ListState state = listState(record.activated, record.dateEff, record.dateStk, today);
        node.colour = listColour(state);
        if (state == ListState::NotActivated) {
            // A list in this tree skips the rest of the loop, so it appears in no other tree and
            // under no catalogue.
            plan.trees[3].push_back(node);
            continue;
        }
        node.sheetPicture = true;
        node.ticked = !row[0].isEmpty();
        // Tree 0 takes every activated list; one to update or to come is added again to tree 1 or
        // 2 with the same key.
        plan.trees[0].push_back(node);
        row[1] = state == ListState::ToUpdate ? QStringLiteral("1") : QString();
        if (state == ListState::ToUpdate)
            plan.trees[1].push_back(node);
        else if (state == ListState::ToCome)
            plan.trees[2].push_back(node);

        // The counter restarts for each list and keeps leaf keys apart: position 7 with two codes
        // gives L0070 and L0071.
        int counter = 0;
        for (const QString &code : startup::catnoCodes(record.catno)) {
            // The leaf keeps the list's text, colour and picture, but not its tick.
            ListNode leaf = node;
            leaf.key = leafKey(position, counter++);
            leaf.ticked = false;
            plan.leaves.push_back({ catalogueKey(code), std::move(leaf) });
        }
    }
    return plan;
}

CatalogueTreePlan planCatalogueTrees(const std::vector<CatalogueRecord> &records)
{
    CatalogueTreePlan plan;
    for (const CatalogueRecord &record : records) {
        if (record.code.isEmpty())
            continue;
        CatalogueNode node { catalogueKey(record.code), record.desc,
            record.activated ? wincolour::current : wincolour::notActivated };
        plan.trees[record.activated ? 0 : 1].push_back(std::move(node));
    }
    return plan;
}

QStringList cataloguesToUpdate(const std::vector<CatalogueRecord> &records)
{
    QStringList keys;
    for (const CatalogueRecord &record : records)
        if (catalogueToUpdate(record.activated, record.dateEff, record.dateStk))
            keys.append(catalogueKey(record.code));
    return keys;
}

} // namespace workspace
