/*
 * Checks a recordset against the table file behind it: moves, filters, searches, pending edits,
 * batches, requeries and sharing with other processes. The Recordsets tests open the price list
 * through the connection, act on the recordset, and where writing matters read the file again, so
 * that pending values and stored ones can be told apart. The default query sorts by DESC, so the
 * rows 15, 11, 14, 12, 10 are records 5, 1, 4, 2, 0 of the file; expected values below depend on
 * that mapping. The sharing tests start helper processes, because a lock has to be held by someone
 * other than the test itself, and they shorten or lengthen the layer's lock wait while they run.
 */
#include "dbase/connection.h"
#include "dbase/filelock.h"
#include "dbase/recordset.h"
#include "dbase/table.h"
#include "fixtures.h"
#include "printers.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>

using dbase::Criteria;
using dbase::LockType;
using dbase::Recordset;
using dbase::Value;
using platform::Error;

namespace {

// The small price list of fixtures.h (rows 10, 11, 12, 14 and 15 live; 13 deleted).
class Recordsets : public fixtures::ConnectionTest
{
protected:
    void fillDirectory() override { fixtures::writeFile(tablePath(), fixtures::priceListBytes()); }

    QString tablePath() const { return m_dir.filePath(QStringLiteral("PRIXLIST.DBF")); }

    // Returns null after recording a failure, because gtest's ASSERT macros cannot be used in a
    // function that returns a value. Callers therefore follow it with ASSERT_TRUE(rs) before using
    // the pointer.
    std::unique_ptr<Recordset> open(
        const char *source = "SELECT * FROM PRIXLIST ORDER BY [DESC]", LockType lock = LockType::Optimistic)
    {
        auto rs = m_connection->openRecordset(QString::fromLatin1(source), dbase::CursorType::Keyset, lock);
        EXPECT_TRUE(rs) << (rs ? "" : rs.error().message.toStdString());
        return rs ? std::move(*rs) : nullptr;
    }

    // FICHIER of every visible row, from the first.
    static QStringList codes(Recordset &rs)
    {
        // The walk moves the current row and ends past the last one, so a test that needs a
        // current row afterwards has to move or find again.
        QStringList shown;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            shown << rs.value(QStringLiteral("FICHIER")).toString();
        return shown;
    }

    // A field as stored on disk now, read afresh.
    Value onDisk(int record, const char *field) const
    {
        // A second Table reads the file itself, so edits pending in the recordset under test
        // cannot show up here. The record number counts from 0 and includes the deleted record 3,
        // which is why FICHIER 14 is record 4 and 15 is record 5.
        auto table = dbase::Table::open(tablePath());
        EXPECT_TRUE(table);
        return table ? (*table)->value(record, (*table)->fieldIndex(QString::fromLatin1(field))) : Value();
    }

    static Criteria criteria(const char *text, const QList<Value> &values = {})
    {
        // Text that does not parse is recorded as a failure and replaced by criteria that no row
        // of the price list meets, so the caller still gets a usable object and the error is never
        // dereferenced.
        auto parsed = Criteria::parse(QString::fromLatin1(text), values);
        EXPECT_TRUE(parsed) << text << ": " << (parsed ? "" : parsed.error().message.toStdString());
        return parsed ? *parsed : *Criteria::parse(QStringLiteral("[FICHIER] = 'none'"));
    }
};

QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result << QString::fromUtf8(item);
    return result;
}

} // namespace

