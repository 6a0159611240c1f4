// The tables this layer reads and writes against dBASE readers and writers it shares no code
// with: python3-dbfread (reads), DBD::XBase (reads and writes, memos included) and shapelib's
// DBF functions (reads and writes, no memos). Tables go both ways: files those tools wrote are
// read here (committed fixtures in data/, made by data/peers/make_xbase_fixtures.pl and by
// writeShapelibTable below, and the same tables written afresh by the installed tools), and
// tables this layer writes are read back by every tool.
// The tools print each table in one text form (data/peers/dump_*.py|pl); a tool that is not
// installed skips its tests.
#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "dbase/table.h"
#include "dbase/value.h"
#include "printers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <shapefil.h>

#include <optional>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

namespace dbase {
// GoogleTest finds this by argument-dependent lookup, which is why it sits in the namespace of
// Value and not in the unnamed one below. A failed comparison then prints the value itself.
static void PrintTo(const Value &value, std::ostream *os)
{
    switch (value.type()) {
    case Value::Type::Null:
        *os << "Null";
        break;
    case Value::Type::Text:
        *os << '"' << value.toString().toStdString() << '"';
        break;
    // The stream's default precision gives six significant digits, so 123456.78 prints as 123457
    // in a failure message.
    case Value::Type::Number:
        *os << value.toDouble();
        break;
    case Value::Type::Logical:
        *os << (value.toBool() ? "True" : "False");
        break;
    case Value::Type::Date:
        *os << value.toDate().toString(Qt::ISODate).toStdString();
        break;
    }
}
} // namespace dbase

namespace {

using dbase::FieldInfo;
using dbase::Value;
using Row = std::vector<Value>;

// TESTDATA_DIR has to be a string literal from the build: the next constant joins "/peers" to it
// at compile time.
const QString dataDir = QStringLiteral(TESTDATA_DIR);
const QString peersDir = QStringLiteral(TESTDATA_DIR "/peers");

// ---- the rows of the fixtures that make_xbase_fixtures.pl writes

const char fixtureLayout[]
    = "NAME:C:24:0,QTY:N:6:0,PRICE:N:10:2,RATE:F:12:4,ACTIVE:L:1:0,SINCE:D:8:0,NOTES:M:10:0";

// Repeats the format `count` times, with %1 as the line number padded with zeros to `digits`
// places. The padding keeps the lines equally long: 40 lines of "Ligne 001: pièce de rechange\r\n"
// make 40 * 30 = 1200 characters, enough to run over several 512-byte memo blocks.
QString linesMemo(const char *format, int count, int digits = 3)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QString::fromUtf8(format).arg(i, digits, 10, QLatin1Char('0'));
    return text;
}

// As the platform read them: the deleted row is gone, blanks and "?" are Null.
std::vector<Row> fixtureRows()
{
    const Value null;
    // The blank row stays in the list, since only deletion removes a row. The third keeps its
    // leading blanks, which Form::Shapelib later trims. The last fills its columns: 999999 takes
    // all six places of QTY and -999999.99 all ten of PRICE.
    return {
        { "Étagère à clés", 42, 1234.5, -0.125, true, QDate(2004, 3, 2), "Première ligne\r\nseconde ligne" },
        { null, null, null, null, null, null, null },
        { "  O'Neil \"x\" 50%", -7, 0, 1000, false, QDate(1999, 12, 31),
            linesMemo("Ligne %1: pièce de rechange\r\n", 40) },
        { "Dernière", 999999, -999999.99, 0.0001, null, QDate(2000, 2, 29), null },
    };
}

// ---- helpers

void copyInto(const QTemporaryDir &dir, const QStringList &names)
{
    // A failed copy leaves only this helper, so the caller carries on and meets the absent table
    // later, with the failure already recorded.
    for (const QString &name : names) {
        const QString target = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(dataDir + QLatin1Char('/') + name, target)) << name.toStdString();
        // QFile::copy carries the source's permissions over, so a read-only source tree would give
        // copies that the tests could not edit.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Records a failure and returns null when the directory cannot be opened, so callers check the
// pointer before use. The streamed error() is evaluated only when the check fails, when there is
// an error to read.
std::unique_ptr<dbase::Connection> connectTo(const QString &directory)
{
    auto connection = dbase::Connection::open(directory);
    EXPECT_TRUE(connection) << connection.error().message.toStdString();
    return connection ? std::move(*connection) : nullptr;
}

// `source` can be a table name, a file name or a SELECT statement; the tests use all three. As
// with connectTo(), null means that the failure is already recorded.
std::unique_ptr<dbase::Recordset> openTable(dbase::Connection &connection, const QString &source)
{
    auto rs = connection.openRecordset(source);
    EXPECT_TRUE(rs) << source.toStdString() << ": " << rs.error().message.toStdString();
    return rs ? std::move(*rs) : nullptr;
}

// The statement is UTF-8. The fatal check returns from this helper alone, so the caller's next
// statement still runs after a failure.
void execute(dbase::Connection &connection, const char *statement)
{
    const auto done = connection.execute(QString::fromUtf8(statement));
    ASSERT_TRUE(done) << statement << ": " << done.error().message.toStdString();
}

// Starts from the first row wherever the recordset stood and leaves it past the last one, so a
// caller that goes on to edit has to move or add a row first.
std::vector<Row> readAll(dbase::Recordset &rs)
{
    std::vector<Row> rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        Row row;
        for (int i = 0; i < rs.fieldCount(); ++i)
            row.push_back(rs.value(i));
        rows.push_back(row);
    }
    return rows;
}

