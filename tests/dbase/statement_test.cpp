/*
 * Checks the SQL statements of the layer: queries that give rows through a recordset, and
 * statements run by execute that create, copy, extend or fill a table. Each test writes the tables
 * it needs into the fixture's directory, runs statements through the connection, and compares the
 * resulting rows, layouts or raw bytes, often against the source table or an order worked out
 * separately. The directory listing is compared as well, since a statement that succeeds or fails
 * must leave no extra file. The last test calls the parser alone and looks at the parsed form.
 */
#include "dbase/codepage.h"
#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "dbase/statement.h"
#include "dbase/table.h"
#include "fixtures.h"
#include "printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

using dbase::FieldInfo;
using dbase::Value;
using platform::Error;

namespace {

class Statements : public fixtures::ConnectionTest
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const char *name, const QByteArray &bytes) const
    {
        fixtures::writeFile(path(QString::fromLatin1(name)), bytes);
    }

    // Records a failure and returns null when the source cannot be opened, so callers check the
    // pointer before they use it.
    std::unique_ptr<dbase::Recordset> open(const QString &source)
    {
        auto rs = m_connection->openRecordset(source);
        EXPECT_TRUE(rs) << source.toStdString() << ": " << (rs ? "" : rs.error().message.toStdString());
        return rs ? std::move(*rs) : nullptr;
    }

    // A failed ASSERT in here leaves only this helper: the calling test is marked as failed but
    // goes on with its next line.
    void run(const QString &statement)
    {
        const auto done = m_connection->execute(statement);
        ASSERT_TRUE(done) << statement.toStdString() << ": " << done.error().message.toStdString();
    }

    // One column of every row, shown as text ("-" for Null).
    static QStringList column(dbase::Recordset &rs, const char *field)
    {
        // Null gets a mark of its own because its plain text could not be told from an empty one.
        // The walk leaves the recordset past its last row.
        QStringList shown;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const Value value = rs.value(QString::fromLatin1(field));
            shown << (value.isNull() ? QStringLiteral("-") : value.toString());
        }
        return shown;
    }

    // Sorted by name, so the result can be compared with a fixed list.
    QStringList filesInDirectory() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }
};

QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result << QString::fromUtf8(item);
    return result;
}

std::vector<fixtures::Field> catalogueFields()
{
    return { { "FICHIER", 'C', 3 }, { "DESC", 'C', 20 }, { "UTILISER", 'L', 1 }, { "GR1", 'C', 4 },
        { "GRL1", 'C', 4 } };
}

// The full price-list layout: 46 columns, CATNO last.
std::vector<fixtures::Field> fullPriceListFields()
{
    // The list is static so that the c_str pointers given to the fields stay valid after the
    // function returns.
    static const std::vector<std::string> names = [] {
        // There are 21 names here, then ten SGR columns each with a PCT column, then five more: 46
        // in all. CATNO has to stay last, because tests leave it out by taking the first 45 or by
        // removing the last.
        std::vector<std::string> n = { "UTILISER", "DESC", "FICHIER", "DATEEFF", "DATESTK", "CODEGRO",
            "PASOBLIGER", "CODEQDX", "CODEUNI", "CODEACK", "CODEUAP", "COUTDE", "COUTPCT", "PCT1", "PCT2",
            "PCT3", "DEPARTEM", "CH_DESC1", "CH_DESC2", "CH_COUT", "FOURNIS" };
        for (int i = 1; i <= 10; ++i) {
            n.push_back("SGR" + std::to_string(i));
            n.push_back("SGR" + std::to_string(i) + "PCT");
        }
        for (const char *last : { "DATEMISE", "PLUSDISPO", "LFAMILLE", "FICFAMILLE", "CATNO" })
            n.push_back(last);
        return n;
    }();
    std::vector<fixtures::Field> fields;
    for (const std::string &name : names) {
        // Four characters unless a branch below matches. SGR3 keeps this default, while SGR3PCT
        // and COUTPCT contain PCT and become numbers of width 6 with two decimals. CH_DESC1 is
        // caught by its CH_ prefix and is logical, not text.
        fixtures::Field field { name.c_str(), 'C', 4 };
        if (name == "UTILISER" || name == "PASOBLIGER" || name.rfind("CH_", 0) == 0 || name == "PLUSDISPO"
            || name == "LFAMILLE")
            field = { name.c_str(), 'L', 1 };
        else if (name.rfind("DATE", 0) == 0)
            field = { name.c_str(), 'D', 8 };
        else if (name == "COUTDE")
            field = { name.c_str(), 'N', 1 };
        else if (name.find("PCT") != std::string::npos)
            field = { name.c_str(), 'N', 6, 2 };
        else if (name == "DESC")
            field = { name.c_str(), 'C', 40 };
        else if (name == "FOURNIS")
            field = { name.c_str(), 'C', 25 };
        else if (name == "CATNO")
            field = { name.c_str(), 'C', 254 };
        fields.push_back(field);
    }
    return fields;
}

