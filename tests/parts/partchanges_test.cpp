/*
 * Runs the two part changes, renumbering and deletion, on temporary copies of the leaf fixture and
 * checks what they leave on disk. A test writes a work table (ATREMPLA with old and new numbers,
 * or ATEFFACE with numbers to delete), applies it, then looks at the result from two sides: the
 * raw records of STOCK.DBF and the lines an index search lists. The two must agree, because a
 * change to the data file that the index does not follow would show only in the search. The last
 * test covers refused changes, after which the files must be byte for byte as before.
 */
#include "parts/partchanges.h"

#include "dbase/connection.h"
#include "dbase/filelock.h"
#include "dbase/recordset.h"
#include "parts/ntxsearch.h"
#include "partsfixture.h"
#include "printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Row = std::pair<const char *, const char *>;

// Writes the work table of a change into a copy of the leaf fixture.
void writeWorkTable(const QString &prg, bool replacements, const std::vector<Row> &rows)
{
    // The connection and the recordset are locals, so both are gone when this returns and the
    // change under test does not meet them still open.
    auto connection = dbase::Connection::open(prg);
    ASSERT_TRUE(connection.ok());
    const QString table = replacements ? QStringLiteral("ATREMPLA") : QStringLiteral("ATEFFACE");
    // A failed ASSERT leaves only this helper, not the calling test. The test then goes on with a
    // missing or partly filled work table and fails at its own checks.
    ASSERT_TRUE(
        (*connection)
            ->execute(replacements ? QStringLiteral("CREATE TABLE ATREMPLA (ORI TEXT(15), NEW TEXT(15))")
                                   : QStringLiteral("CREATE TABLE ATEFFACE (ORI TEXT(15))"))
            .ok());
    auto rs = (*connection)->openRecordset(table);
    ASSERT_TRUE(rs.ok());
    for (const Row &row : rows) {
        ASSERT_TRUE((*rs)->addNew().ok());
        ASSERT_TRUE(
            (*rs)->setValue(QStringLiteral("ORI"), dbase::Value(QString::fromLatin1(row.first))).ok());
        // ATEFFACE has no NEW column, so the second half of a row is ignored for deletions and
        // callers pass "" there.
        if (replacements) {
            ASSERT_TRUE(
                (*rs)->setValue(QStringLiteral("NEW"), dbase::Value(QString::fromLatin1(row.second))).ok());
        }
        ASSERT_TRUE((*rs)->update().ok());
    }
}

// The part numbers a search of the whole index lists, trimmed, in order.
QStringList indexedNumbers(const QString &prg)
{
    partstest::LineCollector sink;
    parts::NtxSearch search(prg, sink, partstest::englishString);
    // Far above the eleven parts of the leaf fixture, so the limit never shortens the list these
    // tests compare.
    qint32 budget = 1000;
    EXPECT_TRUE(search.RechercheNTX(QString(), budget).ok());
    QStringList numbers;
    // The first collected line is the column heading, hence mid(1). In the others the part number
    // fills the first 15 columns, padded with blanks.
    for (const QString &line : sink.lines.mid(1))
        numbers << line.left(15).trimmed();
    return numbers;
}

// The part numbers of STOCK.DBF in record order, "*" before a deleted one.
QStringList storedNumbers(const QString &prg)
{
    // Reads the file's bytes directly, without the index, so a wrong index cannot hide a wrong
    // data file. The star comes from the deletion flag in byte 0 of the record.
    QStringList numbers;
    for (const auto &record : partstest::readRecords(QDir(prg).filePath(QStringLiteral("STOCK.DBF"))))
        numbers << (record.bytes[0] == '*' ? QStringLiteral("*") : QString())
                + QString::fromLatin1(record.key()).trimmed();
    return numbers;
}

// In record order: the position in this list is the record number less one. It must match
// partstest::leafParts(), from which the fixture is written.
const QStringList leafNumbers = { QStringLiteral("AB123"), QStringLiteral("AB12"), QStringLiteral("XAB12"),
    QStringLiteral("AB1234567890123"), QStringLiteral("xab12"), QStringLiteral("AC1"), QStringLiteral("0042"),
    QStringLiteral("AB124"), QStringLiteral("B-200"), QStringLiteral("AB12X"), QStringLiteral("ZZ9") };

} // namespace

