/*
 * Checks the index that buildStockIndex writes for a STOCK.DBF, from its header bytes to trees
 * four levels deep. The entries found in an index are compared with the keys of the raw data
 * records, sorted here. They are read from the index in two ways: by walkIndex, which also tests
 * the page structure, and by the Perl XBase module, which shares no code with the writer. Other
 * tests compare whole files with the committed fixtures, and make sure that a failed build leaves
 * the old index alone.
 */
#include "parts/stockindex.h"

#include "parts/stockfile.h"
#include "partsfixture.h"
#include "printers.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Little-endian and signed, with no check of the range: the caller has to know that four bytes
// follow at this place. The top byte is widened to unsigned first, so that shifting it into the
// sign bit is well defined.
qint32 int32At(const QByteArray &b, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return qint32(p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24);
}

int int16At(const QByteArray &b, qint64 at)
{
    // Goes through qint16 to keep the sign: bytes FF FF give -1, not 65535.
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return qint16(p[0] | p[1] << 8);
}

// Equality covers the record number as well as the key, so two records with the same part number
// in the wrong order count as a difference.
struct Entry
{
    QByteArray key;
    qint32 recordNumber;
    bool operator==(const Entry &) const = default;
};

// Walks an index file on its own terms, checking the rules of the format on the way, and returns
// the entries in key order.
std::vector<Entry> walkIndex(const QByteArray &ntx, int *height)
{
    std::vector<Entry> entries;
    std::set<qint32> seen;
    std::set<int> leafDepths;
    // The header keeps the byte position of the root page at offset 4. Child links are byte
    // positions too, which is why each must be a multiple of 1024.
    const qint32 root = int32At(ntx, 4);
    std::function<void(qint32, int)> walk = [&](qint32 page, int depth) {
        EXPECT_EQ(page % 1024, 0);
        // Each page may hang from one parent only; a second visit means that two items share a
        // child.
        EXPECT_TRUE(seen.insert(page).second) << "page " << page << " reached twice";
        EXPECT_LE(page + 1024, ntx.size());
        const int count = int16At(ntx, page);
        EXPECT_LE(count, 38);
        // The root alone may be less than half full. An empty file has a root page with no key at
        // all.
        if (page != root) {
            EXPECT_GE(count, 19) << "page " << page << " less than half full";
        }
        bool leaf = true;
        // A page with count keys has count + 1 items. The last one carries no key, only the link
        // to the subtree above the highest key; 38 keys therefore make 39 items.
        for (int i = 0; i <= count; ++i) {
            // After the two-byte count comes a table of two-byte offsets, measured from the start
            // of the page. Each leads to an item of 23 bytes: child page (4), record number (4)
            // and key (15).
            const int offset = int16At(ntx, page + 2 + 2 * i);
            const qint64 item = page + offset;
            const qint32 child = int32At(ntx, item);
            // The first item decides whether the page is a leaf, and the other items must agree
            // with it.
            if (i == 0)
                leaf = child == 0;
            EXPECT_EQ(child == 0, leaf) << "a page mixes leaf and branch items";
            // The subtree on the left of a key is walked before the key is added, which is what
            // brings the entries out in key order.
            if (child != 0)
                walk(child, depth + 1);
            if (i < count)
                entries.push_back({ ntx.mid(item + 8, 15), int32At(ntx, item + 4) });
            else
                EXPECT_EQ(int32At(ntx, item + 4), 0) << "the rightmost item holds no record";
        }
        if (leaf)
            leafDepths.insert(depth);
    };
    walk(root, 1);
    EXPECT_EQ(leafDepths.size(), 1u) << "leaves at different depths";
    // The pages reached plus the header page must make up the whole file, so a page that was
    // written but never linked shows up here.
    EXPECT_EQ(qint64(seen.size() + 1) * 1024, ntx.size()) << "pages not reached from the root";
    // Callers who don't need the height pass null. A root that is itself a leaf counts as height
    // 1.
    if (height)
        *height = leafDepths.empty() ? 0 : *leafDepths.begin();
    return entries;
}

// Without withDeleted, records flagged with a star are left out. The index keeps such records, so
// callers whose file may hold some pass true.
std::vector<Entry> expectedEntries(const QString &dbfPath, bool withDeleted = false)
{
    std::vector<Entry> entries;
    for (const auto &record : partstest::readRecords(dbfPath)) {
        if (withDeleted || record.bytes[0] != '*')
            entries.push_back({ record.key(), record.recordNumber });
    }
    // Records come in file order. The key decides first and the record number settles duplicates,
    // the same order the index must have.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int c = std::memcmp(a.key.constData(), b.key.constData(), 15);
        return c != 0 ? c < 0 : a.recordNumber < b.recordNumber;
    });
    return entries;
}

