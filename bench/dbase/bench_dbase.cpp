// The data layer against shapelib's DBF functions on the same price-list table of 100,000 rows
// (46 columns, the layout the store system delivers). Each read is run both ways; the summary
// at the end prints the data layer's time over shapelib's, so below 1 means faster.
//   bench_dbase [--rows=N] [Google Benchmark flags; five repetitions unless given]
#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "dbase/value.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Times the same jobs on one generated price-list table through the data layer and through
// shapelib, then prints the ratio of the two times. The table is written when the first benchmark
// asks for it, into a temporary folder the later ones share, so main has to settle the row count
// before any benchmark runs. Each job is a pair of functions registered under one job name with
// two prefixes, and the reporter joins the pair by that name. A failure is recorded with
// SkipWithError; the open helpers then return null and the benchmark leaves. Reads and updates use
// separate files, so a read sees the same data whatever ran before it.
struct Column
{
    const char *name;
    char type;
    // For a number the width counts the decimal point and the decimals too: width 6 with 2
    // decimals holds at most 999.99.
    int width;
    int decimals;
};

// The position in this vector is also the field number in the file, since writePriceList adds the
// fields in this order and then writes by index. Its blank test names FICHIER by its position, 2,
// so a column inserted before it has to move that number as well.
std::vector<Column> priceListColumns()
{
    std::vector<Column> columns = {
        { "UTILISER", 'L', 1, 0 },
        { "DESC", 'C', 40, 0 },
        { "FICHIER", 'C', 6, 0 },
        { "DATEEFF", 'D', 8, 0 },
        { "DATESTK", 'D', 8, 0 },
        { "CODEGRO", 'C', 4, 0 },
        { "PASOBLIGER", 'L', 1, 0 },
        { "CODEQDX", 'C', 4, 0 },
        { "CODEUNI", 'C', 4, 0 },
        { "CODEACK", 'C', 4, 0 },
        { "CODEUAP", 'C', 4, 0 },
        { "COUTDE", 'N', 1, 0 },
        { "COUTPCT", 'N', 6, 2 },
        { "PCT1", 'N', 6, 2 },
        { "PCT2", 'N', 6, 2 },
        { "PCT3", 'N', 6, 2 },
        { "DEPARTEM", 'C', 4, 0 },
        { "CH_DESC1", 'L', 1, 0 },
        { "CH_DESC2", 'L', 1, 0 },
        { "CH_COUT", 'L', 1, 0 },
        { "FOURNIS", 'C', 25, 0 },
    };
    static const char *const subGroups[]
        = { "SGR1", "SGR2", "SGR3", "SGR4", "SGR5", "SGR6", "SGR7", "SGR8", "SGR9", "SGR10" };
    static const char *const subGroupPercents[] = { "SGR1PCT", "SGR2PCT", "SGR3PCT", "SGR4PCT", "SGR5PCT",
        "SGR6PCT", "SGR7PCT", "SGR8PCT", "SGR9PCT", "SGR10PCT" };
    // Each code is followed directly by its percentage: 21 columns above, 20 from this loop and 5
    // below make the 46.
    for (int i = 0; i < 10; ++i) {
        columns.push_back({ subGroups[i], 'C', 9, 0 });
        columns.push_back({ subGroupPercents[i], 'N', 6, 2 });
    }
    columns.push_back({ "DATEMISE", 'D', 8, 0 });
    columns.push_back({ "PLUSDISPO", 'L', 1, 0 });
    columns.push_back({ "LFAMILLE", 'L', 1, 0 });
    columns.push_back({ "FICFAMILLE", 'C', 8, 0 });
    columns.push_back({ "CATNO", 'C', 254, 0 });
    return columns;
}

// Changed by --rows before the table is written; later it also scales the items-per-second
// figures, so it must not change once a benchmark has started.
int rowCount = 100000;
const char *const groupCodes[] = { "AB", "AC", "AD", "BA", "BB", "BC", "CA", "CB", "CC", "DA", "DB", "DC",
    "EA", "EB", "EC", "FA", "FB", "FC", "GA", "GB" };
constexpr int findRow = 99990; // near the end: a Find walks almost the whole table