TEST(PartChanges, ReplacementsRenumberPartsAndTheIndexFollows)
{
    struct Case
    {
        std::vector<Row> rows;
        int changed;
        // Zero-based positions in leafNumbers with the number expected there afterwards: { 5,
        // "QX1" } says that AC1, record 6, becomes QX1.
        std::vector<std::pair<int, const char *>> renumbered;
        const char *why;
    };
    // The second case tells a simultaneous change from a sequential one. AB12 becomes AB123 and
    // the old AB123 becomes AB1; applied row after row, the part that was AB12 would be caught by
    // the second row too and end as AB1.
    const Case cases[] = {
        { { { "AB12", "AB99" } }, 1, { { 1, "AB99" } }, "one number" },
        { { { "AB12", "AB123" }, { "AB123", "AB1" } }, 2, { { 1, "AB123" }, { 0, "AB1" } },
            "all rows apply at once" },
        { { { " AC1 ", "  QX1" } }, 1, { { 5, "QX1" } }, "blanks around the numbers are not part of them" },
        { { { "AC1", "" } }, 0, {}, "an empty NEW leaves the part its number" },
        { { { "", "QX1" } }, 0, {}, "an empty ORI names no part" },
        { { { "AC1", "QX1" }, { "AC1", "QX2" } }, 1, { { 5, "QX1" } },
            "of two rows for one number the first counts" },
        { { { "NOPE", "QX1" } }, 0, {}, "a number the file does not hold" },
        { { { "ab12", "QX1" } }, 0, {}, "numbers compare as stored" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A new folder for each case, so no renumbering or work table carries over to the next.
        QTemporaryDir dir;
        partstest::copyFixture(QStringLiteral("leaf"), dir.path());
        writeWorkTable(dir.path(), true, c.rows);
        const auto applied = parts::applyReplacements(dir.path());
        ASSERT_TRUE(applied.ok()) << applied.error().message.toStdString();
        // The result counts the parts changed, not the rows read: two rows for AC1 still give 1.
        EXPECT_EQ(*applied, c.changed);
        QStringList expected = leafNumbers;
        for (const auto &[record, number] : c.renumbered)
            expected[record] = QString::fromLatin1(number);
        EXPECT_EQ(storedNumbers(dir.path()), expected);
        QStringList sorted = expected;
        // Orders by the bytes of the blank-padded 15-character key, as the index does. Digits come
        // before capitals and capitals before small letters, so 0042 is first and xab12 last.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return a.leftJustified(15).toLatin1() < b.leftJustified(15).toLatin1();
        });
        EXPECT_EQ(indexedNumbers(dir.path()), sorted);
    }
}

TEST(PartChanges, DeletionsMarkTheRecordsAndKeepThemInTheIndex)
{
    QTemporaryDir dir;
    partstest::copyFixture(QStringLiteral("leaf"), dir.path());
    // Four rows, two hits: AB12, and ZZ9 in spite of its leading blank. The empty number and NOPE
    // match no part, are no error and do not count.
    writeWorkTable(dir.path(), false, { { "AB12", "" }, { " ZZ9", "" }, { "", "" }, { "NOPE", "" } });
    const auto applied = parts::applyDeletions(dir.path());
    ASSERT_TRUE(applied.ok()) << applied.error().message.toStdString();
    EXPECT_EQ(*applied, 2);
    QStringList expected = leafNumbers;
    // Only the flag changes: the records stay in place with their numbers, here records 2 and 11.
    expected[1] = QStringLiteral("*AB12");
    expected[10] = QStringLiteral("*ZZ9");
    EXPECT_EQ(storedNumbers(dir.path()), expected);
    // The store system's index keeps a deleted record, and its search lists it like any other.
    const QStringList listed = indexedNumbers(dir.path());
    EXPECT_EQ(listed.size(), 11);
    EXPECT_TRUE(listed.contains(QStringLiteral("AB12")));
    EXPECT_TRUE(listed.contains(QStringLiteral("ZZ9")));
}

// A renumbering rebuilds the index: a part deleted before it must not vanish from the search.
TEST(PartChanges, ARenumberingKeepsDeletedPartsInTheIndex)
{
    QTemporaryDir dir;
    partstest::copyFixture(QStringLiteral("leaf"), dir.path());
    writeWorkTable(dir.path(), false, { { "AC1", "" } });
    ASSERT_TRUE(parts::applyDeletions(dir.path()).ok());
    // The two work tables have different names, so the ATEFFACE left by the deletion does not get
    // in the way of ATREMPLA.
    writeWorkTable(dir.path(), true, { { "AB12", "AB99" } });
    const auto applied = parts::applyReplacements(dir.path());
    ASSERT_TRUE(applied.ok()) << applied.error().message.toStdString();
    const QStringList listed = indexedNumbers(dir.path());
    // Still eleven: AB12 is listed under its new number and the deleted AC1 keeps its entry.
    EXPECT_EQ(listed.size(), 11);
    EXPECT_TRUE(listed.contains(QStringLiteral("AC1"))) << "the deleted part is still listed";
    EXPECT_TRUE(listed.contains(QStringLiteral("AB99")));
}

