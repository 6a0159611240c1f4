#include "actionfixture.h"

#include "printers.h"
#include "resources/strings.h"
#include "scriptedprompter.h"
#include "startup/pricetables.h"
#include "workspace/association.h"

#include <gtest/gtest.h>

namespace {

using actionfixture::Row;
using Answer = platform::Prompter::Answer;
namespace px = startup::prixlist;
namespace cl = startup::catalist;

QString str(int n)
{
    return resources::loadString(resources::frenchBase, n);
}

// An empty code or CATNO is left out of the row, so it is stored as Null, the state of a list that
// was given none. The optional flag goes to PASOBLIGER, where true means that the group code is
// not required.
Row list(const char *desc, const char *fichier, bool utiliser, const char *codeGro, const char *catno,
    bool optional = false)
{
    Row row { { "DESC", desc }, { "FICHIER", fichier }, { "UTILISER", utiliser },
        { "PASOBLIGER", optional } };
    if (*codeGro)
        row.insert("CODEGRO", QString::fromUtf8(codeGro));
    if (*catno)
        row.insert("CATNO", catno);
    return row;
}

// A catalogue with categories given as {n, GRn, GRDn, GRLn}.
struct Category
{
    // The category number, from 1 to 9; numbers not given stay empty in the table and count as
    // unused categories.
    int n;
    const char *gr, *grd, *grl;
};
Row catalogue(
    const char *fichier, const char *desc, bool utiliser, std::initializer_list<Category> categories)
{
    Row row { { "FICHIER", fichier }, { "DESC", desc }, { "UTILISER", utiliser } };
    for (const Category &c : categories) {
        row.insert(cl::grField(c.n), c.gr);
        row.insert(cl::grdField(c.n), c.grd);
        if (*c.grl)
            row.insert(cl::grlField(c.n), QString::fromUtf8(c.grl));
    }
    return row;
}

// GRL1 to GRL9 of a catalogue, joined by "|".
QString grls(const actionfixture::Store &store, const char *fichier)
{
    const Row row = store.catalogue(QLatin1String(fichier));
    QStringList codes;
    // Empty categories are kept in the join, so the place of a code tells its category: |AB|||||||
    // is AB in category 2, with eight bars for nine fields.
    for (int n = 1; n <= cl::categoryCount; ++n)
        codes << row.value(cl::grlField(n)).toString();
    return codes.join(QLatin1Char('|'));
}

struct AssociationRun : actionfixture::ActionRun
{
    AssociationRun(const std::vector<Row> &lists, const std::vector<Row> &catalogues, int listColumns = 46)
        : ActionRun(lists, catalogues, listColumns)
    {
        gaListes = actionfixture::ticked(store, {});
    }
    // The current list, as the panel's hidden boxes show it.
    void current(const Row &row)
    {
        // A field missing from the row becomes empty text, which is how a list without group code
        // is set up.
        host.panel[px::Desc] = row.value("DESC").toString();
        host.panel[px::Fichier] = row.value("FICHIER").toString();
        host.panel[px::CodeGro] = row.value("CODEGRO").toString();
    }
    // A list node selected in the visible list tree and catalogue 7's node in the activated tree.
    void selectCatalogueSeven(int children = 2)
    {
        host.listNode
            = workspace::TreeNodeInfo { 1, QStringLiteral("L000"), QStringLiteral("A"), 0, false, 0, {}, 0 };
        host.catNode[0] = workspace::TreeNodeInfo { 2, QStringLiteral("C  7"), QStringLiteral("Sept"),
            children, false, 0, {}, 0 };
    }
    // A list leaf under catalogue 7, which shows `shown` lists.
    void selectLeafUnderSeven(int shown)
    {
        // The leaf carries its parent's index 2 and key, through which the action reaches
        // catalogue 7. The last value is the number of lists shown there, which is compared with
        // the lists of the code before string 129 is asked.
        host.catNode[0] = workspace::TreeNodeInfo { 3, QStringLiteral("L0001"), QStringLiteral("A"), 0, true,
            2, QStringLiteral("C  7"), shown };
    }
    void chooseLine(int line) { host.choices.push_back({ true, line }); }
    void run() { workspace::MenuAssocier(data(), host); }
    QString catno(const char *fichier) const
    {
        return store.listText(QLatin1String(fichier), QStringLiteral("CATNO"));
    }
};

// Activated lists sharing the current list's group code lose the catalogue together, and the
// catalogue's category using that code is left without one. String 129 follows when no other list
// is shown under the catalogue.
TEST(Dissociation, RemovesTheCatalogueFromEveryListOfTheCodeAndOffersToDeactivateIt)
{
    struct Case
    {
        const char *why;
        std::vector<Row> lists;
        int current; // the list the panel shows
        int shown; // lists shown under catalogue 7
        std::optional<Answer> answer; // to string 129
        QStringList catnos; // every list's CATNO afterwards, in order
        const char *seven; // catalogue 7's GRLn
        bool sevenActivated;
    };
    // In the first case two lists have AB and two are shown, so nothing is left and 129 is asked.
    // In the fourth the second AB list is not activated and keeps its 7;, so one list is removed
    // while two are shown and no question comes. In the third, 7; stands first in L3 but later in
    // L1 and L2, so a search position carried over from one list to the next would miss it.
    const Case cases[] = {
        { "the code's lists all shown: 129 asked, Yes deactivates",
            { list("A", "L1", true, "AB", "7;"), list("B", "L2", true, "AB", "7;12;"),
                list("C", "L3", true, "CD", "7;") },
            0, 2, Answer::Yes, { "", "12;", "7;" }, "CD||||||||", false },
        { "No keeps the catalogue", { list("A", "L1", true, "AB", "7;"), list("B", "L2", true, "AB", "7;") },
            0, 2, Answer::No, { "", "" }, "CD||||||||", true },
        { "each CATNO searched from its first character: 17;7; and 5;7;",
            { list("A", "L1", true, "AB", "17;7;"), list("B", "L2", true, "AB", "5;7;"),
                list("C", "L3", true, "AB", "7;") },
            2, 3, Answer::No, { "17;", "5;", "" }, "CD||||||||", true },
        { "more lists shown than the code's: no question",
            { list("A", "L1", true, "AB", "7;"), list("B", "L2", false, "AB", "7;") }, 0, 2, std::nullopt,
            { "", "7;" }, "CD||||||||", true },
        { "a list without group code: that list alone, no category changed",
            { list("A", "L1", true, "", "7;"), list("B", "L2", true, "", "7;") }, 0, 2, std::nullopt,
            { "", "7;" }, "CD||AB||||||", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        AssociationRun run(c.lists,
            { catalogue("7", "Sept", true, { { 1, "CD", "Freins", "CD" }, { 3, "AB", "Filtres", "AB" } }),
                catalogue("12", "Douze", true, { { 2, "AB", "Huiles", "AB" } }) });
        run.current(c.lists[std::size_t(c.current)]);
        run.selectLeafUnderSeven(c.shown);
        if (c.answer)
            run.prompter.expectMessage(*c.answer);
        run.run();

        EXPECT_EQ(run.prompter.texts(), c.answer ? QStringList { str(129) } : QStringList());
        for (std::size_t i = 0; i < c.lists.size(); ++i)
            EXPECT_EQ(run.catno(c.lists[i].value("FICHIER").toString().toLatin1().constData()),
                c.catnos[qsizetype(i)])
                << i;
        EXPECT_EQ(grls(run.store, "7"), QLatin1String(c.seven));
        // Catalogue 12 also has a category using AB; only the selected catalogue may lose its
        // code.
        EXPECT_EQ(grls(run.store, "12"), QStringLiteral("|AB|||||||"));
        EXPECT_EQ(run.store.catalogue(QStringLiteral("7")).value("UTILISER"), dbase::Value(c.sevenActivated));
        // The panel is unbound once before the writes and bound once after them, so its boxes are
        // not tied to the recordset while the action moves through the lists.
        EXPECT_EQ(run.host.bindings, (std::vector<bool> { false, true }));
        EXPECT_EQ(run.host.selCat, 2); // the catalogue node, which the rebuild selects again
        EXPECT_EQ(run.host.rebuilds, 1);
        // The lists are found through a filter on the shared recordset; left on, it would hide the
        // other lists from the window.
        EXPECT_FALSE(run.store.grsPrixList().filtered());
    }
}

// Catalogue 7: category 1 uses CD, 2 uses AB, 3 is not used, 4 has no code in use, 5 uses CD.
std::vector<Row> sevenWithCategories(bool utiliser, bool secondCd)
{
    std::initializer_list<Category> withSecond = { { 1, "CD", "Freins", "CD" }, { 2, "AB", "Filtres", "AB" },
        { 4, "EF", "Huiles", "" }, { 5, "CD", "Essuie-glaces", "CD" } };
    std::initializer_list<Category> single
        = { { 1, "CD", "Freins", "CD" }, { 2, "AB", "Filtres", "AB" }, { 4, "EF", "Huiles", "" } };
    // The conditional copies only a view of the categories; the arrays live until the function
    // returns, and catalogue reads them before that.
    return { catalogue("7", "Sept", utiliser, secondCd ? withSecond : single) };
}

TEST(Association, FilesTheListsOfTheCodeUnderTheChosenCategory)
{
    struct Case
    {
        const char *why;
        std::vector<Row> lists;
        bool secondCd; // category 5 also uses CD
        int line; // the line chosen in the dialog
        std::optional<std::optional<QString>> typed; // the input box's answer, when it is asked
        QStringList catnos;
        const char *seven;
    };
    // The five lists cover the ways a list can be concerned: L1 and L2 carry the current code, L3
    // carries it but is not activated, L4 uses the code that may be replaced, and L5 has no code
    // but is optional.
    const std::vector<Row> abAndCd = {
        list("A", "L1", true, "AB", "17;"), // the current list
        list("B", "L2", true, "AB", "7;"), // already filed: not appended twice
        list("C", "L3", false, "AB", ""), // not activated: left alone
        list("D", "L4", true, "CD", "7;12;"),
        list("E", "L5", false, "", "12;7;", true), // group code optional
    };
    const Case cases[] = {
        { "the category already uses AB: nothing dissociated", abAndCd, false, 1, std::nullopt,
            { "17;7;", "7;", "", "7;12;", "12;7;" }, "CD|AB|||||||" },
        { "replacing CD by AB: CD lists and optional lists lose 7", abAndCd, false, 0, std::nullopt,
            { "17;7;", "7;", "", "12;", "12;" }, "AB|AB|||||||" },
        { "replacing CD while another category uses CD: the lists keep 7", abAndCd, true, 0, std::nullopt,
            { "17;7;", "7;", "", "7;12;", "12;7;" }, "AB|AB|||CD||||" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The catalogue starts deactivated; filing a list under it must activate it, as checked
        // below.
        AssociationRun run(c.lists, sevenWithCategories(false, c.secondCd));
        run.current(c.lists[0]);
        run.selectCatalogueSeven();
        run.chooseLine(c.line);
        run.run();
        ASSERT_EQ(run.host.views.size(), 1u);
        for (std::size_t i = 0; i < c.lists.size(); ++i)
            EXPECT_EQ(run.catno(c.lists[i].value("FICHIER").toString().toLatin1().constData()),
                c.catnos[qsizetype(i)])
                << i;
        EXPECT_EQ(grls(run.store, "7"), QLatin1String(c.seven));
        EXPECT_EQ(run.store.catalogue(QStringLiteral("7")).value("UTILISER"), dbase::Value(true));
        EXPECT_TRUE(run.prompter.asked().empty());
        EXPECT_EQ(run.host.bindings, (std::vector<bool> { false, true }));
        EXPECT_EQ(run.host.rebuilds, 1);
        EXPECT_FALSE(run.store.grsPrixList().filtered());
    }
}

TEST(Association, ListWithoutGroupCodeAsksForOne)
{
    struct Case
    {
        const char *why;
        int line;
        std::optional<QString> typed; // nullopt: the box is cancelled
        QStringList catnos; // current list, a ZZ list, a CD list
        const char *seven;
    };
    const Case cases[] = {
        { "an empty answer keeps the category's code", 0, QString(), { "", "", "7;" }, "CD|AB|||||||" },
        { "Cancel keeps it too", 0, std::nullopt, { "", "", "7;" }, "CD|AB|||||||" },
        { "a typed ZZ files the ZZ lists and dissociates CD", 0, QStringLiteral("ZZ"), { "", "7;", "" },
            "ZZ|AB|||||||" },
        { "an empty answer on a category without code files the current list itself", 2, QString(),
            { "7;", "", "7;" }, "CD|AB|||||||" },
        { "a typed code is used as typed", 2, QStringLiteral("zz"), { "", "7;", "7;" }, "CD|AB||zz|||||" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<Row> lists = { list("A", "L1", true, "", ""), list("B", "L2", true, "ZZ", ""),
            list("C", "L3", true, "CD", "7;") };
        AssociationRun run(lists, sevenWithCategories(true, false));
        run.current(lists[0]);
        run.selectCatalogueSeven();
        run.chooseLine(c.line);
        run.prompter.expectInput(c.typed);
        run.run();
        ASSERT_EQ(run.prompter.asked().size(), 1u);
        EXPECT_TRUE(run.prompter.asked()[0].isInput);
        EXPECT_EQ(run.prompter.asked()[0].text,
            QStringLiteral("Veuillez inscrire le code de groupe que vous désirez utiliser. \n(Maximum de 4 "
                           "caractères)"));
        EXPECT_EQ(QStringList({ run.catno("L1"), run.catno("L2"), run.catno("L3") }), c.catnos);
        EXPECT_EQ(grls(run.store, "7"), QLatin1String(c.seven));
    }
}

TEST(Association, TypedGroupCodeSelectsOnlyListsCarryingIt)
{
    // With the code pasted into the criterion, the quote would end the text early.
    const std::vector<Row> lists = { list("A", "L1", true, "", ""), list("B", "L2", true, "X'Y", ""),
        list("C", "L3", true, "X", ""), list("D", "L4", true, "Y", "") };
    AssociationRun run(lists, sevenWithCategories(true, false));
    run.current(lists[0]);
    run.selectCatalogueSeven();
    run.chooseLine(2);
    run.prompter.expectInput(QStringLiteral("X'Y"));
    run.run();
    // X and Y are the two halves around the quote; neither list may be caught by a criterion cut
    // short there.
    EXPECT_EQ(QStringList({ run.catno("L1"), run.catno("L2"), run.catno("L3"), run.catno("L4") }),
        QStringList({ "", "7;", "", "" }));
    EXPECT_EQ(run.store.catalogueText(QStringLiteral("7"), cl::grlField(4)), QStringLiteral("X'Y"));
}

TEST(Association, DialogListsTheUsedCategories)
{
    // The fourth description has 28 characters and the column holds 25, so its line is reported
    // and left out while the others are still listed.
    AssociationRun run({ list("Liste A", "L1", true, "AB", "") },
        { catalogue("7", "Sept", true,
            { { 1, "CD", "Freins", "CD" }, { 2, "AB", "Filtres", "" }, { 4, "EF", "Huiles", "EF" },
                { 6, "GH", "Une description trop longue!", "GH" } }) });
    run.current(run.store.list(QStringLiteral("L1")));
    run.selectCatalogueSeven();
    run.host.choices.push_back({ false, -1 }); // Annuler
    run.prompter.expectMessage(Answer::Ok); // the description that cannot be padded
    run.run();

    ASSERT_EQ(run.host.views.size(), 1u);
    const workspace::CatalogView &view = run.host.views[0];
    EXPECT_EQ(view.caption, QStringLiteral("Liste A"));
    EXPECT_EQ(view.lblCat, str(40) + QStringLiteral(" Sept"));
    EXPECT_EQ(view.lblCatgroupe, str(71) + QStringLiteral("\n\n") + str(72));
    ASSERT_EQ(view.lines.size(), 3u); // category 3 unused, category 6 refused
    EXPECT_EQ(view.lines[0].text, QStringLiteral("CD\tFreins                   \tCD"));
    EXPECT_EQ(view.lines[1].text, QStringLiteral("AB\tFiltres                  \t"));
    // Lines are counted without the unused categories, so the category number has to travel with
    // the line.
    EXPECT_EQ(view.lines[2].category, 4);
    ASSERT_EQ(run.prompter.asked().size(), 1u);
    EXPECT_TRUE(run.prompter.asked()[0].text.startsWith(QLatin1String("ErrFillList: 5\n")));
    // Annuler writes nothing, binds the panel again and rebuilds the trees.
    EXPECT_EQ(run.catno("L1"), QString());
    EXPECT_EQ(grls(run.store, "7"), QStringLiteral("CD|||EF||GH|||"));
    EXPECT_EQ(run.host.bindings, (std::vector<bool> { false, true }));
    EXPECT_EQ(run.host.rebuilds, 1);
}

TEST(Association, ChoosingALineActsOnItsCategoryPastAnUnusedOne)
{
    AssociationRun run({ list("A", "L1", true, "AB", "") },
        { catalogue("7", "Sept", false,
            { { 1, "CD", "Freins", "" }, { 2, "GH", "Filtres", "" }, { 4, "EF", "Huiles", "" } }) });
    run.current(run.store.list(QStringLiteral("L1")));
    run.selectCatalogueSeven();
    run.chooseLine(2);
    run.run();
    EXPECT_EQ(grls(run.store, "7"), QStringLiteral("|||AB|||||"));
    EXPECT_EQ(run.catno("L1"), QStringLiteral("7;"));
}

TEST(Association, NothingSelectedSaysWhatIsMissing)
{
    struct Case
    {
        const char *why;
        bool listSelected, catalogueSelected;
        int catTab;
        qint32 rememberedCat;
        QString message;
    };
    // String 127 needs the activated tab and no remembered catalogue. With selCat at 2, or on tab
    // 1, the missing node leads to a failure whose description is shown instead.
    const Case cases[] = {
        { "no catalogue selected on the activated tab: 127", true, false, 0, 0, str(127) },
        { "no list selected: 128", false, true, 0, 0, str(128) },
        { "a remembered catalogue no longer selected: the failure's description", true, false, 0, 2,
            QStringLiteral("Object variable or With block variable not set") },
        { "the other tab with nothing selected: the failure's description", true, false, 1, 0,
            QStringLiteral("Object variable or With block variable not set") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        AssociationRun run({ list("A", "L1", true, "AB", "") }, sevenWithCategories(true, false));
        run.current(run.store.list(QStringLiteral("L1")));
        // Both nodes are set first and the case then takes away what it is about; tab 1 is given
        // no node.
        run.selectCatalogueSeven();
        if (!c.listSelected)
            run.host.listNode.reset();
        if (!c.catalogueSelected)
            run.host.catNode[0].reset();
        run.host.catTab = c.catTab;
        run.host.selCat = c.rememberedCat;
        run.prompter.expectMessage(Answer::Ok);
        run.run();
        EXPECT_EQ(run.prompter.texts(), QStringList { c.message });
        EXPECT_TRUE(run.host.views.empty());
        // The action stops before anything is changed, so no rebuild is due and the panel is left
        // bound.
        EXPECT_EQ(run.host.rebuilds, 0);
        EXPECT_TRUE(run.host.bound);
        EXPECT_EQ(run.catno("L1"), QString());
    }
}

TEST(Association, MembershipPastItsLimitIsRefusedForThatListAlone)
{
    QString full; // 253 characters: "7;" more would pass the limit
    // 61 codes of four characters make 244, and the nine added below give 253; 7; would bring it
    // to 255. Several entries, such as 107;, end in 7;, so a plain text search would wrongly take
    // the list as already filed and report nothing.
    for (int code = 100; code < 161; ++code)
        full += QStringLiteral("%1;").arg(code);
    full += QStringLiteral("12345678;");
    ASSERT_EQ(full.size(), 253);
    const std::vector<Row> lists = { list("Liste pleine", "L1", true, "AB", full.toLatin1().constData()),
        list("Liste B", "L2", true, "AB", "") };
    AssociationRun run(lists, sevenWithCategories(true, false));
    // The current list is the one with room, so the refusal hits another list of the same code and
    // must not stop the current one from being filed.
    run.current(lists[1]);
    run.selectCatalogueSeven();
    run.chooseLine(1);
    run.prompter.expectMessage(Answer::Ok);
    run.run();
    ASSERT_EQ(run.prompter.asked().size(), 1u);
    EXPECT_TRUE(run.prompter.asked()[0].text.contains(QLatin1String("Liste pleine")));
    EXPECT_TRUE(run.prompter.asked()[0].text.contains(QLatin1String("catalogue 7")));
    EXPECT_EQ(run.catno("L1"), full);
    EXPECT_EQ(run.catno("L2"), QStringLiteral("7;"));
}

TEST(Association, FailureMidwayBindsThePanelAndClearsTheFilter)
{
    struct Case
    {
        const char *why;
        bool dissociate;
        int rebuilds;
    };
    const Case cases[] = {
        { "during a dissociation: nothing more runs", true, 0 },
        { "during OK: the trees show what was written", false, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A price-list table without CATNO: the first membership write fails after the filter is set.
        const std::vector<Row> lists = { list("A", "L1", true, "AB", ""), list("B", "L2", true, "AB", "") };
        AssociationRun run(lists, sevenWithCategories(true, false), px::deliveredFieldCount);
        run.current(lists[0]);
        if (c.dissociate) {
            run.selectLeafUnderSeven(2);
        } else {
            run.selectCatalogueSeven();
            run.chooseLine(0);
        }
        run.prompter.expectMessage(Answer::Ok);
        run.run();
        ASSERT_EQ(run.prompter.asked().size(), 1u);
        // The failure comes between unbinding and binding, so both cleanups have to run on the way
        // out as well. Otherwise the panel would stay unbound and the filter would go on hiding
        // lists.
        EXPECT_TRUE(run.host.bound);
        EXPECT_FALSE(run.store.grsPrixList().filtered());
        EXPECT_EQ(run.host.rebuilds, c.rebuilds);
    }
}

TEST(Association, GroupCodeTooLongForTheCategoryWritesNothing)
{
    const std::vector<Row> lists = { list("A", "L1", true, "", ""), list("B", "L2", true, "CD", "7;") };
    AssociationRun run(lists, sevenWithCategories(true, false));
    run.current(lists[0]);
    run.selectCatalogueSeven();
    run.chooseLine(0);
    run.prompter.expectInput(QStringLiteral("ABCDE"));
    run.prompter.expectMessage(Answer::Ok);
    run.run();
    ASSERT_EQ(run.prompter.asked().size(), 2u);
    EXPECT_TRUE(run.prompter.asked()[1].text.contains(QLatin1String("ABCDE")));
    // L2 carries the CD that ABCDE would replace. Its 7; is still there, so the length has to be
    // refused before the dissociation starts, or the lists and the category would disagree.
    EXPECT_EQ(run.catno("L2"), QStringLiteral("7;"));
    EXPECT_EQ(grls(run.store, "7"), QStringLiteral("CD|AB|||||||"));
    EXPECT_TRUE(run.host.bound);
}

} // namespace
