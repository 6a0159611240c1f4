/*
 * Applies part-number replacements or deletions to STOCK.DBF in place. Both entry points hand a
 * Change value to applyChanges, where it picks the work table to read and the edit to make. The
 * work table becomes a hash keyed by old number before the data file is locked, so an error in its
 * rows ends the call with the parts untouched. The records are then patched block by block and
 * flushed, and the index is rebuilt under the same lock.
 */
#include "parts/partchanges.h"

#include "dbase/codepage.h"
#include "dbase/connection.h"
#include "dbase/filelock.h"
#include "dbase/recordset.h"
#include "parts/stockindex.h"
#include "parts/stocklayout.h"
#include "platform/filenames.h"

#include <QDir>
#include <QHash>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcParts)

namespace parts {

namespace {

enum class Change { Replace, Delete };

// Strips spaces alone, not tabs or NULs. Keys from the work table and numbers from the records
// both pass through it, so the two sides compare alike.
QByteArray trimmedBlanks(QByteArray bytes)
{
    while (bytes.startsWith(' '))
        bytes.remove(0, 1);
    while (bytes.endsWith(' '))
        bytes.chop(1);
    return bytes;
}

// ORI (trimmed, in the code page) to the bytes of the new number field (padded to 15).
platform::Result<QHash<QByteArray, QByteArray>> readWorkTable(const QString &prgDir, Change change)
{
    const QString tableName
        = change == Change::Replace ? QStringLiteral("ATREMPLA") : QStringLiteral("ATEFFACE");
    auto connection = dbase::Connection::open(prgDir);
    if (!connection)
        return connection.error();
    auto opened
        = (*connection)->openRecordset(tableName, dbase::CursorType::ForwardOnly, dbase::LockType::ReadOnly);
    if (!opened)
        return opened.error();
    dbase::Recordset &rows = **opened;
    QHash<QByteArray, QByteArray> changes;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        auto ori = dbase::encodeText(rows.value(QStringLiteral("ORI")).toString());
        if (!ori)
            return ori.error();
        const QByteArray key = trimmedBlanks(*ori);
        // A key enters the hash when its row is accepted, so a row skipped for its blank NEW does
        // not stop a later row with the same ORI.
        if (key.isEmpty() || changes.contains(key))
            continue;
        if (change == Change::Delete) {
            changes.insert(key, QByteArray());
            continue;
        }
        const QString newText = rows.value(QStringLiteral("NEW")).toString().trimmed();
        if (newText.isEmpty())
            continue;
        auto newNumber = dbase::encodeText(newText);
        if (!newNumber)
            return newNumber.error();
        // The limit counts encoded bytes, the unit of the record field, not QString characters.
        if (newNumber->size() > stock::partNumberLength)
            return platform::makeError(platform::Error::Code::Invalid,
                QStringLiteral("new part number longer than 15 characters: ") + newText);
        // Padding to the full 15 bytes lets the copy into the record overwrite the tail of a
        // longer old number.
        changes.insert(key, newNumber->leftJustified(stock::partNumberLength, ' '));
    }
    return changes;
}

platform::Result<int> applyChanges(const QString &prgDir, Change change)
{
    auto changes = readWorkTable(prgDir, change);
    if (!changes)
        return changes.error();

    const QDir dir(prgDir);
    const QString dbfPath = platform::pathNoCase(prgDir, QStringLiteral("STOCK.DBF"));
    auto locked = dbase::FileLock::acquire(dbfPath, dbase::FileLock::Mode::Exclusive);
    if (!locked)
        return locked.error();
    const dbase::FileLock &dbf = **locked;

    auto header = dbf.readAt(0, 32);
    auto fileSize = dbf.size();
    if (!header || !fileSize)
        return platform::makeError(platform::Error::Code::Io, QStringLiteral("cannot read STOCK.DBF"));
    if (header->size() < 32)
        return platform::makeError(platform::Error::Code::Corrupt, QStringLiteral("STOCK.DBF: short header"));
    const auto *h = reinterpret_cast<const uchar *>(header->constData());
    // The count is stored low byte first. It is widened to 64 bits so that count * recordLength
    // below cannot overflow an int.
    const qint64 count
        = qint64(quint32(h[4]) | quint32(h[5]) << 8 | quint32(h[6]) << 16 | quint32(h[7]) << 24);
    const int headerLength = h[8] | h[9] << 8;
    const int recordLength = h[10] | h[11] << 8;
    // The file may be longer than the header and records need, for instance by an end-of-file
    // byte, but not shorter. Records wider than the known layout are accepted, since the loop
    // steps by the header's own recordLength.
    if (headerLength < 32 || recordLength < stock::recordLength
        || headerLength + count * recordLength > *fileSize)
        return platform::makeError(platform::Error::Code::Corrupt, QStringLiteral("STOCK.DBF: bad header"));

    int changed = 0;
    // With no changes the scan is skipped, yet the index is still rebuilt below.
    if (!changes->isEmpty()) {
        constexpr qint64 chunkRecords = 4096;
        for (qint64 first = 0; first < count; first += chunkRecords) {
            const qint64 now = std::min(chunkRecords, count - first);
            // With a 385-byte header and 206-byte records, the second block starts at 385 + 4096 *
            // 206 = 844161.
            const qint64 at = headerLength + first * recordLength;
            auto read = dbf.readAt(at, now * recordLength);
            if (!read)
                return read.error();
            QByteArray chunk = std::move(*read);
            if (chunk.size() != now * recordLength)
                return platform::makeError(
                    platform::Error::Code::Io, QStringLiteral("short read of STOCK.DBF"));
            bool chunkChanged = false;
            for (qint64 r = 0; r < now; ++r) {
                char *record = chunk.data() + r * recordLength;
                // Records already deleted are neither renumbered nor counted.
                if (record[0] == '*')
                    continue;
                const QByteArray number
                    = trimmedBlanks(QByteArray(record + stock::partNumberOffset, stock::partNumberLength));
                // Each record is looked up once, by the number it had when read, so a replacement
                // is not itself replaced.
                const auto found = changes->constFind(number);
                if (found == changes->constEnd())
                    continue;
                if (change == Change::Delete)
                    record[0] = '*';
                else
                    std::memcpy(
                        record + stock::partNumberOffset, found->constData(), stock::partNumberLength);
                chunkChanged = true;
                ++changed;
            }
            // Blocks without a match are not written back.
            if (chunkChanged) {
                if (auto written = dbf.writeAt(at, chunk); !written)
                    return written.error();
            }
        }
        if (auto synced = dbf.sync(); !synced)
            return synced.error();
    }
    qCDebug(lcParts) << (change == Change::Delete ? "deleted" : "renumbered") << changed << "parts";

    // The index is rebuilt while the data file is still held, so nobody sees the one without the other.
    if (auto rebuilt = buildStockIndex(dbf, platform::pathNoCase(prgDir, QStringLiteral("STOCK.NTX")));
        !rebuilt)
        return rebuilt.error();
    return changed;
}

} // namespace

platform::Result<int> applyReplacements(const QString &prgDir)
{
    return applyChanges(prgDir, Change::Replace);
}

platform::Result<int> applyDeletions(const QString &prgDir)
{
    return applyChanges(prgDir, Change::Delete);
}

} // namespace parts