// Gives the fields in table order as name:type:length:decimals, joined by commas, such as
// "QTY:N:6:0,PRICE:N:10:2". parseLayout() reads the same form back.
QString layoutOf(const dbase::Recordset &rs)
{
    QStringList parts;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const FieldInfo &f = rs.field(i);
        parts << QStringLiteral("%1:%2:%3:%4")
                     .arg(f.name, QChar::fromLatin1(f.type))
                     .arg(f.length)
                     .arg(f.decimals);
    }
    return parts.join(QLatin1Char(','));
}

// The sizes are checked fatally because the loops index both lists by the expected size. The
// values use EXPECT_EQ, so one run reports every differing field.
void expectRows(const std::vector<Row> &actual, const std::vector<Row> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(actual[r].size(), expected[r].size()) << "row " << r;
        for (size_t f = 0; f < expected[r].size(); ++f)
            EXPECT_EQ(actual[r][f], expected[r][f]) << "row " << r << ", field " << f;
    }
}

// ---- the common text form of a table (see data/peers/dump_dbfread.py)

enum class Form {
    Full, // python3-dbfread and DBD::XBase: every field, text without trailing blanks
    Shapelib, // shapelib trims text on both sides and reads no memo
};

// Keeps a row on one line and its separators unambiguous. The backslash has to go first: "a|b"
// becomes "a\|b", whereas doubling backslashes last would also double the one just added.
QString escape(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('|'), QLatin1String("\\|"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// Takes off spaces only, not line breaks or tabs as QString::trimmed() would. "  x " becomes "
// x", or "x" with leadingToo.
QString trimBlanks(QString text, bool leadingToo)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    while (leadingToo && text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    return text;
}

// The order of the tests matters. Text fields are settled before the Null check, so a Null text is
// shown through toString() and not as <null>. The shapelib form of a memo also comes first, so its
// Null memos show as <memo> too, just as dumpWithShapelib() prints them.
QString showValue(const FieldInfo &field, const Value &value, Form form)
{
    if (field.type == 'C')
        return escape(trimBlanks(value.toString(), form == Form::Shapelib));
    if (field.type == 'M' && form == Form::Shapelib)
        return QStringLiteral("<memo>");
    if (value.isNull())
        return QStringLiteral("<null>");
    switch (field.type) {
    case 'N':
    case 'F':
        // Four decimals match RATE and RATIO, the columns with the most places here: 42 shows as
        // "42.0000" and 0.0001 keeps its last digit. dumpWithShapelib() uses the same format, so
        // the two can be compared as text.
        return QString::asprintf("%.4f", value.toDouble());
    case 'L':
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case 'D':
        return value.toDate().toString(Qt::ISODate);
    // Memos in the full form arrive here; unlike text fields, they keep their trailing blanks.
    default:
        return escape(value.toString());
    }
}

// Each row needs at least as many values as there are fields, since they are paired by index
// without a check. The joining "|" is left bare, while one inside a text was escaped by
// showValue().
QStringList showRows(const std::vector<FieldInfo> &fields, const std::vector<Row> &rows, Form form)
{
    QStringList lines;
    for (const Row &row : rows) {
        QStringList shown;
        for (size_t i = 0; i < fields.size(); ++i)
            shown << showValue(fields[i], row[i], form);
        lines << shown.join(QLatin1Char('|'));
    }
    return lines;
}

// The reverse of layoutOf(): "PRICE:N:10:2" gives the name PRICE, type 'N', length 10 and 2
// decimals. Every part must have all four pieces and a non-empty type, because they are indexed
// directly; an empty layout does not qualify.
std::vector<FieldInfo> parseLayout(const QString &layout)
{
    std::vector<FieldInfo> fields;
    for (const QString &part : layout.split(QLatin1Char(','))) {
        const QStringList bits = part.split(QLatin1Char(':'));
        fields.push_back({ bits[0], char(bits[1].at(0).toLatin1()), bits[2].toInt(), bits[3].toInt() });
    }
    return fields;
}

// ---- the peers

struct ToolRun
{
    // Stays false unless the program ran to a normal end with exit code 0.
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both output streams. The arguments go as a list, without
// a shell, so a path with spaces arrives whole.
ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    // Waits up to two minutes. The wait also returns false when the program could not be started,
    // so that case gives the same "did not finish".
    if (!process.waitForFinished(120000)) {
        process.kill();
        // The killed process has to be gone before the QProcess is destroyed at the return.
        process.waitForFinished();
        run.err = "did not finish";
        return run;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Debian's python3 (the one python3-dbfread installs into), or the first python3 on the path
// that can import it.
const QString &pythonWithDbfread()
{
    // The lambda runs once, on the first call, and its answer is kept for the rest of the run, an
    // empty one included. The tests can therefore ask repeatedly without starting Python each
    // time.
    static const QString found = [] {
        for (const QString &candidate : { QStringLiteral("/usr/bin/python3"),
                 QStandardPaths::findExecutable(QStringLiteral("python3")) }) {
            if (!candidate.isEmpty()
                && runTool(candidate, { QStringLiteral("-c"), QStringLiteral("import dbfread") }).ok)
                return candidate;
        }
        return QString();
    }();
    return found;
}

// The path of a perl that can load XBase, or an empty text, which callers take as the sign to
// skip. The trial run loads the module and evaluates "1", so its exit code tells only whether
// loading worked; the answer is kept as in pythonWithDbfread().
const QString &perlWithXBase()
{
    static const QString found = [] {
        const QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
        if (!perl.isEmpty()
            && runTool(perl, { QStringLiteral("-MXBase"), QStringLiteral("-e"), QStringLiteral("1") }).ok)
            return perl;
        return QString();
    }();
    return found;
}

// A table as a dump script printed it: "version=0x.. fields=..." and the rows.
struct Dump
{
    QString header;
    QStringList rows;
};

// Turns a finished run into a header and rows. A failed run or empty output is recorded as a test
// failure here, with the tool's own error text if the run failed, so callers only have to stop on
// nullopt.
std::optional<Dump> parseDump(const ToolRun &run, const char *tool)
{
    if (!run.ok) {
        ADD_FAILURE() << tool << " failed: " << run.err.toStdString();
        return std::nullopt;
    }
    QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    // The final newline leaves one empty piece after the split, and just that one goes. A blank
    // row of a one-column table is an empty line too: "header\nA1\n\n" must keep the rows "A1" and
    // "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        ADD_FAILURE() << tool << " printed nothing";
        return std::nullopt;
    }
    Dump dump;
    // Taking the header out leaves exactly the rows in `lines`.
    dump.header = lines.takeFirst();
    dump.rows = lines;
    return dump;
}

// Expects pythonWithDbfread() to have found something; callers check that first, since an empty
// program name cannot be started. dumpWithXBase() relies on perlWithXBase() in the same way.
std::optional<Dump> dumpWithDbfread(const QString &path)
{
    return parseDump(
        runTool(pythonWithDbfread(), { peersDir + QStringLiteral("/dump_dbfread.py"), path }), "dbfread");
}

std::optional<Dump> dumpWithXBase(const QString &path)
{
    return parseDump(
        runTool(perlWithXBase(), { peersDir + QStringLiteral("/dump_xbase.pl"), path }), "DBD::XBase");
}

// Windows-1252 as shapelib hands it back, raw; the tests' texts use Latin-1 letters and the euro.
QString fromWindows1252(const char *bytes)
{
    QString text;
    for (const char *p = bytes; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        // The two encodings differ only from 0x80 to 0x9F. Elsewhere the byte is the code point
        // itself, so 0xC9 becomes É, while 0x80 has to be mapped to the euro at U+20AC.
        if (byte == 0x80)
            text += QChar(0x20AC);
        else if (byte > 0x80 && byte < 0xA0)
            text += QChar(0xFFFD); // not in the tests' texts: shows as a difference
        else
            text += QChar(byte);
    }
    return text;
}

// Produces by shapelib calls the same header and row texts that the dump scripts print, so
// expectPeerReads() can treat the three tools alike. Once the handle is open, nothing returns
// before DBFClose().
std::optional<Dump> dumpWithShapelib(const QString &path)
{
    DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!dbf) {
        ADD_FAILURE() << "shapelib cannot open " << path.toStdString();
        return std::nullopt;
    }
    // The version is the first byte of the file, read directly. If it cannot be read it stays 0,
    // which then shows as a difference in the header.
    QFile file(path);
    quint8 version = 0;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray first = file.read(1);
        version = first.isEmpty() ? 0 : quint8(first.at(0));
    }
    Dump dump;
    QStringList layout;
    std::vector<char> types;
    for (int i = 0; i < DBFGetFieldCount(dbf); ++i) {
        // Zeroed, with one place beyond the longest name for the terminator.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(dbf, i, name, &width, &decimals);
        types.push_back(DBFGetNativeFieldType(dbf, i));
        layout << QStringLiteral("%1:%2:%3:%4")
                      .arg(QString::fromLatin1(name), QChar::fromLatin1(types.back()))
                      .arg(width)
                      .arg(decimals);
    }
    // Two upper-case digits, with the "0x" left in lower case: 3 gives "0x03" and 0x8B gives
    // "0x8B". The expected header in expectPeerReads() is built the same way, since the two are
    // compared as text.
    dump.header = QStringLiteral("version=0x%1 fields=%2")
                      .arg(QString::number(version, 16).toUpper().rightJustified(2, QLatin1Char('0')),
                          layout.join(QLatin1Char(',')));
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        // Deleted records are passed over, because the expected rows list only live ones.
        if (DBFIsRecordDeleted(dbf, r))
            continue;
        QStringList shown;
        for (int i = 0; i < int(types.size()); ++i) {
            const char type = types[size_t(i)];
            // This shapelib counts only "?" as a Null logical and only zeros as a Null date; a
            // blank one, which dBASE writes for Null, it hands back as is. Its raw text decides.
            const QByteArray raw = QByteArray(DBFReadStringAttribute(dbf, r, i)).trimmed();
            // `raw` is already a copy, so later reads may reuse shapelib's internal buffer without
            // changing it.
            bool null = DBFIsAttributeNULL(dbf, r, i);
            // For a logical the raw text replaces shapelib's answer. For a date it adds to it, so
            // eight blanks and eight zeros both end as Null.
            if (type == 'L')
                null = raw.isEmpty() || raw == "?";
            else if (type == 'D')
                null = null || raw.isEmpty();
            // Text comes before the Null check here as well, so a Null text gives an empty piece,
            // matching showValue(). A type outside this chain prints as "?" and its letter, which
            // cannot pass for a real value unnoticed.
            if (type == 'C')
                shown << escape(fromWindows1252(DBFReadStringAttribute(dbf, r, i)));
            else if (type == 'M')
                shown << QStringLiteral("<memo>");
            else if (null)
                shown << QStringLiteral("<null>");
            else if (type == 'N' || type == 'F')
                shown << QString::asprintf("%.4f", DBFReadDoubleAttribute(dbf, r, i));
            else if (type == 'L')
                shown << (QByteArray("TtYy").contains(*DBFReadLogicalAttribute(dbf, r, i))
                        ? QStringLiteral("T")
                        : QStringLiteral("F"));
            else if (type == 'D')
                shown << QDate::fromString(
                    QString::fromLatin1(DBFReadStringAttribute(dbf, r, i)), QStringLiteral("yyyyMMdd"))
                             .toString(Qt::ISODate);
            else
                shown << QStringLiteral("?%1").arg(QChar::fromLatin1(type));
        }
        dump.rows << shown.join(QLatin1Char('|'));
    }
    DBFClose(dbf);
    return dump;
}