// Walks the five sorted rows by each kind of move, then off both ends. absolutePosition counts
// from 1 and gives 0 when there is no current row.
TEST_F(Recordsets, MovesAndPositions)
{
    auto rs = open(); // order: 15, 11, 14, 12, 10
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 5);
    EXPECT_FALSE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), 1);
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("FICHIER")), Value("10"));
    EXPECT_EQ(rs->absolutePosition(), 5);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->value(0), Value()); // no current row
    EXPECT_EQ(rs->absolutePosition(), 0);
    // moveFromFirst takes an offset from 0 and setAbsolutePosition a position from 1: offset 2 is
    // the third row, 14, while position 4 is the fourth, 12.
    rs->moveFromFirst(2);
    EXPECT_EQ(rs->value(QStringLiteral("FICHIER")), Value("14"));
    rs->setAbsolutePosition(4);
    EXPECT_EQ(rs->value(QStringLiteral("FICHIER")), Value("12"));
    rs->moveFirst();
    // Stepping back from the first row gives a state before it, so the next moveNext lands on the
    // first row, 15, and not on the second.
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("FICHIER")), Value("15"));
    // An offset beyond the five rows goes past the end; it is not cut down to the last row.
    rs->moveFromFirst(9);
    EXPECT_TRUE(rs->eof());

    // Fields by position and by name, names without regard to case.
    EXPECT_EQ(rs->fieldCount(), 8);
    EXPECT_EQ(rs->field(7), (dbase::FieldInfo { QStringLiteral("PCT1"), 'N', 6, 2 }));
    EXPECT_EQ(rs->fieldIndex(QStringLiteral("codegro")), 4);
    EXPECT_EQ(rs->fieldIndex(QStringLiteral("NOSUCH")), -1);
    EXPECT_EQ(rs->fieldNames().first(), QStringLiteral("UTILISER"));
    // Offset 4 is the last row in sort order, FICHIER 10, whose number and date come back as typed
    // values and not as the text the file stores.
    rs->moveFromFirst(4);
    EXPECT_EQ(rs->value(7), Value(12.5));
    EXPECT_EQ(rs->value(QStringLiteral("DateEff")), Value(QDate(2024, 1, 1)));

    // Closing drops the rows but keeps the query, so reopen needs only a lock type and gives the
    // same rows in the same order.
    rs->close();
    EXPECT_FALSE(rs->isOpen());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->eof());
    ASSERT_TRUE(rs->reopen(LockType::Optimistic));
    EXPECT_EQ(codes(*rs), list({ "15", "11", "14", "12", "10" }));
}

// With no rows, both end flags hold at once, and moving, taking rows and searching must all cope
// without a current row.
TEST_F(Recordsets, EmptyRecordsetIsAtBothEnds)
{
    fixtures::writeFile(
        m_dir.filePath(QStringLiteral("EMPTY.DBF")), fixtures::tableBytes({ { "A", 'C', 2 } }, {}));
    // A bare table name is accepted as a source in place of a SELECT.
    auto rs = open("EMPTY");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    rs->moveLast();
    EXPECT_TRUE(rs->eof());
    EXPECT_TRUE(rs->getRows().empty());
    EXPECT_FALSE(rs->find(criteria("[A] = 'x'"), Recordset::FindStart::First));
}

