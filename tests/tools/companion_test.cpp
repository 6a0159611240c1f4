/*
 * Runs the companion program with command-line arguments against a test store and judges it by its
 * exit code, its log line and the files and tables it leaves behind. Each test lays out a
 * StoreFixture, puts received files, held locks or damaged tables in place, calls run with a mode,
 * an edition and sometimes a record number, then reads the results back. Where a run must change
 * nothing, the bytes are read beforehand and compared afterwards. The parts tests first write a
 * stock file with its index, then look at the flags in the file or the order the index gives.
 */
#include "storefixture.h"

#include "dbase/filelock.h"
#include "parts/ntxsearch.h"
#include "parts/partssink.h"
#include "parts/stockfile.h"
#include "parts/stockindex.h"
#include "printers.h"
#include "resources/hiddenstrings.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using toolstest::readFile;
using toolstest::StoreFixture;
using toolstest::writeFile;
using toolstest::writeTable;

// Loads both resource tables before asking for the entry, so it also works in a case table that is
// filled before the first fixture exists.
QString hidden(int entry)
{
    resources::loadCustomIndex();
    resources::loadCustomData();
    return resources::CustomString(entry);
}

// The third column of a log line: "ok: ..." or "failed: ...".
QString outcomeOf(const QString &line)
{
    // Sections count from 0 and no end is given, so a tab inside the outcome would be kept and
    // show up in the comparison.
    return line.section(QLatin1Char('\t'), 2);
}
QString argumentsOf(const QString &line)
{
    return line.section(QLatin1Char('\t'), 1, 1);
}

TEST(CompanionProgram, StartModeChecksTheStoreAndChangesNothing)
{
    // One way of spoiling a sound store, with the exit code and outcome that must follow. The
    // first case spoils nothing, which shows that the others fail through their damage.
    struct Case
    {
        const char *name;
        std::function<void(const StoreFixture &)> damage;
        int exitCode;
        const char *outcome;
    };
    const Case cases[] = {
        { "sound store", [](const StoreFixture &) {}, 0, "ok: working directory checked" },
        { "no marker file",
            [](const StoreFixture &s) { QFile::remove(s.inQdqd(hidden(resources::hsMarkerFile))); }, 1,
            "failed: missing: the marker file" },
        { "no price lists",
            [](const StoreFixture &s) { QFile::remove(s.inQdqd(QStringLiteral("PRIXLIST.DBF"))); }, 1,
            "failed: missing: PRIXLIST.DBF" },
        { "no MENU.EXE", [](const StoreFixture &s) { QFile::remove(s.inPrg(QStringLiteral("MENU.EXE"))); }, 1,
            "failed: missing: MENU.EXE" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture store;
        ASSERT_TRUE(store.valid());
        c.damage(store);
        // Read after the damage, so the comparison at the end measures the run and not the case.
        const QByteArray listsBefore = readFile(store.inQdqd(QStringLiteral("PRIXLIST.DBF")));
        const auto run = store.run({ QStringLiteral("0"), QStringLiteral("1") });
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errorOutput.toStdString();
        const QStringList log = store.logLines();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(argumentsOf(log[0]), QStringLiteral("0 1"));
        EXPECT_EQ(outcomeOf(log[0]), QString::fromLatin1(c.outcome));
        EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("PRIXLIST.DBF"))), listsBefore);
    }
}

