/*
 * Runs MPActivate over a store of price lists and compares the questions it asks, the save step
 * and the rows read back from disk. A run ticks lists by position, then asks for a matrix, a
 * supplier and a group code per list; a ticked option can spare later lists the same question. The
 * edits stay pending as a batch until SauveChange asks whether to write them, so the answers and
 * the final Yes or No have to be scripted before activate is called.
 */
#include "actionfixture.h"

#include "printers.h"
#include "resources/strings.h"
#include "scriptedprompter.h"
#include "startup/pricetables.h"
#include "workspace/activation.h"

#include <gtest/gtest.h>

namespace {

using actionfixture::Row;
using Answer = platform::Prompter::Answer;
namespace px = startup::prixlist;

QString str(int n)
{
    return resources::loadString(resources::frenchBase, n);
}

// Three lists to activate, in DESC order, and one already activated.
std::vector<Row> storeLists()
{
    return {
        { { "DESC", "A liste" }, { "FICHIER", "L0" }, { "UTILISER", false }, { "CODEQDX", "QX" },
            { "DEPARTEM", "M" }, { "PASOBLIGER", false }, { "FOURNIS", "OLD" } },
        { { "DESC", "B liste" }, { "FICHIER", "L1" }, { "UTILISER", false }, { "CODEUNI", "UN" },
            { "PASOBLIGER", false } },
        { { "DESC", "C liste" }, { "FICHIER", "L2" }, { "UTILISER", false }, { "PASOBLIGER", true } },
        { { "DESC", "D liste" }, { "FICHIER", "L3" }, { "UTILISER", true }, { "CODEGRO", "ZZ" } },
    };
}

// Adds the question box to the common run and leaves the catalogues empty, since activation is
// checked here on the price lists alone.
struct ActivationRun : actionfixture::ActionRun
{
    explicit ActivationRun(const std::vector<Row> &lists = storeLists())
        : ActionRun(lists, {})
    {
    }
    void activate(std::initializer_list<int> positions)
    {
        gaListes = actionfixture::ticked(store, positions);
        workspace::MPActivate(data(), host, box);
    }

    actionfixture::ScriptedQuestionBox box;
};

TEST(Activation, ThreeListsAskMatrixAndSupplierOnceAndSaveOnceOnYes)
{
    ActivationRun run;
    run.box.expectOk(QStringLiteral("mat"));
    run.box.expectOk(QStringLiteral("Acme"));
    // The option is left unticked, so the next list is asked for its code too instead of taking
    // its default.
    run.box.expectOk(QStringLiteral("qx"), false);
    run.box.expectOk(QStringLiteral("un"), false, QStringLiteral("Q"));
    run.box.expectOk(QStringLiteral("c1"), false);
    run.prompter.expectMessage(Answer::Yes);
    run.activate({ 0, 1, 2 });

    ASSERT_TRUE(run.box.allAnswered());
    // One matrix and one supplier for the run, then one group code for each of the three lists: 2
    // + 3 = 5.
    ASSERT_EQ(run.box.asked.size(), 5u);
    EXPECT_EQ(run.box.asked[0].question, QStringLiteral("\n") + str(15));
    EXPECT_TRUE(run.box.asked[0].optionTicked);
    EXPECT_FALSE(run.box.asked[0].showDepartment);
    EXPECT_EQ(run.box.asked[1].question, QStringLiteral("\n") + str(132));
    for (int q = 2; q < 5; ++q) {
        EXPECT_TRUE(run.box.asked[std::size_t(q)].showDepartment);
        EXPECT_FALSE(run.box.asked[std::size_t(q)].optionTicked);
        EXPECT_EQ(run.box.asked[std::size_t(q)].optionCaption, str(145));
    }
    EXPECT_EQ(run.box.asked[2].title, QStringLiteral("A liste"));
    EXPECT_EQ(run.box.asked[2].proposed, QStringLiteral("QX"));
    EXPECT_EQ(run.box.asked[2].department, QStringLiteral("M"));
    // String 143 is added where PASOBLIGER is false, that is where a code is required. The C list
    // has it true, so its question ends after string 134.
    EXPECT_EQ(run.box.asked[2].question, QStringLiteral("\n") + str(134) + QStringLiteral("\n\n") + str(143));
    EXPECT_EQ(run.box.asked[3].proposed, QStringLiteral("UN"));
    EXPECT_EQ(run.box.asked[3].department, QStringLiteral("F")); // DEPARTEM empty
    EXPECT_EQ(run.box.asked[4].question, QStringLiteral("\n") + str(134)); // the code is optional
    EXPECT_EQ(run.prompter.texts(), QStringList { str(61) });
    // Mode 3 writes the whole batch, so three lists lead to a single save question.
    EXPECT_EQ(run.host.saves, std::vector<qint32> { 3 });
    EXPECT_EQ(run.box.unloads, 1);
    // The shared recordset has to come back in optimistic mode after the batch, because the window
    // goes on using it.
    EXPECT_EQ(run.store.grsPrixList().lockType(), dbase::LockType::Optimistic);
    // A lower bound, because the save step rebuilds the trees itself besides what the action does.
    EXPECT_GE(run.host.rebuilds, 1);

    struct Expected
    {
        const char *fichier, *codeGro, *departem;
    };
    const Expected expected[] = {
        { "L0", "QX", "M" }, // the list's own department kept
        { "L1", "UN", "Q" }, // the department the clerk picked
        { "L2", "C1", "F" }, // no department: "F"
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.fichier);
        const Row row = run.store.list(QLatin1String(e.fichier));
        EXPECT_EQ(row.value("UTILISER"), dbase::Value(true));
        EXPECT_EQ(row.value("CODEGRO").toString(), QLatin1String(e.codeGro));
        EXPECT_EQ(row.value("DEPARTEM").toString(), QLatin1String(e.departem));
        EXPECT_EQ(row.value("FICFAMILLE").toString(), QStringLiteral("MAT"));
        EXPECT_EQ(row.value("LFAMILLE"), dbase::Value(true));
        EXPECT_EQ(row.value("FOURNIS").toString(), QStringLiteral("ACME"));
        for (const char *field : { "CH_DESC1", "CH_DESC2", "CH_COUT" })
            EXPECT_EQ(row.value(QLatin1String(field)), dbase::Value(true)) << field;
    }
    // This list was not ticked, so its own code must survive the run.
    EXPECT_EQ(run.store.listText(QStringLiteral("L3"), QStringLiteral("CODEGRO")), QStringLiteral("ZZ"));
}