// ---- tables this layer writes, each with the rows and layout the tools must find

struct WrittenTable
{
    // Names the case in failure messages only.
    const char *what;
    QString name;
    // In the form of layoutOf(), so it can be compared with it directly and taken apart by
    // parseLayout().
    QString layout;
    // The rows as they should read back, which can differ from what was stored: an empty text
    // comes back as Null.
    std::vector<Row> rows;
};

// Builds the tables in `dir` through statements and recordset edits, as the program does.
std::vector<WrittenTable> writeTables(const QTemporaryDir &dir)
{
    // Each table needs its memo file beside it, and all four files must be there before the
    // connection opens on the directory.
    copyInto(dir,
        { QStringLiteral("Xb3Memo.dbf"), QStringLiteral("Xb3Memo.dbt"), QStringLiteral("Xb4Memo.DBF"),
            QStringLiteral("XB4MEMO.DBT") });
    std::vector<WrittenTable> tables;
    auto connection = connectTo(dir.path());
    if (!connection)
        return tables;
    const Value null;
    // Thirty lines of 54 characters, 1620 in all, against the 29 of the memo it replaces. The dash
    // and the euro lie outside Latin-1, so they also test the conversion to Windows-1252.
    const QString longMemo = linesMemo("Réécrit par la couche de données, ligne %1 — 100 € \r\n", 30);

    // Copies with every field type, then one edited row (its memo outgrows its block) and two
    // new rows, one of them all Null.
    for (const auto &[source, copy, what] : { std::tuple { "XB3MEMO", "OURIII", "dBASE III copy, edited" },
             std::tuple { "xb4memo.dbf", "OURIV", "dBASE IV copy, edited" } }) {
        execute(*connection, (QByteArray("SELECT * INTO ") + copy + " FROM " + source).constData());
        auto rs = openTable(*connection, QString::fromLatin1(copy));
        // An early return leaves fewer than four tables, which expectPeerReads() catches by their
        // count.
        if (!rs)
            return tables;
        rs->moveFirst();
        // Only QTY and NOTES are set. The other columns of the row have to come through update()
        // unchanged, and the expected rows below check that.
        EXPECT_TRUE(rs->setValue(QStringLiteral("QTY"), Value(43)));
        EXPECT_TRUE(rs->setValue(QStringLiteral("NOTES"), Value(longMemo)));
        EXPECT_TRUE(rs->update());
        // One value per column in the order of fixtureLayout, because the loop below sets fields
        // by index.
        const Row added = { "Ajouté € 5", 5, 2.25, 0.5, false, QDate(2024, 1, 31), "memo ajouté" };
        // The parentheses matter: Row(7, null) is seven Nulls, while braces would make a row of
        // the two values 7 and Null.
        for (const Row &row : { added, Row(7, null) }) {
            EXPECT_TRUE(rs->addNew());
            for (int i = 0; i < int(row.size()); ++i)
                EXPECT_TRUE(rs->setValue(i, row[size_t(i)])) << i;
            const auto written = rs->update();
            EXPECT_TRUE(written) << written.error().message.toStdString();
        }
        // The expected rows start from the fixture's own list and not from a read of the copy, so
        // a value lost in copying shows up. Index 1 is QTY and index 6 is NOTES.
        std::vector<Row> rows = fixtureRows();
        rows[0][1] = Value(43);
        rows[0][6] = Value(longMemo);
        rows.push_back(added);
        rows.push_back(Row(7, null));
        tables.push_back({ what, QString::fromLatin1(copy), QString::fromLatin1(fixtureLayout), rows });
    }

    // The price-list conversion's sequence: an empty copy of the layout, a new text column, the
    // rows copied in, then one row's new column set.
    execute(*connection, "SELECT * INTO WIDE FROM XB3MEMO WHERE [NAME] = '' ORDER BY [NAME]");
    // WIDE has to be empty at this point. Four rows are expected in the end, so the condition on
    // the copy must match none, not even the row whose blank NAME reads as Null.
    execute(*connection, "ALTER TABLE WIDE ADD COLUMN CATNO TEXT(254)");
    // The source has seven columns and WIDE now has eight, so CATNO stays Null in the inserted
    // rows.
    execute(*connection, "INSERT INTO WIDE SELECT * FROM XB3MEMO");
    if (auto rs = openTable(*connection, QStringLiteral("WIDE"))) {
        rs->moveFirst();
        EXPECT_TRUE(rs->setValue(QStringLiteral("CATNO"), Value("12;7;")));
        EXPECT_TRUE(rs->update());
    }
    // Each fixture row gains a Null for CATNO at index 7, then the first row gets the text set
    // above.
    std::vector<Row> wide = fixtureRows();
    for (Row &row : wide)
        row.push_back(null);
    wide[0][7] = Value("12;7;");
    tables.push_back({ "empty copy, added column, rows inserted", QStringLiteral("WIDE"),
        QString::fromLatin1(fixtureLayout) + QStringLiteral(",CATNO:C:254:0"), wide });

    // A new table of text columns, as the part-number change dialog makes.
    execute(*connection, "CREATE TABLE ATREMPLA (ORI TEXT(15), NEW TEXT(15))");
    // Covers a plain text, accents with the euro, a Null, and an empty text beside a filled one.
    const std::vector<Row> replacements = { { "AB-123", "AB-124" }, { "ÉCROU 8 €", null }, { "", "X" } };
    if (auto rs = openTable(*connection, QStringLiteral("ATREMPLA"))) {
        for (const Row &row : replacements) {
            EXPECT_TRUE(rs->addNew());
            EXPECT_TRUE(rs->setValue(0, row[0]));
            EXPECT_TRUE(rs->setValue(1, row[1]));
            EXPECT_TRUE(rs->update());
        }
    }
    std::vector<Row> replacementsRead = replacements;
    replacementsRead[2][0] = null; // an empty text stores blanks, which read as Null
    tables.push_back({ "CREATE TABLE and new rows", QStringLiteral("ATREMPLA"),
        QStringLiteral("ORI:C:15:0,NEW:C:15:0"), replacementsRead });
    return tables;
}