// Lists an index through the Perl XBase module, an independent reader of the format.
std::optional<std::vector<Entry>> listWithPerl(const QString &ntxPath)
{
    QProcess perl;
    // The program runs without a shell, so the path needs no quoting and reaches the script as its
    // first argument. Each entry is printed as record number, tab and key; a read error after the
    // last entry ends the script with an error exit code.
    perl.start(QStringLiteral("perl"),
        { QStringLiteral("-MXBase::Index"), QStringLiteral("-e"),
            QStringLiteral("my $i = XBase::Index->new($ARGV[0], type => 'C') or die XBase::Index->errstr;"
                           "$i->prepare_select; binmode STDOUT;"
                           "while (my ($k, $v) = $i->fetch) { print \"$v\\t$k\\n\" }"
                           "die $i->errstr if $i->errstr;"),
            ntxPath });
    // Also true when perl could not be started or took longer than two minutes. The empty optional
    // keeps a failed listing apart from an index without entries.
    if (!perl.waitForFinished(120000) || perl.exitStatus() != QProcess::NormalExit || perl.exitCode() != 0) {
        ADD_FAILURE() << "perl failed: " << perl.readAllStandardError().toStdString();
        return std::nullopt;
    }
    std::vector<Entry> entries;
    const QList<QByteArray> lines = perl.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        // The record number comes first, so the first tab always ends it, and the key is taken
        // with its padding blanks. The empty piece after the last newline has no tab and is passed
        // over.
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        entries.push_back({ line.mid(tab + 1), line.left(tab).toInt() });
    }
    return entries;
}

bool perlReaderAvailable()
{
    QProcess perl;
    // Loads the module and runs a program that does nothing, so exit code 0 means that both perl
    // and the module are there.
    perl.start(QStringLiteral("perl"),
        { QStringLiteral("-MXBase::Index"), QStringLiteral("-e"), QStringLiteral("1") });
    return perl.waitForFinished(30000) && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0;
}

} // namespace

TEST(StockIndex, WritesTheClassicHeader)
{
    QTemporaryDir dir;
    const QString dbf = dir.filePath(QStringLiteral("STOCK.DBF"));
    ASSERT_TRUE(parts::StockFileWriter::write(dbf, partstest::leafParts()).ok());
    ASSERT_TRUE(parts::buildStockIndex(dbf, dir.filePath(QStringLiteral("STOCK.NTX"))).ok());
    const QByteArray ntx = partstest::readFile(dir.filePath(QStringLiteral("STOCK.NTX")));
    // One page for the header and one for the root, which holds all eleven parts.
    ASSERT_EQ(ntx.size(), 2048);
    EXPECT_EQ(int16At(ntx, 0), 6); // signature
    EXPECT_EQ(int32At(ntx, 4), 1024); // root page
    EXPECT_EQ(int32At(ntx, 8), 0); // no free page
    EXPECT_EQ(int16At(ntx, 12), 23); // item size
    EXPECT_EQ(int16At(ntx, 14), 15); // key size
    EXPECT_EQ(int16At(ntx, 18), 38); // keys per page
    EXPECT_EQ(int16At(ntx, 20), 19); // half page
    // The length is given so that the zero byte ending the key expression is compared as well.
    EXPECT_EQ(ntx.mid(22, 7), QByteArray("NUMERO\0", 7));
    // The first two bytes of the root page are its number of keys.
    EXPECT_EQ(int16At(ntx, 1024), 11);
}

