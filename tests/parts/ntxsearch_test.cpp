/*
 * Runs part-number searches against copies of STOCK.DBF and STOCK.NTX and checks the lines listed,
 * the budget left, the pages and records read, and the error reported. Each search goes through
 * runSearch, which gathers everything a test may ask about into one value. checkListing puts
 * table-driven cases on top of it and compares the index walk with a listing worked out from the
 * data file alone. The damage tests edit raw bytes of a copied file through IndexBytes before they
 * search. Files are changed only inside a temporary directory, so the tests share no state and can
 * run in any order.
 */
#include "parts/ntxsearch.h"

#include "dbase/filelock.h"
#include "parts/stockindex.h"
#include "partsfixture.h"
#include "printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using partstest::LineCollector;

namespace {

// Gives the line that opens every successful listing. It comes from the code under test, so the
// listing tests would not notice a wrong heading; the literal text is pinned by
// ColumnHeaderLineHasItsFixedWidths.
QString header()
{
    return parts::NtxSearch::columnHeaderLine(partstest::englishString);
}

struct Search
{
    platform::Result<void> result;
    QStringList lines;
    // What remains of the budget after one unit is taken for each part listed; the heading costs
    // nothing.
    qint32 budgetLeft;
    parts::NtxSearch::Statistics statistics;
};

// Builds a fresh NtxSearch for each call, so the statistics cover one search only. The budget is
// copied to lngMax because RechercheNTX counts that variable down through its argument, and the
// final value becomes budgetLeft.
Search runSearch(const QString &directory, const QString &prefix, qint32 budget)
{
    LineCollector sink;
    parts::NtxSearch search(directory, sink, partstest::englishString);
    qint32 lngMax = budget;
    auto result = search.RechercheNTX(prefix, lngMax);
    return { std::move(result), sink.lines, lngMax, search.statistics() };
}

} // namespace

TEST(NtxSearch, ColumnHeaderLineHasItsFixedWidths)
{
    EXPECT_EQ(header(),
        QStringLiteral("NUMBER         DESCRIPTION                      PRICE-1  PRICE-2  "
                       "PRICE-3  PRICE-4  COST    FAM "));
    // Stands in for the string table: 55 is the number heading, 56 the price heading, and any
    // other id answers with the cost heading. COÛTANT appears just once in the expected line, so
    // DESCRIPTION and FAM do not come from this lookup.
    const auto french = [](int n) {
        return n == 55 ? QStringLiteral("NUMÉRO")
            : n == 56  ? QStringLiteral("PRIX")
                       : QStringLiteral("COÛTANT");
    };
    const QString line = parts::NtxSearch::columnHeaderLine(french);
    EXPECT_EQ(line,
        QStringLiteral("NUMÉRO         DESCRIPTION                      PRIX-1   PRIX-2   "
                       "PRIX-3   PRIX-4   COÛTANT FAM "));
    // The widths are 15 + 33 + 4 * 9 + 8 + 4 = 96 characters. Shorter or accented words must be
    // padded to the same columns, so PRIX-1 gets three blanks where PRICE-1 gets two.
    EXPECT_EQ(line.size(), 91 + 5);
}