TEST(Activation, NoAtTheEndWritesNothingAndUnticksEveryList)
{
    ActivationRun run;
    run.box.expectOk(QStringLiteral("mat"));
    run.box.expectOk(QStringLiteral("Acme"));
    for (int i = 0; i < 3; ++i)
        run.box.expectOk(QStringLiteral("AB"), false);
    run.prompter.expectMessage(Answer::No);
    run.activate({ 0, 1, 2 });
    ASSERT_TRUE(run.box.allAnswered());

    for (const char *fichier : { "L0", "L1", "L2" }) {
        SCOPED_TRACE(fichier);
        const Row row = run.store.list(QLatin1String(fichier));
        EXPECT_EQ(row.value("UTILISER"), dbase::Value(false));
        // The rows gave no CODEGRO and no LFAMILLE, so Null shows that the fields were not
        // touched; an empty text would already be a write.
        EXPECT_TRUE(row.value("CODEGRO").isNull());
        EXPECT_TRUE(row.value("LFAMILLE").isNull());
    }
    EXPECT_EQ(run.store.listText(QStringLiteral("L0"), QStringLiteral("FOURNIS")), QStringLiteral("OLD"));
    // Column 0 holds the tick, and empty text means unticked.
    for (const auto &row : run.gaListes)
        EXPECT_TRUE(row[0].isEmpty());
    // Reopened in optimistic mode, the recordset holds nothing of the dropped batch.
    run.store.grsPrixList().moveFirst();
    EXPECT_EQ(run.store.grsPrixList().value(px::Utiliser), dbase::Value(false));
    EXPECT_FALSE(run.store.grsPrixList().editPending());
}