// Gives each row its own six-digit code, zero-padded: row 99990 becomes "099990". The codes stay
// unique up to row 999999; a seventh digit would be cut off by the column width in writePriceList.
std::string fileCode(int row)
{
    char code[16];
    std::snprintf(code, sizeof code, "%06d", row);
    return code;
}

// Writes the table with shapelib, so the layer under test reads a file it did not write.
// Text is Windows-1252; about one field in ten is blank.
bool writePriceList(const std::string &path)
{
    const std::vector<Column> columns = priceListColumns();
    DBFHandle dbf = DBFCreate(path.c_str());
    if (!dbf)
        return false;
    for (const Column &c : columns) {
        // shapelib returns a negative number when it cannot add the field; the handle is already
        // open at this point, so it is closed before giving up.
        if (DBFAddNativeFieldType(dbf, c.name, c.type, c.width, c.decimals) < 0) {
            DBFClose(dbf);
            return false;
        }
    }
    // The literals with an accented first letter are split after \xc9 because a hex escape takes
    // in as many hex digits as follow, and the next letter, c, is one.
    static const char *const words[] = { "Freins",
        "\xc9"
        "chappement",
        "Carrosserie", "Filtres",
        "\xc9"
        "clairage",
        "Batteries", "Pneus", "Outillage", "Huiles", "Suspension", "Embrayage", "Accessoires", "Peinture",
        "Vitrage", "Climatisation", "Moteur" };
    // The fixed seed gives each run of the program the same table for the same row count, so times
    // from different runs compare. Adding or removing a pick changes the values drawn after it.
    std::mt19937 random(20040302);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // As long as the widest column, CATNO with 254, so this one string can blank a field of any
    // width here.
    std::string blanks(254, ' ');
    for (int row = 0; row < rowCount; ++row) {
        for (int f = 0; f < int(columns.size()); ++f) {
            const Column &c = columns[size_t(f)];
            const bool blank = f != 2 && pick(10) == 0; // FICHIER is never blank
            if (blank) {
                // Writes the spaces as raw text. The typed write calls need a value, while a blank
                // date, number or flag is a field holding just spaces.
                DBFWriteAttributeDirectly(dbf, row, f, blanks.data());
                continue;
            }
            switch (c.type) {
            case 'L':
                DBFWriteLogicalAttribute(dbf, row, f, pick(2) ? 'T' : 'F');
                break;
            case 'D': // shapelib writes a date as the number yyyymmdd
                // Days stop at 28, so the picked day exists in whichever month is picked; years
                // run from 2000 to 2004.
                DBFWriteIntegerAttribute(
                    dbf, row, f, (2000 + pick(5)) * 10000 + (1 + pick(12)) * 100 + 1 + pick(28));
                break;
            // Both ranges fit their columns: 1 to 3 in a width of 1, and 0.00 to 99.99 in a width
            // of 6 with 2 decimals.
            case 'N':
                if (c.decimals == 0)
                    DBFWriteIntegerAttribute(dbf, row, f, 1 + pick(3));
                else
                    DBFWriteDoubleAttribute(dbf, row, f, pick(10000) / 100.0);
                break;
            default: {
                std::string text;
                if (std::strcmp(c.name, "DESC") == 0)
                    text = std::string(words[pick(16)]) + ' ' + words[pick(16)] + ' '
                        + std::to_string(pick(1000));
                else if (std::strcmp(c.name, "FICHIER") == 0)
                    text = fileCode(row);
                else if (std::strcmp(c.name, "CODEGRO") == 0)
                    text = groupCodes[pick(20)];
                else if (std::strcmp(c.name, "CATNO") == 0)
                    text = std::to_string(pick(40)) + ';' + std::to_string(pick(40)) + ';';
                else if (std::strcmp(c.name, "FOURNIS") == 0)
                    text = std::string("Fournisseur ") + words[pick(16)];
                else
                    text = std::string(groupCodes[pick(20)]) + std::to_string(pick(100));
                // The longest supplier text, "Fournisseur Climatisation", is exactly the 25
                // characters of its column, and a group code with a two-digit number fills a width
                // of 4. The cut therefore takes effect just for file codes of more than six
                // digits.
                text.resize(std::min<size_t>(text.size(), size_t(c.width)));
                DBFWriteStringAttribute(dbf, row, f, text.c_str());
                break;
            }
            }
        }
    }
    DBFClose(dbf);
    return true;
}