TEST(NtxSearch, PartLineShowsFieldsAsStoredAndTrimsTheFamily)
{
    QTemporaryDir dir;
    partstest::copyFixture(QStringLiteral("leaf"), dir.path());
    // A budget of 1 keeps only the exact number. The longer AB1234567890123 matches this prefix
    // too, but sorts after AB123.
    const Search found = runSearch(dir.path(), QStringLiteral("AB123"), 1);
    ASSERT_TRUE(found.result.ok()) << found.result.error().message.toStdString();
    // Heading plus one part. This has to be an ASSERT, since lines[1] is read next.
    ASSERT_EQ(found.lines.size(), 2);
    // Part number 15, description 30, four prices of 9 and the cost of 10, right-aligned as
    // stored; then one blank and the family code without its trailing blanks.
    EXPECT_EQ(found.lines[1],
        QStringLiteral("AB123          "
                       "PLAQUETTES AV                 "
                       "    17.50"
                       "    16.25"
                       "    15.00"
                       "    13.75"
                       "     12.50"
                       " FR"));

    // A family code stored with blanks on both sides shows trimmed; an empty one leaves the blank.
    const Search etrier = runSearch(dir.path(), QStringLiteral("AB124"), 1);
    ASSERT_EQ(etrier.lines.size(), 2);
    EXPECT_TRUE(etrier.lines[1].endsWith(QStringLiteral("    99.00 F")));
    const Search noFamily = runSearch(dir.path(), QStringLiteral("B-200"), 1);
    ASSERT_EQ(noFamily.lines.size(), 2);
    // 15 + 30 + 4 * 9 + 10 = 91 characters up to the cost, plus the one blank that stays when the
    // family is empty.
    EXPECT_EQ(noFamily.lines[1].size(), 92);
    EXPECT_TRUE(noFamily.lines[1].endsWith(QStringLiteral("   120.00 ")));
}

namespace {

// One search of a listing table: a fixture, a prefix, a budget, how many parts it lists (-1: more
// than `openMinimum`, the count follows the data) and why the case is there.
struct ListingCase
{
    const char *fixture;
    const char *prefix;
    qint32 budget;
    // A fixed count also guards the comparison itself: without it, a search and an expected
    // listing that were both wrongly empty would agree.
    int listed;
    const char *why;
};

// Searches a copy of the fixture and compares the listing with one computed from STOCK.DBF alone.
void checkListing(const ListingCase &c, int openMinimum)
{
    // Names the case in every failure below. A failed ASSERT leaves only this function, so the
    // caller's loop still runs the remaining cases.
    SCOPED_TRACE(testing::Message() << c.fixture << " '" << c.prefix << "' " << c.budget << ": " << c.why);
    QTemporaryDir dir;
    partstest::copyFixture(QString::fromLatin1(c.fixture), dir.path());
    const auto records = partstest::readRecords(QDir(dir.path()).filePath(QStringLiteral("STOCK.DBF")));
    const QString prefix = QString::fromLatin1(c.prefix);
    const Search found = runSearch(dir.path(), prefix, c.budget);
    ASSERT_TRUE(found.result.ok()) << found.result.error().message.toStdString();
    // The heading is expected even when nothing matches or the budget is zero or negative.
    EXPECT_EQ(found.lines, QStringList { header() } + partstest::expectedLines(records, prefix, c.budget));
    // The size includes the heading. An open case with openMinimum 10 therefore needs at least 11
    // lines, which is ten parts.
    if (c.listed >= 0)
        EXPECT_EQ(found.lines.size() - 1, c.listed);
    else
        EXPECT_GT(found.lines.size(), openMinimum);
    // For example, KAB5 with budget 7 lists 7 parts and leaves 0, and the whole tree with budget
    // 5000 lists 1600 and leaves 3400. A budget of 0 or -5 must come back unchanged.
    EXPECT_EQ(found.budgetLeft, c.budget > 0 ? c.budget - qint32(found.lines.size() - 1) : c.budget);
}

} // namespace

// Every listing is compared with one computed from STOCK.DBF alone.
TEST(NtxSearch, ListsMatchingPartsInKeyOrderWithinTheBudget)
{
    const ListingCase cases[] = {
        { "leaf", "", 100, 11, "empty prefix: every part in part-number order" },
        { "leaf", "", 3, 3, "empty prefix: the first parts only" },
        { "leaf", "AB12", 100, 5, "prefix itself, longer numbers after it" },
        { "leaf", "ab12", 100, 5, "lower-case prefix finds upper-case keys" },
        { "leaf", "xab", 100, 1, "keys compare as stored: a lower-case key is not found" },
        { "leaf", "AB1234567890123", 100, 1, "a prefix of exactly 15 characters" },
        { "leaf", "AB1234567890123X", 100, 0, "a prefix longer than 15 matches nothing" },
        { "leaf", "AB", 0, 0, "budget 0: the column-header line alone" },
        { "leaf", "AB", -5, 0, "a negative budget lists nothing either" },
        { "leaf", "Q", 100, 0, "no match between keys" },
        { "tree", "", 20, 20, "empty prefix across a three-level tree" },
        { "tree", "", 5000, 1600, "all parts: walks every page, the short last page included" },
        { "tree", "VEL", 2000, -1, "a brand prefix spanning many pages" },
        { "tree", "tor-1", 2000, -1, "lower case over internal keys" },
        { "tree", "KAB5", 7, 7, "the budget stops the walk inside a subtree" },
        { "tree", "ZZZ", 100, 0, "beyond the last key" },
        { "tree", "000", 100, 0, "before the first key" },
    };
    for (const ListingCase &c : cases)
        checkListing(c, 10);
}

