/*
 * Reads the part number of each record of STOCK.DBF into memory, sorts the entries and writes them
 * out as a finished B-tree. The order of the steps is fixed: readEntries checks the file header
 * and collects the keys, std::sort arranges them, PageBuilder lays out the pages in one buffer,
 * and headerPage takes the root offset that build() returned. PageBuilder keeps a reference to the
 * sorted vector, which must therefore outlive it and stay unchanged. An earlier index stays in
 * place until QSaveFile commits, so a failure before that costs nothing.
 */
#include "parts/stockindex.h"

#include "dbase/filelock.h"
#include "parts/stocklayout.h"

#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace parts {

namespace {

struct IndexEntry
{
    std::array<char, stock::partNumberLength> key;
    qint32 recordNumber;
};

// memcmp compares unsigned bytes, so characters above 127 sort after the ASCII ones. Equal part
// numbers fall back to the record number, which leaves no two entries equal and makes the sorted
// order the same on every run.
bool entryBefore(const IndexEntry &a, const IndexEntry &b)
{
    const int c = std::memcmp(a.key.data(), b.key.data(), a.key.size());
    return c != 0 ? c < 0 : a.recordNumber < b.recordNumber;
}

// Stores the low byte first whatever the byte order of the machine: 1024 becomes the bytes 00 04.
void putUInt16(char *at, quint16 value)
{
    at[0] = char(value & 0xff);
    at[1] = char(value >> 8);
}

void putUInt32(char *at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xff);
}

// 38 / 2 = 19. The value only goes into the header; the builder meets this minimum through the way
// it shares out keys, not by testing against it.
constexpr int halfPage = stock::ntxMaxKeys / 2;