// Runs each criteria text as a filter, then checks how filters and searches treat a pending edit
// and where a search starts and stops.
TEST_F(Recordsets, FilterAndFindTakeTheCriteriaTheProgramUses)
{
    auto rs = open();
    ASSERT_TRUE(rs);
    struct Case
    {
        const char *criteria;
        QList<Value> values;
        QStringList codes;
    };
    // The expected codes stand in DESC order, since a filter drops rows without reordering them.
    // In the first case 11, 14 and 10 have group AB, but 11 is False in UTILISER, which leaves 14
    // and 10. With CD, row 12 matches by its group and row 11 by PASOBLIGER, where -1 means True.
    const Case cases[] = {
        // Text compares without regard to case or trailing blanks ("ab " is AB); a Null logical
        // is neither true nor false.
        { "[CODEGRO] = ? AND [UTILISER]=True", { Value("AB") }, list({ "14", "10" }) },
        { "[UTILISER] = True AND [CODEGRO] = ?", { Value("AB") }, list({ "14", "10" }) },
        { "[FICHIER] = ?", { Value("12") }, list({ "12" }) },
        { "[CODEGRO] = ? OR [PASOBLIGER] = -1", { Value("CD") }, list({ "11", "12" }) },
        { "[CODEGRO] = ? OR [PASOBLIGER] = -1", { Value("AB") }, list({ "11", "14", "10" }) },
        { "[CODEGRO] = ?", { Value() }, {} }, // Null equals nothing
        { "[UTILISER] = False", {}, list({ "11" }) }, { "[CODEGRO] <> 'AB'", {}, list({ "12" }) },
        { "[DESC] = ?", { Value(QStringLiteral("\u00E9CROUS  ")) }, list({ "12" }) }, // accented capital
        { "[DESC] <> 'zinc'", {}, list({ "11", "14", "12" }) }, // the blank DESC is Null: in neither
        { "[PCT1] = 12.5 OR [PCT1] = ?", { Value("-1.25") }, list({ "12", "10" }) },
        { "[DESC] = ?", { Value(QStringLiteral("\u4E2D")) }, {} }, // a text the code page lacks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.criteria);
        // A new filter replaces the one before and does not narrow it: the third case finds 12,
        // which the second case had filtered out.
        ASSERT_TRUE(rs->setFilter(criteria(c.criteria, c.values)));
        EXPECT_TRUE(rs->filtered());
        EXPECT_EQ(rs->recordCount(), c.codes.size());
        EXPECT_EQ(codes(*rs), c.codes);
    }
    // A row's pending edit is what the filter sees, not what the file holds.
    rs->clearFilter();
    ASSERT_TRUE(rs->find(criteria("[FICHIER] = ?", { Value("12") }), Recordset::FindStart::First));
    ASSERT_TRUE(rs->setValue(QStringLiteral("CODEGRO"), Value("AB")));
    // Row 12 is stored with CD, but its pending AB counts, so it joins 11, 14 and 10 at its place
    // in the sort order.
    ASSERT_TRUE(rs->setFilter(criteria("[CODEGRO] = ?", { Value("ab") })));
    EXPECT_EQ(codes(*rs), list({ "11", "14", "12", "10" }));
    // Row 12 was the only one with CD, and the pending AB hides that stored value from the search
    // as well.
    ASSERT_TRUE(rs->find(criteria("[CODEGRO] = 'CD'"), Recordset::FindStart::First) == false);
    rs->clearFilter();
    // The failed search left no current row, and cancelUpdate acts on the current row, so row 12
    // must be found again first. Its edit is still pending after all these moves.
    ASSERT_TRUE(rs->find(criteria("[FICHIER] = ?", { Value("12") }), Recordset::FindStart::First));
    rs->cancelUpdate();
    rs->clearFilter();
    EXPECT_FALSE(rs->filtered());
    EXPECT_EQ(rs->recordCount(), 5);
    EXPECT_EQ(rs->value(QStringLiteral("FICHIER")), Value("15")); // back on the first row

    // Find from the first row, then on from the current row (which counts itself).
    const Criteria groupAB = criteria("[CODEGRO] = ?", { Value("AB") });
    ASSERT_TRUE(rs->find(groupAB, Recordset::FindStart::First));
    EXPECT_EQ(rs->value(QStringLiteral("FICHIER")), Value("11"));
    EXPECT_TRUE(rs->find(groupAB));
    EXPECT_EQ(rs->value(QStringLiteral("FICHIER")), Value("11"));
    // Since a search counts the current row, repeating it without this move would find 11 for
    // ever. The steps then give 14 and 10 and pass over 12, which also shows that cancelUpdate
    // brought back its CD.
    rs->moveNext();
    ASSERT_TRUE(rs->find(groupAB));
    EXPECT_EQ(rs->value(QStringLiteral("FICHIER")), Value("14"));
    rs->moveNext();
    ASSERT_TRUE(rs->find(groupAB));
    EXPECT_EQ(rs->value(QStringLiteral("FICHIER")), Value("10"));
    rs->moveNext();
    EXPECT_FALSE(rs->find(groupAB));
    EXPECT_TRUE(rs->eof());
    // A search from the first row works even though the one before it ended past the last row.
    ASSERT_TRUE(rs->find(criteria("[FICHIER] = ?", { Value("12") }), Recordset::FindStart::First));
    EXPECT_EQ(rs->absolutePosition(), 4);

    // Criteria the layer cannot run are refused, not half-applied.
    EXPECT_FALSE(rs->setFilter(criteria("[NOSUCH] = 1")));
    EXPECT_FALSE(rs->filtered());
    // These four are refused by the parser: an AND with nothing after it, LIKE, an unclosed quote,
    // and a ? with no value given. The unknown field above does parse, and fails only when
    // setFilter looks it up in the recordset.
    for (const char *bad : { "[CODEGRO] = ? AND", "[CODEGRO] LIKE 'A*'", "[CODEGRO] = 'AB", "[CODEGRO] = ?" })
        EXPECT_FALSE(Criteria::parse(QString::fromLatin1(bad))) << bad;
}