// Indexes that another program built one key at a time over a data file of its own making: offset
// tables out of slot order, stale bytes in freed items, half-full pages, the root past the first page.
TEST(NtxSearch, ReadsIndexesBuiltByInsertionAsTheyAre)
{
    // The two AB1234567890123 cases differ only in a trailing blank: the prefix is not trimmed, so
    // sixteen characters exceed the key's fifteen and nothing matches.
    const ListingCase cases[] = {
        { "inserted-leaf", "", 100, 10, "one page filled out of order: key order, deleted 0042 listed" },
        { "inserted-leaf", "ab12", 100, 5, "lower-case prefix; two records share AB12, in record order" },
        { "inserted-leaf", "AB1234567890123", 5, 1, "a whole key" },
        { "inserted-leaf", "AB1234567890123 ", 5, 0, "sixteen characters match nothing" },
        { "inserted-leaf", "KAB-77", 100, 1, "the first key added, now in the middle of the page" },
        { "inserted-random", "", 3000, 2400, "every record, deleted ones included" },
        { "inserted-random", "", 0, 0, "budget 0" },
        { "inserted-random", "KAB", 2000, -1, "one brand" },
        { "inserted-random", "vel5", 2000, -1, "lower case over several pages" },
        { "inserted-random", "TOR1", 17, 17, "the budget ends the walk" },
        { "inserted-random", "ZAN9", 100, -1, "a prefix a few parts have" },
        { "inserted-random", "A", 100, 0, "between keys of the root" },
        { "inserted-ascending", "", 2000, 800, "keys added in order: half-full pages" },
        { "inserted-ascending", "SUD-05", 2000, -1, "a run in the middle" },
        { "inserted-ascending", "SUD-0559", 2000, -1, "the last keys" },
    };
    // The minimum is 1 here, which asks for at least one part, because a prefix such as ZAN9
    // matches only a few.
    for (const ListingCase &c : cases)
        checkListing(c, 1);
}

// An offset names the slot nearest to it: offsets a little off either way read the same slots.
TEST(NtxSearch, AnOffsetNamesTheNearestSlot)
{
    QTemporaryDir sound;
    partstest::copyFixture(QStringLiteral("leaf"), sound.path());
    const Search expected = runSearch(sound.path(), QString(), 100);
    ASSERT_TRUE(expected.result.ok());
    // Slots lie 23 bytes apart, so 11 is the largest shift that still leaves an offset closer to
    // its own slot (11 bytes) than to the neighbour (12 bytes).
    for (const int shift : { -11, -1, 1, 11 }) {
        SCOPED_TRACE(shift);
        QTemporaryDir dir;
        partstest::copyFixture(QStringLiteral("leaf"), dir.path());
        const QString ntxPath = QDir(dir.path()).filePath(QStringLiteral("STOCK.NTX"));
        QByteArray ntx = partstest::readFile(ntxPath);
        // The page starts at 1024 with a two-byte key count, and the two-byte offsets follow.
        // Twelve are shifted: one for each of the eleven keys and the one after them.
        for (int i = 0; i <= 11; ++i) {
            const qint64 at = 1024 + 2 + 2 * i;
            // Low byte first. The uchar casts keep a byte of 0x80 or more from being sign-extended
            // and spoiling the sum.
            const int offset = uchar(ntx[at]) | uchar(ntx[at + 1]) << 8;
            ntx[at] = char((offset + shift) & 0xff);
            ntx[at + 1] = char((offset + shift) >> 8);
        }
        partstest::writeFile(ntxPath, ntx);
        const Search found = runSearch(dir.path(), QString(), 100);
        ASSERT_TRUE(found.result.ok()) << found.result.error().message.toStdString();
        EXPECT_EQ(found.lines, expected.lines);
    }
}

