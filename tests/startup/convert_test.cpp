/*
 * Runs Convert on small price-list stores in temporary folders and compares the files, boxes,
 * progress and error windows it leaves behind. A test builds a Store from list and catalogue rows,
 * opens its data, queues the clerk's answers and only then calls Convert, which reports an error
 * when no connection is open. Normal mode adds and fills CATNO when the column is absent and
 * returns true if the program may go on; full mode writes the delivered layout without CATNO and
 * returns false because the program ends. The interruption tests take the list of file steps from
 * a clean run and then fail each step in turn.
 */
#include "startup/convert.h"

#include "convertfixture.h"

#include "dbase/connection.h"
#include "dbase/filelock.h"
#include "dbase/table.h"
#include "files.h"
#include "platform/drivemap.h"
#include "platform/filenames.h"
#include "printers.h"
#include "resources/strings.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/pricetables.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

using namespace convertfixture;

TEST(ConvertNormal, ATableWithCatnoIsOnlyRequeried)
{
    // The last argument gives the list a CATNO of \"12;\", so the column exists and Convert has no
    // reason to ask or to rewrite the table.
    Store store({ { "L1", "AB", true } }, { { "12", "A", true, { { 1, "AB" } }, {} } }, true, { "12;" });
    QFile delivered(store.file(QStringLiteral("QUELVARI.NEW")));
    ASSERT_TRUE(delivered.open(QIODevice::WriteOnly));
    delivered.write("new program");
    delivered.close();
    QFile installed(store.file(QStringLiteral("QUELVARI.EXE")));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write("old program");
    installed.close();
    store.openData();
    const QByteArray catalogues = fileBytes(store.file(QStringLiteral("CATALIST.DBF")));

    // A list the store system added since the recordsets were read shows after the re-query.
    const int rowsBefore = store.state.grsPrixList->recordCount();
    {
        // Appends through a table of its own, behind the back of the open recordset. The block
        // ends that table's life before Convert starts.
        auto prix = store.table(QStringLiteral("PRIXLIST.DBF"));
        ASSERT_TRUE(prix);
        auto added = prix->appendRecord(priceListValues({ "L9", "AB", true }, 9, true, "12;"));
        ASSERT_TRUE(added) << added.error().message.toStdString();
    }
    // Taken after the append, so the comparison further down shows that Convert itself wrote
    // nothing to the table.
    const QByteArray priceList = fileBytes(store.file(QStringLiteral("PRIXLIST.DBF")));

    EXPECT_TRUE(Convert(store.state, store.host, ConvertMode::Normal));

    EXPECT_TRUE(store.prompter.asked().empty()) << "no question when CATNO is there";
    EXPECT_EQ(fileBytes(store.file(QStringLiteral("QUELVARI.EXE"))), QByteArray("new program"));
    EXPECT_FALSE(QFile::exists(store.file(QStringLiteral("QUELVARI.NEW"))));
    // The old program is deleted before the new one takes its name, and no step touches a table.
    EXPECT_EQ(store.steps,
        QStringList(
            { QStringLiteral("Delete QUELVARI.EXE"), QStringLiteral("Move QUELVARI.NEW QUELVARI.EXE") }));
    EXPECT_EQ(fileBytes(store.file(QStringLiteral("PRIXLIST.DBF"))), priceList);
    EXPECT_EQ(fileBytes(store.file(QStringLiteral("CATALIST.DBF"))), catalogues);
    // The recordset was read before L9 was added; one row more proves that it was queried again.
    EXPECT_EQ(store.state.grsPrixList->recordCount(), rowsBefore + 1);
    EXPECT_TRUE(store.errorWindows.isEmpty());
    EXPECT_FALSE(store.state.gbClosing);
}