TEST_F(Recordsets, AQuoteInAGroupCodeCannotChangeWhatTheFilterSelects)
{
    // A user's group code goes in as a value: it is compared whole and never read as criteria.
    auto rows = fixtures::priceListRows();
    // Record 2 is FICHIER 12 and field 4 is CODEGRO. The file must be written before open, since a
    // recordset works on its own copy of the rows.
    rows[2][4] = "A'B";
    fixtures::writeFile(tablePath(), fixtures::tableBytes(fixtures::priceListFields(), rows));
    auto rs = open();
    ASSERT_TRUE(rs);
    struct Case
    {
        QString typed;
        QStringList codes;
    };
    // Read as criteria, the first text would let in row 11 through UTILISER = False and the second
    // would let in every row; compared as plain values, both match nothing. Only the exact A'B
    // finds its row.
    const Case cases[] = {
        { QStringLiteral("AB' OR [UTILISER] = False OR [CODEGRO] = 'x"), {} },
        { QStringLiteral("' OR '1' = '1"), {} },
        { QStringLiteral("AB'"), {} },
        { QStringLiteral("A'B"), list({ "12" }) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(rs->setFilter(criteria("[CODEGRO] = ? AND [UTILISER]=True", { Value(c.typed) })));
        EXPECT_EQ(codes(*rs), c.codes);
        // The filter has to go first so that the search covers all rows and its answer is its own,
        // which must agree with what the filter selected.
        rs->clearFilter();
        EXPECT_EQ(rs->find(criteria("[CODEGRO] = ?", { Value(c.typed) }), Recordset::FindStart::First),
            !c.codes.isEmpty());
    }
}

// Without ORDER BY the rows come in table order, and each row taken holds only the selected
// columns, in the order of the SELECT.
TEST_F(Recordsets, GetRowsTakesEveryRowFromTheCurrentOne)
{
    auto rs = open("SELECT FICHIER, CODEGRO FROM PRIXLIST");
    ASSERT_TRUE(rs);
    rs->moveLast();
    rs->moveFirst();
    const auto rows = rs->getRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<Value> { Value("10"), Value("AB") }));
    EXPECT_EQ(rows[4], (std::vector<Value> { Value("15"), Value() }));
    EXPECT_TRUE(rs->eof());
    // Offset 3 is the fourth of the five rows, so 14 and 15 remain to be taken.
    rs->moveFromFirst(3);
    EXPECT_EQ(rs->getRows().size(), 2u);
}

// Follows one edit from setValue through update to the file, and another that is cancelled.
// Setting a value converts it to the field's type at once, so the text 7.5 reads back as a number
// while the file still has the old record.
TEST_F(Recordsets, PendingEditIsVisibleAndOnlyUpdateWritesIt)
{
    auto rs = open();
    ASSERT_TRUE(rs);
    rs->moveFromFirst(4); // FICHIER 10, record 0
    ASSERT_TRUE(rs->setValue(QStringLiteral("DESC"), Value("Aaa first now")));
    ASSERT_TRUE(rs->setValue(QStringLiteral("PCT1"), Value("7.5"))); // text from a bound box
    EXPECT_TRUE(rs->editPending());
    EXPECT_EQ(rs->value(QStringLiteral("DESC")), Value("Aaa first now"));
    EXPECT_EQ(rs->value(QStringLiteral("PCT1")), Value(7.5));
    EXPECT_EQ(onDisk(0, "DESC"), Value("Zinc"));

    // A value the field cannot hold is refused where it is set and changes nothing.
    const auto tooWide = rs->setValue(QStringLiteral("PCT1"), Value(12345.0));
    // With two decimals 12345 needs eight characters and PCT1 has six. The refusal leaves the 7.5
    // set before it pending, so the update below writes that value.
    ASSERT_FALSE(tooWide);
    EXPECT_EQ(tooWide.error().code, Error::Code::Invalid);
    EXPECT_EQ(rs->value(QStringLiteral("PCT1")), Value(7.5));

    ASSERT_TRUE(rs->update());
    EXPECT_FALSE(rs->editPending());
    EXPECT_EQ(onDisk(0, "DESC"), Value("Aaa first now"));
    EXPECT_EQ(onDisk(0, "PCT1"), Value(7.5));
    // The row keeps its position until the recordset is queried again.
    EXPECT_EQ(rs->absolutePosition(), 5);
    EXPECT_EQ(codes(*rs), list({ "15", "11", "14", "12", "10" }));
    // Only the new query sorts again: the changed text goes after the blank DESC of 15 and before
    // those of 11 and 14, so row 10 moves from fifth place to second.
    ASSERT_TRUE(rs->requery());
    EXPECT_EQ(codes(*rs), list({ "15", "10", "11", "14", "12" }));

    // CancelUpdate puts the stored values back; nothing reaches the file.
    const QByteArray before = fixtures::readFile(tablePath());
    rs->moveFirst();
    ASSERT_TRUE(rs->setValue(QStringLiteral("CODEGRO"), Value("ZZ")));
    ASSERT_TRUE(rs->setValue(QStringLiteral("UTILISER"), Value(true)));
    rs->cancelUpdate();
    EXPECT_FALSE(rs->editPending());
    // Row 15 has both fields blank in the file, so what comes back is Null; for the logical field
    // that is not the same as False.
    EXPECT_EQ(rs->value(QStringLiteral("CODEGRO")), Value());
    EXPECT_EQ(rs->value(QStringLiteral("UTILISER")), Value());
    EXPECT_EQ(fixtures::readFile(tablePath()), before);

    // A filter sees the pending value too.
    ASSERT_TRUE(rs->setValue(QStringLiteral("CODEGRO"), Value("QQ")));
    ASSERT_TRUE(rs->setFilter(criteria("[CODEGRO] = ?", { Value("QQ") })));
    EXPECT_EQ(codes(*rs), list({ "15" }));
}

