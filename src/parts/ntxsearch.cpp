/*
 * Lists the parts whose number begins with a typed prefix, by walking the B-tree in STOCK.NTX and
 * reading the matching records of STOCK.DBF. RechercheNTX opens both files, checks their headers
 * and sets the sizes and the key that LitPageNTX and addPartLine rely on, so those two work only
 * during a search. LitPageNTX calls itself down the tree and hands each match to addPartLine,
 * which sends a text line to the sink. The line limit is passed by reference, so one count runs
 * through all levels and ends the walk.
 */
#include "parts/ntxsearch.h"

#include "dbase/codepage.h"
#include "dbase/filelock.h"
#include "parts/partssink.h"
#include "parts/stocklayout.h"
#include "platform/filenames.h"
#include "platform/lenientnumber.h"

#include <QLoggingCategory>

#include <cstring>

Q_LOGGING_CATEGORY(lcParts, "tornbelle.parts")

namespace parts {

namespace {

// The deepest index a sound file can have long before 2^31 parts; deeper means a damaged file.
constexpr int maxDepth = 32;

// Puts the number together from little-endian bytes, so neither alignment nor the machine's byte
// order matters: 00 04 00 00 gives 1024. Nothing is checked here; the caller must know that four
// bytes exist at the offset.
qint32 readInt32(const QByteArray &bytes, int offset)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + offset;
    return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
}

// The result is signed: FF FF gives -1. Callers that need an unsigned length cast it back.
qint16 readInt16(const QByteArray &bytes, int offset)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + offset;
    return qint16(quint16(p[0]) | quint16(p[1]) << 8);
}

// Byte-wise comparison by character code; a shorter text that is a prefix of the other is smaller.
int compareKeys(const QByteArray &a, const QByteArray &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    // memcmp compares unsigned bytes, so code-page characters above 127 sort after ASCII. When the
    // common part is equal the length decides: "AB" comes before "ABC".
    const int c = common > 0 ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Logs the damage and makes the error in one step, so a caller can return it directly whatever its
// Result holds.
platform::Error damaged(const QString &message)
{
    qCWarning(lcParts) << "damaged parts index or file:" << message;
    return platform::makeError(platform::Error::Code::Corrupt, message);
}

platform::Result<std::unique_ptr<dbase::FileLock>> openForReading(
    const QString &directory, const QString &name)
{
    auto file
        = dbase::FileLock::acquire(platform::pathNoCase(directory, name), dbase::FileLock::Mode::Shared);
    if (!file)
        qCDebug(lcParts) << "cannot open" << name << file.error().message;
    return file;
}

} // namespace

NtxSearch::NtxSearch(QString prgDirectory, PartsSink &sink, StringLookup strings)
    : m_prgDirectory(std::move(prgDirectory))
    , m_sink(sink)
    , m_strings(std::move(strings))
{
}

NtxSearch::~NtxSearch() = default;

QString NtxSearch::columnHeaderLine(const StringLookup &strings)
{
    // Pads or cuts each heading to its column width. The widths have to agree with the field
    // lengths partLine uses, or the headings no longer stand above their columns.
    const auto piece = [](const QString &text, int width) { return text.leftJustified(width, u' ', true); };
    const QString price = strings(56);
    return piece(strings(55), 15) + piece(QStringLiteral("DESCRIPTION"), 33)
        + piece(price + QStringLiteral("-1"), 9) + piece(price + QStringLiteral("-2"), 9)
        + piece(price + QStringLiteral("-3"), 9) + piece(price + QStringLiteral("-4"), 9)
        + piece(strings(57), 7) + QStringLiteral(" FAM ");
}

QString NtxSearch::partLine(const QByteArray &recordAfterFlag)
{
    // Indexes are record bytes; the buffer starts at record byte 1.
    const auto field
        = [&](int offset, int length) { return QByteArrayView(recordAfterFlag).sliced(offset - 1, length); };
    // The fields are joined as raw bytes with their padding, which keeps the columns aligned, and
    // are decoded together at the end.
    QByteArray line;
    line.reserve(stock::recordLength);
    line += field(stock::partNumberOffset, stock::partNumberLength);
    line += field(stock::descriptionOffset, stock::descriptionLength);
    // The four prices lie side by side in the record, so one slice takes them all.
    line += field(stock::pricesOffset, 4 * stock::priceLength);
    line += field(stock::costOffset, stock::costLength);
    QByteArray family = field(stock::familyOffset, stock::familyLength).toByteArray();
    while (family.startsWith(' '))
        family.remove(0, 1);
    while (family.endsWith(' '))
        family.chop(1);
    return stock::decodeText(line) + u' ' + stock::decodeText(family);
}