enum class Peer { Dbfread, XBase, Shapelib };

// Writes the four tables, then for each one checks first what this layer reads back and then what
// the peer prints. A failure in the first part points at this layer, one only in the second at a
// disagreement between the two. Shapelib has no skip, as it is linked into the test program.
void expectPeerReads(Peer peer)
{
    if (peer == Peer::Dbfread && pythonWithDbfread().isEmpty())
        GTEST_SKIP() << "python3 with dbfread (python3-dbfread) is not installed";
    if (peer == Peer::XBase && perlWithXBase().isEmpty())
        GTEST_SKIP() << "perl with DBD::XBase (libdbd-xbase-perl) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<WrittenTable> tables = writeTables(dir);
    // The indexes and loops below would pass quietly over a table that writeTables() gave up on.
    ASSERT_EQ(tables.size(), 4u);
    // The connection used for writing ended with writeTables(), so this one has to find the tables
    // from the files alone.
    auto connection = connectTo(dir.path());
    ASSERT_TRUE(connection);
    for (const WrittenTable &table : tables) {
        SCOPED_TRACE(table.what);
        // The peers need a real file path, whereas the layer finds a table by its name; an empty
        // path means that it was not found.
        const QString path = connection->tablePath(table.name);
        ASSERT_FALSE(path.isEmpty()) << table.name.toStdString();

        // What this layer reads back is what it was given.
        auto rs = openTable(*connection, table.name);
        ASSERT_TRUE(rs);
        EXPECT_EQ(layoutOf(*rs), table.layout);
        expectRows(readAll(*rs), table.rows);
        // Lets go of the recordset before the file is opened again, by Table and by the other
        // tool.
        rs.reset();

        auto version = dbase::Table::open(path);
        ASSERT_TRUE(version) << version.error().message.toStdString();
        // The version comes from the layer's own reading of the file, so this checks that both
        // sides agree on it. The field list comes from the expected layout.
        const QString header = QStringLiteral("version=0x%1 fields=%2")
                                   .arg(QString::number((*version)->version(), 16)
                                            .toUpper()
                                            .rightJustified(2, QLatin1Char('0')),
                                       table.layout);
        const std::optional<Dump> dump = peer == Peer::Dbfread ? dumpWithDbfread(path)
            : peer == Peer::XBase                              ? dumpWithXBase(path)
                                                               : dumpWithShapelib(path);
        ASSERT_TRUE(dump);
        EXPECT_EQ(dump->header, header);
        // The expected values go through the same text form as the tool's output. Shapelib's needs
        // its own variant, for texts trimmed on both sides and memos left unread.
        const QStringList expected = showRows(
            parseLayout(table.layout), table.rows, peer == Peer::Shapelib ? Form::Shapelib : Form::Full);
        // Fatal, since the loop indexes both lists; the message shows the rows that the tool did
        // print.
        ASSERT_EQ(dump->rows.size(), expected.size()) << dump->rows.join(QLatin1Char('\n')).toStdString();
        for (int r = 0; r < expected.size(); ++r)
            EXPECT_EQ(dump->rows[r], expected[r]) << "row " << r;
    }
}

} // namespace