TEST(NtxSearch, ReadsOnlyThePathAndThePagesThatHoldMatches)
{
    QTemporaryDir dir;
    partstest::copyFixture(QStringLiteral("tree"), dir.path());
    // Three levels: a prefix that matches nothing reads one page per level.
    const Search none = runSearch(dir.path(), QStringLiteral("KAB-"), 100);
    ASSERT_TRUE(none.result.ok());
    EXPECT_LE(none.statistics.pagesRead, 3);
    // The keys in the index alone must settle that nothing matches, without opening a single
    // record.
    EXPECT_EQ(none.statistics.recordsRead, 0);
    const Search few = runSearch(dir.path(), QStringLiteral(""), 10);
    EXPECT_LE(few.statistics.pagesRead, 3);
    // One record is read for each line listed, so the search must not read ahead once its budget
    // is spent.
    EXPECT_EQ(few.statistics.recordsRead, 10);
}

TEST(NtxSearch, ListsARecordMarkedDeletedThatTheIndexStillHolds)
{
    QTemporaryDir dir;
    partstest::copyFixture(QStringLiteral("leaf"), dir.path());
    const QString dbfPath = QDir(dir.path()).filePath(QStringLiteral("STOCK.DBF"));
    // The store system marks a record deleted without rebuilding the index.
    QByteArray dbf = partstest::readFile(dbfPath);
    const auto records = partstest::readRecords(dbfPath);
    // The data file's header stores its own length at bytes 8 and 9, low byte first; the records
    // begin right after it.
    const int headerLength = uchar(dbf[8]) | uchar(dbf[9]) << 8;
    // Records are 206 bytes long and numbered from 1, so record 2 starts one record length in. Its
    // first byte is the deletion mark.
    dbf[headerLength + 1 * 206] = '*'; // record 2, "AB12"
    partstest::writeFile(dbfPath, dbf);
    const Search found = runSearch(dir.path(), QStringLiteral("AB12"), 100);
    ASSERT_TRUE(found.result.ok());
    // The heading and the same five parts that AB12 lists in the undamaged fixture.
    ASSERT_EQ(found.lines.size(), 6);
    EXPECT_TRUE(found.lines[1].startsWith(QStringLiteral("AB12           DISQUE DE FREIN")));
}

TEST(NtxSearch, FindsTheFilesWithoutRegardToCase)
{
    QTemporaryDir dir;
    partstest::copyFixture(QStringLiteral("leaf"), dir.path());
    QDir d(dir.path());
    ASSERT_TRUE(d.rename(QStringLiteral("STOCK.DBF"), QStringLiteral("stock.dbf")));
    ASSERT_TRUE(d.rename(QStringLiteral("STOCK.NTX"), QStringLiteral("Stock.Ntx")));
    EXPECT_TRUE(runSearch(dir.path(), QStringLiteral("AB"), 5).result.ok());
}