TEST(CompanionProgram, EveryRunAppendsOneLineWhateverComesOfIt)
{
    // One store serves the five runs, so each log entry is matched to its run by position: log[1]
    // belongs to mode 4, log[3] to the run without arguments.
    StoreFixture store;
    ASSERT_TRUE(store.valid());
    EXPECT_EQ(store.run({ QStringLiteral("0"), QStringLiteral("2") }).exitCode, 0);
    EXPECT_EQ(store.run({ QStringLiteral("4"), QStringLiteral("1") }).exitCode, 1);
    EXPECT_EQ(store.run({ QStringLiteral("0"), QStringLiteral("3") }).exitCode, 1);
    EXPECT_EQ(store.run({}).exitCode, 1);
    // A line break inside an argument must not start a new log entry. It is expected back as a
    // space, which keeps five runs at five lines.
    EXPECT_EQ(store.run({ QStringLiteral("0"), QStringLiteral("1\nforged line") }).exitCode, 1);

    const QStringList log = store.logLines();
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(argumentsOf(log[0]), QStringLiteral("0 2"));
    EXPECT_TRUE(outcomeOf(log[0]).startsWith(QStringLiteral("ok: ")));
    EXPECT_EQ(outcomeOf(log[1]), QStringLiteral("failed: unknown mode 4"));
    EXPECT_EQ(outcomeOf(log[2]), QStringLiteral("failed: unknown edition 3"));
    EXPECT_EQ(outcomeOf(log[3]), QStringLiteral("failed: expected a mode and an edition code"));
    EXPECT_EQ(argumentsOf(log[4]), QStringLiteral("0 1 forged line"));
    // The first column opens with an ISO date; its ten characters, as in 2026-04-01, are parsed
    // and whatever follows them is left unchecked.
    EXPECT_TRUE(QDate::fromString(log[0].section(QLatin1Char('\t'), 0, 0).left(10), Qt::ISODate).isValid());

    // The environment variable moves the log elsewhere.
    const QString elsewhere = store.root() + QStringLiteral("/other.log");
    EXPECT_EQ(store.run({ QStringLiteral("0"), QStringLiteral("1") }, elsewhere).exitCode, 0);
    EXPECT_EQ(store.logLines().size(), 5);
    EXPECT_EQ(QString::fromUtf8(readFile(elsewhere)).count(QLatin1Char('\n')), 1);
}

// The mode is read from the command line as the client writes it, one digit; any other text is
// refused as it stands, never read as the nearest mode, and touches no table.
TEST(CompanionProgram, ModeTextsThatAreNoModeAreRefused)
{
    const char *const texts[] = {
        "4", // between the modes
        "1", // the client never sends it
        "", // empty
        "05", // a leading zero is not mode 5
        " 5", // nor a blank before it
        "5 ", // nor one after it
        "+5", // nor a sign
        "10", // past the last digit
        "x", // no number
    };
    StoreFixture store;
    ASSERT_TRUE(store.valid());
    const QByteArray listsBefore = readFile(store.inQdqd(QStringLiteral("PRIXLIST.DBF")));
    const QByteArray cataloguesBefore = readFile(store.inQdqd(QStringLiteral("CATALIST.DBF")));
    int runs = 0;
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const QString mode = QString::fromLatin1(text);
        // The edition is a good one and row 2 exists in the price-list table, so the mode text is
        // the one thing left to refuse.
        EXPECT_EQ(store.run({ mode, QStringLiteral("1"), QStringLiteral("2") }).exitCode, 1);
        ++runs;
        const QStringList log = store.logLines();
        ASSERT_EQ(log.size(), runs);
        // The text is echoed unchanged, blanks included: " 5" gives two spaces after "mode", and
        // the empty text leaves the message ending in one.
        EXPECT_EQ(outcomeOf(log.last()), QStringLiteral("failed: unknown mode ") + mode);
        EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("PRIXLIST.DBF"))), listsBefore);
        EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("CATALIST.DBF"))), cataloguesBefore);
    }
}

TEST(CompanionProgram, PriceListIsKeptUnderItsCodeAndMarkedInstalled)
{
    // Mode 5 takes a record number, here 2, and that row supplies the code the received file is
    // kept under. The file is moved rather than copied: afterwards it is gone from where it was
    // received.
    StoreFixture store;
    ASSERT_TRUE(store.valid());
    // Row 2 in table order is ALP02; in description order it would be another list.
    writeFile(store.inPrg(hidden(resources::hsFilePriceList)), "received list");
    // An older list already lies under the code, so the run has to replace a file and not merely
    // create one.
    writeFile(store.inQdqd(QStringLiteral("ALP02.DBF")), "the old list");

    const auto run = store.run({ QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2") });
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();

    EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("ALP02.DBF"))), QByteArray("received list"));
    EXPECT_FALSE(QFile::exists(store.inPrg(hidden(resources::hsFilePriceList))));
    const QString lists = store.qdqd();
    // Rows 1 and 3 are read as well, because a date written to a neighbouring row would otherwise
    // go unseen.
    EXPECT_EQ(store.value(lists, QStringLiteral("PRIXLIST"), 2, QStringLiteral("DATESTK")).toDate(),
        QDate(2026, 4, 1));
    EXPECT_EQ(store.value(lists, QStringLiteral("PRIXLIST"), 1, QStringLiteral("DATESTK")).toDate(),
        QDate(2025, 3, 1));
    EXPECT_EQ(store.value(lists, QStringLiteral("PRIXLIST"), 3, QStringLiteral("DATESTK")).toDate(),
        QDate(2026, 5, 1));
    EXPECT_EQ(argumentsOf(store.logLines().value(0)), QStringLiteral("5 1 2"));
}