// In batch mode update only closes the edit of one row and keeps it in memory; updateBatch is the
// call that writes. Each step is checked against the file's bytes or its records.
TEST_F(Recordsets, BatchModeKeepsEveryRowPendingUntilUpdateBatch)
{
    auto rs = open();
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->reopen(LockType::BatchOptimistic));
    EXPECT_EQ(rs->lockType(), LockType::BatchOptimistic);
    const QByteArray before = fixtures::readFile(tablePath());
    // Offsets 1 and 3 in DESC order are FICHIER 11 and 12, which are records 1 and 2 of the file.
    // Moving from one to the other must not lose the first edit.
    for (int position : { 1, 3 }) {
        rs->moveFromFirst(position);
        ASSERT_TRUE(rs->setValue(QStringLiteral("UTILISER"), Value(true)));
        ASSERT_TRUE(rs->setValue(QStringLiteral("CODEGRO"), Value("NEW")));
        ASSERT_TRUE(rs->update()); // kept in the batch
    }
    EXPECT_EQ(fixtures::readFile(tablePath()), before);
    rs->moveFromFirst(1);
    EXPECT_EQ(rs->value(QStringLiteral("CODEGRO")), Value("NEW"));

    ASSERT_TRUE(rs->updateBatch());
    EXPECT_EQ(onDisk(1, "CODEGRO"), Value("NEW")); // FICHIER 11
    EXPECT_EQ(onDisk(2, "CODEGRO"), Value("NEW")); // FICHIER 12
    EXPECT_EQ(onDisk(1, "UTILISER"), Value(true));

    // Back to optimistic: what the batch did not write is gone.
    rs->moveFirst();
    ASSERT_TRUE(rs->setValue(QStringLiteral("CODEGRO"), Value("LOST")));
    ASSERT_TRUE(rs->update());
    // Reopening reads the table again and drops what is still in the batch, so the current row,
    // 15, has its blank group back and record 5 was never touched.
    ASSERT_TRUE(rs->reopen(LockType::Optimistic));
    EXPECT_EQ(rs->value(QStringLiteral("CODEGRO")), Value());
    EXPECT_EQ(onDisk(5, "CODEGRO"), Value());

    // A read-only recordset refuses at setValue and addNew, before there is anything to update.
    auto readOnly = open("PRIXLIST", LockType::ReadOnly);
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(readOnly->setValue(0, Value(true)));
    EXPECT_FALSE(readOnly->addNew());
}