// Keys a subtree of the given height holds at most (every page full): 39^h - 1.
qint64 power(qint64 base, int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

// Lays out the pages of a sorted key list top-down. Each subtree gets the fewest children that can
// hold its keys, shared out evenly, so all leaves lie at the same depth, pages are as full as the
// keys allow (fewer pages for a search to read), and every page but the root holds 19 to 38 keys,
// as an index the store system's tools update must.
class PageBuilder
{
public:
    explicit PageBuilder(const std::vector<IndexEntry> &entries)
        : m_entries(entries)
    {
    }

    // Returns the offset of the root page; pages land in pages() in offset order from 1024.
    qint32 build()
    {
        // Finds the lowest tree that holds all keys. With 1000 keys, height 1 holds 38 and height
        // 2 holds 39 * 39 - 1 = 1520, so the height is 2. No keys at all give height 1, a root
        // page with a key count of 0.
        const qint64 count = qint64(m_entries.size());
        int height = 1;
        while (power(stock::ntxMaxKeys + 1, height) - 1 < count)
            ++height;
        return buildSubtree(0, count, height);
    }

    const QByteArray &pages() const { return m_pages; }

private:
    // Appends a zeroed page with its offset table filled in (80, 103, ... 954) and returns the
    // page's place in the file. That is one page further than its place in m_pages, because the
    // header takes the first 1024 bytes. The pointer handed back in page holds only until the next
    // append, which may move the buffer.
    qint32 newPage(char *&page)
    {
        const qint64 index = m_pages.size() / stock::ntxPageSize;
        m_pages.append(QByteArray(stock::ntxPageSize, '\0'));
        page = m_pages.data() + index * stock::ntxPageSize;
        for (int i = 0; i < stock::ntxOffsetCount; ++i)
            putUInt16(page + 2 + 2 * i, quint16(stock::ntxFirstSlot + stock::ntxSlotSize * i));
        return qint32((index + 1) * stock::ntxPageSize);
    }

    // Works out the address from the page offset on each call, since pages added in the meantime
    // may have moved m_pages. A null entry writes the slot after a page's last key: it carries
    // just the child offset, with record number 0 and a blank key.
    void putItem(qint32 pageOffset, int slot, qint32 child, const IndexEntry *entry)
    {
        char *item = m_pages.data() + (pageOffset - stock::ntxPageSize) + stock::ntxFirstSlot
            + stock::ntxSlotSize * slot;
        putUInt32(item, quint32(child));
        putUInt32(item + 4, entry ? quint32(entry->recordNumber) : 0);
        if (entry)
            std::memcpy(item + 8, entry->key.data(), entry->key.size());
        else
            std::memset(item + 8, ' ', stock::partNumberLength);
    }

    // Lays out the entries from first to first + count - 1 and returns the offset of the subtree's
    // top page. That page is allocated before its children, so the root always lands at 1024. The
    // count must fit the height, as build() ensures for the root and the sharing below for each
    // child.
    qint32 buildSubtree(qint64 first, qint64 count, int height)
    {
        char *page = nullptr;
        const qint32 offset = newPage(page);
        if (height == 1) {
            Q_ASSERT(count <= stock::ntxMaxKeys);
            putUInt16(page, quint16(count));
            for (int i = 0; i < count; ++i)
                putItem(offset, i, 0, &m_entries[size_t(first + i)]);
            // On a full page this is slot 38, the 39th, which is why the offset table has one
            // entry more than the page has keys.
            putItem(offset, int(count), 0, nullptr);
            return offset;
        }
        // A child subtree holds at most 39^(height-1) - 1 keys; sharing count + 1 "gaps" among the
        // fewest children leaves each more than half of that, so none falls below 19 keys a page.
        const qint64 childCapacity = power(stock::ntxMaxKeys + 1, height - 1);
        // With 1000 keys at height 2, childCapacity is 39 and (1001 + 38) / 39 gives 26 children.
        // 25 keys stay in this page to separate them, and the other 975 are shared as 37 each with
        // 13 left over, so 13 children get 38 keys and 13 get 37.
        const qint64 children
            = std::clamp<qint64>((count + 1 + childCapacity - 1) / childCapacity, 2, stock::ntxMaxKeys + 1);
        const qint64 childKeys = count - (children - 1);
        const qint64 base = childKeys / children;
        const qint64 extra = childKeys % children;
        putUInt16(page, quint16(children - 1));
        qint64 next = first;
        for (qint64 c = 0; c < children; ++c) {
            const qint64 size = base + (c < extra ? 1 : 0);
            const qint32 child = buildSubtree(next, size, height - 1);
            next += size;
            if (c + 1 < children) {
                // The entry right after a child's range becomes the separator in this page, so it
                // sorts after all keys of that child and before those of the next. The slot can be
                // filled only now, as the child's offset is known once it has been built.
                putItem(offset, int(c), child, &m_entries[size_t(next)]);
                ++next;
            } else {
                putItem(offset, int(c), child, nullptr);
            }
        }
        Q_ASSERT(next == first + count);
        return offset;
    }

    const std::vector<IndexEntry> &m_entries;
    QByteArray m_pages;
};

// Root must be an offset in the file, as build() returns it, not a position in pages(). Starting
// from a zeroed page leaves the expression NUL-padded without further work.
QByteArray headerPage(qint32 root)
{
    QByteArray header(stock::ntxPageSize, '\0');
    char *h = header.data();
    putUInt16(h + stock::ntxHeaderSignature, stock::ntxSignature);
    putUInt16(h + stock::ntxHeaderVersion, 1);
    putUInt32(h + stock::ntxHeaderRoot, quint32(root));
    putUInt32(h + stock::ntxHeaderNextFree, 0);
    putUInt16(h + stock::ntxHeaderItemSize, stock::ntxSlotSize);
    putUInt16(h + stock::ntxHeaderKeySize, stock::partNumberLength);
    putUInt16(h + stock::ntxHeaderDecimals, 0);
    putUInt16(h + stock::ntxHeaderMaxItems, stock::ntxMaxKeys);
    putUInt16(h + stock::ntxHeaderHalfPage, halfPage);
    const QByteArray expression("NUMERO");
    std::memcpy(h + stock::ntxHeaderExpression, expression.constData(), size_t(expression.size()));
    h[stock::ntxHeaderUnique] = 0;
    return header;
}

platform::Error corrupt(const QString &message)
{
    return platform::makeError(platform::Error::Code::Corrupt, message);
}

// Returns the entries in record order, still unsorted. The sizes in the header are checked against
// the real file size before they are used for memory or reads.
platform::Result<std::vector<IndexEntry>> readEntries(const dbase::FileLock &dbf)
{
    auto fileSize = dbf.size();
    if (!fileSize)
        return fileSize.error();
    auto header = dbf.readAt(0, 32);
    if (!header)
        return header.error();
    if (header->size() < 32)
        return corrupt(QStringLiteral("STOCK.DBF: short header"));
    // Read as unsigned bytes, because a signed char above 127 would spoil the higher bits when the
    // values are put together, low byte first.
    const auto *h = reinterpret_cast<const uchar *>(header->constData());
    const quint32 count = quint32(h[4]) | quint32(h[5]) << 8 | quint32(h[6]) << 16 | quint32(h[7]) << 24;
    const int headerLength = h[8] | h[9] << 8;
    const int recordLength = h[10] | h[11] << 8;
    // Longer records are accepted, since the loop below steps by the file's own record length.
    if (headerLength < 32 || recordLength < stock::recordLength)
        return corrupt(QStringLiteral("STOCK.DBF: header length %1, record length %2")
                           .arg(headerLength)
                           .arg(recordLength));
    // Record numbers are stored as qint32, hence the upper limit. The product is formed in 64 bits
    // so that it cannot overflow, and bytes after the last record are allowed. The test has to
    // come before reserve(), or a damaged count could ask for a huge block of memory.
    if (count > 0x7fffffffu || qint64(headerLength) + qint64(count) * recordLength > *fileSize)
        return corrupt(QStringLiteral("STOCK.DBF: %1 records announced, fewer stored").arg(count));

    std::vector<IndexEntry> entries;
    entries.reserve(count);
    // Bounds the memory for raw records to about 840 KB a read at 206 bytes each; 10000 records
    // come in as 4096, 4096 and 1808.
    constexpr quint32 chunkRecords = 4096;
    for (quint32 done = 0; done < count;) {
        const quint32 now = std::min(chunkRecords, count - done);
        auto read = dbf.readAt(headerLength + qint64(done) * recordLength, qint64(now) * recordLength);
        if (!read)
            return read.error();
        const QByteArray chunk = std::move(*read);
        if (chunk.size() != qint64(now) * recordLength)
            return platform::makeError(platform::Error::Code::Io, QStringLiteral("short read of STOCK.DBF"));
        for (quint32 i = 0; i < now; ++i) {
            // Deleted records keep their keys, as in the store system's own indexes.
            const char *record = chunk.constData() + qint64(i) * recordLength;
            IndexEntry entry;
            std::memcpy(entry.key.data(), record + stock::partNumberOffset, entry.key.size());
            // Record numbers start at 1: the first record of the second chunk (done = 4096, i = 0)
            // is number 4097.
            entry.recordNumber = qint32(done + i + 1);
            entries.push_back(entry);
        }
        done += now;
    }
    return entries;
}

} // namespace