TEST(ConvertNormal, TheOptionsWorkingDirectoryGetsTheProgramTheConnectionKeepsTheTables)
{
    // The options dialog pointed the working directory at another drive after the data was opened:
    // the delivered program is installed there, while the tables converted are the connection's.
    Store store({ { "L1", "AB", true } }, { { "12", "A", true, { { 1, "AB" } }, {} } });
    // Stands for the other drive. It holds the delivered program but no tables, so whatever
    // Convert does in the wrong folder shows.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    QFile delivered(QDir(other.path()).filePath(QStringLiteral("QUELVARI.NEW")));
    ASSERT_TRUE(delivered.open(QIODevice::WriteOnly));
    delivered.write("new program");
    delivered.close();
    platform::DriveMap drives;
    // Maps D: to the second folder. The state keeps only a pointer to the map, which therefore has
    // to live until Convert has returned.
    drives.setDrive(QLatin1Char('D'), other.path());
    store.state.driveMap = &drives;
    store.state.gvRepTravail = QStringLiteral("D:\\");
    store.openData();
    store.prompter.expectMessage(Answer::Ok);
    store.prompter.expectMessage(Answer::Ok);

    EXPECT_TRUE(Convert(store.state, store.host, ConvertMode::Normal));

    // Convert has moved to the working directory from the options, yet CATNO is filled in the
    // tables of the store's own folder.
    EXPECT_EQ(drives.currentDirectory(), QStringLiteral("D:\\"));
    EXPECT_EQ(
        fileBytes(QDir(other.path()).filePath(QStringLiteral("QUELVARI.EXE"))), QByteArray("new program"));
    EXPECT_FALSE(QFile::exists(store.file(QStringLiteral("QUELVARI.EXE"))));
    EXPECT_EQ(store.catnos().value(QStringLiteral("L1")), QStringLiteral("12;"));
    // No table and no work copy may land in the working directory.
    EXPECT_TRUE(QDir(other.path()).entryList({ QStringLiteral("*.DBF") }).isEmpty());
}