TEST(Activation, AbandonEndsTheAskingAndKeepsTheListsWrittenBefore)
{
    ActivationRun run;
    // The matrix answer keeps its option ticked and serves the later lists, while the supplier
    // does not. The order is therefore matrix, supplier and code for L0, then the supplier for L1,
    // where the run ends.
    run.box.expectOk(QStringLiteral("mat"));
    run.box.expectOk(QStringLiteral("Acme"), false); // unticked: the supplier is asked again
    run.box.expectOk(QStringLiteral("AB"), false);
    run.box.expectAbandon(); // the second list's supplier question
    run.prompter.expectMessage(Answer::Yes);
    run.activate({ 0, 1, 2 });

    ASSERT_TRUE(run.box.allAnswered());
    EXPECT_EQ(run.box.asked.size(), 4u); // the third list is not asked about
    EXPECT_EQ(run.box.asked[3].title, QStringLiteral("B liste"));
    EXPECT_EQ(run.box.asked[3].question, QStringLiteral("\n") + str(132));
    EXPECT_EQ(run.store.list(QStringLiteral("L0")).value("UTILISER"), dbase::Value(true));
    EXPECT_EQ(run.store.listText(QStringLiteral("L0"), QStringLiteral("CODEGRO")), QStringLiteral("AB"));
    for (const char *fichier : { "L1", "L2" })
        EXPECT_EQ(run.store.list(QLatin1String(fichier)).value("UTILISER"), dbase::Value(false)) << fichier;
    // Abandoning does not discard L0, which was complete: its edit is still pending and goes
    // through the save step.
    EXPECT_EQ(run.host.saves, std::vector<qint32> { 3 });
    EXPECT_EQ(run.box.unloads, 1);
}

TEST(Activation, AbandonAtTheFirstQuestionWritesNothingAndAsksNoSave)
{
    ActivationRun run;
    run.box.expectAbandon();
    run.activate({ 0, 1 });
    EXPECT_EQ(run.box.asked.size(), 1u);
    // No list was completed, so nothing is pending and the save step is left out; the trees are
    // still rebuilt once.
    EXPECT_TRUE(run.host.saves.empty());
    EXPECT_TRUE(run.prompter.asked().empty());
    EXPECT_EQ(run.host.rebuilds, 1);
    EXPECT_EQ(run.store.list(QStringLiteral("L0")).value("UTILISER"), dbase::Value(false));
}

TEST(Activation, DefaultCodesOptionTakesEachListsDefaultWithoutAQuestion)
{
    std::vector<Row> lists = storeLists();
    // Inserted between B liste and C liste to keep the rows in DESC order. The positions become
    // L0, L1, L9, L2, L3, so ticking 0 to 2 reaches the new list.
    lists.insert(lists.begin() + 2,
        Row { { "DESC", "B2 liste" }, { "FICHIER", "L9" }, { "UTILISER", false }, { "PASOBLIGER", false } });
    ActivationRun run(lists);
    run.box.expectOk(QString());
    run.box.expectOk(QString());
    run.box.expectOk(QStringLiteral("QX"), true); // the default-codes option ticked
    // L1 takes CODEUNI at once; L9 has no default and a required code: asked, blank asked again.
    run.box.expectOk(QStringLiteral("  "), false);
    run.box.expectOk(QStringLiteral("r9"), false);
    run.prompter.expectMessage(Answer::Yes);
    run.activate({ 0, 1, 2 });

    ASSERT_TRUE(run.box.allAnswered());
    ASSERT_EQ(run.box.asked.size(), 5u);
    EXPECT_EQ(run.box.asked[3].title, QStringLiteral("B2 liste"));
    EXPECT_EQ(run.box.asked[4].title, QStringLiteral("B2 liste"));
    EXPECT_TRUE(run.box.asked[4].question.endsWith(str(143)));
    EXPECT_EQ(run.store.listText(QStringLiteral("L1"), QStringLiteral("CODEGRO")), QStringLiteral("UN"));
    // F is also filled in for a list that took its default without being asked, as its DEPARTEM
    // was empty.
    EXPECT_EQ(run.store.listText(QStringLiteral("L1"), QStringLiteral("DEPARTEM")), QStringLiteral("F"));
    EXPECT_EQ(run.store.listText(QStringLiteral("L9"), QStringLiteral("CODEGRO")), QStringLiteral("R9"));
    // Empty matrix and supplier answers leave the fields as they were.
    EXPECT_EQ(run.store.listText(QStringLiteral("L0"), QStringLiteral("FOURNIS")), QStringLiteral("OLD"));
    EXPECT_TRUE(run.store.list(QStringLiteral("L0")).value("LFAMILLE").isNull());
}

