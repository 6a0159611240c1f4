/*
 * Builds small, well-formed dBASE table and memo files in memory and drives the table reader over
 * a table and memo pair. A fuzz target passes its own bytes as one half of the pair and a sample
 * as the other, so the reader gets past the valid half and works on the fuzzed one. The samples
 * agree with each other: the table's three records point at memo blocks 1, 2 and 3.
 */
#include "fuzzinput.h"

#include "dbase/table.h"
#include "dbase/value.h"

#include <QString>

namespace fuzzing {

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

namespace {

// Writes the low width bytes, lowest first: 512 in two bytes becomes 00 02. The target must
// already reach offset + width.
void putLittleEndian(QByteArray &target, int offset, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        target[offset + i] = char((value >> (8 * i)) & 0xff);
}

} // namespace

QByteArray sampleMemo()
{
    constexpr int blockSize = 512;
    QByteArray memo(4 * blockSize, '\0');
    putLittleEndian(memo, 0, 4, 4); // next free block
    putLittleEndian(memo, 20, blockSize, 2); // dBASE IV: block length
    // The literal is split because a hex escape takes every hex digit after it, and "ce" would be
    // read as part of \xe8.
    const QByteArray four = QByteArrayLiteral("Pi\xe8"
                                              "ce de rechange\x1a\x1a");
    memo[blockSize + 0] = char(0xff);
    memo[blockSize + 1] = char(0xff);
    memo[blockSize + 2] = char(0x08);
    // The length counts the 8-byte block header too: 8 + 19 bytes of text and terminators gives
    // 27.
    putLittleEndian(memo, blockSize + 4, quint32(8 + four.size()), 4);
    memo.replace(blockSize + 8, four.size(), four);
    const QByteArray three = QByteArrayLiteral("Premi\xe8re ligne\r\nseconde\x1a\x1a");
    memo.replace(2 * blockSize, three.size(), three);
    return memo;
}

QByteArray sampleTableWithMemo(uint8_t version)
{
    constexpr int headerLength = 32 + 2 * 32 + 1;
    constexpr int recordLength = 1 + 8 + 10;
    QByteArray dbf(headerLength, '\0');
    dbf[0] = char(version);
    dbf[1] = char(104); // last update 2004-03-02
    dbf[2] = char(3);
    dbf[3] = char(2);
    putLittleEndian(dbf, 4, 3, 4);
    putLittleEndian(dbf, 8, headerLength, 2);
    putLittleEndian(dbf, 10, recordLength, 2);
    auto field = [&](int index, const char *name, char type, int length) {
        const int at = 32 + 32 * index;
        dbf.replace(at, int(qstrlen(name)), name);
        dbf[at + 11] = type;
        dbf[at + 16] = char(length);
    };
    field(0, "NAME", 'C', 8);
    field(1, "NOTES", 'M', 10);
    dbf[headerLength - 1] = '\r';
    // Each record must be exactly recordLength, 19 bytes: a deletion flag (space, or * for
    // deleted), 8 of name, then the block number right-aligned in 10.
    dbf += QByteArrayLiteral(" first            1");
    dbf += QByteArrayLiteral(" second           2");
    dbf += QByteArrayLiteral("*third            3");
    dbf += '\x1a';
    return dbf;
}

void readEverything(const QByteArray &dbf, const QByteArray &memo)
{
    // A refused input is a normal outcome, so it just ends the run.
    auto table = dbase::Table::parse(dbf, memo);
    if (!table)
        return;
    const dbase::Table &t = **table;
    // Volatile, so the compiler cannot drop the reads whose results go nowhere else.
    volatile qsizetype sink = 0;
    for (int record = 0; record < t.recordCount(); ++record) {
        sink = sink + (t.isDeleted(record) ? 1 : 0);
        for (int field = 0; field < t.fieldCount(); ++field) {
            const dbase::Value value = t.value(record, field);
            sink = sink + value.toString().size() + qsizetype(value.toDouble() != 0) + value.toBool()
                + value.toDate().day();
            if (t.fields()[size_t(field)].type != 'M')
                sink = sink + t.rawField(record, field).size();
        }
    }
}

} // namespace fuzzing