// The table, written once for the whole run; PRIXUPD is a copy the update runs change.
struct Tables
{
    // Deletes the folder and the tables in it when this object is destroyed; as the object is a
    // function-local static, that happens at program exit.
    QTemporaryDir dir;
    QString directory;
    std::string priceList;
    std::string updateCopy;
    bool ok = false;

    Tables()
    {
        directory = dir.path();
        priceList = QDir(directory).filePath(QStringLiteral("PRIXLIST.DBF")).toStdString();
        updateCopy = QDir(directory).filePath(QStringLiteral("PRIXUPD.DBF")).toStdString();
        // shapelib names its file after the path given, with a lowercase ".dbf".
        const std::string written = QDir(directory).filePath(QStringLiteral("PRIXLIST")).toStdString();
        // The steps depend on each other and stop at the first failure, leaving ok false: write,
        // rename to the upper-case name the statements use, then copy. The copy is taken before
        // any benchmark can touch the table.
        ok = writePriceList(written)
            && QFile::rename(QString::fromStdString(written + ".dbf"), QString::fromStdString(priceList))
            && QFile::copy(QString::fromStdString(priceList), QString::fromStdString(updateCopy));
    }
};

// The static is built on the first call, which is after main has read --rows. Benchmarks call this
// before their timing loop, so writing the table is not part of a measured time. If the write
// failed, each later caller is marked as skipped too, because the same failed instance is
// returned.
Tables &tables(benchmark::State &state)
{
    static Tables instance;
    if (!instance.ok)
        state.SkipWithError("could not write the price-list table");
    return instance;
}

std::unique_ptr<dbase::Connection> connect(benchmark::State &state, const Tables &t)
{
    auto connection = dbase::Connection::open(t.directory);
    if (!connection) {
        state.SkipWithError(connection.error().message.toStdString().c_str());
        return nullptr;
    }
    return std::move(*connection);
}

std::unique_ptr<dbase::Recordset> openRecordset(
    benchmark::State &state, dbase::Connection &connection, const QString &source)
{
    auto recordset = connection.openRecordset(source);
    if (!recordset) {
        state.SkipWithError(recordset.error().message.toStdString().c_str());
        return nullptr;
    }
    return std::move(*recordset);
}

// Every field of the current row, as the program would read it.
void readRow(const dbase::Recordset &rs, int fields)
{
    for (int i = 0; i < fields; ++i) {
        dbase::Value value = rs.value(i);
        benchmark::DoNotOptimize(value);
    }
}

// Every field of one record through shapelib, each by its type.
void readRecord(DBFHandle dbf, int record, const std::vector<char> &types)
{
    for (int i = 0; i < int(types.size()); ++i) {
        switch (types[size_t(i)]) {
        case 'N':
        case 'F': {
            double number = DBFReadDoubleAttribute(dbf, record, i);
            benchmark::DoNotOptimize(number);
            break;
        }
        case 'L': {
            const char *flag = DBFReadLogicalAttribute(dbf, record, i);
            // A null result is treated like a blank flag, so the dereference is reached just with
            // a real pointer.
            char value = flag ? *flag : ' ';
            benchmark::DoNotOptimize(value);
            break;
        }
        default: {
            // shapelib hands back a pointer into a buffer it reuses on the next read; the copy
            // gives the caller a value of its own, as the data layer's Value does.
            std::string text = DBFReadStringAttribute(dbf, record, i);
            benchmark::DoNotOptimize(text);
            break;
        }
        }
    }
}

// Asked once per opened table, so readRecord does not have to query the type again for each field
// of each record.
std::vector<char> fieldTypes(DBFHandle dbf)
{
    std::vector<char> types;
    for (int i = 0; i < DBFGetFieldCount(dbf); ++i)
        types.push_back(DBFGetNativeFieldType(dbf, i));
    return types;
}