TEST(StockIndex, BulkLoadsABalancedTreeOfEveryLiveRecordInKeyOrder)
{
    struct Case
    {
        int parts;
        int height;
        const char *why;
    };
    // A full page has 38 keys and 39 children, so a tree of h levels holds at most 39^h - 1 keys:
    // 38, then 1520, then 59318. The sizes sit on both sides of these limits. With 39 keys only
    // one split passes the half-full rule: one key in the root and 19 in each of two leaves.
    const Case cases[] = {
        { 0, 1, "an empty file gives an empty root page" },
        { 1, 1, "one key" },
        { 38, 1, "a full root leaf" },
        { 39, 2, "one key more splits the root" },
        { 1520, 2, "the largest two-level tree" },
        { 1521, 3, "the smallest three-level tree" },
        { 59319, 4, "the smallest four-level tree" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir dir;
        const QString dbf = dir.filePath(QStringLiteral("STOCK.DBF"));
        const QString ntxPath = dir.filePath(QStringLiteral("STOCK.NTX"));
        ASSERT_TRUE(parts::generateStockFile(dbf, c.parts, 11).ok());
        const auto built = parts::buildStockIndex(dbf, ntxPath);
        ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
        int height = 0;
        const auto entries = walkIndex(partstest::readFile(ntxPath), &height);
        EXPECT_EQ(height, c.height);
        // Deleted records are expected in the index too, hence the true.
        EXPECT_EQ(entries, expectedEntries(dbf, true));
    }
}

TEST(StockIndex, KeepsDeletedRecordsAndSortsDuplicatesByRecord)
{
    QTemporaryDir dir;
    auto parts = partstest::leafParts();
    parts[1].deleted = true; // AB12
    // Becomes record 12 with the same key as record 1, and must come right after it in the index.
    parts.push_back(parts[0]); // a second AB123, after the first in record order
    const QString dbf = dir.filePath(QStringLiteral("STOCK.DBF"));
    ASSERT_TRUE(parts::StockFileWriter::write(dbf, parts).ok());
    ASSERT_TRUE(parts::buildStockIndex(dbf, dir.filePath(QStringLiteral("STOCK.NTX"))).ok());
    const auto entries = walkIndex(partstest::readFile(dir.filePath(QStringLiteral("STOCK.NTX"))), nullptr);
    EXPECT_EQ(entries, expectedEntries(dbf, true));
    EXPECT_EQ(entries.size(), parts.size()) << "the deleted AB12 keeps its key";
}

TEST(StockIndex, KeepsTheOldIndexWhenTheDataFileCannotBeRead)
{
    QTemporaryDir dir;
    partstest::copyFixture(QStringLiteral("leaf"), dir.path());
    const QString ntxPath = dir.filePath(QStringLiteral("STOCK.NTX"));
    const QByteArray before = partstest::readFile(ntxPath);
    const QString dbf = dir.filePath(QStringLiteral("STOCK.DBF"));
    QByteArray bytes = partstest::readFile(dbf);
    // The lowest byte of the record count: 11 becomes 127, far more than the file has room for.
    bytes[4] = char(0x7f); // announces more records than the file holds
    partstest::writeFile(dbf, bytes);
    const auto built = parts::buildStockIndex(dbf, ntxPath);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().code, platform::Error::Code::Corrupt);
    // The failure must come before the old index is touched, or the search would be left with a
    // half-written one.
    EXPECT_EQ(partstest::readFile(ntxPath), before);
    EXPECT_EQ(parts::buildStockIndex(dir.filePath(QStringLiteral("NONE.DBF")), ntxPath).error().code,
        platform::Error::Code::NotFound);
    // STOCK.DBF and STOCK.NTX only, after two failed builds.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left behind";
}

// The committed fixtures are what the writer makes of their data files, so a change to the
// writer's output shows here. TORNBELLE_WRITE_FIXTURES=1 lays them out afresh.
TEST(StockIndex, CommittedFixturesAreTheWritersOutput)
{
    const QString leafDbf = partstest::fixturePath(QStringLiteral("leaf"), QStringLiteral("STOCK.DBF"));
    const QString treeDbf = partstest::fixturePath(QStringLiteral("tree"), QStringLiteral("STOCK.DBF"));
    // In this mode the fixtures in the source tree are overwritten first, and the comparison below
    // then runs on files just written. An unset variable reads as 0.
    if (qEnvironmentVariableIntValue("TORNBELLE_WRITE_FIXTURES") == 1) {
        QDir().mkpath(QFileInfo(leafDbf).path());
        QDir().mkpath(QFileInfo(treeDbf).path());
        ASSERT_TRUE(parts::StockFileWriter::write(leafDbf, partstest::leafParts()).ok());
        // With 1600 parts the file is past the 1520 keys of two levels, so the tree fixture has a
        // third.
        ASSERT_TRUE(parts::generateStockFile(treeDbf, 1600, 7).ok());
        for (const QString &dbf : { leafDbf, treeDbf })
            ASSERT_TRUE(
                parts::buildStockIndex(dbf, QFileInfo(dbf).path() + QStringLiteral("/STOCK.NTX")).ok());
    }
    for (const QString &name : { QStringLiteral("leaf"), QStringLiteral("tree") }) {
        SCOPED_TRACE(name.toStdString());
        // Rebuilt in a temporary folder, so an ordinary run never writes to the committed files.
        QTemporaryDir dir;
        const QString rebuilt = dir.filePath(QStringLiteral("STOCK.NTX"));
        ASSERT_TRUE(
            parts::buildStockIndex(partstest::fixturePath(name, QStringLiteral("STOCK.DBF")), rebuilt).ok());
        EXPECT_EQ(partstest::readFile(rebuilt),
            partstest::readFile(partstest::fixturePath(name, QStringLiteral("STOCK.NTX"))));
    }
}