platform::Result<void> NtxSearch::RechercheNTX(const QString &strNumero, qint32 &lngMax)
{
    m_statistics = {};
    // Pages remembered from an earlier search would otherwise be reported as reached twice.
    m_visited.clear();
    // Closes STOCK.DBF, then STOCK.NTX, also when the search fails.
    const auto closeBoth = [this] {
        m_dbf.reset();
        m_ntx.reset();
    };

    // An unmapped drive gives no folder: never fall back on the current one.
    if (m_prgDirectory.isEmpty())
        return platform::makeError(
            platform::Error::Code::NotFound, QStringLiteral("no folder for the parts file"));
    auto ntx = openForReading(m_prgDirectory, QStringLiteral("STOCK.NTX"));
    if (!ntx)
        return ntx.error();
    m_ntx = std::move(*ntx);
    auto dbf = openForReading(m_prgDirectory, QStringLiteral("STOCK.DBF"));
    if (!dbf) {
        closeBoth();
        return dbf.error();
    }
    m_dbf = std::move(*dbf);
    auto ntxSize = m_ntx->size();
    auto dbfSize = m_dbf->size();
    auto ntxHeader = m_ntx->readAt(0, 8);
    auto dbfHeader = m_dbf->readAt(0, 32);
    if (!ntxSize || !dbfSize || !ntxHeader || !dbfHeader) {
        closeBoth();
        return platform::makeError(platform::Error::Code::Io, QStringLiteral("cannot read the parts file"));
    }
    m_ntxSize = *ntxSize;
    m_dbfSize = *dbfSize;
    // A read near the end of a file can succeed with fewer bytes than asked for, and the number
    // readers below do not check bounds.
    if (ntxHeader->size() < 8 || dbfHeader->size() < 32) {
        closeBoth();
        return damaged(QStringLiteral("short header"));
    }
    const qint32 root = readInt32(*ntxHeader, stock::ntxHeaderRoot);
    // These lengths are unsigned: 40000 comes back from readInt16 as -25536, and the cast restores
    // it.
    m_headerLength = quint16(readInt16(*dbfHeader, 8));
    m_recordLength = quint16(readInt16(*dbfHeader, 10));
    // Longer records are accepted, since addPartLine steps by the length in the header but reads
    // only the part it knows.
    if (m_headerLength < 32 || m_recordLength < stock::recordLength) {
        closeBoth();
        return damaged(QStringLiteral("STOCK.DBF header: header length %1, record length %2")
                           .arg(m_headerLength)
                           .arg(m_recordLength));
    }

    // Upper-cased character by character, so the key keeps its length.
    QString upper = strNumero;
    for (QChar &c : upper)
        c = c.toUpper();
    auto key = dbase::encodeText(upper);
    glNtxRecPos = 0;

    // The headings go out before any match is looked for, so a search that finds nothing still
    // shows them, while a file that cannot be opened adds no line.
    m_sink.addLine(columnHeaderLine(m_strings));
    if (!key) {
        // A character the parts file cannot hold: no part number begins with this prefix.
        closeBoth();
        return {};
    }
    gsNtxKey = *key;
    // The result is kept so that both files are closed before it is returned. Lines already sent
    // to the sink stay there even if the walk fails.
    auto walked = LitPageNTX(root, lngMax, 0);
    closeBoth();
    return walked;
}