// Reads use the default mode "rb"; the update benchmark passes "rb+" to write into the existing
// file. A null return means the run is already marked as skipped, so the caller just leaves.
DBFHandle openPeer(benchmark::State &state, const std::string &path, const char *mode = "rb")
{
    DBFHandle dbf = DBFOpen(path.c_str(), mode);
    if (!dbf)
        state.SkipWithError("shapelib could not open the table");
    return dbf;
}

// The price-list table opened read-only through shapelib, with what every read of a record needs;
// closed at the end of the scope. dbf is null when the run was skipped.
struct PeerTable
{
    PeerTable(benchmark::State &state, const Tables &t)
        : dbf(openPeer(state, t.priceList))
    {
        if (dbf) {
            types = fieldTypes(dbf);
            records = DBFGetRecordCount(dbf);
        }
    }
    ~PeerTable()
    {
        if (dbf)
            DBFClose(dbf);
    }
    // A copy would close the same handle a second time in its destructor.
    PeerTable(const PeerTable &) = delete;
    PeerTable &operator=(const PeerTable &) = delete;

    DBFHandle dbf;
    std::vector<char> types;
    int records = 0;
};

// A connection to the tables and a recordset over `source`; rs is null when the run was skipped.
struct OpenTable
{
    // Members are destroyed in reverse order, so the recordset goes before the connection it was
    // opened from. Keep this order.
    std::unique_ptr<dbase::Connection> connection;
    std::unique_ptr<dbase::Recordset> rs;
};

OpenTable openTable(benchmark::State &state, const QString &source)
{
    OpenTable open;
    open.connection = connect(state, tables(state));
    if (open.connection)
        open.rs = openRecordset(state, *open.connection, source);
    return open;
}

// The value takes the place of the single question mark in the text, so the text must have exactly
// one.
std::optional<dbase::Criteria> parseCriteria(
    benchmark::State &state, const QString &text, const dbase::Value &value)
{
    auto criteria = dbase::Criteria::parse(text, { value });
    if (!criteria) {
        state.SkipWithError(criteria.error().message.toStdString().c_str());
        return std::nullopt;
    }
    return std::move(*criteria);
}

// The row count is compared with recordCount so that a walk that stops early is reported as an
// error and not as a fast time. BM_DbaseFilter calls this with a filter set, where recordCount has
// to be the number of passing rows.
void walkAll(benchmark::State &state, dbase::Recordset &rs)
{
    const int fields = rs.fieldCount();
    int rows = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        readRow(rs, fields);
        ++rows;
    }
    if (rows != rs.recordCount())
        state.SkipWithError("walk saw a different number of rows than the record count");
    benchmark::DoNotOptimize(rows);
}

