#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace workspace {

// The selection table: one row per price-list position; column 0 the list's file code while the
// user has the list ticked, column 1 "1" when the last rebuild found the list to update.
using SelectionTable = std::vector<std::array<QString, 2>>;

// Resizes the table to rows 0 to listCount (one row more than there are lists), keeping the rows
// that remain; new rows start empty.
void resizeSelection(SelectionTable &table, int listCount);
// A tick or untick by the user: column 0 of the list's row becomes its file code, or empty.
// A position outside the table is ignored.
void recordTick(SelectionTable &table, int position, const QString &fichier, bool ticked);

// The text of a list node in three columns for a fixed-pitch font: DESC padded to 34 characters,
// the group code padded to 5, then the matrix name. A longer DESC or code is kept whole and followed
// by one space, so the columns stay apart.
QString listNodeText(const QString &desc, const QString &codeGro, const QString &ficFamille);

// One price list as the rebuild reads it.
struct ListRecord
{
    bool activated = false; // UTILISER; empty reads false
    QString desc;
    QString fichier;
    QDate dateEff; // invalid when empty
    QDate dateStk;
    QString codeGro;
    QString ficFamille;
    QString catno;
};

// One node to add to a list tree, or one leaf under a catalogue.
struct ListNode
{
    QString key;
    QString text;
    std::uint32_t colour = 0; // 0x00BBGGRR
    bool sheetPicture = false; // the table-sheet picture; not-activated lists show none
    bool ticked = false;
    int position = 0;
};

struct CatalogueLeaf
{
    QString catalogueKey; // the activated-catalogue node the leaf hangs under
    ListNode node;
};

// What a rebuild shows: the nodes of the four list trees (activated, to update, to come, not
// activated) and the leaves under the activated catalogues, in record order.
struct ListTreePlan
{
    std::array<std::vector<ListNode>, 4> trees;
    std::vector<CatalogueLeaf> leaves;
};

// Plans the list trees from the records in recordset order and updates the selection table: it is
// resized to the record count, column 1 is recomputed for every activated list ("1" to update,
// empty otherwise) and left alone for the others, and the nodes of trees 0 to 2 are ticked from
// column 0. Not-activated lists are never ticked and their CATNO is ignored.
ListTreePlan planListTrees(const std::vector<ListRecord> &records, const QDate &today, SelectionTable &table);

// One catalogue as its rebuild reads it.
struct CatalogueRecord
{
    QString code; // FICHIER
    QString desc;
    bool activated = false;
    QDate dateEff;
    QDate dateStk;
};

struct CatalogueNode
{
    QString key;
    QString text;
    std::uint32_t colour = 0;
};

// The two catalogue trees after their rebuild: activated catalogues in 0x800002, the others in
// grey; a catalogue with an empty code gets no node.
struct CatalogueTreePlan
{
    std::array<std::vector<CatalogueNode>, 2> trees;
};
CatalogueTreePlan planCatalogueTrees(const std::vector<CatalogueRecord> &records);

// The keys of the catalogues to update, in record order; the marking ticks and counts them.
QStringList cataloguesToUpdate(const std::vector<CatalogueRecord> &records);

} // namespace workspace
