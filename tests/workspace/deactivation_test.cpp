/*
 * Drives workspace::MPDesactivate against a fixture store of price lists and catalogues, then
 * checks the stored rows, the boxes shown and the host. The active tree's name selects the
 * behaviour under test: "tvwList" deactivates the ticked lists, "tvwCat" works on the selected
 * catalogue node. A run seeds the store, sets up the host and queues the prompter answers before
 * deactivating, since the action reads all of them. Every scenario, including those that fail or
 * do nothing, ends in exactly one host rebuild.
 */
#include "actionfixture.h"

#include "printers.h"
#include "resources/strings.h"
#include "scriptedprompter.h"
#include "startup/pricetables.h"
#include "workspace/deactivation.h"

#include <gtest/gtest.h>

namespace {

using actionfixture::Row;
using Answer = platform::Prompter::Answer;

// Expected texts are loaded by number from the French resources, so a reworded string does not
// break the comparison.
QString str(int n)
{
    return resources::loadString(resources::frenchBase, n);
}

// Catalogues 5, 7 and 12; 7 files AB under categories 3 and 4 and CD under category 1.
std::vector<Row> storeCatalogues()
{
    // Catalogue 9 carries only EF, so the AB cases cannot affect it; it serves as the target of
    // the catalogue branch.
    return {
        { { "FICHIER", "5" }, { "DESC", "Cinq" }, { "UTILISER", true }, { "GR1", "AB" }, { "GRL1", "AB" } },
        { { "FICHIER", "7" }, { "DESC", "Sept" }, { "UTILISER", true }, { "GR1", "CD" }, { "GRL1", "CD" },
            { "GR3", "AB" }, { "GRL3", "AB" }, { "GR4", "AB" }, { "GRL4", "AB" } },
        { { "FICHIER", "12" }, { "DESC", "Douze" }, { "UTILISER", true }, { "GR2", "AB" }, { "GRL2", "AB" } },
        { { "FICHIER", "9" }, { "DESC", "Vide" }, { "UTILISER", true }, { "GR1", "EF" }, { "GRL1", "EF" } },
    };
}

// An empty code or catalogue string, like a nullopt flag, leaves the field out of the row instead
// of storing an empty value. Both pointers are dereferenced, so they must not be null.
Row list(const char *desc, const char *fichier, std::optional<bool> utiliser, const char *codeGro,
    const char *catno)
{
    Row row { { "DESC", desc }, { "FICHIER", fichier } };
    if (utiliser)
        row.insert("UTILISER", *utiliser);
    if (*codeGro)
        row.insert("CODEGRO", codeGro);
    if (*catno)
        row.insert("CATNO", catno);
    return row;
}

// GRL1 to GRL9 of a catalogue, joined by "|".
QString grls(const actionfixture::Store &store, const char *fichier)
{
    // Fields missing from the row become empty strings, so the result has a fixed number of slots
    // and a code's position gives its category.
    const Row row = store.catalogue(QLatin1String(fichier));
    QStringList codes;
    for (int n = 1; n <= startup::catalist::categoryCount; ++n)
        codes << row.value(startup::catalist::grlField(n)).toString();
    return codes.join(QLatin1Char('|'));
}

// CD sits in slot 1 and AB in slots 3 and 4, matching GRL1, GRL3 and GRL4 of catalogue 7.
const char *const sevenAsStored = "CD||AB|AB|||||";
const char *const sevenWithoutAB = "CD||||||||";
const char *const twelveAsStored = "|AB|||||||";
const char *const fiveAsStored = "AB||||||||";

struct DeactivationRun : actionfixture::ActionRun
{
    explicit DeactivationRun(const std::vector<Row> &lists)
        : ActionRun(lists, storeCatalogues())
    {
    }
    void deactivate(std::initializer_list<int> positions)
    {
        // Ticks are rebuilt from the store on every call, overwriting whatever a test put in
        // gaListes beforehand.
        gaListes = actionfixture::ticked(store, positions);
        workspace::MPDesactivate(data(), host);
    }
};

TEST(Deactivation, TickedListsLoseActivationAndTheLastOfACodeLeavesItsCategories)
{
    struct Case
    {
        const char *why;
        std::vector<Row> lists;
        // The backing array lives only as long as the Case initialised in place, so a copy of a
        // Case must not outlive the cases array.
        std::initializer_list<int> ticked;
        const char *seven, *twelve;
    };
    // In the case with both ticked, L0 goes first while L1 is still activated, so 7 keeps AB. L1
    // is then the last of AB, and its CATNO "12;" limits the clearing to catalogue 12; 7 stays as
    // stored.
    const Case cases[] = {
        { "another activated list still carries AB: every category kept",
            { list("A", "L0", true, "AB", "7;"), list("B", "L1", true, "AB", "7;") }, { 0 }, sevenAsStored,
            twelveAsStored },
        { "the last activated list of AB: AB leaves 7 and 12, CD stays",
            { list("A", "L0", true, "AB", "7;12;"), list("B", "L1", false, "AB", "") }, { 0 }, sevenWithoutAB,
            "||||||||" },
        { "both ticked: the first leaves the categories, the second clears its own catalogues",
            { list("A", "L0", true, "AB", "7;"), list("B", "L1", true, "AB", "12;") }, { 0, 1 },
            sevenAsStored, "||||||||" },
        { "a list without group code changes no catalogue", { list("A", "L0", true, "", "7;12;") }, { 0 },
            sevenAsStored, twelveAsStored },
        { "a ticked list that is not activated is not the last of AB",
            { list("A", "L0", false, "AB", ""), list("B", "L1", true, "AB", "7;") }, { 0 }, sevenAsStored,
            twelveAsStored },
        { "a lower-case code in the list still finds its activated namesakes",
            { list("A", "L0", true, "AB", "7;"), list("B", "L1", true, "ab", "7;") }, { 0 }, sevenAsStored,
            twelveAsStored },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A new run per case gives each one its own store, so changes cannot leak into the next.
        DeactivationRun run(c.lists);
        run.host.activeTree = QStringLiteral("tvwList");
        run.deactivate(c.ticked);
        EXPECT_TRUE(run.prompter.asked().empty())
            << run.prompter.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(grls(run.store, "7"), QLatin1String(c.seven));
        EXPECT_EQ(grls(run.store, "12"), QLatin1String(c.twelve));
        EXPECT_EQ(grls(run.store, "5"), QLatin1String(fiveAsStored)); // in no CATNO
        for (const int position : c.ticked) {
            const QString fichier = c.lists[std::size_t(position)].value("FICHIER").toString();
            SCOPED_TRACE(fichier.toStdString());
            const Row row = run.store.list(fichier);
            EXPECT_EQ(row.value("UTILISER"), dbase::Value(false));
            // CATNO must end up null, while the group code checked next survives deactivation.
            EXPECT_TRUE(row.value("CATNO").isNull());
            EXPECT_EQ(row.value("CODEGRO"), c.lists[std::size_t(position)].value("CODEGRO"));
            // The first element of a gaListes row holds the list's file code; emptying it removes
            // the tick.
            EXPECT_TRUE(run.gaListes[std::size_t(position)][0].isEmpty());
        }
        // Lists that were not ticked must keep their CATNO even when they share the group code.
        for (std::size_t i = 0; i < c.lists.size(); ++i) {
            if (std::find(c.ticked.begin(), c.ticked.end(), int(i)) != c.ticked.end())
                continue;
            const QString fichier = c.lists[i].value("FICHIER").toString();
            EXPECT_EQ(run.store.list(fichier).value("CATNO"), c.lists[i].value("CATNO"))
                << fichier.toStdString();
        }
        EXPECT_EQ(run.host.rebuilds, 1);
        // Both shared recordsets must come back unfiltered, or later readers would see only part
        // of the rows.
        EXPECT_FALSE(run.store.grsPrixList().filtered());
        EXPECT_FALSE(run.store.grsCataList().filtered());
    }
}

TEST(Deactivation, CatalogueBranchAsksOnlyForACatalogueWithoutLists)
{
    struct Case
    {
        const char *why;
        QString activeTree;
        int catTab;
        std::optional<workspace::TreeNodeInfo> node;
        // Without an answer, the message decides: a text means a plain Ok box, an empty one means
        // no box at all.
        std::optional<Answer> answer;
        QString message; // the one box shown, if any
        bool nineActivated;
    };
    const workspace::TreeNodeInfo empty { 4, QStringLiteral("C  9"), QStringLiteral("Vide"), 0, false, 0, {},
        0 };
    const workspace::TreeNodeInfo withLists { 2, QStringLiteral("C  7"), QStringLiteral("Sept"), 2, false, 0,
        {}, 0 };
    // Its fourth value is 0, as in the node without lists, and it carries the key of catalogue 9.
    // Mistaking it for that catalogue would therefore show up as the wrong message.
    const workspace::TreeNodeInfo leaf { 3, QStringLiteral("L0001"), QStringLiteral("A"), 0, true, 2,
        QStringLiteral("C  9"), 1 };
    const Case cases[] = {
        { "a catalogue without lists, Yes", QStringLiteral("tvwCat"), 0, empty, Answer::Yes, str(129),
            false },
        { "a catalogue without lists, No", QStringLiteral("tvwCat"), 0, empty, Answer::No, str(129), true },
        { "a catalogue with lists", QStringLiteral("tvwCat"), 0, withLists, std::nullopt, str(139), true },
        { "a list leaf", QStringLiteral("tvwCat"), 0, leaf, std::nullopt, str(139), true },
        { "the tab of catalogues not activated", QStringLiteral("tvwCat"), 1, empty, std::nullopt, {}, true },
        { "no tree had the focus", QString(), 0, empty, std::nullopt, {}, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        DeactivationRun run({ list("A", "L0", true, "AB", "7;") });
        run.host.activeTree = c.activeTree;
        run.host.catTab = c.catTab;
        run.host.catNode[c.catTab] = c.node;
        // Tab 0 gets the node too, so with catTab 1 the silence comes from the chosen tab and not
        // from a missing selection.
        run.host.catNode[0] = c.node;
        if (c.answer)
            run.prompter.expectMessage(*c.answer);
        else if (!c.message.isEmpty())
            run.prompter.expectMessage(Answer::Ok);
        // List 0 is ticked on purpose, to show that ticks have no effect outside the list tree.
        run.deactivate({ 0 });
        // Comparing the whole sequence of texts also catches a surplus box.
        EXPECT_EQ(run.prompter.texts(), c.message.isEmpty() ? QStringList() : QStringList { c.message });
        EXPECT_EQ(run.store.catalogue(QStringLiteral("9")).value("UTILISER"), dbase::Value(c.nineActivated));
        EXPECT_EQ(run.store.catalogue(QStringLiteral("7")).value("UTILISER"), dbase::Value(true));
        EXPECT_EQ(grls(run.store, "9"), QStringLiteral("EF||||||||")); // a catalogue keeps its codes
        // Lists are left alone: the catalogue branch never touches them.
        EXPECT_EQ(run.store.list(QStringLiteral("L0")).value("UTILISER"), dbase::Value(true));
        EXPECT_EQ(run.host.rebuilds, 1);
    }
}

TEST(Deactivation, EmptyCatalogueTreeReportsAndStillRebuilds)
{
    // No catalogue node is set on the host, which leads to the error report instead of a question.
    DeactivationRun run({ list("A", "L0", true, "AB", "7;") });
    run.host.activeTree = QStringLiteral("tvwCat");
    run.prompter.expectMessage(Answer::Ok);
    run.deactivate({});
    // ASSERT stops the test here, because the next lines index the first box.
    ASSERT_EQ(run.prompter.asked().size(), 1u);
    EXPECT_TRUE(run.prompter.asked()[0].text.startsWith(QLatin1String("errMPDesactivate: ")));
    EXPECT_TRUE(run.prompter.asked()[0].text.endsWith(QLatin1String("\ncontact")));
    EXPECT_EQ(run.host.rebuilds, 1);
}

// A failing list must not stop the loop: L0's tick points at no row, yet L1 behind it is still
// deactivated.
TEST(Deactivation, ListGoneFromTheTableKeepsOthersAndClearsItsTick)
{
    DeactivationRun run({ list("A", "L0", true, "", ""), list("B", "L1", true, "", "") });
    run.host.activeTree = QStringLiteral("tvwList");
    run.gaListes = actionfixture::ticked(run.store, { 0, 1 });
    run.gaListes[0][0] = QStringLiteral("GONE"); // the file code of a list that is no longer there
    run.prompter.expectMessage(Answer::Ok);
    // Called directly because the deactivate helper would refill gaListes and lose the "GONE"
    // code.
    workspace::MPDesactivate({ run.store.grsPrixList(), run.store.grsCataList(), run.store.grsPrixCodes(),
                                 run.gaListes, run.prompter, 1000, QStringLiteral("contact") },
        run.host);
    EXPECT_TRUE(run.gaListes[0][0].isEmpty());
    // L0 stays activated since no tick names it any more.
    EXPECT_EQ(run.store.list(QStringLiteral("L0")).value("UTILISER"), dbase::Value(true));
    EXPECT_EQ(run.store.list(QStringLiteral("L1")).value("UTILISER"), dbase::Value(false));
    EXPECT_EQ(run.host.rebuilds, 1);
}

} // namespace