// The connection is opened once, outside the timing, while the recordset is opened anew in each
// pass, so the time covers running the statement, any ordering and the full walk. After
// SkipWithError inside a range-for over state the loop has to be left explicitly, hence the
// return.
void dbaseOpenWalk(benchmark::State &state, const char *statement)
{
    Tables &t = tables(state);
    auto connection = connect(state, t);
    if (!connection)
        return;
    for (auto _ : state) {
        auto rs = openRecordset(state, *connection, QString::fromLatin1(statement));
        if (!rs)
            return;
        walkAll(state, *rs);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_DbaseOrderedOpenWalk(benchmark::State &state)
{
    dbaseOpenWalk(state, "SELECT * FROM PRIXLIST ORDER BY [DESC]");
}

// The record numbers in DESC order, as the ordered recordset walks them.
std::vector<int> descOrder(const PeerTable &peer)
{
    const int descField = DBFGetFieldIndex(peer.dbf, "DESC");
    std::vector<std::string> keys(static_cast<size_t>(peer.records));
    for (int r = 0; r < peer.records; ++r)
        keys[size_t(r)] = DBFReadStringAttribute(peer.dbf, r, descField);
    std::vector<int> order(static_cast<size_t>(peer.records));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return order;
}

// Opens the table and reads every live record, in table order or, `ordered`, in DESC order.
void shapelibOpenWalk(benchmark::State &state, bool ordered)
{
    Tables &t = tables(state);
    for (auto _ : state) {
        // Made inside the loop so that opening, reading the field types and closing are timed in
        // each pass, as opening the recordset is on the other side.
        const PeerTable peer(state, t);
        if (!peer.dbf)
            return;
        const auto readLive = [&](int r) {
            if (!DBFIsRecordDeleted(peer.dbf, r))
                readRecord(peer.dbf, r, peer.types);
        };
        if (ordered) {
            for (int r : descOrder(peer))
                readLive(r);
        } else {
            for (int r = 0; r < peer.records; ++r)
                readLive(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_ShapelibOrderedOpenWalk(benchmark::State &state)
{
    shapelibOpenWalk(state, true);
}

void BM_DbaseOpenWalk(benchmark::State &state)
{
    dbaseOpenWalk(state, "PRIXLIST.DBF");
}

void BM_ShapelibOpenWalk(benchmark::State &state)
{
    shapelibOpenWalk(state, false);
}

// The activation filter: one group's activated lists, every field of each passing row read.
void BM_DbaseFilter(benchmark::State &state)
{
    const OpenTable table = openTable(state, QStringLiteral("SELECT * FROM PRIXLIST ORDER BY [DESC]"));
    if (!table.rs)
        return;
    const auto criteria = parseCriteria(
        state, QStringLiteral("[CODEGRO] = ? AND [UTILISER]=True"), dbase::Value(QStringLiteral("AB")));
    if (!criteria)
        return;
    dbase::Recordset *rs = table.rs.get();
    int passed = 0;
    for (auto _ : state) {
        if (!rs->setFilter(*criteria)) {
            state.SkipWithError("setFilter failed");
            return;
        }
        passed = rs->recordCount();
        walkAll(state, *rs);
        // Puts back the full list, so the next pass filters from the same starting point.
        rs->clearFilter();
    }
    state.counters["rows"] = passed;
}

// Collects the matching record numbers first and then reads those records in table order, with no
// sort. The "rows" counter should equal the one from BM_DbaseFilter; a difference means the two
// filters do not agree.
void BM_ShapelibFilter(benchmark::State &state)
{
    const PeerTable peer(state, tables(state));
    if (!peer.dbf)
        return;
    const int group = DBFGetFieldIndex(peer.dbf, "CODEGRO");
    const int used = DBFGetFieldIndex(peer.dbf, "UTILISER");
    int passed = 0;
    for (auto _ : state) {
        std::vector<int> rows;
        for (int r = 0; r < peer.records; ++r) {
            // The group is tested before the flag because it rejects about 19 records in 20, which
            // saves the second read for them. The exact comparison relies on shapelib removing the
            // spaces that pad the four-character field.
            if (DBFIsRecordDeleted(peer.dbf, r)
                || std::strcmp(DBFReadStringAttribute(peer.dbf, r, group), "AB") != 0)
                continue;
            const char *flag = DBFReadLogicalAttribute(peer.dbf, r, used);
            if (flag && (*flag == 'T' || *flag == 't' || *flag == 'Y' || *flag == 'y'))
                rows.push_back(r);
        }
        for (int r : rows)
            readRecord(peer.dbf, r, peer.types);
        passed = int(rows.size());
    }
    state.counters["rows"] = passed;
}

// Find from the first row of a list whose code is near the end of the table.
void BM_DbaseFind(benchmark::State &state)
{
    const OpenTable table = openTable(state, QStringLiteral("PRIXLIST.DBF"));
    if (!table.rs)
        return;
    const auto criteria = parseCriteria(
        state, QStringLiteral("[FICHIER] = ?"), dbase::Value(QString::fromStdString(fileCode(findRow))));
    if (!criteria)
        return;
    dbase::Recordset *rs = table.rs.get();
    for (auto _ : state) {
        // Starting from the first row makes each pass cover the same distance; the recordset is
        // still on the row found by the pass before.
        if (!rs->find(*criteria, dbase::Recordset::FindStart::First)) {
            state.SkipWithError("find did not find the row");
            return;
        }
        readRow(*rs, rs->fieldCount());
    }
}

void BM_ShapelibFind(benchmark::State &state)
{
    const PeerTable peer(state, tables(state));
    if (!peer.dbf)
        return;
    const int code = DBFGetFieldIndex(peer.dbf, "FICHIER");
    const std::string wanted = fileCode(findRow);
    for (auto _ : state) {
        int found = -1;
        // The condition on found ends the scan at the first match, so the records after it are not
        // read.
        for (int r = 0; r < peer.records && found < 0; ++r) {
            if (!DBFIsRecordDeleted(peer.dbf, r) && wanted == DBFReadStringAttribute(peer.dbf, r, code))
                found = r;
        }
        if (found < 0) {
            state.SkipWithError("shapelib did not find the row");
            break;
        }
        readRecord(peer.dbf, found, peer.types);
    }
}

// 1,000 single-row updates spread over the table, each written at once.
void BM_DbaseUpdate1000(benchmark::State &state)
{
    const OpenTable table = openTable(state, QStringLiteral("PRIXUPD.DBF"));
    if (!table.rs)
        return;
    dbase::Recordset *rs = table.rs.get();
    const int field = rs->fieldIndex(QStringLiteral("PCT1"));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int k = 0; k < 1000; ++k) {
            // Positions count from 1, while shapelib's record numbers in BM_ShapelibUpdate1000
            // count from 0, so both touch the same rows. The step of 97 gives 1,000 different
            // rows: the last is 999 x 97 = 96,903, below the smallest table of 99,991 rows, so
            // nothing wraps round.
            rs->setAbsolutePosition(1 + (k * 97) % rs->recordCount());
            // Adding the round makes each pass write another value than the pass before: row k = 0
            // gets 1, then 2. The values stay within 0 to 99 and fit the column.
            if (!rs->setValue(field, dbase::Value(double((k + round) % 100)))) {
                state.SkipWithError("setValue failed");
                return;
            }
            auto written = rs->update();
            if (!written) {
                state.SkipWithError(written.error().message.toStdString().c_str());
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_ShapelibUpdate1000(benchmark::State &state)
{
    Tables &t = tables(state);
    int round = 0;
    for (auto _ : state) {
        ++round;
        DBFHandle dbf = openPeer(state, t.updateCopy, "rb+");
        if (!dbf)
            return;
        const int field = DBFGetFieldIndex(dbf, "PCT1");
        const int records = DBFGetRecordCount(dbf);
        for (int k = 0; k < 1000; ++k)
            DBFWriteDoubleAttribute(dbf, (k * 97) % records, field, double((k + round) % 100));
        // shapelib keeps the last changed record in memory until the file is closed, so the close
        // belongs inside the timed part.
        DBFClose(dbf);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// A whole-table copy into a new file, as the conversion makes its work copy.
void BM_DbaseSelectInto(benchmark::State &state)
{
    Tables &t = tables(state);
    auto connection = connect(state, t);
    if (!connection)
        return;
    for (auto _ : state) {
        auto done = connection->execute(QStringLiteral("SELECT * INTO PRIXCOPY FROM PRIXLIST"));
        if (!done) {
            state.SkipWithError(done.error().message.toStdString().c_str());
            return;
        }
        // Removing the copy is not part of the job and is kept out of the time; it lets the next
        // pass create the file afresh.
        state.PauseTiming();
        QFile::remove(connection->tablePath(QStringLiteral("PRIXCOPY")));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_ShapelibSelectInto(benchmark::State &state)
{
    Tables &t = tables(state);
    const std::string copy = QDir(t.directory).filePath(QStringLiteral("peercopy.dbf")).toStdString();
    for (auto _ : state) {
        DBFHandle source = openPeer(state, t.priceList);
        if (!source)
            return;
        DBFHandle target = DBFCloneEmpty(source, copy.c_str());
        const int records = DBFGetRecordCount(source);
        for (int r = 0; r < records; ++r) {
            // Copies whole raw records, with no conversion of fields. The target's current record
            // count is the number of the next free record, so each write appends, and a deleted
            // record would leave no gap.
            if (!DBFIsRecordDeleted(source, r))
                DBFWriteTuple(target, DBFGetRecordCount(target), const_cast<char *>(DBFReadTuple(source, r)));
        }
        // Closed before the timing pauses, so that writing out the last record and the header
        // counts, and before the file is removed.
        DBFClose(target);
        DBFClose(source);
        state.PauseTiming();
        QFile::remove(QString::fromStdString(copy));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// The part after the slash must be the same for both sides of a job and match a key in m_targets,
// or the summary leaves the job out. The unit must stay milliseconds, since the summary prints the
// adjusted times under "ms" headings.
BENCHMARK(BM_DbaseOrderedOpenWalk)->Name("dbase/OrderedOpenWalk")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapelibOrderedOpenWalk)->Name("shapelib/OrderedOpenWalk")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbaseOpenWalk)->Name("dbase/OpenWalk")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapelibOpenWalk)->Name("shapelib/OpenWalk")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbaseFilter)->Name("dbase/Filter")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapelibFilter)->Name("shapelib/Filter")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbaseFind)->Name("dbase/Find")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapelibFind)->Name("shapelib/Find")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbaseUpdate1000)->Name("dbase/Update1000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapelibUpdate1000)->Name("shapelib/Update1000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbaseSelectInto)->Name("dbase/SelectInto")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapelibSelectInto)->Name("shapelib/SelectInto")->Unit(benchmark::kMillisecond);

// Prints the usual table, then each data-layer time over shapelib's for the same job beside its
// target: the median of the repetitions (Google Benchmark's median aggregate, or the median of
// the runs when only they are reported), so one slow run on a busy machine does not decide it.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    // Called as groups of results come in, so times are gathered by name over several calls. Runs
    // that failed are left out, which keeps a skipped job from giving a ratio.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration)
                m_runs[name].push_back(run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                m_medians[name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf(
            "\n%-20s %12s %12s %8s %8s\n", "job (median)", "dbase ms", "shapelib ms", "ratio", "target");
        for (const auto &[job, target] : m_targets) {
            const double time = median("dbase/" + job);
            const double peer = median("shapelib/" + job);
            // A time of 0 means that side has no result, for instance because a filter on the
            // command line left it out; the job then gets no line, and the division is never by
            // zero.
            if (time <= 0 || peer <= 0)
                continue;
            // For example, 30 ms against 120 ms gives 0.25, within a target of 0.33; 60 ms gives
            // 0.50 and is marked "over". A ratio equal to the target still passes.
            const double ratio = time / peer;
            std::printf("%-20s %12.1f %12.1f %8.2f %8.2f%s\n", job.c_str(), time, peer, ratio, target,
                ratio <= target ? "" : "  over");
        }
        std::fflush(stdout);
    }

private:
    double median(const std::string &name)
    {
        if (const auto aggregate = m_medians.find(name); aggregate != m_medians.end())
            return aggregate->second;
        const auto found = m_runs.find(name);
        if (found == m_runs.end() || found->second.empty())
            return 0;
        // Sorts a copy, so the collected runs keep their order. Five times give the third; four
        // such as 4, 6, 9, 20 give (6 + 9) / 2 = 7.5.
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        const size_t middle = times.size() / 2;
        return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    }

    // Each job's time over shapelib's that the data layer is to stay under.
    const std::vector<std::pair<std::string, double>> m_targets
        = { { "OrderedOpenWalk", 0.33 }, { "OpenWalk", 0.33 }, { "Filter", 0.33 }, { "Find", 0.33 },
              { "SelectInto", 0.5 }, { "Update1000", 1.0 } };
    std::map<std::string, std::vector<double>> m_runs;
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    bool repetitions = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0) {
            // The table must contain the row the Find jobs look for, so a smaller number, or text
            // that atoi reads as 0, is raised to 99,991. The option is not passed on, as Google
            // Benchmark would report it as unrecognized.
            rowCount = std::max(findRow + 1, std::atoi(argv[i] + 7));
        } else {
            repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
            args.push_back(argv[i]);
        }
    }
    // Five runs of each unless told otherwise: the summary takes their median.
    static char defaultRepetitions[] = "--benchmark_repetitions=5";
    if (!repetitions)
        args.push_back(defaultRepetitions);
    int count = int(args.size());
    // Removes the flags it knows and lowers count, so what remains beyond the program name is
    // unknown and ends the program before any table is written.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