TEST(CompanionProgram, PriceListThatCannotBeInstalledLeavesEverythingAsItWas)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        std::function<void(const StoreFixture &)> prepare;
    };
    const auto plain = [](const StoreFixture &) {};
    // Record numbers run from 1 to 3 here, so 0 and 4 lie just outside either end, and 2x must not
    // be read as 2 by stopping at the letter.
    const Case cases[] = {
        { "no record number", { QStringLiteral("5"), QStringLiteral("1") }, plain },
        { "record number 0", { QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("0") }, plain },
        { "past the last row", { QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("4") }, plain },
        { "not a number", { QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2x") }, plain },
        { "nothing received", { QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2") },
            [](const StoreFixture &s) { QFile::remove(s.inPrg(hidden(resources::hsFilePriceList))); } },
        { "a code that is a path", { QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("1") },
            [](const StoreFixture &s) {
                // The code becomes a file name, so one with folder steps could carry the list out
                // of the working directory. The table is rewritten with that single row, which is
                // why this case asks for record 1.
                writeTable(s.inQdqd(QStringLiteral("PRIXLIST.DBF")),
                    { { QStringLiteral("FICHIER"), 'C', 8, 0 }, { QStringLiteral("DATEEFF"), 'D', 8, 0 },
                        { QStringLiteral("DATESTK"), 'D', 8, 0 } },
                    { { dbase::Value(QStringLiteral("../../X")), dbase::Value(QDate(2026, 1, 1)),
                        dbase::Value() } });
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture store;
        ASSERT_TRUE(store.valid());
        writeFile(store.inPrg(hidden(resources::hsFilePriceList)), "received list");
        c.prepare(store);
        // Taken after prepare, since the last case rewrites the table itself.
        const QByteArray before = readFile(store.inQdqd(QStringLiteral("PRIXLIST.DBF")));
        QStringList filesBefore = QDir(store.qdqd()).entryList(QDir::Files);
        // The log is the one new file a refused run may add. The names are sorted again because
        // the listing made after the run puts COMPANION.LOG ahead of PRIXLIST.DBF, not at the end.
        filesBefore << QStringLiteral("COMPANION.LOG");
        filesBefore.sort();

        EXPECT_EQ(store.run(c.arguments).exitCode, 1);
        EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("PRIXLIST.DBF"))), before);
        EXPECT_EQ(QDir(store.qdqd()).entryList(QDir::Files, QDir::Name), filesBefore);
        EXPECT_FALSE(QFile::exists(store.root() + QStringLiteral("/X.DBF")));
        EXPECT_TRUE(outcomeOf(store.logLines().value(0)).startsWith(QStringLiteral("failed: ")));
    }
}

TEST(CompanionProgram, TableHeldByAnotherProgramIsNotTouched)
{
    StoreFixture store;
    ASSERT_TRUE(store.valid());
    writeFile(store.inPrg(hidden(resources::hsFilePriceList)), "received list");
    const QByteArray before = readFile(store.inQdqd(QStringLiteral("PRIXLIST.DBF")));
    {
        // The lock lives as long as held, so the inner block frees it before the files are read
        // back.
        auto held = dbase::FileLock::acquire(
            store.inQdqd(QStringLiteral("PRIXLIST.DBF")), dbase::FileLock::Mode::Exclusive);
        ASSERT_TRUE(held);
        EXPECT_EQ(store.run({ QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2") }).exitCode, 1);
    }
    EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("PRIXLIST.DBF"))), before);
    // The received list has to survive the refusal; the second half of the test relies on it still
    // being there.
    EXPECT_TRUE(QFile::exists(store.inPrg(hidden(resources::hsFilePriceList))));
    EXPECT_FALSE(QFile::exists(store.inQdqd(QStringLiteral("ALP02.DBF"))));

    // A kept list another program holds is not replaced under it either.
    writeFile(store.inQdqd(QStringLiteral("ALP02.DBF")), "in use");
    {
        // A shared lock, as a reader takes, is enough to forbid the replacement.
        auto held = dbase::FileLock::acquire(
            store.inQdqd(QStringLiteral("ALP02.DBF")), dbase::FileLock::Mode::Shared);
        ASSERT_TRUE(held);
        EXPECT_EQ(store.run({ QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2") }).exitCode, 1);
    }
    EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("ALP02.DBF"))), QByteArray("in use"));
    // The table itself is free this time, so an empty date on row 2 shows that a list which was
    // not installed is not marked as installed either.
    EXPECT_FALSE(store.value(store.qdqd(), QStringLiteral("PRIXLIST"), 2, QStringLiteral("DATESTK"))
                     .toDate()
                     .isValid());
}

// Mode 9 stores the two received files under the row's code with _1 and _2 added: row 2 gives
// 7_1.DBF and 7_2.DBF, row 1 would give 12_1.DBF. The two belong together, so whatever blocks one
// must block both.
TEST(CompanionProgram, CatalogueKeepsBothPartsAndIsMarkedInstalled)
{
    StoreFixture store;
    ASSERT_TRUE(store.valid());
    writeFile(store.inPrg(hidden(resources::hsFileCatalogue1)), "part one");
    writeFile(store.inPrg(hidden(resources::hsFileCatalogue2)), "part two");

    ASSERT_EQ(store.run({ QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("2") }).exitCode, 0);
    EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("7_1.DBF"))), QByteArray("part one"));
    EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("7_2.DBF"))), QByteArray("part two"));
    EXPECT_EQ(store.value(store.qdqd(), QStringLiteral("CATALIST"), 2, QStringLiteral("DATESTK")).toDate(),
        QDate(2026, 7, 1));
    EXPECT_TRUE(store.value(store.qdqd(), QStringLiteral("CATALIST"), 1, QStringLiteral("DATESTK")).isNull());

    // While another program reads the kept second part, neither part is replaced.
    writeFile(store.inPrg(hidden(resources::hsFileCatalogue1)), "new part one");
    writeFile(store.inPrg(hidden(resources::hsFileCatalogue2)), "new part two");
    {
        // The second part is locked and the first is free, so 7_1.DBF keeping its old content
        // shows that a hold on either one's partner stops it too.
        auto held = dbase::FileLock::acquire(
            store.inQdqd(QStringLiteral("7_2.DBF")), dbase::FileLock::Mode::Shared);
        ASSERT_TRUE(held);
        EXPECT_EQ(store.run({ QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("2") }).exitCode, 1);
    }
    EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("7_1.DBF"))), QByteArray("part one"));
    EXPECT_EQ(readFile(store.inQdqd(QStringLiteral("7_2.DBF"))), QByteArray("part two"));
    QFile::remove(store.inPrg(hidden(resources::hsFileCatalogue2)));

    // With one part missing nothing moves.
    writeFile(store.inPrg(hidden(resources::hsFileCatalogue1)), "part one again");
    EXPECT_EQ(store.run({ QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("1") }).exitCode, 1);
    EXPECT_TRUE(QFile::exists(store.inPrg(hidden(resources::hsFileCatalogue1))));
    EXPECT_FALSE(QFile::exists(store.inQdqd(QStringLiteral("12_1.DBF"))));
    EXPECT_TRUE(store.value(store.qdqd(), QStringLiteral("CATALIST"), 1, QStringLiteral("DATESTK")).isNull());
}

