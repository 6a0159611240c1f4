/*
 * Supplies the parts tests with known data and with expected results worked out independently of
 * the index. Fixture files are copied into a temporary folder or written from a list of parts;
 * readRecords then decodes the data file byte by byte, and expectedLines sorts and filters those
 * records to say what a search should list. StoreDrive puts a fixture behind a mapped drive C: and
 * fills the program state that the search panel reads.
 */
#include "partsfixture.h"

#include "dbase/connection.h"
#include "files.h"
#include "parts/ntxsearch.h"
#include "parts/stockindex.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace partstest {

// A number without an entry gives a text that names it, so 58 gives "string 58" and a wrong number
// shows up in a failed comparison.
QString englishString(int number)
{
    switch (number) {
    case 55:
        return QStringLiteral("NUMBER");
    case 56:
        return QStringLiteral("PRICE");
    case 57:
        return QStringLiteral("COST");
    case 79:
        return QStringLiteral("Cannot access parts file. Other workstation(s) presently using Dexalon.");
    case 99:
        return QStringLiteral("Cannot replace this code by the same sequence.");
    case 102:
        return QStringLiteral("Current number");
    case 103:
        return QStringLiteral("New number");
    case 104:
        return QStringLiteral("Replace");
    case 105:
        return QStringLiteral("Delete");
    case 106:
        return QStringLiteral("Change part numbers");
    case 117:
        return QStringLiteral("Done");
    default:
        return QStringLiteral("string %1").arg(number);
    }
}

// The order fixes the record numbers, and tests address parts by position (1 is AB12). After a
// change here the committed leaf fixture no longer matches until it is written again.
std::vector<parts::StockPart> leafParts()
{
    const auto part = [](const char *number, const char *description, double price, const char *family) {
        parts::StockPart p;
        p.partNumber = QString::fromLatin1(number);
        p.description = QString::fromLatin1(description);
        // The four prices fall from 1.4 to 1.1 times the cost: a cost of 40.0 gives 56, 52, 48 and
        // 44.
        p.prices = { price * 1.4, price * 1.3, price * 1.2, price * 1.1 };
        p.cost = price;
        p.family = QString::fromLatin1(family);
        return p;
    };
    return {
        part("AB123", "PLAQUETTES AV", 12.5, "FR"),
        part("AB12", "DISQUE DE FREIN", 40.0, "FREIN"),
        part("XAB12", "RETROVISEUR G", 75.25, "CARR"),
        part("AB1234567890123", "NUMERO DE QUINZE", 1.0, "MOT"),
        part("xab12", "STOCKE EN MINUSCULES", 3.0, "SUSP"),
        part("AC1", "BOUGIE", 4.2, "ELEC"),
        part("0042", "FILTRE A HUILE", 8.99, "FILT"),
        part("AB124", "ETRIER ARRIERE", 99.0, " F  "),
        part("B-200", "SILENCIEUX", 120.0, ""),
        part("AB12X", "DISQUE VENTILE", 55.5, "FREIN"),
        part("ZZ9", "DERNIER", 0.5, "Z"),
    };
}

std::vector<StoredRecord> readRecords(const QString &dbfPath)
{
    const QByteArray file = readFile(dbfPath);
    std::vector<StoredRecord> records;
    // The fixed part of the header takes 32 bytes. A missing or shorter file gives no records
    // rather than a read past the end.
    if (file.size() < 32)
        return records;
    const auto *h = reinterpret_cast<const uchar *>(file.constData());
    // Header numbers are little-endian: the record count in bytes 4 to 7, the header length in 8
    // and 9, the record length in 10 and 11.
    const int count = int(h[4] | h[5] << 8 | h[6] << 16 | h[7] << 24);
    const int headerLength = h[8] | h[9] << 8;
    const int recordLength = h[10] | h[11] << 8;
    for (int r = 0; r < count; ++r) {
        const qsizetype at = headerLength + qsizetype(r) * recordLength;
        // Stops at the first record that is not wholly in the file, so a count set too high yields
        // just the records present.
        if (at + recordLength > file.size())
            break;
        records.push_back({ r + 1, file.mid(at, recordLength) });
    }
    return records;
}

QStringList expectedLines(const std::vector<StoredRecord> &records, const QString &prefix, int budget)
{
    std::vector<StoredRecord> sorted = records;
    std::sort(sorted.begin(), sorted.end(), [](const StoredRecord &a, const StoredRecord &b) {
        // The key is the 15 bytes after the deletion flag and two more bytes. Equal keys fall back
        // to the record number, which makes the order of duplicates definite.
        const int c = std::memcmp(a.bytes.constData() + 3, b.bytes.constData() + 3, 15);
        return c != 0 ? c < 0 : a.recordNumber < b.recordNumber;
    });
    // Only the prefix is upper-cased, not the stored numbers: "xab" finds XAB12 but not the part
    // stored as xab12.
    const QByteArray wanted = prefix.toUpper().toLatin1();
    QStringList lines;
    for (const StoredRecord &record : sorted) {
        if (lines.size() >= budget)
            break;
        // Deleted records are not skipped, since the search lists them too. mid(1, 205) leaves out
        // the deletion flag, which partLine does not expect.
        if (record.key().startsWith(wanted))
            lines.append(parts::NtxSearch::partLine(record.bytes.mid(1, 205)));
    }
    return lines;
}

QString fixturePath(const QString &name, const QString &file)
{
    return QStringLiteral(TESTDATA_DIR "/") + name + u'/' + file;
}

void copyFixture(const QString &name, const QString &directory)
{
    for (const QString &file : { QStringLiteral("STOCK.DBF"), QStringLiteral("STOCK.NTX") }) {
        const QString target = QDir(directory).filePath(file);
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(fixturePath(name, file), target)) << file.toStdString();
        // The copy takes over the permissions of its source; without this a read-only fixture
        // would give a file the tests cannot change.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
}

StoreDrive::StoreDrive(const QString &fixture)
{
    QDir(root.path()).mkpath(QStringLiteral("PRG"));
    QDir(root.path()).mkpath(QStringLiteral("QDQD"));
    if (!fixture.isEmpty())
        copyFixture(fixture, prg());
    driveMap.setDrive(u'C', root.path());
    driveMap.setCurrentDirectory(QStringLiteral("C:\\PRG\\"));
    state.giLang = 2000;
    state.giInstal = 2;
    state.gsDrive = QStringLiteral("C:");
    state.gvRepPrg = QStringLiteral("C:\\PRG\\");
    state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    // The state points at members of this same object, so a StoreDrive has to stay where it was
    // built.
    state.prompter = &prompter;
    state.driveMap = &driveMap;
    auto connection = dbase::Connection::open(prg());
    EXPECT_TRUE(connection.ok());
    if (connection)
        state.gcnPrg = std::move(*connection);
}

void writeStock(const QString &directory, const std::vector<parts::StockPart> &parts)
{
    const QString dbf = QDir(directory).filePath(QStringLiteral("STOCK.DBF"));
    // The data file comes first because the index is built by reading it.
    ASSERT_TRUE(parts::StockFileWriter::write(dbf, parts).ok());
    ASSERT_TRUE(parts::buildStockIndex(dbf, QDir(directory).filePath(QStringLiteral("STOCK.NTX"))).ok());
}

} // namespace partstest