TEST(Activation, AListWithAnEmptyFlagIsActivatedAsTheTreesShowIt)
{
    // The trees show an empty UTILISER as not activated: the run must reach it.
    std::vector<Row> lists = storeLists();
    lists.push_back(Row { { "DESC", "E liste" }, { "FICHIER", "L4" }, { "PASOBLIGER", true } });
    ActivationRun run(lists);
    // Makes sure the field is stored as Null and not as false; with false the run would prove
    // nothing new.
    ASSERT_TRUE(run.store.list(QStringLiteral("L4")).value("UTILISER").isNull());
    run.box.expectOk(QStringLiteral("m"));
    run.box.expectOk(QStringLiteral("s"));
    run.box.expectOk(QStringLiteral("e1"), false);
    run.prompter.expectMessage(Answer::Yes);
    // Position 3 is already activated and must add no question: matrix, supplier and the code of E
    // liste make three.
    run.activate({ 3, 4 });

    ASSERT_TRUE(run.box.allAnswered());
    ASSERT_EQ(run.box.asked.size(), 3u);
    EXPECT_EQ(run.box.asked[2].title, QStringLiteral("E liste"));
    const Row row = run.store.list(QStringLiteral("L4"));
    EXPECT_EQ(row.value("UTILISER"), dbase::Value(true));
    EXPECT_EQ(row.value("CODEGRO").toString(), QStringLiteral("E1"));
    // The activated list beside it is still left alone.
    EXPECT_EQ(run.store.listText(QStringLiteral("L3"), QStringLiteral("CODEGRO")), QStringLiteral("ZZ"));
}

TEST(Activation, AnswersAreWrittenCutTrimmedAndUpperCased)
{
    struct Case
    {
        const char *why;
        QString matrix, supplier, group;
        const char *ficFamille, *fournis, *codeGro;
    };
    // In the first case the cut comes before the trim: the first 8 characters are a space and
    // mat1234, which give MAT1234, whereas trimming first would give MAT12345. In the last, 25
    // characters including the leading space end at au, and the trim leaves 24.
    const Case cases[] = {
        { "first 8 characters, then trimmed, then upper case", QStringLiteral(" mat123456 "),
            QStringLiteral("acme"), QStringLiteral("ab"), "MAT1234", "ACME", "AB" },
        { "a lower-case group code is written in upper case", QStringLiteral("m"), QStringLiteral("s"),
            QStringLiteral("abc"), "M", "S", "ABC" },
        { "the supplier is cut at 25 characters", QStringLiteral("m"),
            QStringLiteral(" fournisseur de pièces automobiles"), QStringLiteral("x"), "M",
            "FOURNISSEUR DE PIÈCES AU", "X" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ActivationRun run;
        run.box.expectOk(c.matrix);
        run.box.expectOk(c.supplier);
        run.box.expectOk(c.group, false);
        run.prompter.expectMessage(Answer::Yes);
        run.activate({ 2 });
        const Row row = run.store.list(QStringLiteral("L2"));
        EXPECT_EQ(row.value("FICFAMILLE").toString(), QLatin1String(c.ficFamille));
        EXPECT_EQ(row.value("LFAMILLE"), dbase::Value(true));
        // Decoded as UTF-8 because one expected supplier holds an accented capital, which takes
        // two bytes and would become two characters in Latin-1.
        EXPECT_EQ(row.value("FOURNIS").toString(), QString::fromUtf8(c.fournis));
        EXPECT_EQ(row.value("CODEGRO").toString(), QLatin1String(c.codeGro));
        EXPECT_EQ(row.value("UTILISER"), dbase::Value(true));
    }
}

TEST(Activation, RunsWithNothingToAsk)
{
    struct Case
    {
        const char *why;
        std::initializer_list<int> ticked;
        // The value of lngChange before the run; 1 stands for an edit of the current record still
        // waiting.
        qint32 pending;
        QStringList messages;
        int rebuilds;
        std::vector<qint32> saves;
    };
    const Case cases[] = {
        { "every ticked list already activated: no question, trees rebuilt", { 3 }, 0, {}, 1, {} },
        { "no list ticked: string 141, no rebuild", {}, 0, { str(141) }, 0, {} },
        { "an edit pending: only the save step runs", { 0 }, 1, { str(61) }, 1, { 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ActivationRun run;
        run.host.change = c.pending;
        // A message is scripted for the cases that expect one. No turns down the pending save, so
        // the table stays as it was written.
        if (!c.messages.isEmpty())
            run.prompter.expectMessage(Answer::No);
        run.activate(c.ticked);
        EXPECT_TRUE(run.box.asked.empty());
        EXPECT_EQ(run.prompter.texts(), c.messages);
        // With an edit pending, the single rebuild comes from the save step and the ticked list is
        // not asked about.
        EXPECT_EQ(run.host.rebuilds, c.rebuilds);
        EXPECT_EQ(run.host.saves, c.saves);
        EXPECT_EQ(run.store.list(QStringLiteral("L0")).value("UTILISER"), dbase::Value(false));
    }
}

} // namespace