// New rows stand after the table's rows until the batch is written, so taking one out must not
// shift or lose its neighbours, either in the recordset or in the file.
TEST_F(Recordsets, CancellingOneOfSeveralNewRowsInABatchRemovesOnlyIt)
{
    auto rs = open("PRIXLIST", LockType::BatchOptimistic);
    ASSERT_TRUE(rs);
    // Rows 1-5 are the table's: each case cancels one of the three new rows after them, or one of
    // the table's, which stays.
    struct Case
    {
        int cancelled; // position among the rows, 1-based
        QStringList shown; // FICHIER of the rows after the cancel
        int written; // records the table has after the batch
    };
    // The table starts with six records, the deleted one included. Three new rows less the
    // cancelled one make 8; cancelling position 2, which has no edit of its own, leaves all three
    // and makes 9.
    const Case cases[] = {
        { 6, list({ "10", "11", "12", "14", "15", "N2", "N3" }), 8 }, // the first new row
        { 7, list({ "10", "11", "12", "14", "15", "N1", "N3" }), 8 }, // one between two others
        { 8, list({ "10", "11", "12", "14", "15", "N1", "N2" }), 8 }, // the last one
        { 2, list({ "10", "11", "12", "14", "15", "N1", "N2", "N3" }), 9 }, // a row of the table: kept
    };
    const QByteArray original = fixtures::readFile(tablePath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cancelled);
        // One recordset serves all cases, so the file is put back and queried again each time;
        // otherwise the rows appended by one case would still be there in the next.
        fixtures::writeFile(tablePath(), original);
        ASSERT_TRUE(rs->requery());
        for (const char *code : { "N1", "N2", "N3" }) {
            ASSERT_TRUE(rs->addNew());
            ASSERT_TRUE(rs->setValue(QStringLiteral("FICHIER"), Value(code)));
            ASSERT_TRUE(rs->update());
        }
        rs->setAbsolutePosition(c.cancelled);
        // The row's update has already been called, yet cancelUpdate still takes it out, because
        // in batch mode it has not reached the file.
        rs->cancelUpdate();
        EXPECT_EQ(codes(*rs), c.shown);
        ASSERT_TRUE(rs->updateBatch());
        EXPECT_EQ(codes(*rs), c.shown);
        auto table = dbase::Table::open(tablePath());
        ASSERT_TRUE(table);
        ASSERT_EQ((*table)->recordCount(), c.written);
        QStringList appended;
        // Records 0 to 5 are the original ones, so appended records start at 6. Likewise mid(5)
        // skips the five visible rows of the table and leaves the new codes in the order they were
        // added.
        for (int r = 6; r < c.written; ++r)
            appended << (*table)->value(r, 2).toString();
        EXPECT_EQ(appended, c.shown.mid(5));
    }
}

TEST_F(Recordsets, RequeryShowsWhatAnotherProgramWrote)
{
    auto rs = open("SELECT FICHIER, CODEGRO FROM PRIXLIST");
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->setFilter(criteria("[CODEGRO] = ?", { Value("AB") })));
    EXPECT_EQ(codes(*rs), list({ "10", "11", "14" }));

    // Another program changes a row, deletes one and appends one, through a copy it read itself.
    auto other = dbase::Table::open(tablePath());
    ASSERT_TRUE(other);
    ASSERT_TRUE((*other)->writeFields(2, { { 4, Value("AB") } }));
    QByteArray bytes = fixtures::readFile(tablePath());
    // The first byte of a dBASE record is its deletion mark, and record 0 starts right after the
    // header. These bytes are written back before the append below, because writing them later
    // would cut the appended record off again.
    bytes[(*other)->headerLength()] = '*'; // record 0, FICHIER 10
    fixtures::writeFile(tablePath(), bytes);
    ASSERT_TRUE(
        (*other)->appendRecord({ Value(true), Value("Appended"), Value("16"), Value(), Value("ab") }));

    EXPECT_EQ(codes(*rs), list({ "10", "11", "14" })); // the recordset's own copy until requery
    ASSERT_TRUE(rs->requery());
    EXPECT_TRUE(rs->filtered());
    // Row 10 is deleted, 12 has joined the group and 16 is new, its ab matching AB. The filter set
    // before the requery is applied to the fresh rows without being set again.
    EXPECT_EQ(codes(*rs), list({ "11", "12", "14", "16" }));
}

// Here each update appends its record to the file at once, and the file's count, length and end
// marker are checked together afterwards.
TEST_F(Recordsets, NewRowsAreAppendedWithCountsAndEndMarkerInStep)
{
    auto rs = open("PRIXLIST");
    ASSERT_TRUE(rs);
    for (const char *code : { "20", "21" }) {
        ASSERT_TRUE(rs->addNew());
        EXPECT_TRUE(rs->editPending());
        ASSERT_TRUE(rs->setValue(QStringLiteral("FICHIER"), Value(code)));
        ASSERT_TRUE(rs->update());
    }
    ASSERT_TRUE(rs->addNew());
    rs->cancelUpdate(); // a new row given up leaves no trace
    // The recordset shows the five live rows and two new ones, while the table's count of 8 also
    // includes the deleted record.
    EXPECT_EQ(rs->recordCount(), 7);
    auto table = dbase::Table::open(tablePath());
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)->recordCount(), 8);
    const QByteArray bytes = fixtures::readFile(tablePath());
    // A consistent file is the header, eight records of equal length and one end byte. A leftover
    // or overwritten end marker would make the size differ or put another byte last.
    EXPECT_EQ(bytes.size(), (*table)->headerLength() + 8 * (*table)->recordLength() + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ((*table)->value(7, 2), Value("21"));
    EXPECT_EQ((*table)->value(7, 1), Value()); // fields left alone are blank
}