// ---- tables written by other tools, read by this layer

TEST(PeerTablesReadByLayer, XBaseTablesWithMemos)
{
    // The committed fixtures, and the same tables written afresh by the installed DBD::XBase.
    QTemporaryDir fresh;
    ASSERT_TRUE(fresh.isValid());
    // The committed tables are always read, the fresh ones only where the installed module can
    // make them, so the test still has work to do without it.
    std::vector<QString> directories = { dataDir };
    if (!perlWithXBase().isEmpty()) {
        const ToolRun made = runTool(
            perlWithXBase(), { peersDir + QStringLiteral("/make_xbase_fixtures.pl"), fresh.path() });
        ASSERT_TRUE(made.ok) << made.err.toStdString();
        directories.push_back(fresh.path());
    }
    struct Case
    {
        // A table name, a file name or a whole statement, each passed to openRecordset() as it is.
        const char *source;
        const char *why;
    };
    const Case cases[] = {
        { "XB3MEMO", "dBASE III memo blocks; file names in mixed case, asked in capitals" },
        { "xb4memo.dbf", "dBASE IV memo blocks; the memo's name differs in case from the table's" },
        { "SELECT * FROM Xb4Memo", "the same through a statement" },
        { "XB84MEMO", "dBASE IV memo blocks under version byte 0x84" },
    };
    for (const QString &directory : directories) {
        // The committed directory is opened in place, without a copy, so this test must only read.
        auto connection = connectTo(directory);
        ASSERT_TRUE(connection);
        for (const Case &c : cases) {
            SCOPED_TRACE(
                testing::Message() << directory.toStdString() << ": " << c.source << " (" << c.why << ")");
            auto rs = openTable(*connection, QString::fromLatin1(c.source));
            ASSERT_TRUE(rs);
            EXPECT_EQ(layoutOf(*rs), QString::fromLatin1(fixtureLayout));
            EXPECT_EQ(rs->recordCount(), 4); // the deleted row is not returned
            expectRows(readAll(*rs), fixtureRows());
        }
        // The layout and rows are the same for all three tables, so the version byte is what
        // proves that each is of the kind meant: 0x83, 0x8B and 0x84.
        for (const auto &[name, version] : { std::pair { "XB3MEMO", 0x83 }, std::pair { "XB4MEMO", 0x8B },
                 std::pair { "XB84MEMO", 0x84 } }) {
            auto table = dbase::Table::open(connection->tablePath(QString::fromLatin1(name)));
            ASSERT_TRUE(table) << name;
            EXPECT_EQ((*table)->version(), version) << name;
        }
    }
}