// The catalogue memberships a conversion builds, over small stores.
TEST(ConvertNormal, FillsCatnoFromTheActivatedCatalogues)
{
    // One store and what a normal conversion should make of it: the CATNO of each list, and the
    // nine category codes of each catalogue.
    struct Case
    {
        const char *why;
        std::vector<ListRow> lists;
        std::vector<CatalogueRow> catalogues;
        std::map<QString, QString> catnos; // by list file code
        // The nine codes are joined by blanks, with \"-\" for a category without one. The keys
        // compare as pointers, so the map is only walked through and not searched by text.
        std::map<const char *, QString> inUse; // GRL1..GRL9 by catalogue code
    };
    // A list gets a catalogue's code when both are activated and the list's group code is in use
    // in one of the nine categories. In the first case catalogue 7 is stored first, yet the result
    // is \"12;7;\", so neither row order nor numeric order decides. L3 and L4 have the right code
    // but are not activated, and L5 has another code. In the \"12;\" case a plain text search
    // would find \"2;\" inside \"12;\" and leave catalogue 2 out.
    const Case cases[] = {
        { "two activated catalogues share a code: both codes, in catalogue order",
            { { "L1", "AB", true }, { "L2", "AB", true }, { "L3", "AB", false }, { "L4", "AB", std::nullopt },
                { "L5", "CD", true } },
            { { "7", "B second", true, { { 1, "AB" } }, {} },
                { "12", "A first", true, { { 1, "AB" } }, {} } },
            { { "L1", "12;7;" }, { "L2", "12;7;" }, { "L3", "" }, { "L4", "" }, { "L5", "" } },
            { { "12", "AB - - - - - - - -" }, { "7", "AB - - - - - - - -" } } },
        { "a suggested code no activated list carries leaves the category without a code in use",
            { { "L1", "EF", false }, { "L2", "GH", true } },
            { { "3", "A", true, { { 3, "EF" }, { 5, "GH" } }, {} } }, { { "L1", "" }, { "L2", "3;" } },
            { { "3", "- - - - GH - - - -" } } },
        { "the code in use wins over the suggested one; a used category without lists loses it",
            { { "L1", "AB", true }, { "L2", "XY", true } },
            { { "4", "A", true, { { 1, "AB" }, { 2, "QQ" } }, { { 1, "XY" }, { 2, "ZZ" }, { 6, "KK" } } } },
            { { "L1", "" }, { "L2", "4;" } }, { { "4", "XY - - - - - - - -" } } },
        { "12; is no entry of catalogue 2", { { "L1", "AB", true } },
            { { "12", "A", true, { { 1, "AB" } }, {} }, { "2", "B", true, { { 1, "AB" } }, {} } },
            { { "L1", "12;2;" } }, { { "12", "AB - - - - - - - -" }, { "2", "AB - - - - - - - -" } } },
        { "two categories of one catalogue with one code file the list once", { { "L1", "AB", true } },
            { { "5", "A", true, { { 1, "AB" }, { 4, "AB" } }, {} } }, { { "L1", "5;" } },
            { { "5", "AB - - AB - - - - -" } } },
        { "catalogues not activated are left alone, and so are the lists", { { "L1", "AB", true } },
            { { "8", "A", false, { { 1, "AB" } }, { { 2, "ZZ" } } },
                { "9", "B", std::nullopt, { { 1, "AB" } }, {} } },
            { { "L1", "" } }, { { "8", "- ZZ - - - - - - -" }, { "9", "- - - - - - - - -" } } },
        { "a quote in a group code selects by value", { { "L1", "A'B", true }, { "L2", "AB", true } },
            { { "6", "A", true, { { 1, "A'B" } }, {} } }, { { "L1", "6;" }, { "L2", "" } },
            { { "6", "A'B - - - - - - - -" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh store for each case, since Convert rewrites both tables.
        Store store(c.lists, c.catalogues);
        store.openData();
        store.prompter.expectMessage(Answer::Ok); // string 80
        store.prompter.expectMessage(Answer::Ok); // string 81

        EXPECT_TRUE(Convert(store.state, store.host, ConvertMode::Normal));

        EXPECT_EQ(store.prompter.texts(), QStringList({ store.state.str(80), store.state.str(81) }));
        EXPECT_TRUE(store.errorWindows.isEmpty()) << store.errorWindows.join(QLatin1Char('\n')).toStdString();
        const auto prix = store.table(QStringLiteral("PRIXLIST.DBF"));
        ASSERT_TRUE(prix);
        ASSERT_EQ(prix->fieldCount(), prixlist::fieldCount);
        // CATNO is added as the last column, so the positions of the older ones stay valid. 254
        // characters is the most a dBASE character field can hold.
        EXPECT_EQ(prix->fields().back(), (dbase::FieldInfo { QStringLiteral("CATNO"), 'C', 254, 0 }));
        EXPECT_EQ(prix->recordCount(), int(c.lists.size()));
        const QMap<QString, QString> catnos = store.catnos();
        for (const auto &[fichier, catno] : c.catnos)
            EXPECT_EQ(catnos.value(fichier), catno) << fichier.toStdString();
        for (const auto &[fichier, inUse] : c.inUse)
            EXPECT_EQ(store.categoriesInUse(fichier), inUse) << fichier;
        // Normal mode cleans up its work copy, unlike full mode.
        EXPECT_FALSE(QFile::exists(store.file(QStringLiteral("PRIXTEMP.DBF"))));
        // The recordset was opened on the old layout; it can show the new column only after a
        // fresh query.
        EXPECT_EQ(store.state.grsPrixList->fieldCount(), prixlist::fieldCount) << "re-queried";
        EXPECT_EQ(store.state.grsPrixList->recordCount(), int(c.lists.size()));
    }
}

TEST(ConvertNormal, KeepsEveryOtherColumnAndCountsEveryCatalogueInTheProgress)
{
    // Only the first catalogue has something to file: the second is not activated and the third
    // has no codes. All three still count in the progress.
    Store store({ { "L1", "AB", true }, { "L2", "CD", false } },
        { { "1", "A", true, { { 1, "AB" } }, {} }, { "2", "B", false, {}, {} }, { "3", "C", true, {}, {} } });
    store.openData();
    store.prompter.expectMessage(Answer::Ok);
    store.prompter.expectMessage(Answer::Ok);
    const auto before = store.table(QStringLiteral("PRIXLIST.DBF"));

    ASSERT_TRUE(Convert(store.state, store.host, ConvertMode::Normal));

    const QString loading = store.state.str(73) + QStringLiteral("...");
    // One message per catalogue, rounded to the nearest percent: 1 of 3 is 33%, 2 of 3 is 67%.
    EXPECT_EQ(store.progress,
        QStringList({ loading + QStringLiteral("33%"), loading + QStringLiteral("67%"),
            loading + QStringLiteral("100%") }));
    const auto after = store.table(QStringLiteral("PRIXLIST.DBF"));
    ASSERT_EQ(after->recordCount(), before->recordCount());
    // Runs over the old columns at their old positions, so a column that moved, changed its type
    // or lost a value fails here; the added CATNO is left out.
    for (int field = 0; field < before->fieldCount(); ++field) {
        EXPECT_EQ(after->fields()[size_t(field)], before->fields()[size_t(field)]);
        for (int r = 0; r < before->recordCount(); ++r)
            EXPECT_EQ(after->value(r, field), before->value(r, field))
                << prixlist::fieldName(field).toStdString();
    }
}

TEST(ConvertNormal, AnAppendPastTheLimitIsSkippedAndReported)
{
    // 64 catalogues of three-character codes: 63 entries fill 252 characters, the 64th would pass 254.
    std::vector<CatalogueRow> catalogues;
    std::vector<std::string> codes;
    // Filled completely before any c_str() is taken below: a growing vector moves its strings and
    // would leave earlier pointers dangling.
    for (int i = 0; i < 64; ++i)
        codes.push_back(std::to_string(100 + i));
    for (const std::string &code : codes)
        catalogues.push_back({ code.c_str(), code.c_str(), true, { { 1, "AB" } }, {} });
    Store store({ { "L1", "AB", true }, { "L2", "CD", true } }, catalogues);
    store.openData();
    store.prompter.expectMessage(Answer::Ok);
    store.prompter.expectMessage(Answer::Ok);

    EXPECT_TRUE(Convert(store.state, store.host, ConvertMode::Normal));

    // Each entry is four characters with its semicolon, so 63 entries make 252 and the next would
    // need 256. It is left out whole, not cut off.
    QString expected;
    for (int i = 0; i < 63; ++i)
        expected += QString::fromStdString(codes[size_t(i)]) + QLatin1Char(';');
    EXPECT_EQ(store.catnos().value(QStringLiteral("L1")), expected);
    // One window for the one entry that did not fit; catalogue 163 is the last of the 64, and the
    // message names it along with the list.
    ASSERT_EQ(store.errorWindows.size(), 1);
    EXPECT_TRUE(store.errorWindows.front().startsWith(QLatin1String("errConvert: \n")));
    EXPECT_TRUE(store.errorWindows.front().contains(QLatin1String("L1")));
    EXPECT_TRUE(store.errorWindows.front().contains(QLatin1String("163")));
    EXPECT_TRUE(store.errorWindows.front().contains(QLatin1String("Liste L1 :")))
        << "in the clerk's language";
    // The progress reaches the last catalogue although its code was refused.
    EXPECT_EQ(store.progress.size(), 64);
    EXPECT_EQ(store.prompter.texts().back(), store.state.str(81)) << "the conversion went on";
}

// Each refusal gives its own reason: a catalogue whose FICHIER is empty is no code to file under
// (it would end the list of codes), which has nothing to do with the length of the text.
TEST(ConvertNormal, ACatalogueWithoutACodeIsSkippedForThatReason)
{
    // The same refusal in both languages, as the reason is shown to the clerk.
    struct Case
    {
        qint16 language;
        const char *reason;
    };
    const Case cases[] = {
        { 1000, "Liste L1 : catalogue «  » non ajouté, son FICHIER n'est pas un code de catalogue." },
        { 2000, "List L1: catalogue \"\" not added, its FICHIER is no catalogue code." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The list matches by its group code AB, so the empty FICHIER is the only thing that keeps
        // the catalogue out.
        Store store({ { "L1", "AB", true } }, { { "", "Sans code", true, { { 1, "AB" } }, {} } });
        store.state.giLang = c.language;
        store.openData();
        store.prompter.expectMessage(Answer::Ok);
        store.prompter.expectMessage(Answer::Ok);

        EXPECT_TRUE(Convert(store.state, store.host, ConvertMode::Normal));
        EXPECT_TRUE(store.catnos().value(QStringLiteral("L1")).isEmpty());
        ASSERT_EQ(store.errorWindows.size(), 1);
        // The whole text is compared, so the message for a full CATNO could not pass here.
        EXPECT_EQ(store.errorWindows.front(), QStringLiteral("errConvert: \n") + QString::fromUtf8(c.reason));
    }
}

TEST(ConvertNormal, RefusedConversionTouchesNothing)
{
    // No CATNO column is given, so Convert has to ask before it changes anything.
    Store store({ { "L1", "AB", true } }, { { "12", "A", true, { { 1, "AB" } }, {} } });
    store.openData();
    // Cancel on the first box must lead to the second one, string 82, and not to the completion
    // box, string 81.
    store.prompter.expectMessage(Answer::Cancel); // string 80
    store.prompter.expectMessage(Answer::Ok); // string 82
    const QByteArray catalogues = fileBytes(store.file(QStringLiteral("CATALIST.DBF")));

    EXPECT_FALSE(Convert(store.state, store.host, ConvertMode::Normal));

    EXPECT_EQ(store.prompter.texts(), QStringList({ store.state.str(80), store.state.str(82) }));
    // Refusal closes the program, since it cannot go on with a table that lacks CATNO.
    EXPECT_TRUE(store.state.gbClosing);
    EXPECT_TRUE(store.steps.isEmpty());
    EXPECT_EQ(fileBytes(store.file(QStringLiteral("PRIXLIST.DBF"))), store.originalPriceList());
    EXPECT_EQ(fileBytes(store.file(QStringLiteral("CATALIST.DBF"))), catalogues);
}

TEST(ConvertFull, RewritesTheDeliveredLayoutAndEndsTheProgram)
{
    // The store starts with CATNO, and L2 has none filled in, so the test shows the column being
    // dropped along with its content.
    Store store({ { "L1", "AB", true }, { "L2", "CD", false } }, { { "12", "A", true, { { 1, "AB" } }, {} } },
        true, { "12;", nullptr });
    QFile delivered(store.file(QStringLiteral("QUELVARI.NEW")));
    ASSERT_TRUE(delivered.open(QIODevice::WriteOnly));
    delivered.write("new program");
    delivered.close();
    store.openData();
    store.prompter.expectMessage(Answer::Ok); // string 133
    const auto before = store.table(QStringLiteral("PRIXLIST.DBF"));

    // False is the normal outcome of full mode: it tells the caller to stop, not that the
    // conversion failed. The empty error list below tells the two apart.
    EXPECT_FALSE(Convert(store.state, store.host, ConvertMode::Full));

    EXPECT_EQ(store.prompter.texts(), QStringList({ store.state.str(133) }));
    EXPECT_TRUE(store.state.gbClosing);
    // The main window is unloaded exactly once, after a conversion that went through.
    EXPECT_EQ(store.frameUnloads, 1);
    EXPECT_TRUE(store.errorWindows.isEmpty()) << store.errorWindows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fileBytes(store.file(QStringLiteral("QUELVARI.EXE"))), QByteArray("new program"));
    const auto after = store.table(QStringLiteral("PRIXLIST.DBF"));
    ASSERT_TRUE(after);
    ASSERT_EQ(after->fieldCount(), prixlist::deliveredFieldCount);
    EXPECT_EQ(after->fieldIndex(QStringLiteral("CATNO")), -1);
    ASSERT_EQ(after->recordCount(), before->recordCount());
    // Walks the columns of the result, which are the leading ones of the old table, so the same
    // index fits both.
    for (int field = 0; field < after->fieldCount(); ++field) {
        EXPECT_EQ(after->fields()[size_t(field)].name, prixlist::fieldName(field));
        for (int r = 0; r < after->recordCount(); ++r)
            EXPECT_EQ(after->value(r, field), before->value(r, field))
                << prixlist::fieldName(field).toStdString();
    }
    EXPECT_TRUE(QFile::exists(store.file(QStringLiteral("PRIXTEMP.DBF")))) << "the work copy stays behind";
}

TEST(ConvertFull, ThenNormalRebuildsCatno)
{
    // The old CATNO names catalogue 7, which has no code for this list, and 99, which is not in
    // the store. Neither may survive the round trip.
    Store store({ { "L1", "AB", true } },
        { { "12", "A", true, { { 1, "AB" } }, {} }, { "7", "B", true, {}, {} } }, true, { "7;99;" });
    store.openData();
    store.prompter.expectMessage(Answer::Ok);
    ASSERT_FALSE(Convert(store.state, store.host, ConvertMode::Full));

    // Full mode set the closing flag; clearing it and opening the data again plays the next start
    // of the program.
    store.state.gbClosing = false;
    store.openData();
    store.prompter.expectMessage(Answer::Ok);
    store.prompter.expectMessage(Answer::Ok);
    EXPECT_TRUE(Convert(store.state, store.host, ConvertMode::Normal));
    // Built from the catalogues alone: only 12 carries AB.
    EXPECT_EQ(store.catnos().value(QStringLiteral("L1")), QStringLiteral("12;"));
}

// A conversion that fails at any file step, in either mode, leaves PRIXLIST.DBF as it was: readable,
// in its old layout, with all its rows, and with its memo file when it has one. A failed delete of
// the old work copy is met by the statement after it and may let the conversion finish; then the
// table is the converted one.
TEST(ConvertInterrupted, EveryFileStepLeavesACompletePriceList)
{
    // Four combinations, because a table with a memo file has a second file that must be moved and
    // restored together with it.
    for (const bool full : { false, true }) {
        for (const bool memo : { false, true }) {
            // Each run needs the same untouched store, as even a failed run may leave other files
            // changed. CATNO is present only for full mode; with the column there, normal mode
            // would just query again and have no table steps to fail.
            const auto makeStore = [full, memo] {
                auto store = std::make_unique<Store>(std::vector<ListRow> { { "L1", "AB", true },
                                                         { "L2", "CD", true }, { "L3", "AB", false } },
                    std::vector<CatalogueRow> { { "12", "A", true, { { 1, "AB" } }, {} } }, full,
                    std::vector<const char *> { "12;", nullptr, nullptr }, memo);
                // A leftover work copy gives Convert something to delete, so that step is recorded
                // and can be made to fail too. Its content is no valid table.
                QFile stale(store->file(QStringLiteral("PRIXTEMP.DBF")));
                EXPECT_TRUE(stale.open(QIODevice::WriteOnly));
                stale.write("left over by an earlier run");
                stale.close();
                store->openData();
                // Enough answers for either mode: normal asks twice, full once.
                for (int i = 0; i < 2; ++i)
                    store->prompter.expectMessage(Answer::Ok);
                return store;
            };
            const std::string mode = std::string(full ? "full" : "normal") + (memo ? " with memo: " : ": ");
            // A run that goes through gives the steps.
            QStringList steps;
            {
                // The clean run records the steps in order; their positions are the numbers that
                // failStep takes further down.
                const auto store = makeStore();
                Convert(store->state, store->host, full ? ConvertMode::Full : ConvertMode::Normal);
                steps = store->steps;
                ASSERT_TRUE(store->errorWindows.isEmpty())
                    << mode << store->errorWindows.join(QLatin1Char('\n')).toStdString();
                if (memo) {
                    const auto prix = store->table(QStringLiteral("PRIXLIST.DBF"));
                    ASSERT_TRUE(prix);
                    // Forty times seven characters is 280, more than a character field can hold,
                    // so the text can only have come through the memo file.
                    EXPECT_EQ(prix->value(1, prixlist::PlusDispo).toString(),
                        QStringLiteral("Note 1 ").repeated(40))
                        << mode << "the memo texts come along";
                }
            }
            // Guards the loop below, which would pass without a check if no steps had been
            // recorded.
            ASSERT_GE(steps.size(), full ? 3 : 2) << mode;

            for (int failing = 0; failing < steps.size(); ++failing) {
                SCOPED_TRACE(mode + steps[failing].toStdString());
                const auto store = makeStore();
                // Set after the store is built and before Convert, so the fixture's own file work
                // is not affected.
                store->failStep = failing;

                Convert(store->state, store->host, full ? ConvertMode::Full : ConvertMode::Normal);

                // Opening the table and reading its three lists comes first, as this must hold
                // whether the failure was reported or not.
                const auto prix = store->table(QStringLiteral("PRIXLIST.DBF"));
                ASSERT_TRUE(prix);
                EXPECT_EQ(store->catnos().keys(),
                    QStringList({ QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3") }));
                // Two outcomes are allowed. A reported failure leaves table and memo byte for byte
                // as they were and does not end the program; an unreported one has to have
                // finished the conversion.
                if (!store->errorWindows.isEmpty()) {
                    EXPECT_TRUE(store->errorWindows.front().startsWith(
                        QStringLiteral("errConvert: \n") + store->state.str(137) + QLatin1Char('\n')));
                    EXPECT_EQ(
                        fileBytes(store->file(QStringLiteral("PRIXLIST.DBF"))), store->originalPriceList());
                    EXPECT_EQ(fileBytes(store->file(QStringLiteral("PRIXLIST.DBT"))), store->originalMemo());
                    EXPECT_EQ(store->frameUnloads, 0);
                } else {
                    // An unseen failure of a move, for instance, would mean that Convert went on
                    // without the file it had just asked for.
                    EXPECT_TRUE(steps[failing].startsWith(QLatin1String("Delete")))
                        << "only a delete may fail unseen";
                    // Which layout counts as finished depends on the mode: without CATNO for full,
                    // with it for normal.
                    EXPECT_EQ(
                        prix->fieldCount(), full ? prixlist::deliveredFieldCount : prixlist::fieldCount);
                }
                // The intermediate names must be gone in both outcomes, so that nothing half done
                // is found by the next run.
                EXPECT_FALSE(QFile::exists(store->file(QStringLiteral("PRIXNEW.DBF"))));
                EXPECT_FALSE(QFile::exists(store->file(QStringLiteral("PRIXLIST.DBT.OLD"))));
            }
        }
    }
}

TEST(ConvertInterrupted, APriceListHeldByAnotherProgramIsLeftAlone)
{
    Store store({ { "L1", "AB", true } }, { { "12", "A", true, { { 1, "AB" } }, {} } });
    store.openData();
    // One answer only: the clerk agrees to start, and the lock stops the work before a second box.
    store.prompter.expectMessage(Answer::Ok);
    // Taken after openData, so the connection is already up and it is the conversion that meets
    // the lock.
    auto held = dbase::FileLock::acquire(
        store.file(QStringLiteral("PRIXLIST.DBF")), dbase::FileLock::Mode::Exclusive);
    ASSERT_TRUE(held);

    EXPECT_FALSE(Convert(store.state, store.host, ConvertMode::Normal));

    // Released before the file is compared, so the lock cannot get in the way of reading it.
    held->reset();
    ASSERT_EQ(store.errorWindows.size(), 1);
    EXPECT_TRUE(store.errorWindows.front().startsWith(QLatin1String("errConvert: ")));
    EXPECT_EQ(fileBytes(store.file(QStringLiteral("PRIXLIST.DBF"))), store.originalPriceList());
}

TEST(ConvertInterrupted, NoConnectionIsAnErrorNotACrash)
{
    // openData is left out on purpose. Normal mode fails before its first question, so no answer
    // is queued for it.
    Store store({ { "L1", "AB", true } }, {});
    EXPECT_FALSE(Convert(store.state, store.host, ConvertMode::Normal));
    ASSERT_EQ(store.errorWindows.size(), 1);
    EXPECT_TRUE(store.errorWindows.front().startsWith(QLatin1String("errConvert: ")));
    // Full mode shows its box before it needs the connection, so this run does get an answer.
    store.prompter.expectMessage(Answer::Ok);
    EXPECT_FALSE(Convert(store.state, store.host, ConvertMode::Full));
    EXPECT_EQ(store.errorWindows.size(), 2);
    // A full conversion that failed must not unload the main window.
    EXPECT_EQ(store.frameUnloads, 0);
}

// The boxes the clerk sees: which buttons and icon each one has, and the title they leave to the
// application.
TEST(ConvertBoxes, EachBoxHasItsButtonsAndIcon)
{
    // Replaces the store's scripted prompter, because these checks need the buttons, icon and
    // title of each box and not just its text.
    class Recorder final : public platform::Prompter
    {
    public:
        Answer message(const QString &text, const QString &title, Buttons buttons, Icon icon) override
        {
            seen.push_back({ text, title, buttons, icon });
            // Answers are used up in order; once they run out each box gets Ok, which is why the
            // full case can leave its list empty.
            return answers.empty() ? Answer::Ok : answers.takeFirst();
        }
        std::optional<QString> input(const QString &, const QString &, const QString &) override
        {
            ADD_FAILURE() << "the conversion asks for no text";
            return std::nullopt;
        }
        struct Box
        {
            QString text, title;
            Buttons buttons;
            Icon icon;
        };
        std::vector<Box> seen;
        QList<Answer> answers;
    };
    using Buttons = platform::Prompter::Buttons;
    using Icon = platform::Prompter::Icon;
    struct Case
    {
        const char *why;
        bool full;
        QList<Answer> answers;
        // The boxes in the order they must appear, by string number, so one table serves both
        // languages.
        std::vector<std::tuple<int, Buttons, Icon>> boxes; // string, buttons, icon
    };
    const Case cases[] = {
        { "normal, accepted", false, { Answer::Ok, Answer::Ok },
            { { 80, Buttons::OkCancel, Icon::None }, { 81, Buttons::Ok, Icon::None } } },
        { "normal, refused", false, { Answer::Cancel },
            { { 80, Buttons::OkCancel, Icon::None }, { 82, Buttons::Ok, Icon::None } } },
        { "full", true, {}, { { 133, Buttons::Ok, Icon::Information } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        for (const qint16 language : { qint16(1000), qint16(2000) }) {
            Store store({ { "L1", "AB", true } }, { { "12", "A", true, { { 1, "AB" } }, {} } });
            // The state holds a pointer to this recorder, so it has to stay alive until Convert
            // returns.
            Recorder recorder;
            recorder.answers = c.answers;
            store.state.prompter = &recorder;
            // Set before the data is opened, so that the whole run uses one language.
            store.state.giLang = language;
            store.openData();
            Convert(store.state, store.host, c.full ? ConvertMode::Full : ConvertMode::Normal);
            // An assertion, since the loop below indexes what was seen by the expected count.
            ASSERT_EQ(recorder.seen.size(), c.boxes.size());
            for (std::size_t i = 0; i < c.boxes.size(); ++i) {
                const auto &[string, buttons, icon] = c.boxes[i];
                EXPECT_EQ(recorder.seen[i].text, store.state.str(string));
                // An empty title leaves the choice of title to the application.
                EXPECT_TRUE(recorder.seen[i].title.isEmpty());
                EXPECT_EQ(recorder.seen[i].buttons, buttons) << string;
                EXPECT_EQ(recorder.seen[i].icon, icon) << string;
            }
        }
    }
    // The loop compares boxes with the same table Convert reads, so a wrong text there would go
    // unnoticed. These literals pin some of the wording itself.
    EXPECT_EQ(resources::loadString(2000, 80), QStringLiteral("Click OK to begin conversion."));
    EXPECT_EQ(resources::loadString(1000, 133),
        QStringLiteral("Le programme va se terminer pour débuter la conversion."));
    EXPECT_EQ(resources::loadString(2000, 137), QStringLiteral("An error has occur"));
}

} // namespace