// Five rows (the fourth deleted) with a value in most fields, each by its type.
std::vector<std::vector<QByteArray>> fullPriceListRows(const std::vector<fixtures::Field> &fields)
{
    std::vector<std::vector<QByteArray>> rows;
    const char *descs[] = { "Freins", "",
        "\xC9"
        "chappement",
        "Deleted", "batteries" };
    // Each row takes its values from the row and column numbers, so a value that ends up in the
    // wrong column or record shows in a comparison.
    for (int r = 0; r < 5; ++r) {
        std::vector<QByteArray> row;
        // A leading asterisk marks the record as deleted and comes in addition to the values, so
        // this row has one entry more than there are fields.
        if (r == 3)
            row.push_back("*");
        for (size_t c = 0; c < fields.size(); ++c) {
            const std::string name = fields[c].name;
            // Every fourth field is blank, shifted by one for each row: columns 0, 4, 8 in row 0
            // and 3, 7, 11 in row 1. DESC, FICHIER and CATNO are chosen before this is looked at,
            // so they follow their own rules.
            const bool blank = (c + size_t(r)) % 4 == 0;
            if (name == "DESC")
                row.push_back(descs[r]);
            else if (name == "FICHIER")
                row.push_back(QByteArray::number(10 + r));
            else if (name == "CATNO")
                row.push_back(r == 0 ? "12;7;" : "");
            else if (blank)
                row.push_back("");
            else if (fields[c].type == 'L')
                row.push_back((c + size_t(r)) % 2 ? "T" : "F");
            else if (fields[c].type == 'D')
                row.push_back("2024010" + QByteArray::number(r + 1));
            else if (fields[c].type == 'N')
                row.push_back(
                    fields[c].decimals ? QByteArray::number(r) + ".25" : QByteArray::number(r % 3 + 1));
            else
                row.push_back(QByteArray(1, char('A' + r)) + QByteArray::number(int(c)));
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Opens each query on small tables and compares its column names, number of rows and the order of
// one telling column.
TEST_F(Statements, SharedRecordsetQueriesGiveTheirColumnsAndOrder)
{
    write("PRIXLIST.DBF", fixtures::priceListBytes());
    // The file name is in lower case while the queries say CATALIST, so the lookup has to ignore
    // case.
    write("catalist.dbf",
        fixtures::tableBytes(catalogueFields(),
            { { "12", "Moteur", "T", "AB", "AB" }, { "7", "carrosserie", "F", "CD", "" },
                { "*", "3", "Old", "T", "", "" },
                { "2",
                    "\xC9"
                    "clairage",
                    "T", "", "" } }));
    std::vector<std::vector<QByteArray>> departments;
    for (int i = 1; i <= 20; ++i)
        departments.push_back({ "D" + QByteArray::number(i), "Department " + QByteArray::number(i) });
    // The deleted record goes in third, after D2. TOP 13 must count live rows only, so the result
    // runs from D1 to D13 and does not stop at D12.
    departments.insert(departments.begin() + 2, { "*", "DX", "deleted" });
    write("DEPART.DBF", fixtures::tableBytes({ { "CODEP", 'C', 4 }, { "DESCR", 'C', 20 } }, departments));
    write("QDVERS.DBF", fixtures::tableBytes({ { "QDVERSION", 'C', 10 } }, { { "5.1" }, { "" } }));
    // Joined as stored (blank-padded), the advertisers' rows stay together: "A   Z" sorts before
    // "AB  A", where the trimmed texts "AZ" and "ABA" would interleave A, AB, A.
    write("QDINDEX.DBF",
        fixtures::tableBytes({ { "NO", 'C', 2 }, { "ANNONCEUR", 'C', 4 }, { "SUJET", 'C', 4 } },
            { { "1", "AB", "A" }, { "2", "A", "Z" }, { "3", "A", "B" }, { "4", "B", "A" },
                { "5", "", "C" } }));
    QStringList departmentCodes;
    for (int i = 1; i <= 13; ++i)
        departmentCodes << QStringLiteral("D%1").arg(i);

    struct Case
    {
        const char *statement;
        QStringList names;
        const char *field;
        QStringList values;
    };
    // For the joined key, 5 comes first with its blank ANNONCEUR, then 3 and 2 for A with B and Z,
    // then 1 for AB and 4 for B. Queries without ORDER BY give the live rows in table order.
    const Case cases[] = {
        // Null first, then case and accents folded ("alpha" and "Alpha" keep table order, É with E).
        { "SELECT * FROM PRIXLIST ORDER BY [DESC]",
            list({ "UTILISER", "DESC", "FICHIER", "DATEEFF", "CODEGRO", "PASOBLIGER", "COUTDE", "PCT1" }),
            "FICHIER", list({ "15", "11", "14", "12", "10" }) },
        { "SELECT FICHIER, CODEGRO FROM PRIXLIST", list({ "FICHIER", "CODEGRO" }), "FICHIER",
            list({ "10", "11", "12", "14", "15" }) },
        { "SELECT * FROM CATALIST ORDER BY [DESC]", list({ "FICHIER", "DESC", "UTILISER", "GR1", "GRL1" }),
            "FICHIER", list({ "7", "2", "12" }) },
        { "SELECT FICHIER FROM CATALIST", list({ "FICHIER" }), "FICHIER", list({ "12", "7", "2" }) },
        { "SELECT TOP 13 * FROM DEPART", list({ "CODEP", "DESCR" }), "CODEP", departmentCodes },
        { "SELECT * FROM QDVERS", list({ "QDVERSION" }), "QDVERSION", list({ "5.1", "-" }) },
        { "SELECT * FROM QDINDEX ORDER BY ANNONCEUR+SUJET", list({ "NO", "ANNONCEUR", "SUJET" }), "NO",
            list({ "5", "3", "2", "1", "4" }) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        auto rs = open(QString::fromLatin1(c.statement));
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->fieldNames(), c.names);
        EXPECT_EQ(rs->recordCount(), c.values.size());
        EXPECT_EQ(column(*rs, c.field), c.values);
    }
}

// Sorts texts that differ by case, by accent or only after a shared start, and checks both
// directions.
TEST_F(Statements, OrderByFoldsCaseFirstAndAccentsOnlyBreakTies)
{
    // Long descriptions that share their first letters, in Windows-1252.
    write("PRIXLIST.DBF",
        fixtures::tableBytes({ { "FICHIER", 'C', 2 }, { "DESC", 'C', 30 } },
            { { "1", "Freins avant" }, { "2", "Freins arri\xE8re" }, { "3", "freins" },
                { "4", "FREINS ARRIERE" }, { "5", "Freins arri\xE9r\xE9s" }, { "6", "" },
                { "7", "freins" } }));
    struct Case
    {
        const char *statement;
        QStringList codes;
    };
    // Rows 4 and 2 are the same words once case and accents are set aside, so only the accent puts
    // 4 first. Rows 3 and 7 are equal texts and stay 3, 7 in both directions, which a plain
    // reversal of the ascending list would not give.
    const Case cases[] = {
        { "SELECT * FROM PRIXLIST ORDER BY [DESC]", list({ "6", "3", "7", "4", "2", "5", "1" }) },
        // Descending reverses the order; equal texts keep their table order.
        { "SELECT * FROM PRIXLIST ORDER BY [DESC] DESC", list({ "1", "5", "2", "4", "3", "7", "6" }) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        auto rs = open(QString::fromLatin1(c.statement));
        ASSERT_TRUE(rs);
        EXPECT_EQ(column(*rs, "FICHIER"), c.codes);
    }
}

TEST_F(Statements, OrderByOrdersByTheWholeKeyHoweverLongTheSharedStart)
{
    // Descriptions that agree on their first 30 to 40 bytes and differ after, by case, accent or
    // a letter (so keys that agree past the part kept beside each row, short ones and long ones),
    // against the order the sort weights give, key by key: weights first, then the case-folded
    // text, then the table order.
    const char *const starts[] = { "Carrosserie et accessoires pour utilitaires l",
        "carrosserie et accessoires pour utilitaires L", "Carrosserie et accessoires pour utilit\xE9s",
        "Carrosserie et accessoires pour utilitaire", "Carrosserie et accessoires pour",
        "Carrosserie et accessoires pour u", "Freins", "FREINS", "Fr\xE9ins", "" };
    const char *const ends[] = { "", "a", "A", "\xE0", "b", "1", " x" };
    const char *const groups[] = { "AB", "ab", "B", "" };
    // The fixed seed makes the same rows come up on every run, so a failure can be repeated.
    std::mt19937 random(3107);
    std::vector<std::vector<QByteArray>> rows;
    for (int r = 0; r < 400; ++r) {
        // Cutting to the field's 40 bytes makes many keys equal. The longest starts all end at
        // "pour utilitai", up to case, and lose the ending picked for them, while "Carrosserie et
        // accessoires pour" has 31 characters and keeps it.
        const QByteArray text
            = (QByteArray(starts[random() % std::size(starts)]) + ends[random() % std::size(ends)]).left(40);
        rows.push_back({ QByteArray::number(r), text, groups[random() % std::size(groups)] });
    }
    write("PRIXLIST.DBF",
        fixtures::tableBytes({ { "FICHIER", 'C', 5 }, { "DESC", 'C', 40 }, { "GRP", 'C', 4 } }, rows));

    // Builds the key the expected order uses. Trailing blanks go first, since the stored field is
    // padded with them. The pair compares its weights before its folded text, so an accent decides
    // only between texts of equal weight.
    auto sortKey = [](QByteArray text) {
        while (text.endsWith(' '))
            text.chop(1);
        std::string weights;
        std::string folded;
        for (char c : text) {
            // The cast to uchar is needed for accented letters: where char is signed they would
            // give a negative index into the 256-entry tables.
            weights += char(dbase::primaryWeights()[uchar(c)]);
            folded += char(dbase::caseFoldedBytes()[uchar(c)]);
        }
        return std::make_pair(weights, folded);
    };
    struct Case
    {
        const char *statement;
        bool groupFirst;
        bool descending; // the description
    };
    const Case cases[] = {
        { "SELECT * FROM PRIXLIST ORDER BY [DESC]", false, false },
        { "SELECT * FROM PRIXLIST ORDER BY [DESC] DESC", false, true },
        { "SELECT * FROM PRIXLIST ORDER BY GRP, [DESC] DESC", true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        // Row numbers are sorted, not the rows, and FICHIER holds the row number, so the sorted
        // numbers are directly the codes to expect.
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        // The sort has to be stable: the numbers start in table order, and rows with equal keys
        // must keep it.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // The group always ascends, even where the description descends, because DESC applies
            // only to the sort term it follows.
            if (c.groupFirst) {
                const auto ga = sortKey(rows[size_t(a)][2]);
                const auto gb = sortKey(rows[size_t(b)][2]);
                if (ga != gb)
                    return ga < gb;
            }
            const auto ka = sortKey(rows[size_t(a)][1]);
            const auto kb = sortKey(rows[size_t(b)][1]);
            // Descending swaps the two sides and does not negate the result, so equal keys still
            // compare as equal and keep their table order.
            return c.descending ? kb < ka : ka < kb;
        });
        QStringList expected;
        for (int r : order)
            expected << QString::number(r);
        auto rs = open(QString::fromLatin1(c.statement));
        ASSERT_TRUE(rs);
        EXPECT_EQ(column(*rs, "FICHIER"), expected);
    }
}

// The files are written in upper, lower and mixed case and opened by names that differ from them
// in case or lack the extension.
TEST_F(Statements, TablesOpenByNameWithOrWithoutExtensionInAnyCase)
{
    const auto one = fixtures::tableBytes({ { "PROGRAM", 'C', 20 } }, { { "first" }, { "Tornbelle 2004" } });
    write("PARAPROG.DBF", one);
    write("qdappel.dbf", one);
    write("AtEfface.Dbf", one);
    write("PRIXTEMP.DBF", one);
    for (const char *source : { "PARAPROG.DBF", "QDAPPEL.DBF", "ATEFFACE", "PRIXTEMP.DBF", "prixtemp" }) {
        SCOPED_TRACE(source);
        auto rs = open(QString::fromLatin1(source));
        ASSERT_TRUE(rs);
        rs->moveFirst();
        // The second row is read because its text shows that real content was found, not just a
        // file that opens.
        rs->moveNext();
        EXPECT_EQ(rs->value(QStringLiteral("PROGRAM")), Value("Tornbelle 2004"));
    }
    struct Case
    {
        const char *source;
        Error::Code code;
    };
    const Case bad[] = {
        { "MISSING", Error::Code::NotFound },
        { "../PARAPROG.DBF", Error::Code::Invalid }, // a name, never a path out of the directory
        { "/etc/passwd", Error::Code::Invalid },
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(c.source);
        const auto rs = m_connection->openRecordset(QString::fromLatin1(c.source));
        ASSERT_FALSE(rs);
        EXPECT_EQ(rs.error().code, c.code);
    }
}

// Copies 45 of the 46 columns into a new table and compares it with the source, layout first and
// then the bytes of each field.
TEST_F(Statements, FullRewriteCopiesFortyFiveColumnsWithTheirLayoutAndRows)
{
    const auto fields = fullPriceListFields();
    ASSERT_EQ(fields.size(), 46u);
    write("PRIXLIST.DBF", fixtures::tableBytes(fields, fullPriceListRows(fields)));
    QStringList names;
    // Stops before the last column, CATNO, which the copy must not have.
    for (size_t i = 0; i < 45; ++i)
        names << QString::fromLatin1(fields[i].name);
    run(QStringLiteral("SELECT ") + names.join(QLatin1Char(','))
        + QStringLiteral(" INTO PRIXTEMP.DBF FROM PRIXLIST.DBF"));

    auto copy = dbase::Table::open(path(QStringLiteral("PRIXTEMP.DBF")));
    auto source = dbase::Table::open(path(QStringLiteral("PRIXLIST.DBF")));
    ASSERT_TRUE(copy && source);
    ASSERT_EQ((*copy)->fieldCount(), 45);
    for (int f = 0; f < 45; ++f)
        EXPECT_EQ((*copy)->fields()[size_t(f)], (*source)->fields()[size_t(f)]) << f;
    // The deleted record is not copied; the others keep their bytes field by field.
    ASSERT_EQ((*copy)->recordCount(), 4);
    // Maps records of the copy to those of the source: record 3 there is deleted, so the copy's
    // record 3 comes from record 4.
    const int sourceRecords[] = { 0, 1, 2, 4 };
    for (int r = 0; r < 4; ++r) {
        for (int f = 0; f < 45; ++f)
            EXPECT_EQ((*copy)->rawField(r, f), (*source)->rawField(sourceRecords[r], f)) << r << ", " << f;
    }
    EXPECT_EQ(filesInDirectory(), list({ "PRIXLIST.DBF", "PRIXTEMP.DBF" })); // nothing left behind
}

// Goes through the conversion in three statements: an empty copy of the layout, a new CATNO
// column, then all rows inserted.
TEST_F(Statements, NormalConversionAddsCatnoAndKeepsEveryRow)
{
    auto fields = fullPriceListFields();
    // The source starts without CATNO, so the column in the work table can only come from the
    // ALTER TABLE below.
    fields.pop_back();
    write("PRIXLIST.DBF", fixtures::tableBytes(fields, fullPriceListRows(fields)));

    // A copy of the layout only: a blank DESC is Null and equals no text, the empty one included.
    run(QStringLiteral("SELECT * INTO PRIXTEMP FROM PRIXLIST WHERE [DESC] = '' ORDER BY [DESC]"));
    // Row 1 of the source has a blank DESC, and it must not come along with the empty text in the
    // WHERE. All 45 columns are there even though no row was copied.
    auto empty = open(QStringLiteral("PRIXTEMP"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->recordCount(), 0);
    EXPECT_EQ(empty->fieldCount(), 45);
    empty.reset();

    run(QStringLiteral("ALTER TABLE PRIXTEMP ADD COLUMN CATNO TEXT(254)"));
    // The source has 45 columns and the target 46, so the insert must leave the one it has no
    // value for blank; the loop below finds Null there in each row.
    run(QStringLiteral("INSERT INTO PRIXTEMP SELECT * FROM PRIXLIST"));

    auto work = dbase::Table::open(path(QStringLiteral("PRIXTEMP.DBF")));
    auto source = dbase::Table::open(path(QStringLiteral("PRIXLIST.DBF")));
    ASSERT_TRUE(work && source);
    ASSERT_EQ((*work)->fieldCount(), 46);
    for (int f = 0; f < 45; ++f)
        EXPECT_EQ((*work)->fields()[size_t(f)], (*source)->fields()[size_t(f)]) << f;
    EXPECT_EQ((*work)->fields()[45], (FieldInfo { QStringLiteral("CATNO"), 'C', 254, 0 }));
    ASSERT_EQ((*work)->recordCount(), 4);
    const int sourceRecords[] = { 0, 1, 2, 4 };
    for (int r = 0; r < 4; ++r) {
        for (int f = 0; f < 45; ++f)
            EXPECT_EQ((*work)->value(r, f), (*source)->value(sourceRecords[r], f)) << r << ", " << f;
        EXPECT_EQ((*work)->value(r, 45), Value());
    }
    // Count, header and end marker agree with the file's length.
    const QByteArray bytes = fixtures::readFile(path(QStringLiteral("PRIXTEMP.DBF")));
    // One header, four records and the end byte: the deleted record takes no room in the new file.
    EXPECT_EQ(bytes.size(), (*work)->headerLength() + 4 * (*work)->recordLength() + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
}

// Adding a column has to carry the memo texts over as well as the records. If the statement came
// up against a lock it holds itself, it could not finish and run would report the failure.
TEST_F(Statements, AddColumnToATableWithMemoTextsNeverWaitsForItsOwnLock)
{
    const std::vector<FieldInfo> fields
        = { { QStringLiteral("NOM"), 'C', 6, 0 }, { QStringLiteral("TEXTE"), 'M', 10, 0 } };
    testsupport::writeTable(path(QStringLiteral("NOTES.DBF")), fields,
        { { Value("a"), Value("premier texte") }, { Value("b"), Value() }, { Value("c"), Value("fin") } });
    run(QStringLiteral("ALTER TABLE NOTES ADD COLUMN CODE TEXT(4)"));
    auto rs = open(QStringLiteral("NOTES"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->fieldNames(), list({ "NOM", "TEXTE", "CODE" }));
    // Each text must still belong to its own row after the change, and the row without a text must
    // still have none.
    EXPECT_EQ(column(*rs, "TEXTE"), list({ "premier texte", "-", "fin" }));
    EXPECT_EQ(column(*rs, "CODE"), list({ "-", "-", "-" }));
    // The table is free again afterwards: a write goes in.
    rs->moveFirst();
    ASSERT_TRUE(rs->setValue(QStringLiteral("CODE"), Value("X1")));
    ASSERT_TRUE(rs->update());
}

// Creates the two work tables, checks their layout, puts a row into one, and then makes sure that
// creating it again destroys nothing.
TEST_F(Statements, CreateTableMakesTheWorkTablesAndRefusesAnExistingOne)
{
    run(QStringLiteral("CREATE TABLE ATEFFACE (ORI TEXT(15))"));
    run(QStringLiteral("CREATE TABLE ATREMPLA (ORI TEXT(15), NEW TEXT(15))"));
    EXPECT_EQ(filesInDirectory(), list({ "ATEFFACE.DBF", "ATREMPLA.DBF" }));
    struct Case
    {
        const char *name;
        std::vector<FieldInfo> fields;
    };
    const Case cases[] = {
        { "ATEFFACE", { { QStringLiteral("ORI"), 'C', 15, 0 } } },
        { "ATREMPLA", { { QStringLiteral("ORI"), 'C', 15, 0 }, { QStringLiteral("NEW"), 'C', 15, 0 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name is resolved through the connection and the file opened directly, so the layout
        // is checked as stored in the file.
        auto table = dbase::Table::open(m_connection->tablePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(table);
        EXPECT_EQ((*table)->fields(), c.fields);
        EXPECT_EQ((*table)->recordCount(), 0);
        EXPECT_EQ((*table)->version(), 0x03);
    }

    // A part number as typed, leading blanks kept; one too long for the column is refused.
    auto rs = open(QStringLiteral("ATEFFACE"));
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue(0, Value(QStringLiteral("  AB-12"))));
    ASSERT_TRUE(rs->update());
    ASSERT_TRUE(rs->addNew());
    // Sixteen characters do not fit a column of 15. The row added for them is then given up, so
    // the table keeps just the one row written above.
    EXPECT_FALSE(rs->setValue(0, Value(QString(16, QLatin1Char('9')))));
    rs->cancelUpdate();
    rs.reset();

    // Taken after the row is written, so the comparison would notice a second CREATE TABLE that
    // emptied the table before it failed.
    const QByteArray before = fixtures::readFile(path(QStringLiteral("ATEFFACE.DBF")));
    const auto again = m_connection->execute(QStringLiteral("CREATE TABLE ATEFFACE (ORI TEXT(15))"));
    ASSERT_FALSE(again);
    EXPECT_EQ(fixtures::readFile(path(QStringLiteral("ATEFFACE.DBF"))), before);
    auto reread = open(QStringLiteral("ATEFFACE"));
    ASSERT_TRUE(reread);
    EXPECT_EQ(column(*reread, "ORI"), list({ "  AB-12" }));
}

// Runs statements that must be refused and then checks that neither table nor the directory has
// changed.
TEST_F(Statements, StatementsOutsideTheSupportedSetFailAndWriteNothing)
{
    write("PRIXLIST.DBF", fixtures::priceListBytes());
    // One column is enough for two cases: the table exists, so SELECT INTO may not replace it, and
    // it lacks most of the price list's columns, so the INSERT cannot place them.
    write("PRIXTEMP.DBF", fixtures::tableBytes({ { "DESC", 'C', 20 } }, { { "kept" } }));
    const QByteArray prixlist = fixtures::readFile(path(QStringLiteral("PRIXLIST.DBF")));
    const QByteArray prixtemp = fixtures::readFile(path(QStringLiteral("PRIXTEMP.DBF")));
    struct Case
    {
        const char *statement;
        Error::Code code;
    };
    // Unsupported is for statements outside the set the layer runs; Invalid is for those it
    // understands but cannot carry out, such as a text width of 255 or 300 where 254 is accepted
    // elsewhere. The second statement after a semicolon must make the whole text fail, with the
    // first part not run either.
    const Case cases[] = {
        { "DELETE FROM PRIXLIST", Error::Code::Unsupported },
        { "UPDATE PRIXLIST SET [DESC] = 'x'", Error::Code::Unsupported },
        { "DROP TABLE PRIXLIST", Error::Code::Unsupported },
        { "SELECT * INTO OUT FROM PRIXLIST; DROP TABLE PRIXLIST", Error::Code::Unsupported },
        { "SELECT * INTO OUT FROM PRIXLIST WHERE [DESC] = 'a' OR 1 = 1", Error::Code::Unsupported },
        { "SELECT * FROM PRIXLIST", Error::Code::Unsupported }, // gives rows: a recordset's job
        { "CREATE TABLE BAD (X TEXT(300))", Error::Code::Invalid },
        { "CREATE TABLE BAD (X TEXT(10), X TEXT(10))", Error::Code::Invalid },
        { "SELECT NOSUCH INTO OUT FROM PRIXLIST", Error::Code::Invalid },
        { "SELECT * INTO [../OUT] FROM PRIXLIST", Error::Code::Invalid },
        { "SELECT * INTO PRIXTEMP FROM PRIXLIST", Error::Code::Invalid }, // the target exists
        { "INSERT INTO PRIXTEMP SELECT * FROM PRIXLIST", Error::Code::Invalid }, // columns it lacks
        { "ALTER TABLE PRIXLIST ADD COLUMN FICHIER TEXT(10)", Error::Code::Invalid }, // already there
        { "ALTER TABLE PRIXLIST ADD COLUMN CATNO TEXT(255)", Error::Code::Invalid },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        const auto done = m_connection->execute(QString::fromLatin1(c.statement));
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().code, c.code) << done.error().message.toStdString();
        // An unsupported statement is quoted whole in its message, so whoever reads the error can
        // see which one was refused.
        if (c.code == Error::Code::Unsupported) {
            EXPECT_TRUE(done.error().message.contains(QString::fromLatin1(c.statement)))
                << done.error().message.toStdString();
        }
    }
    // No OUT or BAD table may exist, not even a partly written one.
    EXPECT_EQ(filesInDirectory(), list({ "PRIXLIST.DBF", "PRIXTEMP.DBF" }));
    EXPECT_EQ(fixtures::readFile(path(QStringLiteral("PRIXLIST.DBF"))), prixlist);
    EXPECT_EQ(fixtures::readFile(path(QStringLiteral("PRIXTEMP.DBF"))), prixtemp);
}

// Calls the parser without a connection or tables, so only the reading of the text is tested.
TEST_F(Statements, ParsedFormsOfTheQueries)
{
    // The parser's reading of the brackets, the sort expression and TOP.
    const auto ordered
        = dbase::statement::parse(QStringLiteral("SELECT * FROM QDINDEX ORDER BY ANNONCEUR+SUJET DESC"));
    ASSERT_TRUE(ordered);
    // std::get throws when the parsed statement is of another kind, which ends the test as a
    // failure.
    const auto &select = std::get<dbase::statement::Select>(*ordered);
    // Columns joined by a plus sign form one sort term with two columns, not two terms, and DESC
    // at the end applies to the term as a whole.
    ASSERT_EQ(select.orderBy.size(), 1u);
    EXPECT_EQ(select.orderBy[0].columns, list({ "ANNONCEUR", "SUJET" }));
    EXPECT_TRUE(select.orderBy[0].descending);

    const auto byDesc = dbase::statement::parse(
        QStringLiteral("select top 13 [DESC], FICHIER from [PRIXLIST] order by [DESC]"));
    ASSERT_TRUE(byDesc);
    const auto &second = std::get<dbase::statement::Select>(*byDesc);
    // Lower-case keywords are understood, and the brackets are gone from the names. DESC inside
    // brackets is a column, so it must not turn the sort around.
    EXPECT_EQ(second.top, 13);
    EXPECT_EQ(second.columns, list({ "DESC", "FICHIER" }));
    EXPECT_EQ(second.table, QStringLiteral("PRIXLIST"));
    ASSERT_EQ(second.orderBy.size(), 1u);
    EXPECT_EQ(second.orderBy[0].columns, list({ "DESC" }));
    EXPECT_FALSE(second.orderBy[0].descending);
}