namespace {

// Writes <base>.dbf with shapelib: every field type it writes, its own Null markers (blanks for
// text, asterisks for numbers, "?" and zeros for logicals and dates) and a deleted row. The
// committed data/PeerShp.dbf was written by this function with Debian's shapelib 1.5.0.
bool writeShapelibTable(const QString &base)
{
    // The base name comes without an extension; shapelib adds ".dbf" itself.
    DBFHandle dbf = DBFCreate(QFile::encodeName(base).constData());
    if (!dbf)
        return false;
    // Each call returns the new field's index, or -1 on failure, and the chain stops at the first
    // failure. The order fixes the indexes 0 to 5 used below. 'F' and 'D' go through the native
    // call, because FTDouble would make an 'N' column.
    const bool fields = DBFAddField(dbf, "NAME", FTString, 12, 0) >= 0
        && DBFAddField(dbf, "COUNT", FTInteger, 5, 0) >= 0 && DBFAddField(dbf, "AMOUNT", FTDouble, 9, 2) >= 0
        && DBFAddNativeFieldType(dbf, "RATIO", 'F', 10, 4) >= 0
        && DBFAddField(dbf, "OK", FTLogical, 1, 0) >= 0 && DBFAddNativeFieldType(dbf, "WHEN", 'D', 8, 0) >= 0;
    // The literal is split because a hex escape takes every hex digit that follows: "\xc9crou"
    // would read the "c" as part of the number. The bytes are Windows-1252, É and the euro.
    DBFWriteStringAttribute(dbf, 0, 0,
        "\xc9"
        "crou 8 \x80");
    DBFWriteIntegerAttribute(dbf, 0, 1, -1234);
    DBFWriteDoubleAttribute(dbf, 0, 2, 123456.78);
    DBFWriteDoubleAttribute(dbf, 0, 3, -0.5);
    DBFWriteLogicalAttribute(dbf, 0, 4, 'T');
    DBFWriteIntegerAttribute(dbf, 0, 5, 20040302); // shapelib's form of a date
    // A record comes into being when its index equals the current count, so the rows have to be
    // written in order, 0 to 3.
    for (int i = 0; i < 6; ++i)
        DBFWriteNULLAttribute(dbf, 1, i);
    DBFWriteStringAttribute(dbf, 2, 0, "x");
    // Zeros and 'F' are real values and must not be read as Null, unlike the markers in the row
    // above.
    DBFWriteIntegerAttribute(dbf, 2, 1, 0);
    DBFWriteDoubleAttribute(dbf, 2, 2, 0);
    DBFWriteDoubleAttribute(dbf, 2, 3, 0);
    DBFWriteLogicalAttribute(dbf, 2, 4, 'F');
    DBFWriteIntegerAttribute(dbf, 2, 5, 19991231);
    // The record must exist before it can be marked, so one field is written first.
    DBFWriteStringAttribute(dbf, 3, 0, "deleted");
    DBFMarkRecordDeleted(dbf, 3, 1);
    DBFClose(dbf);
    // Returned only after closing, so the file is complete and the handle released even if a field
    // could not be added.
    return fields;
}

} // namespace