TEST(NtxSearch, MissingOrHeldFilesEndTheSearchBeforeAnyLine)
{
    QTemporaryDir dir;
    partstest::copyFixture(QStringLiteral("leaf"), dir.path());
    const QDir d(dir.path());
    {
        // Another program has the parts file to itself.
        auto held = dbase::FileLock::acquire(
            d.filePath(QStringLiteral("STOCK.DBF")), dbase::FileLock::Mode::Exclusive);
        // The inner block limits the life of this lock: it must be held during the search below
        // and gone before the next one. Both run in this process, so the test relies on two locks
        // of one process excluding each other.
        ASSERT_TRUE(held.ok());
        const Search found = runSearch(dir.path(), QStringLiteral("AB"), 5);
        ASSERT_FALSE(found.result.ok());
        EXPECT_EQ(found.result.error().code, platform::Error::Code::Locked);
        // Not even the heading may be listed, so both files have to be open before the first line
        // goes out.
        EXPECT_TRUE(found.lines.isEmpty());
    }
    EXPECT_TRUE(runSearch(dir.path(), QStringLiteral("AB"), 5).result.ok()) << "the lock is gone";
    for (const QString &file : { QStringLiteral("STOCK.NTX"), QStringLiteral("STOCK.DBF") }) {
        SCOPED_TRACE(file.toStdString());
        QTemporaryDir other;
        partstest::copyFixture(QStringLiteral("leaf"), other.path());
        ASSERT_TRUE(QFile::remove(QDir(other.path()).filePath(file)));
        const Search found = runSearch(other.path(), QStringLiteral("AB"), 5);
        ASSERT_FALSE(found.result.ok());
        EXPECT_EQ(found.result.error().code, platform::Error::Code::NotFound);
        EXPECT_TRUE(found.lines.isEmpty());
    }
}

namespace {

// Byte access to the tree fixture's index, to damage it where it hurts.
struct IndexBytes
{
    QByteArray bytes;

    // Reads four bytes, low byte first. The caller must keep the position inside the data, as
    // nothing checks it here. The top byte is widened to quint32 because shifting it as an int
    // could run into the sign bit.
    qint32 int32At(qint64 at) const
    {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
        return qint32(p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24);
    }
    void setInt32(qint64 at, qint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xff);
    }
    // Going through quint16 gives negative values their two's complement bytes: -400 is 0xFE70 and
    // is written as 70 FE.
    void setInt16(qint64 at, qint16 value)
    {
        bytes[at] = char(quint16(value) & 0xff);
        bytes[at + 1] = char(quint16(value) >> 8);
    }
    // The header page holds the root page's file offset at byte 4.
    qint32 root() const { return int32At(4); }
    // Slot k of a page (the fixture's offsets name the slots in order).
    static qint64 slot(qint32 page, int k) { return page + 80 + 23 * k; }
    qint32 child(qint32 page, int k) const { return int32At(slot(page, k)); }
};

} // namespace

