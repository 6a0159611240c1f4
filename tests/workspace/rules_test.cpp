#include "workspace/liststate.h"
#include "workspace/treekeys.h"
#include "workspace/treeplan.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace workspace {
namespace {

TEST(ListState, StateAndColourFollowTheFlagAndTheDates)
{
    const QDate today = QDate::currentDate();
    const QDate none;
    struct Case
    {
        const char *why;
        bool activated;
        QDate dateEff, dateStk;
        ListState state;
        std::uint32_t colour;
    };
    const Case cases[] = {
        { "not activated, whatever the dates", false, today.addDays(5), none, ListState::NotActivated,
            0x808080 },
        { "dates equal: current", true, today, today, ListState::Current, 0x800002 },
        { "DATESTK empty: to update", true, today.addDays(-3), none, ListState::ToUpdate, 0x4040A0 },
        { "both dates empty: to update", true, none, none, ListState::ToUpdate, 0x4040A0 },
        { "DATEEFF empty, DATESTK present: current", true, none, today, ListState::Current, 0x800002 },
        { "dates differ: to update", true, today.addDays(-1), today.addDays(-9), ListState::ToUpdate,
            0x4040A0 },
        { "DATEEFF tomorrow beats to update", true, today.addDays(1), today.addDays(-9), ListState::ToCome,
            0xC0 },
        { "DATEEFF tomorrow, DATESTK empty", true, today.addDays(1), none, ListState::ToCome, 0xC0 },
        { "DATEEFF today is not to come", true, today, today.addDays(-1), ListState::ToUpdate, 0x4040A0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ListState state = listState(c.activated, c.dateEff, c.dateStk, today);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(listColour(state), c.colour);
    }
}

TEST(ListState, CatalogueToUpdate)
{
    const QDate d(2004, 3, 2);
    const QDate none;
    EXPECT_TRUE(catalogueToUpdate(true, d, none)); // empty DATESTK differs from a present DATEEFF
    EXPECT_TRUE(catalogueToUpdate(true, d, d.addDays(1)));
    EXPECT_FALSE(catalogueToUpdate(true, d, d));
    EXPECT_FALSE(catalogueToUpdate(true, none, d)); // empty DATEEFF never
    EXPECT_FALSE(catalogueToUpdate(true, none, none));
    EXPECT_FALSE(catalogueToUpdate(false, d, none)); // not activated
}

TEST(TreeKeys, ListKeysReadBackTheirPosition)
{
    struct Case
    {
        int position;
        int counter; // -1: the list's own key
        const char *key;
    };
    const Case cases[] = {
        { 0, -1, "L000" },
        { 7, -1, "L007" },
        { 999, -1, "L999" },
        { 7, 0, "L0070" }, // first leaf under a catalogue
        { 7, 1, "L0071" },
        { 7, 10, "L00710" }, // the counter is not limited to one digit
        { 71, 0, "L0710" }, // not to be read as position 7
        { 1000, -1, "L1000." },
        { 1000, 0, "L1000.0" },
        { 100, 0, "L1000" }, // position 100's first leaf, not position 1000
        { 12345, 3, "L12345.3" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.counter < 0 ? listKey(c.position) : leafKey(c.position, c.counter), QLatin1String(c.key));
        EXPECT_EQ(positionFromKey(QLatin1String(c.key)), c.position);
    }
    for (const char *bad : { "", "L", "L12", "C  7", "Lab1", "L12.", "L.5" })
        EXPECT_EQ(positionFromKey(QLatin1String(bad)), -1) << bad;
}

TEST(TreeKeys, CatalogueKeysAreRightAlignedInThree)
{
    EXPECT_EQ(catalogueKey(QStringLiteral("7")), QStringLiteral("C  7"));
    EXPECT_EQ(catalogueKey(QStringLiteral("12")), QStringLiteral("C 12"));
    EXPECT_EQ(catalogueKey(QStringLiteral("123")), QStringLiteral("C123"));
    for (const char *code : { "7", "12", "123" })
        EXPECT_EQ(codeFromCatalogueKey(catalogueKey(QLatin1String(code))), QLatin1String(code));
}

TEST(TreePlan, NodeTextHasThreeColumns)
{
    EXPECT_EQ(listNodeText(QStringLiteral("ACME"), QStringLiteral("AB"), QStringLiteral("MAT1")),
        QStringLiteral("ACME") + QString(30, QLatin1Char(' ')) + QStringLiteral("AB   MAT1"));
    EXPECT_EQ(listNodeText(QStringLiteral("X"), QString(), QString()), QStringLiteral("X").leftJustified(39));
    // Too long for its column: kept whole, one blank before the next column.
    const QString longDesc(40, QLatin1Char('D'));
    EXPECT_EQ(listNodeText(longDesc, QStringLiteral("ABCDEF"), QStringLiteral("M")),
        longDesc + QStringLiteral(" ABCDEF M"));
}

ListRecord record(
    const char *desc, const char *fichier, bool activated, QDate eff, QDate stk, const char *catno = "")
{
    ListRecord r;
    r.activated = activated;
    r.desc = QLatin1String(desc);
    r.fichier = QLatin1String(fichier);
    r.dateEff = eff;
    r.dateStk = stk;
    r.catno = QLatin1String(catno);
    return r;
}

QStringList keysOf(const std::vector<ListNode> &nodes)
{
    QStringList keys;
    for (const ListNode &n : nodes)
        keys << n.key;
    return keys;
}

TEST(TreePlan, ListsGoToTheTreesOfTheirState)
{
    const QDate today(2026, 6, 15);
    const std::vector<ListRecord> records = {
        record("A current", "A", true, today, today),
        record("B to update", "B", true, today.addDays(-2), QDate()),
        record("C to come", "C", true, today.addDays(1), today.addDays(-5)),
        record("D off", "D", false, today, QDate()),
    };
    SelectionTable table;
    const ListTreePlan plan = planListTrees(records, today, table);
    EXPECT_EQ(keysOf(plan.trees[0]), (QStringList { "L000", "L001", "L002" }));
    EXPECT_EQ(keysOf(plan.trees[1]), (QStringList { "L001" }));
    EXPECT_EQ(keysOf(plan.trees[2]), (QStringList { "L002" }));
    EXPECT_EQ(keysOf(plan.trees[3]), (QStringList { "L003" }));
    EXPECT_EQ(plan.trees[2][0].colour, 0xC0u);
    EXPECT_TRUE(plan.trees[0][0].sheetPicture);
    EXPECT_FALSE(plan.trees[3][0].sheetPicture); // not-activated lists show no picture
    EXPECT_EQ(plan.trees[3][0].colour, 0x808080u);
    ASSERT_EQ(table.size(), 5u); // rows 0 to the list count
    EXPECT_EQ(table[1][1], QStringLiteral("1"));
    EXPECT_EQ(table[2][1], QString()); // to come and to update: only to come counts
}

TEST(TreePlan, CatnoWalkHangsLeaves)
{
    const QDate today(2026, 6, 15);
    struct Case
    {
        const char *catno;
        QStringList catalogues;
        QStringList keys;
    };
    const Case cases[] = {
        { "12;;7;", { "C 12" }, { "L0000" } }, // the empty code ends the walk
        { "12;7;", { "C 12", "C  7" }, { "L0000", "L0001" } }, // counter per code, in order
        { "7;7;", { "C  7", "C  7" }, { "L0000", "L0001" } }, // a code twice: two leaves
        { "", {}, {} },
        { "123;", { "C123" }, { "L0000" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.catno);
        SelectionTable table;
        const ListTreePlan plan
            = planListTrees({ record("X", "X", true, today, today, c.catno) }, today, table);
        QStringList catalogues, keys;
        for (const CatalogueLeaf &leaf : plan.leaves) {
            catalogues << leaf.catalogueKey;
            keys << leaf.node.key;
            EXPECT_FALSE(leaf.node.ticked);
            EXPECT_TRUE(leaf.node.sheetPicture);
        }
        EXPECT_EQ(catalogues, c.catalogues);
        EXPECT_EQ(keys, c.keys);
    }
    // A list that is not activated hangs nowhere.
    SelectionTable table;
    EXPECT_TRUE(planListTrees({ record("X", "X", false, today, today, "12;") }, today, table).leaves.empty());
}

TEST(TreePlan, SelectionTableAcrossRebuilds)
{
    const QDate today(2026, 6, 15);
    std::vector<ListRecord> records = {
        record("A", "FA", true, today, today),
        record("B", "FB", true, today.addDays(-1), QDate()),
        record("C", "FC", false, today, QDate()),
    };
    SelectionTable table;
    planListTrees(records, today, table);
    // The clerk ticks B in the to-update tree and C, which was ticked while it was activated.
    recordTick(table, 1, QStringLiteral("FB"), true);
    table[2][0] = QStringLiteral("FC");
    table[2][1] = QStringLiteral("1");
    ListTreePlan plan = planListTrees(records, today, table);
    // The rebuild ticks B in both trees it shows in.
    EXPECT_TRUE(plan.trees[0][1].ticked);
    EXPECT_TRUE(plan.trees[1][0].ticked);
    EXPECT_FALSE(plan.trees[0][0].ticked);
    // A not-activated list is never ticked and keeps both columns of its row.
    EXPECT_FALSE(plan.trees[3][0].ticked);
    EXPECT_EQ(table[2][0], QStringLiteral("FC"));
    EXPECT_EQ(table[2][1], QStringLiteral("1"));

    // B has been updated: its column 1 is cleared; its tick stays.
    records[1].dateStk = records[1].dateEff;
    plan = planListTrees(records, today, table);
    EXPECT_EQ(table[1][1], QString());
    EXPECT_EQ(table[1][0], QStringLiteral("FB"));

    // Untick, and a list count that shrinks keeps the rows that remain.
    recordTick(table, 1, QStringLiteral("FB"), false);
    EXPECT_EQ(table[1][0], QString());
    records.pop_back();
    planListTrees(records, today, table);
    EXPECT_EQ(table.size(), 3u);
    recordTick(table, 99, QStringLiteral("ZZ"), true); // outside the table: ignored
    EXPECT_EQ(table.size(), 3u);
}

TEST(TreePlan, CatalogueTrees)
{
    const QDate d(2026, 1, 10);
    const std::vector<CatalogueRecord> records = {
        { QStringLiteral("7"), QStringLiteral("Seven"), true, d, QDate() }, // to update
        { QStringLiteral("12"), QStringLiteral("Twelve"), true, d, d }, // current
        { QString(), QStringLiteral("No code"), true, d, QDate() }, // no node at all
        { QStringLiteral("123"), QStringLiteral("Off"), false, d, QDate() }, // not activated
        { QStringLiteral("9"), QStringLiteral("No date"), true, QDate(), d }, // empty DATEEFF
    };
    const CatalogueTreePlan plan = planCatalogueTrees(records);
    ASSERT_EQ(plan.trees[0].size(), 3u);
    EXPECT_EQ(plan.trees[0][0].key, QStringLiteral("C  7"));
    EXPECT_EQ(plan.trees[0][0].colour, 0x800002u);
    ASSERT_EQ(plan.trees[1].size(), 1u);
    EXPECT_EQ(plan.trees[1][0].key, QStringLiteral("C123"));
    EXPECT_EQ(plan.trees[1][0].colour, 0x808080u);
    // The catalogue without a code is still one to update: the marking reports it missing.
    EXPECT_EQ(cataloguesToUpdate(records), (QStringList { "C  7", "C   " }));
}

} // namespace
} // namespace workspace