TEST(PeerTablesReadByLayer, ShapelibTableWithItsNullMarkers)
{
    // The committed table, and the same one written afresh by the installed shapelib, which
    // names its file itself: "PeerShp.dbf", asked for here as PEERSHP.
    QTemporaryDir fresh;
    ASSERT_TRUE(fresh.isValid());
    ASSERT_TRUE(writeShapelibTable(fresh.filePath(QStringLiteral("PeerShp"))));
    // Both directories hold the same table, so one set of expectations serves for each.
    for (const QString &directory : { dataDir, fresh.path() }) {
        SCOPED_TRACE(directory.toStdString());
        auto connection = connectTo(directory);
        ASSERT_TRUE(connection);
        auto rs = openTable(*connection, QStringLiteral("PEERSHP"));
        ASSERT_TRUE(rs);
        // The integer and the double column both come out as type N and differ only in width and
        // decimals.
        EXPECT_EQ(layoutOf(*rs),
            QStringLiteral("NAME:C:12:0,COUNT:N:5:0,AMOUNT:N:9:2,RATIO:F:10:4,OK:L:1:0,WHEN:D:8:0"));
        const Value null;
        // Three rows for the four records written, as the deleted one is left out. The second
        // shows that shapelib's markers, asterisks and zeros among them, all read as Null.
        expectRows(readAll(*rs),
            {
                { "Écrou 8 €", -1234, 123456.78, -0.5, true, QDate(2004, 3, 2) },
                { null, null, null, null, null, null },
                { "x", 0, 0, 0, false, QDate(1999, 12, 31) },
            });
    }
}

// ---- tables written by this layer, read by other tools

TEST(LayerTablesReadByPeer, Dbfread)
{
    // A skip or fatal failure inside the helper returns to here, so the call has to stay the last
    // thing in the test.
    expectPeerReads(Peer::Dbfread);
}
TEST(LayerTablesReadByPeer, XBase)
{
    expectPeerReads(Peer::XBase);
}
TEST(LayerTablesReadByPeer, Shapelib)
{
    expectPeerReads(Peer::Shapelib);
}

// ---- a table shared with another program: each side's changes read by the other