TEST(PartChanges, ARefusedTableOrAHeldFileChangesNothing)
{
    // Taken from the committed fixture, which copyFixture copies unchanged, so one reading serves
    // all the blocks below.
    const QByteArray dbfBefore
        = partstest::readFile(partstest::fixturePath(QStringLiteral("leaf"), QStringLiteral("STOCK.DBF")));
    const QByteArray ntxBefore
        = partstest::readFile(partstest::fixturePath(QStringLiteral("leaf"), QStringLiteral("STOCK.NTX")));
    {
        // A new number too long for the field, after a good row: the whole table is refused.
        QTemporaryDir dir;
        partstest::copyFixture(QStringLiteral("leaf"), dir.path());
        auto connection = dbase::Connection::open(dir.path());
        // Made by hand rather than by writeWorkTable, whose NEW column holds 15 characters. The
        // bad number here has 17 and needs the wider column to reach the check at all.
        ASSERT_TRUE((*connection)
                        ->execute(QStringLiteral("CREATE TABLE ATREMPLA (ORI TEXT(15), NEW TEXT(20))"))
                        .ok());
        auto rs = (*connection)->openRecordset(QStringLiteral("ATREMPLA"));
        // The good row comes first on purpose: a change that wrote each row as it read it would
        // already have renumbered AB12 before meeting the bad one.
        for (const Row &row : std::vector<Row> { { "AB12", "AB99" }, { "AC1", "ABCDEFGHIJKLMNOPQ" } }) {
            ASSERT_TRUE((*rs)->addNew().ok());
            ASSERT_TRUE(
                (*rs)->setValue(QStringLiteral("ORI"), dbase::Value(QString::fromLatin1(row.first))).ok());
            ASSERT_TRUE(
                (*rs)->setValue(QStringLiteral("NEW"), dbase::Value(QString::fromLatin1(row.second))).ok());
            ASSERT_TRUE((*rs)->update().ok());
        }
        // Releases the recordset before the change reads the table; the connection itself stays
        // open until the end of the block.
        rs->reset();
        const auto applied = parts::applyReplacements(dir.path());
        ASSERT_FALSE(applied.ok());
        EXPECT_EQ(applied.error().code, platform::Error::Code::Invalid);
        EXPECT_EQ(partstest::readFile(QDir(dir.path()).filePath(QStringLiteral("STOCK.DBF"))), dbfBefore);
        EXPECT_EQ(partstest::readFile(QDir(dir.path()).filePath(QStringLiteral("STOCK.NTX"))), ntxBefore);
    }
    {
        // Another program has the parts file to itself.
        QTemporaryDir dir;
        partstest::copyFixture(QStringLiteral("leaf"), dir.path());
        writeWorkTable(dir.path(), false, { { "AB12", "" } });
        // A shared lock held elsewhere is enough to have the change refused with Locked.
        auto held = dbase::FileLock::acquire(
            QDir(dir.path()).filePath(QStringLiteral("STOCK.DBF")), dbase::FileLock::Mode::Shared);
        ASSERT_TRUE(held.ok());
        const auto applied = parts::applyDeletions(dir.path());
        ASSERT_FALSE(applied.ok());
        EXPECT_EQ(applied.error().code, platform::Error::Code::Locked);
        // Given back before the file is read, so that the comparison does not depend on the lock.
        held->reset();
        EXPECT_EQ(partstest::readFile(QDir(dir.path()).filePath(QStringLiteral("STOCK.DBF"))), dbfBefore);
    }
    {
        // No work table: nothing to apply, and the parts file is left alone.
        QTemporaryDir dir;
        partstest::copyFixture(QStringLiteral("leaf"), dir.path());
        // copyFixture brings only the two STOCK files, so ATEFFACE does not exist here. That is
        // reported as a failure, not as zero deletions.
        EXPECT_FALSE(parts::applyDeletions(dir.path()).ok());
        EXPECT_EQ(partstest::readFile(QDir(dir.path()).filePath(QStringLiteral("STOCK.DBF"))), dbfBefore);
    }
}