// ---- sharing with other programs

namespace {

// Another process holding a table under an exclusive lock until it is stopped, or for a time.
class LockHolder
{
public:
    // Starts the helper and returns only when it has reported the lock or given up, so the test
    // cannot reach the table too early. A negative time means the lock is held until release.
    explicit LockHolder(const QString &path, int milliseconds = -1)
    {
        QStringList arguments = { path };
        if (milliseconds >= 0)
            arguments << QString::number(milliseconds);
        m_process.start(QStringLiteral(LOCKHOLDER_PATH), arguments);
        // A helper that cannot lock ends without printing, so nothing is read and locked() stays
        // false. Tests check it before relying on the lock.
        m_locked = m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "locked";
    }
    ~LockHolder() { release(); }
    bool locked() const { return m_locked; }
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Closing the helper's standard input ends its wait; it then exits, which frees the lock.
        // Waiting for that exit makes sure the table is free when release returns.
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    bool m_locked = false;
};

// The layer's lock wait for the time of a test.
class LockTimeout
{
public:
    // The old wait is read in the initializer, before the body replaces it. The destructor puts it
    // back even when a failed ASSERT leaves the test early, so later tests do not inherit this
    // one's wait.
    explicit LockTimeout(std::chrono::milliseconds timeout)
        : m_before(dbase::lockTimeout())
    {
        dbase::setLockTimeout(timeout);
    }
    ~LockTimeout() { dbase::setLockTimeout(m_before); }

private:
    std::chrono::milliseconds m_before;
};

} // namespace

TEST_F(Recordsets, ATableAnotherProcessHoldsFailsWithLockedAndIsLeftAlone)
{
    // Held longer than the layer waits: every access gives up with Locked.
    const LockTimeout wait(std::chrono::milliseconds(200));
    // Opened before the helper takes its lock, because opening needs the table too, as the refused
    // openRecordset below shows.
    auto rs = open();
    ASSERT_TRUE(rs);
    const QByteArray before = fixtures::readFile(tablePath());
    {
        LockHolder holder(tablePath());
        ASSERT_TRUE(holder.locked());
        const auto opened
            = m_connection->openRecordset(QStringLiteral("SELECT * FROM PRIXLIST ORDER BY [DESC]"));
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().code, Error::Code::Locked);
        const auto copied = m_connection->execute(QStringLiteral("SELECT * INTO COPY FROM PRIXLIST"));
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().code, Error::Code::Locked);
        // The refused copy must not leave a started COPY table behind.
        EXPECT_TRUE(m_connection->tablePath(QStringLiteral("COPY")).isEmpty());

        // A write that gives up writes nothing; the edit stays pending.
        ASSERT_TRUE(rs->setValue(QStringLiteral("CODEGRO"), Value("XX")));
        const auto written = rs->update();
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, Error::Code::Locked);
        EXPECT_TRUE(rs->editPending());
        const auto requeried = rs->requery();
        ASSERT_FALSE(requeried);
        EXPECT_EQ(requeried.error().code, Error::Code::Locked);
        EXPECT_EQ(rs->value(QStringLiteral("CODEGRO")), Value("XX")); // the recordset as it was
    }
    EXPECT_EQ(fixtures::readFile(tablePath()), before);
    // The helper ended with the block, so the same pending edit goes in on a second try without
    // being set again.
    ASSERT_TRUE(rs->update());
    EXPECT_EQ(onDisk(5, "CODEGRO"), Value("XX"));
}