// Walks one page in key order. The child page of a slot holds the keys that sort before that
// slot's own key, and one extra slot after the last key leads to the greater ones. For the prefix
// "AB", a key "AA1" is passed over, "AB1" has its child walked and is then listed, and "AC1" sends
// the walk into its child for the last time.
platform::Result<void> NtxSearch::LitPageNTX(qint32 lngPage, qint32 &lngMax, int depth)
{
    // The header takes up the first page, so no tree page starts before the second. The sum is
    // made in 64 bits because an offset near the 32-bit limit would overflow.
    if (lngPage < stock::ntxPageSize || lngPage % stock::ntxPageSize != 0
        || qint64(lngPage) + stock::ntxPageSize > m_ntxSize)
        return damaged(QStringLiteral("STOCK.NTX: no page at offset %1").arg(lngPage));
    // In a sound tree each page has one parent. Without this test a damaged file could list parts
    // twice or lead the walk round in a circle.
    if (m_visited.contains(lngPage))
        return damaged(QStringLiteral("STOCK.NTX: page %1 is reached twice").arg(lngPage));
    if (depth >= maxDepth)
        return damaged(QStringLiteral("STOCK.NTX: deeper than %1 levels").arg(maxDepth));
    m_visited.insert(lngPage);

    // The last page of the file holds fewer than the bytes taken; only slots wholly read are used.
    auto read = m_ntx->readAt(lngPage, stock::ntxPageRead);
    if (!read)
        return read.error();
    const QByteArray page = std::move(*read);
    ++m_statistics.pagesRead;
    if (page.size() < stock::ntxPageSize)
        return damaged(QStringLiteral("STOCK.NTX: truncated page at %1").arg(lngPage));
    if (lngMax <= 0)
        return {};

    // A count above 32767 reads as negative and is refused with the ones that are too large.
    const int count = readInt16(page, 0);
    if (count < 0 || count > stock::ntxMaxKeys)
        return damaged(QStringLiteral("STOCK.NTX: page at %1 holds %2 keys").arg(lngPage).arg(count));

    // The table of 2-byte offsets after the count gives the key order, whatever the order of the
    // slots in the page; position 3 is read at byte 8. The range check makes sure the whole slot
    // lies within the bytes read before anything is taken from it.
    const auto slotOf = [&](int position) -> platform::Result<int> {
        const int offset = readInt16(page, 2 + 2 * position);
        const qint64 slot
            = platform::roundHalfEven((offset - stock::ntxFirstSlot) / double(stock::ntxSlotSize));
        if (slot < 0 || slot >= stock::ntxReadSlots
            || stock::ntxFirstSlot + stock::ntxSlotSize * (slot + 1) > page.size())
            return damaged(QStringLiteral("STOCK.NTX: page at %1 names slot %2").arg(lngPage).arg(slot));
        return int(slot);
    };
    const auto slotStart = [](int slot) { return stock::ntxFirstSlot + stock::ntxSlotSize * slot; };

    for (int i = 0; i < count; ++i) {
        if (lngMax <= 0)
            return {};
        auto slot = slotOf(i);
        if (!slot)
            return slot.error();
        glNtxItem = *slot;
        const int start = slotStart(glNtxItem);
        // A slot holds the child page in bytes 0 to 3, the record number in bytes 4 to 7 and the
        // key from byte 8; a child of 0 means there is none.
        const qint32 child = readInt32(page, start);
        const QByteArray key = page.mid(start + 8, stock::partNumberLength);
        // Only as many bytes as were typed are compared, so "AB123" equals the prefix "AB". An
        // empty prefix equals every key.
        gsNtxPrefix = key.left(gsNtxKey.size());
        const int order = compareKeys(gsNtxPrefix, gsNtxKey);
        // Later keys on this page are greater still, so any matches left can only be in this child
        // and the walk need not come back. Without a child the loop runs on but adds nothing.
        if (order > 0 && child != 0) {
            return LitPageNTX(child, lngMax, depth + 1);
        } else if (order == 0) {
            // The recursion reuses glNtxItem, so this page keeps its own record number.
            const qint32 recordNumber = readInt32(page, start + 4);
            if (child == 0) {
                if (auto added = addPartLine(recordNumber); !added)
                    return added;
                --lngMax;
                if (lngMax <= 0)
                    return {};
            } else {
                // The child's keys sort before this one, so they are listed first to keep the list
                // in order. They may use up the limit, which is why it is tested again before this
                // record is added.
                if (auto walked = LitPageNTX(child, lngMax, depth + 1); !walked)
                    return walked;
                if (lngMax <= 0)
                    return {};
                if (auto added = addPartLine(recordNumber); !added)
                    return added;
                --lngMax;
            }
        }
    }

    // The extra slot has no key of its own, only a child with the keys after the last one. An
    // empty page comes straight here.
    auto slot = slotOf(count);
    if (!slot)
        return slot.error();
    glNtxItem = *slot;
    const qint32 child = readInt32(page, slotStart(glNtxItem));
    if (child != 0)
        return LitPageNTX(child, lngMax, depth + 1);
    return {};
}

platform::Result<void> NtxSearch::addPartLine(qint32 recordNumber)
{
    if (recordNumber < 1)
        return damaged(QStringLiteral("STOCK.NTX: record number %1").arg(recordNumber));
    // Record numbers start at 1: with a header of 322 bytes and records of 200, record 3 starts at
    // 2 * 200 + 322 = 722. The cast comes before the multiplication, so a large file does not
    // overflow an int.
    glNtxRecPos = qint64(recordNumber - 1) * m_recordLength + m_headerLength;
    if (glNtxRecPos + stock::recordLength > m_dbfSize)
        return damaged(
            QStringLiteral("STOCK.NTX: record %1 lies past the end of STOCK.DBF").arg(recordNumber));
    // Skips the deleted flag in byte 0, so the buffer starts at record byte 1 as partLine expects.
    auto read = m_dbf->readAt(glNtxRecPos + 1, stock::recordLength - 1);
    if (!read)
        return read.error();
    gStockRec = std::move(*read);
    ++m_statistics.recordsRead;
    // partLine slices at fixed offsets and needs the full length, so a short read must stop here.
    if (gStockRec.size() != stock::recordLength - 1)
        return platform::makeError(platform::Error::Code::Io, QStringLiteral("short read of STOCK.DBF"));
    m_sink.addLine(partLine(gStockRec));
    return {};
}

} // namespace parts