TEST(NtxSearch, ADamagedIndexEndsTheSearchKeepingTheCorrectLinesAlreadyListed)
{
    struct Case
    {
        const char *why;
        // A plain function pointer, so the lambdas below cannot capture anything. It takes both
        // files because some cases damage the data file instead of the index.
        void (*damage)(IndexBytes &ntx, QByteArray &dbf);
    };
    const Case cases[] = {
        { "a child offset that is not a page boundary",
            [](IndexBytes &n, QByteArray &) { n.setInt32(IndexBytes::slot(n.root(), 1), 12345); } },
        { "a child offset past the end of the file",
            [](IndexBytes &n, QByteArray &) {
                // 1024 * 5000 is a proper page boundary, so only a check against the file's length
                // can reject it.
                n.setInt32(IndexBytes::slot(n.child(n.root(), 0), 2), 1024 * 5000);
            } },
        { "a page that points back to an ancestor",
            [](IndexBytes &n, QByteArray &) {
                // Following this link would list the first parts a second time, after lines that
                // were correct.
                n.setInt32(IndexBytes::slot(n.child(n.root(), 0), 1), n.root());
            } },
        { "a page that points back to itself",
            [](IndexBytes &n, QByteArray &) {
                // Slot 0 is followed before any key of the page is listed, so an unchecked walk
                // would descend here for ever.
                const qint32 page = n.child(n.root(), 0);
                n.setInt32(IndexBytes::slot(page, 0), page);
            } },
        { "two keys sharing one child page",
            [](IndexBytes &n, QByteArray &) {
                // There is no loop in this case, but the first subtree would be listed twice and
                // the keys would run backwards.
                n.setInt32(IndexBytes::slot(n.root(), 1), n.child(n.root(), 0));
            } },
        { "a truncated last page", [](IndexBytes &n, QByteArray &) { n.bytes.chop(600); } },
        { "an offset naming a slot beyond 41",
            [](IndexBytes &n, QByteArray &) {
                // The second leaf is damaged, so the sound first leaf can be listed before the
                // error shows.
                const qint32 leaf = n.child(n.child(n.root(), 0), 1);
                // 80 + 23 * 45 = 1115 lies beyond the 1024 bytes of the page, which has room for
                // 41 slots.
                n.setInt16(leaf + 2 + 2 * 3, qint16(80 + 23 * 45));
            } },
        { "an offset naming a slot before the first",
            [](IndexBytes &n, QByteArray &) {
                const qint32 leaf = n.child(n.child(n.root(), 0), 1);
                n.setInt16(leaf + 2, qint16(-400));
            } },
        { "more than 38 keys",
            [](IndexBytes &n, QByteArray &) { n.setInt16(n.child(n.child(n.root(), 0), 1), 39); } },
        { "a negative key count",
            [](IndexBytes &n, QByteArray &) { n.setInt16(n.child(n.child(n.root(), 0), 1), -1); } },
        { "record number 0",
            [](IndexBytes &n, QByteArray &) {
                const qint32 leaf = n.child(n.child(n.root(), 0), 1);
                n.setInt32(IndexBytes::slot(leaf, 4) + 4, 0);
            } },
        { "a record wholly past the end of the data file",
            [](IndexBytes &n, QByteArray &) {
                const qint32 leaf = n.child(n.child(n.root(), 0), 1);
                // The fixture has 1600 parts, so 1601 is the first number without a record.
                n.setInt32(IndexBytes::slot(leaf, 4) + 4, 1601);
            } },
        { "a record number whose offset overflows 32 bits",
            [](IndexBytes &n, QByteArray &) {
                const qint32 leaf = n.child(n.child(n.root(), 0), 1);
                // Multiplied by the record length of 206, this number needs more than 32 bits; a
                // wrapped product could land on a real record.
                n.setInt32(IndexBytes::slot(leaf, 4) + 4, 0x7fffffff);
            } },
        { "a record partly past the end of the data file", [](IndexBytes &, QByteArray &d) { d.chop(100); } },
        { "a root offset that is no page", [](IndexBytes &n, QByteArray &) { n.setInt32(4, 0); } },
        { "a data file whose records are shorter than the layout",
            [](IndexBytes &, QByteArray &d) {
                // Bytes 10 and 11 of the data file's header give the record length, here 100
                // instead of 206.
                d[10] = char(100);
                d[11] = 0;
            } },
    };
    QTemporaryDir sound;
    partstest::copyFixture(QStringLiteral("tree"), sound.path());
    const auto records = partstest::readRecords(QDir(sound.path()).filePath(QStringLiteral("STOCK.DBF")));
    // The complete sound listing; each damaged search must produce a beginning of it.
    const QStringList everything
        = QStringList { header() } + partstest::expectedLines(records, QString(), 5000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir dir;
        partstest::copyFixture(QStringLiteral("tree"), dir.path());
        const QDir d(dir.path());
        IndexBytes ntx { partstest::readFile(d.filePath(QStringLiteral("STOCK.NTX"))) };
        QByteArray dbf = partstest::readFile(d.filePath(QStringLiteral("STOCK.DBF")));
        c.damage(ntx, dbf);
        partstest::writeFile(d.filePath(QStringLiteral("STOCK.NTX")), ntx.bytes);
        partstest::writeFile(d.filePath(QStringLiteral("STOCK.DBF")), dbf);

        // The budget exceeds the 1600 parts, so it cannot end the walk before the damage is
        // reached.
        const Search found = runSearch(dir.path(), QString(), 5000);
        ASSERT_FALSE(found.result.ok());
        EXPECT_EQ(found.result.error().code, platform::Error::Code::Corrupt);
        // Every line listed before the damage showed is the line a sound search lists there.
        ASSERT_LE(found.lines.size(), everything.size());
        // How many lines come out depends on where the damage sits, so only their content and
        // order are fixed.
        EXPECT_EQ(found.lines, everything.mid(0, found.lines.size()));
    }
}