TEST_F(Recordsets, NoLockIsHeldBetweenReadsAndWrites)
{
    // An open recordset, and one that has just written, leave the table free for another
    // program's exclusive lock.
    auto rs = open();
    ASSERT_TRUE(rs);
    {
        // If the open recordset kept a lock of its own, the helper could not get its exclusive one
        // and locked() would be false.
        LockHolder holder(tablePath());
        EXPECT_TRUE(holder.locked());
    }
    ASSERT_TRUE(rs->setValue(QStringLiteral("CODEGRO"), Value("YY")));
    ASSERT_TRUE(rs->update());
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue(QStringLiteral("FICHIER"), Value("30")));
    ASSERT_TRUE(rs->update());
    {
        LockHolder holder(tablePath());
        EXPECT_TRUE(holder.locked());
    }
}

TEST_F(Recordsets, ALockHeldBrieflyByAnotherProcessIsWaitedFor)
{
    // The wait of 20 seconds is far above the 300 milliseconds the helper holds on, so a slow
    // machine does not turn the expected wait into a Locked error.
    const LockTimeout wait(std::chrono::seconds(20));
    auto rs = open();
    ASSERT_TRUE(rs);
    {
        LockHolder holder(tablePath(), 300);
        ASSERT_TRUE(holder.locked());
        ASSERT_TRUE(rs->setValue(QStringLiteral("CODEGRO"), Value("WW")));
        // Waits inside update until the helper's time is up, then writes; the second block does
        // the same for a read through requery.
        const auto written = rs->update();
        ASSERT_TRUE(written) << written.error().message.toStdString();
    }
    EXPECT_EQ(onDisk(5, "CODEGRO"), Value("WW"));
    {
        LockHolder holder(tablePath(), 300);
        ASSERT_TRUE(holder.locked());
        EXPECT_TRUE(rs->requery());
    }
}

// Two writer processes change and extend one table while this one keeps opening it. Lost updates,
// overwritten appends or a reader refused along the way would show in the checks at the end.
TEST(SharedWrites, TwoProcessesWritingOneTableAtOnceLoseNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("SHARED.DBF"));
    const int rows = 2000;
    const int appends = 200;
    std::vector<std::vector<Value>> values;
    for (int row = 0; row < rows; ++row)
        values.push_back({ Value(QStringLiteral("R%1").arg(row)), Value() });
    testsupport::writeTable(
        path, { { QStringLiteral("FICHIER"), 'C', 12, 0 }, { QStringLiteral("QTY"), 'C', 12, 0 } }, values);
    // A updates the even rows, B the odd ones, and each appends rows of its own, while this
    // process reads the table again and again.
    QProcess writers[2];
    const char *tags[2] = { "A", "B" };
    for (int w = 0; w < 2; ++w) {
        // Passes the writers' error output on to the test's own, so that a failing writer can
        // explain itself.
        writers[w].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writers[w].start(QStringLiteral(TABLEWRITER_PATH),
            { dir.path(), QStringLiteral("SHARED"), QString::fromLatin1(tags[w]), QString::number(w),
                QStringLiteral("2"), QString::number(appends) });
    }
    for (int read = 0; read < 200; ++read) {
        // Only the opening is checked here, since the number of records changes while the writers
        // are at work.
        const auto table = dbase::Table::open(path);
        ASSERT_TRUE(table) << table.error().message.toStdString();
    }
    for (QProcess &writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(120000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);
    }
    const auto table = dbase::Table::open(path);
    ASSERT_TRUE(table) << table.error().message.toStdString();
    ASSERT_EQ((*table)->recordCount(), rows + 2 * appends);
    // Each row must keep its name and carry the tag of its writer: row 8 holds A8 and row 7 holds
    // B7.
    for (int row = 0; row < rows; ++row) {
        EXPECT_EQ((*table)->value(row, 0), Value(QStringLiteral("R%1").arg(row)));
        EXPECT_EQ((*table)->value(row, 1),
            Value(QStringLiteral("%1%2").arg(QLatin1String(tags[row % 2])).arg(row)));
    }
    // The two writers' appends may be mixed in any order, so they are compared as a set.
    // Duplicates collapse in it, and a size of 400 therefore means 400 different names.
    std::set<QString> added;
    for (int row = rows; row < rows + 2 * appends; ++row)
        added.insert((*table)->value(row, 0).toString());
    EXPECT_EQ(int(added.size()), 2 * appends);
    for (int n = 0; n < appends; ++n) {
        EXPECT_EQ(added.count(QStringLiteral("A-%1").arg(n)), 1u) << n;
        EXPECT_EQ(added.count(QStringLiteral("B-%1").arg(n)), 1u) << n;
    }
}