// Mode 6 writes row 1 of QDVERS and mode 7 row 2; the other row is read too and must keep its
// version. The last case shows the starting values, 5.1 and 2.0.
TEST(CompanionProgram, ProgramUpdatesRecordTheirVersions)
{
    struct Case
    {
        const char *name;
        const char *mode;
        QString received; // in the working directory; empty: nothing received
        QByteArray content;
        const char *row1;
        const char *row2;
        int exitCode;
    };
    // An announced version is the first line alone, so 5.3 is taken and the rest is dropped.
    // Without one the last digit is stepped up: 5.1 becomes 5.2 for the catalogue program, 2.0
    // becomes 2.1 for the accounting program.
    const Case cases[] = {
        { "announced catalogue-program version", "6", hidden(resources::hsFileCatProgram), "5.3\r\nrest",
            "5.3", "2.0", 0 },
        { "catalogue program without a version line", "6", hidden(resources::hsFileCatProgram),
            "\x60\xEA\x01", "5.2", "2.0", 0 },
        { "accounting program", "7", QStringLiteral("VELMVERS.ARJ"), "binary", "5.1", "2.1", 0 },
        { "nothing received", "7", QString(), "", "5.1", "2.0", 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture store;
        ASSERT_TRUE(store.valid());
        if (!c.received.isEmpty())
            writeFile(store.inQdqd(c.received), c.content);
        EXPECT_EQ(store.run({ QString::fromLatin1(c.mode), QStringLiteral("1") }).exitCode, c.exitCode);
        EXPECT_EQ(
            store.value(store.prg(), QStringLiteral("QDVERS"), 1, QStringLiteral("QDVERSION")).toString(),
            QString::fromLatin1(c.row1));
        EXPECT_EQ(
            store.value(store.prg(), QStringLiteral("QDVERS"), 2, QStringLiteral("QDVERSION")).toString(),
            QString::fromLatin1(c.row2));
    }
}

// Mode 8 unpacks an archive made of the line TBARC 1, then for each member a line with name and
// byte count, followed by that many bytes. In the first case hello fills the 5 bytes of
// QDINDEX.DBF, and the line break after it merely separates the members.
TEST(CompanionProgram, IndexArchiveInstallsItsMembersIntoTheBulletinFolder)
{
    struct Case
    {
        const char *name;
        QByteArray archive;
        int exitCode;
        QStringList files; // of \QDINFO\ afterwards
    };
    // A file without that heading is not an error: it is stored whole as QDINFO.ARJ. A bad member
    // inside a recognised archive is one, and nothing may be left in the folder. The size
    // 5000000000 exceeds both the two bytes present and the range of a 32-bit number.
    const Case cases[] = {
        { "two members", QByteArray("TBARC 1\nQDINDEX.DBF 5\nhello\nQDINDEX.DBT 3\nabc"), 0,
            { QStringLiteral("QDINDEX.DBF"), QStringLiteral("QDINDEX.DBT") } },
        { "not an archive of ours", QByteArray("ARJ\x60\xEA"), 0, { QStringLiteral("QDINFO.ARJ") } },
        { "a member name with a folder", QByteArray("TBARC 1\n../EVIL.DBF 2\nxx"), 1, {} },
        { "cut short", QByteArray("TBARC 1\nQDINDEX.DBF 5000000000\nxx"), 1, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture store;
        ASSERT_TRUE(store.valid());
        writeFile(store.inQdqd(QStringLiteral("QDINFO.ARJ")), c.archive);
        EXPECT_EQ(store.run({ QStringLiteral("8"), QStringLiteral("1") }).exitCode, c.exitCode);
        EXPECT_EQ(QDir(store.qdinfo()).entryList(QDir::Files, QDir::Name), c.files);
        EXPECT_FALSE(QFile::exists(store.root() + QStringLiteral("/EVIL.DBF")));
    }
    // The cases above compare names, so this run checks the content: exactly hello, without the
    // line break that follows it.
    StoreFixture store;
    writeFile(store.inQdqd(QStringLiteral("QDINFO.ARJ")), "TBARC 1\nQDINDEX.DBF 5\nhello\n");
    ASSERT_EQ(store.run({ QStringLiteral("8"), QStringLiteral("2") }).exitCode, 0);
    EXPECT_EQ(readFile(store.inQdinfo(QStringLiteral("QDINDEX.DBF"))), QByteArray("hello"));
}

class LineCollector final : public parts::PartsSink
{
public:
    void addLine(const QString &line) override { lines.append(line); }
    void clear() override { lines.clear(); }
    QStringList lines;
};

// The part numbers the index lists, in its order (the header line left out).
QStringList indexedNumbers(const QString &prgDir)
{
    LineCollector sink;
    parts::NtxSearch search(prgDir, sink, [](int n) { return QString::number(n); });
    qint32 budget = 1000;
    // An empty search text lists all the parts, in index order.
    const auto searched = search.RechercheNTX(QString(), budget);
    EXPECT_TRUE(searched) << (searched ? std::string() : searched.error().message.toStdString());
    QStringList numbers;
    for (qsizetype i = 1; i < sink.lines.size(); ++i)
        numbers << sink.lines[i].left(15).trimmed();
    return numbers;
}

// Writes the parts in the order given, then builds the index from the finished file, so the two
// orders can differ: AB12, KEEP1, C3 is indexed as AB12, C3, KEEP1. A failed assertion leaves this
// helper alone; the calling test goes on.
void writeParts(const StoreFixture &store, const QStringList &numbers)
{
    std::vector<parts::StockPart> stock;
    for (const QString &number : numbers) {
        parts::StockPart part;
        part.partNumber = number;
        part.description = QStringLiteral("PIECE ") + number;
        part.prices = { 10, 9, 8, 7 };
        part.cost = 5;
        part.family = QStringLiteral("FREIN");
        stock.push_back(part);
    }
    ASSERT_TRUE(parts::StockFileWriter::write(store.inPrg(QStringLiteral("STOCK.DBF")), stock));
    ASSERT_TRUE(parts::buildStockIndex(
        store.inPrg(QStringLiteral("STOCK.DBF")), store.inPrg(QStringLiteral("STOCK.NTX"))));
}

// Of the four rows two take effect: AB12 becomes ZZ99 and D4 becomes A0. C3 has a blank new number
// and NOSUCH is not in stock, so neither is applied or counted.
TEST(CompanionProgram, ReplacementsRenumberPartsAndABlankNewNumberChangesNothing)
{
    StoreFixture store;
    ASSERT_TRUE(store.valid());
    writeParts(store,
        { QStringLiteral("AB12"), QStringLiteral("KEEP1"), QStringLiteral("C3"), QStringLiteral("D4") });
    const dbase::Value blank;
    writeTable(store.inPrg(QStringLiteral("ATREMPLA.DBF")),
        { { QStringLiteral("ORI"), 'C', 15, 0 }, { QStringLiteral("NEW"), 'C', 15, 0 } },
        { { dbase::Value(QStringLiteral("AB12")), dbase::Value(QStringLiteral("ZZ99")) },
            { dbase::Value(QStringLiteral("C3")), blank },
            { dbase::Value(QStringLiteral("NOSUCH")), dbase::Value(QStringLiteral("N1")) },
            { dbase::Value(QStringLiteral("D4")), dbase::Value(QStringLiteral("A0")) } });

    const auto run = store.run({ QStringLiteral("2"), QStringLiteral("1") });
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    // The new numbers sort to opposite ends, so this order comes out only if the index follows the
    // renumbering.
    EXPECT_EQ(indexedNumbers(store.prg()),
        (QStringList {
            QStringLiteral("A0"), QStringLiteral("C3"), QStringLiteral("KEEP1"), QStringLiteral("ZZ99") }));
    EXPECT_EQ(outcomeOf(store.logLines().value(0)), QStringLiteral("ok: 2 part numbers replaced"));
}

// A deletion sets a mark in the record and removes nothing, so the index still lists the part.
// AB12 is given with trailing blanks and has to match all the same.
TEST(CompanionProgram, DeletionsMarkPartsDeletedAndKeepThemInTheIndex)
{
    StoreFixture store;
    ASSERT_TRUE(store.valid());
    writeParts(store, { QStringLiteral("AB12"), QStringLiteral("KEEP1"), QStringLiteral("C3") });
    writeTable(store.inPrg(QStringLiteral("ATEFFACE.DBF")), { { QStringLiteral("ORI"), 'C', 15, 0 } },
        { { dbase::Value(QStringLiteral("C3")) }, { dbase::Value(QStringLiteral("AB12  ")) } });

    ASSERT_EQ(store.run({ QStringLiteral("3"), QStringLiteral("2") }).exitCode, 0);
    EXPECT_EQ(indexedNumbers(store.prg()),
        (QStringList { QStringLiteral("AB12"), QStringLiteral("C3"), QStringLiteral("KEEP1") }));
    const QByteArray stock = readFile(store.inPrg(QStringLiteral("STOCK.DBF")));
    // Bytes 8 and 9 of a dBASE header hold its length, low byte first: 0x41 and 0x01 give 65 + 256
    // = 321. The casts matter because a plain char above 127 may be negative and would spoil the
    // sum.
    const int headerLength = uchar(stock[8]) | uchar(stock[9]) << 8;
    // Records are 206 bytes long here and start with the deletion flag, a star for deleted and a
    // blank for live. They lie in the order given to writeParts, so C3, record 2, has its flag 412
    // bytes past the header.
    EXPECT_EQ(stock.at(headerLength + 0 * 206), '*');
    EXPECT_EQ(stock.at(headerLength + 1 * 206), ' ');
    EXPECT_EQ(stock.at(headerLength + 2 * 206), '*');

    // No work table: the parts file stays as it was.
    QFile::remove(store.inPrg(QStringLiteral("ATEFFACE.DBF")));
    EXPECT_EQ(store.run({ QStringLiteral("3"), QStringLiteral("2") }).exitCode, 1);
    // The bytes read after the first run, marks included, are what the failed run must leave.
    EXPECT_EQ(readFile(store.inPrg(QStringLiteral("STOCK.DBF"))), stock);
}

} // namespace