TEST(StockIndex, AnIndependentReaderListsEveryRecordInKeyOrder)
{
    if (!perlReaderAvailable())
        GTEST_SKIP() << "the Perl XBase module (Debian libdbd-xbase-perl) is not installed";
    for (const QString &name : { QStringLiteral("leaf"), QStringLiteral("tree") }) {
        SCOPED_TRACE(name.toStdString());
        const auto listed = listWithPerl(partstest::fixturePath(name, QStringLiteral("STOCK.NTX")));
        ASSERT_TRUE(listed);
        // Deleted records are left out of the expectation here, although the index would keep
        // them: these two fixtures must not contain any.
        EXPECT_EQ(*listed, expectedEntries(partstest::fixturePath(name, QStringLiteral("STOCK.DBF"))));
    }
    // The fixtures built by insertion, deleted records included, as the independent reader sees them.
    for (const QString &name : { QStringLiteral("inserted-leaf"), QStringLiteral("inserted-random"),
             QStringLiteral("inserted-ascending") }) {
        SCOPED_TRACE(name.toStdString());
        const auto listed = listWithPerl(partstest::fixturePath(name, QStringLiteral("STOCK.NTX")));
        ASSERT_TRUE(listed);
        EXPECT_EQ(*listed, expectedEntries(partstest::fixturePath(name, QStringLiteral("STOCK.DBF")), true));
    }
    // Our index over data files another program wrote.
    for (const QString &name : { QStringLiteral("inserted-leaf"), QStringLiteral("inserted-random") }) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        const QString ntx = dir.filePath(QStringLiteral("STOCK.NTX"));
        const QString dbf = partstest::fixturePath(name, QStringLiteral("STOCK.DBF"));
        ASSERT_TRUE(parts::buildStockIndex(dbf, ntx).ok());
        const auto listed = listWithPerl(ntx);
        ASSERT_TRUE(listed);
        EXPECT_EQ(*listed, expectedEntries(dbf, true));
    }
    // A four-level tree with deleted records in it.
    QTemporaryDir dir;
    const QString dbf = dir.filePath(QStringLiteral("STOCK.DBF"));
    parts::StockFileWriter writer;
    ASSERT_TRUE(writer.open(dbf).ok());
    // 60000 keys are more than the 59318 that fit in three levels. Every 97th part starting with
    // the first is deleted, 619 in all, so deleted entries are spread through the whole tree.
    for (int i = 0; i < 60000; ++i) {
        parts::StockPart part;
        part.partNumber = parts::generatedPartNumber(i, 3);
        part.deleted = i % 97 == 0;
        ASSERT_TRUE(writer.append(part).ok());
    }
    // The data file has to be finished before the index is built from it.
    ASSERT_TRUE(writer.finish().ok());
    ASSERT_TRUE(parts::buildStockIndex(dbf, dir.filePath(QStringLiteral("STOCK.NTX"))).ok());
    const auto listed = listWithPerl(dir.filePath(QStringLiteral("STOCK.NTX")));
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, expectedEntries(dbf, true));
}

// The fixtures built by insertion come from make-inserted-fixtures.pl (the Perl XBase module
// writes their data files); running it again gives the same indexes.
TEST(StockIndex, InsertedFixturesAreTheScriptsOutput)
{
    if (!perlReaderAvailable())
        GTEST_SKIP() << "the Perl XBase module (Debian libdbd-xbase-perl) is not installed";
    QTemporaryDir dir;
    QProcess perl;
    // The script writes a subfolder for each fixture into the folder it is given, so the committed
    // ones stay as they are.
    perl.start(QStringLiteral("perl"),
        { partstest::fixturePath(QString(), QStringLiteral("make-inserted-fixtures.pl")), dir.path() });
    ASSERT_TRUE(perl.waitForFinished(120000));
    // The exit code means something only once the process has ended, which the wait before it
    // makes certain.
    ASSERT_EQ(perl.exitCode(), 0) << perl.readAllStandardError().toStdString();
    for (const QString &name : { QStringLiteral("inserted-leaf"), QStringLiteral("inserted-random"),
             QStringLiteral("inserted-ascending") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(partstest::readFile(QDir(dir.filePath(name)).filePath(QStringLiteral("STOCK.NTX"))),
            partstest::readFile(partstest::fixturePath(name, QStringLiteral("STOCK.NTX"))));
        // The data files differ only in the date of their last change (header bytes 1 to 3).
        QByteArray made = partstest::readFile(QDir(dir.filePath(name)).filePath(QStringLiteral("STOCK.DBF")));
        QByteArray committed = partstest::readFile(partstest::fixturePath(name, QStringLiteral("STOCK.DBF")));
        // Guards the replacement below, which needs bytes 1 to 3, and catches a missing file,
        // which would otherwise compare as empty.
        ASSERT_GT(made.size(), 4);
        ASSERT_EQ(made.size(), committed.size());
        // The date is overwritten with zeros in both copies rather than cut out, so the remaining
        // bytes keep their places and are all compared.
        made.replace(1, 3, QByteArray(3, '\0'));
        committed.replace(1, 3, QByteArray(3, '\0'));
        EXPECT_EQ(made, committed);
    }
}