// The lock object stays in scope until the other overload returns, so it spans the writing of the
// index as well as the reading.
platform::Result<void> buildStockIndex(const QString &stockDbfPath, const QString &ntxPath)
{
    auto dbf = dbase::FileLock::acquire(stockDbfPath, dbase::FileLock::Mode::Shared);
    if (!dbf)
        return dbf.error();
    return buildStockIndex(**dbf, ntxPath);
}

platform::Result<void> buildStockIndex(const dbase::FileLock &stockDbf, const QString &ntxPath)
{
    auto entries = readEntries(stockDbf);
    if (!entries)
        return entries.error();
    std::sort(entries->begin(), entries->end(), entryBefore);

    PageBuilder builder(*entries);
    const qint32 root = builder.build();

    QSaveFile ntx(ntxPath);
    if (!ntx.open(QIODevice::WriteOnly))
        return platform::makeError(
            platform::Error::Code::Io, ntxPath + QStringLiteral(": ") + ntx.errorString());
    const QByteArray header = headerPage(root);
    // The header has to be written first, because the page offsets count from the start of the
    // file.
    if (ntx.write(header) != header.size() || ntx.write(builder.pages()) != builder.pages().size()) {
        ntx.cancelWriting();
        return platform::makeError(platform::Error::Code::Io, ntx.errorString());
    }
    if (!ntx.commit())
        return platform::makeError(
            platform::Error::Code::Io, ntxPath + QStringLiteral(": ") + ntx.errorString());
    return {};
}

} // namespace parts