TEST(SharedTable, XBaseChangesShowAfterRequeryAndLayerWritesOnTop)
{
    if (perlWithXBase().isEmpty())
        GTEST_SKIP() << "perl with DBD::XBase (libdbd-xbase-perl) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    copyInto(dir,
        { QStringLiteral("Xb3Memo.dbf"), QStringLiteral("Xb3Memo.dbt"), QStringLiteral("Xb4Memo.DBF"),
            QStringLiteral("XB4MEMO.DBT") });
    auto connection = connectTo(dir.path());
    ASSERT_TRUE(connection);
    // Copies written by this layer, in both memo layouts.
    execute(*connection, "SELECT * INTO OURIII FROM XB3MEMO");
    // Both copies are made before the loop, whose steps then run the same way on each memo layout.
    execute(*connection, "SELECT * INTO OURIV FROM XB4MEMO");
    for (const char *table : { "OURIII", "OURIV" }) {
        SCOPED_TRACE(table);
        auto rs = openTable(*connection, QString::fromLatin1(table));
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->recordCount(), 4);
        const QString path = connection->tablePath(QString::fromLatin1(table));

        // The recordset stays open while the other program changes the file. requery() is what has
        // to bring those changes in.
        const ToolRun edit = runTool(perlWithXBase(), { peersDir + QStringLiteral("/xbase_edit.pl"), path });
        ASSERT_TRUE(edit.ok) << edit.err.toStdString();
        ASSERT_TRUE(rs->requery());

        // Mirrors the script's changes: a new QTY and memo in the first row, the blank second row
        // deleted, and one row appended.
        std::vector<Row> expected = fixtureRows();
        expected[0][1] = Value(43);
        // The last argument gives two-digit line numbers, "ligne 01" to "ligne 30", in place of
        // the usual three.
        expected[0][6] = Value(linesMemo("Modifié par un autre programme, ligne %1\r\n", 30, 2));
        expected.erase(expected.begin() + 1);
        expected.push_back({ "Ajouté € 5", 5, 2.25, 0.5, false, QDate(2024, 1, 31), "memo ajouté" });
        expectRows(readAll(*rs), expected);

        // A row added here after the other program's append lands after it, and both tools
        // count the rows alike.
        ASSERT_TRUE(rs->addNew());
        // Only two fields are set; the other five must be stored as blanks and read back as Null.
        ASSERT_TRUE(rs->setValue(QStringLiteral("NAME"), Value("après")));
        ASSERT_TRUE(rs->setValue(QStringLiteral("NOTES"), Value("encore")));
        ASSERT_TRUE(rs->update());
        // The rows are then read through a new recordset, so they come from what was stored and
        // not from this one's own state.
        rs.reset();
        const Value null;
        expected.push_back({ "après", null, null, null, null, null, "encore" });
        auto reopened = openTable(*connection, QString::fromLatin1(table));
        ASSERT_TRUE(reopened);
        expectRows(readAll(*reopened), expected);
        // An extra check where dbfread is installed. Without it the test still stands on what this
        // layer reads.
        if (!pythonWithDbfread().isEmpty()) {
            const std::optional<Dump> dump = dumpWithDbfread(path);
            ASSERT_TRUE(dump);
            EXPECT_EQ(
                dump->rows, showRows(parseLayout(QString::fromLatin1(fixtureLayout)), expected, Form::Full));
        }
    }
}

TEST(SharedTable, ShapelibAppendsToATableTheLayerCreated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto connection = connectTo(dir.path());
    ASSERT_TRUE(connection);
    execute(*connection, "CREATE TABLE ATEFFACE (ORI TEXT(15))");
    {
        // The block ends the recordset before shapelib opens the same file for writing.
        auto rs = openTable(*connection, QStringLiteral("ATEFFACE"));
        ASSERT_TRUE(rs);
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue(0, Value("A1")));
        ASSERT_TRUE(rs->update());
    }
    const QString path = connection->tablePath(QStringLiteral("ATEFFACE"));
    DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb+");
    ASSERT_TRUE(dbf);
    // Shapelib must count the one row just added, because the next write at index 1 appends only
    // if that is the count.
    ASSERT_EQ(DBFGetRecordCount(dbf), 1);
    DBFWriteStringAttribute(dbf, 1, 0, "B2 \xe9");
    // The Null of a text field is written as blanks, so this row reads back as Null here and as an
    // empty text in the dump below.
    DBFWriteNULLAttribute(dbf, 2, 0);
    // Closing writes out the last record and the new count, so it has to come before this layer
    // reads the table again.
    DBFClose(dbf);

    // The connection was open all along; a new recordset on it must still see the two rows that
    // shapelib added.
    auto rs = openTable(*connection, QStringLiteral("ATEFFACE"));
    ASSERT_TRUE(rs);
    const Value null;
    expectRows(readAll(*rs), { { "A1" }, { "B2 é" }, { null } });
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue(0, Value("C3")));
    ASSERT_TRUE(rs->update());
    // Ends the recordset before shapelib reads the table again.
    rs.reset();

    const std::optional<Dump> dump = dumpWithShapelib(path);
    ASSERT_TRUE(dump);
    // The blank row compares equal to QString(), since Qt treats a null and an empty string as the
    // same. C3 in last place shows that the new row went after shapelib's and overwrote none of
    // them.
    EXPECT_EQ(dump->rows,
        QStringList({ QStringLiteral("A1"), QStringLiteral("B2 é"), QString(), QStringLiteral("C3") }));
}
