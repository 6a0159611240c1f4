#include "dbase/table.h"

#include "dbase/codepage.h"
#include "dbase/fielddecode_p.h"
#include "dbase/filelock.h"
#include "platform/filenames.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>
#include <QVarLengthArray>
#include <QtAlgorithms>

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>

Q_LOGGING_CATEGORY(lcDbase, "tornbelle.dbase")

namespace dbase {

using platform::Error;
using platform::makeError;

namespace {

// Table header (32 bytes): byte 0 version; 1-3 date of last change (year - 1900, month, day);
// 4-7 record count; 8-9 header length; 10-11 record length (little-endian); 29 language driver.
// Then one 32-byte descriptor per field: 0-10 name (NUL-padded), 11 type, 16 length, 17 decimals;
// then 0x0D. Records follow: a deleted flag ('*' deleted, ' ' live), then the fields; 0x1A ends the file.
constexpr int fileHeaderSize = 32;
constexpr int descriptorSize = 32;
constexpr char headerEnd = 0x0D;
constexpr char endOfFile = 0x1A;
constexpr int memoFieldWidth = 10;
constexpr int defaultMemoBlockSize = 512;
constexpr quint8 languageDriverWindowsAnsi = 0x03;

// Memo file: header block with the next free block at 0-3 (little-endian), the version at 16 (3 for
// dBASE III) and, for dBASE IV, the block size at 20-21. A dBASE III memo is text ended by 0x1A 0x1A
// in 512-byte blocks; a dBASE IV memo starts with FF FF 08 00 and its length, header included.
constexpr char memoFourSignature[4] = { '\xFF', '\xFF', '\x08', '\x00' };

quint32 readLittle32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 readLittle16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | u[1] << 8);
}

void writeLittle32(char *p, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((value >> (8 * i)) & 0xFF);
}

void writeLittle16(char *p, quint16 value)
{
    p[0] = char(value & 0xFF);
    p[1] = char(value >> 8);
}

// The local date as the header holds it. Asked of the system at most once a minute: a write
// that asked every time would look up the time zone on each row.
QByteArray todayStamp()
{
    thread_local qint64 minute = -1;
    thread_local QByteArray stamp;
    const qint64 now = qint64(std::time(nullptr)) / 60;
    if (now != minute) {
        const QDate today = QDate::currentDate();
        stamp = QByteArray(3, '\0');
        stamp[0] = char(qBound(0, today.year() - 1900, 255));
        stamp[1] = char(today.month());
        stamp[2] = char(today.day());
        minute = now;
    }
    return stamp;
}

// The version bytes dBASE III to 7 and the tools the store's tables pass through write: the level
// in the low bits, 0x80 with a memo file, 0x08 (with 0x80) for a memo file in the dBASE IV layout,
// 0x40 for an SQL table; and the FoxPro forms (0x30-0x32, 0xF5, 0xFB) whose fields are dBASE's.
bool knownVersion(quint8 version)
{
    switch (version) {
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x07:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x7B:
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x87:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xF5:
    case 0xFB:
        return true;
    default:
        return false;
    }
}

// Only dBASE III's memo files (version 0x83, or 0x03 with memo fields) lack the dBASE IV layout.
bool memoFourFormat(quint8 version)
{
    return (version & 0x0F) != 0x03;
}

// Memo block number: ASCII digits, blank-padded (dBASE); 4 binary bytes in a 4-wide field.
bool readMemoBlock(const char *bytes, int length, quint32 *block)
{
    if (length == 4) {
        *block = readLittle32(bytes);
        return true;
    }
    quint64 value = 0;
    int i = 0;
    while (i < length && (bytes[i] == ' ' || bytes[i] == '\0'))
        ++i;
    for (; i < length && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        value = value * 10 + quint64(bytes[i] - '0');
        if (value > 0xFFFFFFFFu)
            return false;
    }
    while (i < length && (bytes[i] == ' ' || bytes[i] == '\0'))
        ++i;
    if (i != length)
        return false;
    *block = quint32(value);
    return true;
}

// The bytes of a memo field pointing at `block` (0: no text), as readMemoBlock reads them back;
// empty when the number does not fit the field.
QByteArray memoBlockField(quint32 block, int width)
{
    if (width == 4) {
        QByteArray binary(4, '\0');
        writeLittle32(binary.data(), block);
        return binary;
    }
    if (block == 0)
        return QByteArray(width, ' ');
    const QByteArray digits = QByteArray::number(block);
    return digits.size() > width ? QByteArray() : digits.rightJustified(width, ' ');
}

std::optional<double> parseNumberText(const QString &text, bool *ok)
{
    const QString trimmed = text.trimmed();
    *ok = true;
    if (trimmed.isEmpty())
        return std::nullopt;
    const QByteArray latin = trimmed.toLatin1();
    double number = 0;
    if (readNumber(latin.constData(), int(latin.size()), &number) != NumberText::Number) {
        *ok = false;
        return std::nullopt;
    }
    return number;
}

Error fieldError(const FieldInfo &field, const QString &what)
{
    return makeError(Error::Code::Invalid, QStringLiteral("field %1: %2").arg(field.name, what));
}

// Appends memo texts to a memo file image or file in the dBASE IV layout (or dBASE III when the
// file has it), always at the next free block; blocks of replaced texts are not reused.
class MemoBlocks
{
public:
    MemoBlocks(int blockSize, bool fourFormat)
        : m_blockSize(blockSize)
        , m_fourFormat(fourFormat)
    {
    }

    static QByteArray header(quint32 nextFree, int blockSize, bool fourFormat)
    {
        QByteArray block(blockSize, '\0');
        writeLittle32(block.data(), nextFree);
        if (fourFormat)
            writeLittle16(block.data() + 20, quint16(blockSize));
        else
            block[16] = 0x03;
        return block;
    }

    // The blocks holding one text, padded to whole blocks.
    QByteArray blocks(const QByteArray &text) const
    {
        QByteArray bytes;
        if (m_fourFormat) {
            bytes.append(memoFourSignature, 4);
            QByteArray length(4, '\0');
            writeLittle32(length.data(), quint32(text.size() + 8));
            bytes.append(length);
            bytes.append(text);
            bytes.append("\x1F\x1F", 2);
        } else {
            bytes.append(text);
            bytes.append("\x1A\x1A", 2);
        }
        const qsizetype padded = (bytes.size() + m_blockSize - 1) / m_blockSize * m_blockSize;
        bytes.append(QByteArray(padded - bytes.size(), '\0'));
        return bytes;
    }

    int blockSize() const { return m_blockSize; }

private:
    int m_blockSize;
    bool m_fourFormat;
};

} // namespace

class MemoAppender
{
public:
    virtual ~MemoAppender() = default;
    virtual platform::Result<quint32> append(const QByteArray &text) = 0;
};

namespace {

// Appends to a memo image held in memory (a table being built).
class MemoImageAppender final : public MemoAppender
{
public:
    explicit MemoImageAppender(QByteArray *image)
        : m_image(image)
    {
    }
    platform::Result<quint32> append(const QByteArray &text) override
    {
        const MemoBlocks blocks(defaultMemoBlockSize, true);
        if (m_image->isEmpty())
            *m_image = MemoBlocks::header(1, defaultMemoBlockSize, true);
        const quint32 block = quint32(m_image->size() / defaultMemoBlockSize);
        m_image->append(blocks.blocks(text));
        writeLittle32(m_image->data(), quint32(m_image->size() / defaultMemoBlockSize));
        return block;
    }

private:
    QByteArray *m_image;
};

// Appends to a table's memo file on disk, under its exclusive lock, and to the snapshot's copy.
class MemoFileAppender final : public MemoAppender
{
public:
    MemoFileAppender(QString path, int blockSize, bool fourFormat, QByteArray *snapshot)
        : m_path(std::move(path))
        , m_blocks(blockSize, fourFormat)
        , m_fourFormat(fourFormat)
        , m_snapshot(snapshot)
    {
    }

    platform::Result<quint32> append(const QByteArray &text) override
    {
        if (!QFileInfo::exists(m_path)) {
            QSaveFile file(m_path);
            if (!file.open(QIODevice::WriteOnly)
                || file.write(MemoBlocks::header(1, m_blocks.blockSize(), m_fourFormat)) < 0
                || !file.commit())
                return makeError(Error::Code::Io, QStringLiteral("cannot create %1").arg(m_path));
        }
        auto lock = FileLock::acquire(m_path, FileLock::Mode::Exclusive);
        if (!lock)
            return lock.error();
        const auto size = (*lock)->size();
        if (!size)
            return size.error();
        const auto header = (*lock)->readAt(0, 4);
        if (!header)
            return header.error();
        quint32 next = header->size() == 4 ? readLittle32(header->constData()) : 1;
        const qint64 blockSize = m_blocks.blockSize();
        const qint64 end = (*size + blockSize - 1) / blockSize;
        if (qint64(next) < end || next == 0)
            next = quint32(qMax<qint64>(end, 1));
        const QByteArray bytes = m_blocks.blocks(text);
        const qint64 offset = qint64(next) * blockSize;
        if (auto written = (*lock)->writeAt(offset, bytes); !written)
            return written.error();
        QByteArray nextFree(4, '\0');
        writeLittle32(nextFree.data(), quint32(next + bytes.size() / blockSize));
        if (auto written = (*lock)->writeAt(0, nextFree); !written)
            return written.error();
        if (m_snapshot->size() < offset)
            m_snapshot->append(QByteArray(offset - m_snapshot->size(), '\0'));
        m_snapshot->truncate(offset);
        m_snapshot->append(bytes);
        return next;
    }

private:
    QString m_path;
    MemoBlocks m_blocks;
    bool m_fourFormat;
    QByteArray *m_snapshot;
};

} // namespace

namespace {

// `value` with `places` decimals, its exact binary value rounded to the nearest; a value exactly
// half-way is rounded away from zero (0.125 to 2 places is "0.13"), as the store's programs and
// Qt's own formatting do, where printf and std::to_chars would round it to even.
QByteArray fixedDecimals(double value, int places)
{
    char digits[512];
    if (places <= 64) {
        // Half-way at `places` decimals means value * 10^places ends in exactly .5: with value =
        // m * 2^k, m odd, that product is m * 5^places * 2^(places + k), so places + k == -1.
        int exponent = 0;
        const double mantissa = std::frexp(std::fabs(value), &exponent);
        auto bits = quint64(std::ldexp(mantissa, 53));
        int k = exponent - 53;
        if (bits != 0) {
            const int zeros = qCountTrailingZeroBits(bits);
            bits >>= zeros;
            k += zeros;
        }
        const bool halfWay = bits != 0 && places + k == -1;
        const double rounded = halfWay ? std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL) : value;
        const auto written
            = std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, places);
        if (written.ec == std::errc())
            return QByteArray(digits, written.ptr - digits);
    }
    return QByteArray::number(value, 'f', places);
}

} // namespace

platform::Result<QByteArray> formatNumeric(std::optional<double> value, int width, int decimals)
{
    if (!value)
        return QByteArray(width, ' ');
    if (!std::isfinite(*value))
        return makeError(
            Error::Code::Invalid, QStringLiteral("a number that is not finite cannot be stored"));
    QByteArray text = fixedDecimals(*value, qMax(0, decimals));
    if (text.startsWith('-') && text.count('0') + text.count('.') == text.size() - 1)
        text.remove(0, 1); // no "-0.00"
    if (text.size() > width)
        return makeError(Error::Code::Invalid,
            QStringLiteral("%1 does not fit a numeric field of width %2.%3")
                .arg(QString::fromLatin1(text))
                .arg(width)
                .arg(decimals));
    return text.rightJustified(width, ' ');
}

platform::Result<QByteArray> encodeField(const FieldInfo &field, const Value &value)
{
    switch (field.type) {
    case 'C': {
        if (value.isNull())
            return QByteArray(field.length, ' ');
        auto bytes = encodeText(value.toString());
        if (!bytes)
            return fieldError(field, bytes.error().message);
        if (bytes->size() > field.length)
            return fieldError(field,
                QStringLiteral("a text of %1 characters does not fit its width of %2")
                    .arg(bytes->size())
                    .arg(field.length));
        return bytes->leftJustified(field.length, ' ');
    }
    case 'N':
    case 'F': {
        std::optional<double> number;
        switch (value.type()) {
        case Value::Type::Null:
            break;
        case Value::Type::Text: {
            bool ok = false;
            number = parseNumberText(value.toString(), &ok);
            if (!ok)
                return fieldError(field, QStringLiteral("\"%1\" is not a number").arg(value.toString()));
            break;
        }
        case Value::Type::Number:
        case Value::Type::Logical:
            number = value.toDouble();
            break;
        case Value::Type::Date:
            return fieldError(field, QStringLiteral("a date cannot be stored in a numeric field"));
        }
        auto bytes = formatNumeric(number, field.length, field.decimals);
        if (!bytes)
            return fieldError(field, bytes.error().message);
        return bytes;
    }
    case 'L': {
        switch (value.type()) {
        case Value::Type::Null:
            return QByteArray(field.length, ' ');
        case Value::Type::Logical:
        case Value::Type::Number:
            return QByteArray(1, value.toBool() ? 'T' : 'F').leftJustified(field.length, ' ');
        case Value::Type::Text: {
            const QString text = value.toString().trimmed().toUpper();
            if (text.isEmpty())
                return QByteArray(field.length, ' ');
            if (text == QLatin1String("TRUE") || text == QLatin1String("T") || text == QLatin1String("Y")
                || text == QLatin1String("-1") || text == QLatin1String("1"))
                return QByteArray(1, 'T').leftJustified(field.length, ' ');
            if (text == QLatin1String("FALSE") || text == QLatin1String("F") || text == QLatin1String("N")
                || text == QLatin1String("0"))
                return QByteArray(1, 'F').leftJustified(field.length, ' ');
            return fieldError(field, QStringLiteral("\"%1\" is not a logical value").arg(value.toString()));
        }
        case Value::Type::Date:
            return fieldError(field, QStringLiteral("a date cannot be stored in a logical field"));
        }
        break;
    }
    case 'D': {
        QDate date;
        switch (value.type()) {
        case Value::Type::Null:
            return QByteArray(field.length, ' ');
        case Value::Type::Date:
            date = value.toDate();
            break;
        case Value::Type::Text:
            if (value.toString().trimmed().isEmpty())
                return QByteArray(field.length, ' ');
            date = value.toDate();
            if (!date.isValid())
                return fieldError(field, QStringLiteral("\"%1\" is not a date").arg(value.toString()));
            break;
        case Value::Type::Number:
        case Value::Type::Logical:
            return fieldError(field, QStringLiteral("only a date can be stored in a date field"));
        }
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            return fieldError(field, QStringLiteral("the date cannot be stored"));
        return date.toString(QStringLiteral("yyyyMMdd")).toLatin1().leftJustified(field.length, ' ');
    }
    default:
        break;
    }
    return fieldError(
        field, QStringLiteral("a field of type %1 is not written this way").arg(QLatin1Char(field.type)));
}

Value decodeField(const FieldInfo &field, const char *bytes)
{
    return decodeStoredField(StoredField(field, 0), bytes);
}

platform::Result<void> checkFieldDefinition(const FieldInfo &field)
{
    const QString &name = field.name;
    if (name.isEmpty() || name.size() > 10)
        return makeError(
            Error::Code::Invalid, QStringLiteral("field name \"%1\" must have 1 to 10 characters").arg(name));
    for (const QChar c : name) {
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_'))))
            return makeError(Error::Code::Invalid,
                QStringLiteral("field name \"%1\" has a character dBASE does not allow").arg(name));
    }
    if (!name.at(0).isLetter())
        return makeError(
            Error::Code::Invalid, QStringLiteral("field name \"%1\" must begin with a letter").arg(name));
    bool ok = true;
    switch (field.type) {
    case 'C':
        ok = field.length >= 1 && field.length <= 254 && field.decimals == 0;
        break;
    case 'N':
    case 'F':
        ok = field.length >= 1 && field.length <= 20 && field.decimals >= 0
            && (field.decimals == 0 || field.decimals <= field.length - 2);
        break;
    case 'L':
        ok = field.length == 1 && field.decimals == 0;
        break;
    case 'D':
        ok = field.length == 8 && field.decimals == 0;
        break;
    case 'M':
        ok = field.length == memoFieldWidth && field.decimals == 0;
        break;
    default:
        return makeError(Error::Code::Unsupported,
            QStringLiteral("field %1: type '%2' is not a dBASE IV type")
                .arg(name, QString(QLatin1Char(field.type))));
    }
    if (!ok)
        return makeError(Error::Code::Invalid,
            QStringLiteral("field %1: width %2.%3 is not allowed for type %4")
                .arg(name)
                .arg(field.length)
                .arg(field.decimals)
                .arg(QLatin1Char(field.type)));
    return {};
}

QString memoPathFor(const QString &tablePath, bool mustExist)
{
    const QFileInfo info(tablePath);
    const QString base = info.completeBaseName();
    const QString found = platform::findNoCase(info.path(), base + QLatin1String(".DBT"));
    if (!found.isEmpty() || mustExist)
        return found;
    const bool lower = !info.suffix().isEmpty() && info.suffix().at(0).isLower();
    return info.dir().filePath(base + (lower ? QLatin1String(".dbt") : QLatin1String(".DBT")));
}

namespace {

// A table of many megabytes read into fresh memory spends much of its time on page faults, one
// per 4 KB; large pages, where the system offers them, need one per 2 MB.
void adviseLargePages(char *bytes, qint64 length)
{
#ifdef MADV_HUGEPAGE
    constexpr quintptr largePage = 2 * 1024 * 1024;
    const quintptr begin = (quintptr(bytes) + largePage - 1) & ~(largePage - 1);
    const quintptr end = (quintptr(bytes) + quintptr(length)) & ~(largePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(bytes);
    Q_UNUSED(length);
#endif
}

// Reads `length` bytes from the file's start into `buffer`, a large table in a few spans side by
// side: most of a big read is the copy out of the page cache and the faults on fresh memory, and
// those run in parallel. The count of bytes read from the start without a gap; fewer than `length`
// when the file shrank meanwhile.
platform::Result<qint64> readSpread(const FileLock &file, char *buffer, qint64 length)
{
    constexpr qint64 spanAlignment = 2 * 1024 * 1024; // a large page: no two readers fault on one
    constexpr qint64 leastSpan = 4 * 1024 * 1024;
    constexpr int mostSpans = 4;
    const int spans = int(qBound(qint64(1), length / leastSpan, qint64(mostSpans)));
    if (spans == 1)
        return file.readInto(0, buffer, length);

    struct Span
    {
        qint64 begin = 0;
        qint64 end = 0;
        std::optional<platform::Result<qint64>> read;
    };
    std::vector<Span> parts(static_cast<size_t>(spans));
    const quintptr base = quintptr(buffer);
    for (int i = 0; i < spans; ++i) {
        Span &span = parts[size_t(i)];
        span.begin = i == 0 ? 0 : parts[size_t(i) - 1].end;
        if (i == spans - 1) {
            span.end = length;
        } else {
            // Each span ends on a large page of the buffer.
            const quintptr cut = base + quintptr(length / spans * (i + 1));
            span.end = qint64((cut & ~quintptr(spanAlignment - 1)) - base);
            span.end = qMax(span.end, span.begin);
        }
    }
    auto readSpan = [&file, buffer](Span &span) {
        span.read = file.readInto(span.begin, buffer + span.begin, span.end - span.begin);
    };
    // The first span is read here; the others by helpers, or here too when none can be started.
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(spans) - 1);
    for (int i = 1; i < spans; ++i) {
        try {
            helpers.emplace_back(readSpan, std::ref(parts[size_t(i)]));
        } catch (const std::system_error &) {
            break;
        }
    }
    readSpan(parts[0]);
    for (std::thread &helper : helpers)
        helper.join();
    for (size_t i = helpers.size() + 1; i < parts.size(); ++i)
        readSpan(parts[i]);

    // As one read from the start would have it: an error counts unless the file ended before it.
    qint64 done = 0;
    for (const Span &span : parts) {
        if (!*span.read)
            return span.read->error();
        done = span.begin + **span.read;
        if (done < span.end)
            break; // the file ends here: what a later span read lies past a gap
    }
    return done;
}

} // namespace

platform::Result<QByteArray> readCountedRecords(const FileLock &file)
{
    const auto size = file.size();
    if (!size)
        return size.error();
    const auto header = file.readAt(0, fileHeaderSize);
    if (!header)
        return header.error();
    if (header->size() < fileHeaderSize)
        return *header; // too short to be a table: parse() says so
    const quint32 count = readLittle32(header->constData() + 4);
    const qint64 headerLength = readLittle16(header->constData() + 8);
    const qint64 recordLength = readLittle16(header->constData() + 10);
    const qint64 wanted = headerLength + qint64(count) * recordLength;
    if (wanted > *size)
        return makeError(Error::Code::Corrupt,
            QStringLiteral("%1 is shorter than its header says: %2 records of %3 bytes need %4 bytes, "
                           "the file has %5")
                .arg(file.path())
                .arg(count)
                .arg(recordLength)
                .arg(wanted)
                .arg(*size));
    QByteArray bytes(wanted, Qt::Uninitialized);
    adviseLargePages(bytes.data(), wanted);
    const auto read = readSpread(file, bytes.data(), wanted);
    if (!read)
        return read.error();
    bytes.truncate(*read);
    return bytes;
}

platform::Result<QByteArray> readMemoFile(const QString &tablePath)
{
    const QString memoPath = memoPathFor(tablePath, true);
    if (memoPath.isEmpty())
        return QByteArray();
    auto lock = FileLock::acquire(memoPath, FileLock::Mode::Shared);
    if (!lock)
        return lock.error();
    return (*lock)->readAll();
}

platform::Result<std::shared_ptr<Table>> Table::open(const QString &path)
{
    QByteArray dbf;
    QByteArray dbt;
    {
        // The table stays locked while its memo file is read, so both come from one moment.
        auto lock = FileLock::acquire(path, FileLock::Mode::Shared);
        if (!lock)
            return lock.error();
        auto records = readCountedRecords(**lock);
        if (!records)
            return records.error();
        dbf = std::move(*records);
        auto memo = readMemoFile(path);
        if (!memo)
            return memo.error();
        dbt = std::move(*memo);
    }
    return parse(std::move(dbf), std::move(dbt), path);
}

platform::Result<std::shared_ptr<Table>> Table::parse(QByteArray dbf, QByteArray memo, const QString &path)
{
    const QString name = path.isEmpty() ? QStringLiteral("table") : path;
    auto corrupt = [&name](const QString &what) {
        return makeError(Error::Code::Corrupt, QStringLiteral("%1: %2").arg(name, what));
    };
    if (dbf.size() < fileHeaderSize + 1)
        return corrupt(QStringLiteral("the header is truncated"));
    const char *bytes = dbf.constData();
    std::shared_ptr<Table> table(new Table);
    table->m_path = path;
    table->m_version = quint8(bytes[0]);
    if (!knownVersion(table->m_version))
        return makeError(Error::Code::Unsupported,
            QStringLiteral("%1: version byte 0x%2 is not a dBASE III or IV table")
                .arg(name)
                .arg(table->m_version, 2, 16, QLatin1Char('0')));
    const quint32 recordCount = readLittle32(bytes + 4);
    table->m_headerLength = readLittle16(bytes + 8);
    table->m_recordLength = readLittle16(bytes + 10);
    if (table->m_headerLength < fileHeaderSize + 1 || table->m_headerLength > dbf.size())
        return corrupt(QStringLiteral("header length %1 does not fit the file").arg(table->m_headerLength));
    int offset = 1;
    int position = fileHeaderSize;
    QSet<QString> names;
    for (;; position += descriptorSize) {
        if (position >= table->m_headerLength)
            return corrupt(QStringLiteral("the field descriptors run past the header"));
        if (bytes[position] == headerEnd)
            break;
        if (position + descriptorSize > table->m_headerLength)
            return corrupt(QStringLiteral("the field descriptors run past the header"));
        const char *descriptor = bytes + position;
        int nameLength = 0;
        while (nameLength < 11 && descriptor[nameLength] != '\0')
            ++nameLength;
        FieldInfo field;
        field.name = decodeText(descriptor, nameLength).trimmed().toUpper();
        field.type = char(QChar::toUpper(char32_t(uchar(descriptor[11]))));
        field.length = uchar(descriptor[16]);
        field.decimals = uchar(descriptor[17]);
        switch (field.type) {
        case 'C':
        case 'N':
        case 'F':
        case 'L':
        case 'M':
            break;
        case 'D':
            if (field.length < 8)
                return corrupt(
                    QStringLiteral("date field %1 is %2 bytes wide").arg(field.name).arg(field.length));
            break;
        default: {
            const uchar letter = uchar(descriptor[11]);
            const QString type = letter > 0x20 && letter < 0x7F
                ? QStringLiteral("'%1'").arg(QLatin1Char(char(letter)))
                : QStringLiteral("0x%1").arg(letter, 2, 16, QLatin1Char('0'));
            return makeError(Error::Code::Unsupported,
                QStringLiteral("%1: field %2 has type %3, not a dBASE IV type").arg(name, field.name, type));
        }
        }
        if (field.name.isEmpty() || field.length == 0)
            return corrupt(
                QStringLiteral("field %1 has no name or no width").arg(table->m_fields.size() + 1));
        if (names.contains(field.name))
            return corrupt(QStringLiteral("field %1 appears twice").arg(field.name));
        names.insert(field.name);
        table->m_offsets.push_back(offset);
        offset += field.length;
        table->m_fields.push_back(field);
    }
    if (table->m_fields.empty())
        return corrupt(QStringLiteral("the table has no fields"));
    if (offset > table->m_recordLength)
        return corrupt(QStringLiteral("the fields (%1 bytes) do not fit the record length %2")
                           .arg(offset)
                           .arg(table->m_recordLength));
    const qint64 available = (dbf.size() - table->m_headerLength) / table->m_recordLength;
    if (qint64(recordCount) > available)
        return corrupt(QStringLiteral("the file is shorter than its header says: it counts %1 records "
                                      "but holds %2")
                           .arg(recordCount)
                           .arg(available));
    table->m_recordCount = int(recordCount);
    // Keep only the header and the counted records.
    dbf.truncate(table->m_headerLength + qsizetype(recordCount) * table->m_recordLength);
    table->m_data = std::move(dbf);

    if (table->hasMemoFields() && !memo.isEmpty()) {
        table->m_memoFourFormat = memoFourFormat(table->m_version);
        if (memo.size() < 22)
            return corrupt(QStringLiteral("the memo file's header is truncated"));
        int blockSize = defaultMemoBlockSize;
        if (table->m_memoFourFormat) {
            blockSize = readLittle16(memo.constData() + 20);
            if (blockSize == 0)
                blockSize = defaultMemoBlockSize;
            if (blockSize < 32)
                return corrupt(QStringLiteral("the memo file's block size %1 is not usable").arg(blockSize));
        }
        table->m_memoBlockSize = blockSize;
    }
    table->m_memo = std::move(memo);
    if (auto checked = table->checkRecords(); !checked)
        return checked.error();
    return table;
}

platform::Result<void> Table::checkRecords() const
{
    std::vector<int> memoFields;
    for (int f = 0; f < fieldCount(); ++f) {
        if (m_fields[size_t(f)].type == 'M')
            memoFields.push_back(f);
    }
    if (memoFields.empty())
        return {};
    for (int r = 0; r < m_recordCount; ++r) {
        if (isDeleted(r))
            continue;
        for (int f : memoFields) {
            if (auto text = memoText(r, f); !text)
                return text.error();
        }
    }
    return {};
}

platform::Result<QByteArray> Table::memoText(int record, int field) const
{
    const FieldInfo &info = m_fields[size_t(field)];
    const char *bytes = recordBytes(record) + m_offsets[size_t(field)];
    auto corrupt = [&](const QString &what) {
        return makeError(Error::Code::Corrupt,
            QStringLiteral("%1: record %2, memo %3: %4").arg(m_path).arg(record + 1).arg(info.name, what));
    };
    quint32 block = 0;
    if (!readMemoBlock(bytes, info.length, &block))
        return corrupt(QStringLiteral("the block number is not a number"));
    if (block == 0)
        return QByteArray();
    if (m_memo.isEmpty())
        return corrupt(QStringLiteral("the memo file is missing"));
    const qint64 start = qint64(block) * m_memoBlockSize;
    if (start >= m_memo.size())
        return corrupt(QStringLiteral("block %1 lies outside the memo file").arg(block));
    const char *data = m_memo.constData() + start;
    const qint64 rest = m_memo.size() - start;
    if (rest >= 8 && std::memcmp(data, memoFourSignature, 4) == 0) {
        const quint32 length = readLittle32(data + 4);
        if (length < 8 || qint64(length) > rest)
            return corrupt(QStringLiteral("block %1 claims %2 bytes past the end of the memo file")
                               .arg(block)
                               .arg(length));
        QByteArray text(data + 8, length - 8);
        while (text.endsWith('\x1F') || text.endsWith('\x1A'))
            text.chop(1);
        return text;
    }
    // dBASE III: text up to the end marker, or the end of the file.
    const void *end = std::memchr(data, endOfFile, size_t(rest));
    return QByteArray(data, end ? static_cast<const char *>(end) - data : rest);
}

int Table::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Table::hasMemoFields() const
{
    for (const FieldInfo &field : m_fields) {
        if (field.type == 'M')
            return true;
    }
    return false;
}

Value Table::value(int record, int field) const
{
    if (record < 0 || record >= m_recordCount || field < 0 || field >= fieldCount())
        return {};
    const FieldInfo &info = m_fields[size_t(field)];
    if (info.type == 'M') {
        const auto text = memoText(record, field);
        if (!text || text->isEmpty())
            return {};
        return Value(decodeText(*text));
    }
    return decodeField(info, recordBytes(record) + m_offsets[size_t(field)]);
}

namespace {

// The one encoding of a whole record (deleted flag blank): every field but the memos is checked
// first, so a refused value appends no memo text; memo texts then go through `memo`.
platform::Result<QByteArray> encodeRecord(const std::vector<FieldInfo> &fields,
    const std::vector<int> &offsets, int recordLength, const std::vector<Value> &values, MemoAppender *memo)
{
    QByteArray record(recordLength, ' ');
    for (size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].type == 'M')
            continue;
        auto encoded = encodeField(fields[f], f < values.size() ? values[f] : Value());
        if (!encoded)
            return encoded.error();
        std::memcpy(record.data() + offsets[f], encoded->constData(), size_t(fields[f].length));
    }
    for (size_t f = 0; f < fields.size(); ++f) {
        const FieldInfo &field = fields[f];
        if (field.type != 'M')
            continue;
        const Value value = f < values.size() ? values[f] : Value();
        quint32 block = 0;
        if (!value.isNull() && !value.toString().isEmpty()) {
            auto text = encodeText(value.toString());
            if (!text)
                return fieldError(field, text.error().message);
            auto appended = memo->append(*text);
            if (!appended)
                return appended.error();
            block = *appended;
        }
        const QByteArray bytes = memoBlockField(block, field.length);
        if (bytes.isEmpty())
            return fieldError(field, QStringLiteral("the memo block number %1 does not fit").arg(block));
        std::memcpy(record.data() + offsets[f], bytes.constData(), size_t(field.length));
    }
    return record;
}

} // namespace

namespace {

// The header on disk must still describe this snapshot's layout before a write goes in.
// `stampCurrent`, when given, tells whether it already carries today's date.
platform::Result<quint32> checkHeaderOnDisk(
    const FileLock &lock, const Table &table, bool *stampCurrent = nullptr)
{
    const auto header = lock.readAt(0, fileHeaderSize);
    if (!header)
        return header.error();
    if (stampCurrent)
        *stampCurrent = header->size() >= 4 && header->mid(1, 3) == todayStamp();
    if (header->size() < fileHeaderSize || quint8(header->at(0)) != table.version()
        || readLittle16(header->constData() + 8) != table.headerLength()
        || readLittle16(header->constData() + 10) != table.recordLength())
        return makeError(Error::Code::Failed,
            QStringLiteral("%1 was restructured by another program; read it again").arg(table.path()));
    const quint32 count = readLittle32(header->constData() + 4);
    if (count < quint32(table.recordCount()))
        return makeError(Error::Code::Failed,
            QStringLiteral("%1 lost records to another program; read it again").arg(table.path()));
    return count;
}

} // namespace

namespace {

// Drops a write's lock when the write ends, however it ends.
class UnlockOnExit
{
public:
    explicit UnlockOnExit(FileLock &file)
        : m_file(file)
    {
    }
    ~UnlockOnExit() { m_file.unlock(); }
    UnlockOnExit(const UnlockOnExit &) = delete;
    UnlockOnExit &operator=(const UnlockOnExit &) = delete;

private:
    FileLock &m_file;
};

} // namespace

Table::~Table() = default;

platform::Result<FileLock *> Table::lockForWriting()
{
    // The handle stays open from one write to the next; only the lock is taken and dropped, on
    // that same handle. A file another program replaced meanwhile is opened again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_file) {
            auto file = FileLock::openUnlocked(m_path, true);
            if (!file)
                return file.error();
            m_file = std::move(*file);
            m_checkedSize = -1; // a file not seen yet: its header is read before the first write
        }
        auto locked = m_file->lock(FileLock::Mode::Exclusive);
        if (locked)
            return m_file.get();
        m_file.reset();
        if (locked.error().code != Error::Code::NotFound)
            return locked.error();
    }
    return makeError(
        Error::Code::Failed, QStringLiteral("%1 keeps being replaced by another program").arg(m_path));
}

platform::Result<void> Table::writeFields(int record, const std::vector<std::pair<int, Value>> &changes)
{
    if (record < 0 || record >= m_recordCount)
        return makeError(
            Error::Code::Invalid, QStringLiteral("record %1 is not in %2").arg(record + 1).arg(m_path));
    if (m_path.isEmpty())
        return makeError(Error::Code::Invalid, QStringLiteral("the table has no file"));
    // Encode everything that needs no memo block first, so a refused value writes nothing.
    std::vector<std::pair<int, QByteArray>> encoded;
    for (const auto &[field, value] : changes) {
        if (field < 0 || field >= fieldCount())
            return makeError(
                Error::Code::Invalid, QStringLiteral("field %1 is not in %2").arg(field).arg(m_path));
        if (m_fields[size_t(field)].type == 'M') {
            if (!value.isNull()) {
                if (auto text = encodeText(value.toString()); !text)
                    return fieldError(m_fields[size_t(field)], text.error().message);
            }
            continue;
        }
        auto bytes = encodeField(m_fields[size_t(field)], value);
        if (!bytes)
            return bytes.error();
        encoded.emplace_back(field, std::move(*bytes));
    }
    auto lock = lockForWriting();
    if (!lock)
        return lock.error();
    const UnlockOnExit unlock(**lock);
    // The header is read again only when the file's size moved since it was last found to match
    // this snapshot: whatever restructures, packs or appends to a table changes its size.
    const qint64 size = (*lock)->sizeAtLock();
    if (size < 0 || size != m_checkedSize) {
        bool stampCurrent = false;
        if (auto count = checkHeaderOnDisk(**lock, *this, &stampCurrent); !count)
            return count.error();
        m_checkedSize = size;
        m_stampedToday = stampCurrent ? todayStamp() : QByteArray();
    }
    const bool stampCurrent = !m_stampedToday.isEmpty() && m_stampedToday == todayStamp();
    // The record's bytes up to the last changed field: its deleted flag and what is compared.
    int checked = 1;
    for (const auto &[field, value] : changes)
        checked = qMax(checked, m_offsets[size_t(field)] + m_fields[size_t(field)].length);
    const qint64 recordOffset = m_headerLength + qint64(record) * m_recordLength;
    QVarLengthArray<char, 1024> onDisk(checked);
    const auto read = (*lock)->readInto(recordOffset, onDisk.data(), checked);
    if (!read)
        return read.error();
    if (*read != checked || onDisk[0] == '*')
        return makeError(Error::Code::Failed,
            QStringLiteral("record %1 of %2 was deleted by another program").arg(record + 1).arg(m_path));
    for (const auto &[field, value] : changes) {
        const int at = m_offsets[size_t(field)];
        if (std::memcmp(onDisk.data() + at, recordBytes(record) + at, size_t(m_fields[size_t(field)].length))
            != 0)
            return makeError(Error::Code::Failed,
                QStringLiteral("record %1 of %2: field %3 was changed by another "
                               "program since it was read")
                    .arg(record + 1)
                    .arg(m_path, m_fields[size_t(field)].name));
    }
    // Memo texts go to the memo file now that the record is known to be writable.
    for (const auto &[field, value] : changes) {
        if (m_fields[size_t(field)].type != 'M')
            continue;
        quint32 block = 0;
        if (!value.isNull() && !value.toString().isEmpty()) {
            MemoFileAppender appender(memoPathFor(m_path, false),
                m_memo.isEmpty() ? defaultMemoBlockSize : m_memoBlockSize,
                m_memo.isEmpty() ? true : m_memoFourFormat, &m_memo);
            if (m_memo.isEmpty()) {
                m_memoBlockSize = defaultMemoBlockSize;
                m_memoFourFormat = true;
            }
            auto appended = appender.append(*encodeText(value.toString()));
            if (!appended)
                return appended.error();
            block = *appended;
        }
        QByteArray bytes = memoBlockField(block, m_fields[size_t(field)].length);
        if (bytes.isEmpty())
            return fieldError(
                m_fields[size_t(field)], QStringLiteral("the memo block number %1 does not fit").arg(block));
        encoded.emplace_back(field, std::move(bytes));
    }
    for (const auto &[field, bytes] : encoded) {
        if (auto written = (*lock)->writeAt(recordOffset + m_offsets[size_t(field)], bytes); !written)
            return written.error();
        std::memcpy(
            m_data.data() + recordOffset + m_offsets[size_t(field)], bytes.constData(), size_t(bytes.size()));
    }
    if (!stampCurrent) {
        if (auto stamped = (*lock)->writeAt(1, todayStamp()); !stamped)
            return stamped.error();
        m_stampedToday = todayStamp();
    }
    return {};
}

platform::Result<void> Table::catchUp(const FileLock &lock)
{
    const auto count = checkHeaderOnDisk(lock, *this);
    if (!count)
        return count.error();
    if (*count >= 0x7FFFFFFFu / 2)
        return makeError(Error::Code::Failed, QStringLiteral("%1 is full").arg(m_path));
    // Records other programs appended since the snapshot was read join it, so numbers stay true.
    if (*count > quint32(m_recordCount)) {
        const qint64 length = qint64(*count - quint32(m_recordCount)) * m_recordLength;
        const auto more = lock.readAt(m_headerLength + qint64(m_recordCount) * m_recordLength, length);
        if (!more)
            return more.error();
        if (more->size() != length)
            return makeError(Error::Code::Corrupt,
                QStringLiteral("%1: the header counts more records than the file holds").arg(m_path));
        m_data.append(*more);
        m_recordCount = int(*count);
    }
    return {};
}

platform::Result<void> Table::writeAppended(const FileLock &lock, const QByteArray &records)
{
    const qint64 offset = m_headerLength + qint64(m_recordCount) * m_recordLength;
    const int added = int(records.size() / m_recordLength);
    // The records and the end marker first, the count last: a failure in between leaves the table
    // as it was, with bytes past its counted records that every reader ignores.
    if (auto written = lock.writeAt(offset, records + QByteArray(1, endOfFile)); !written)
        return written.error();
    QByteArray header(7, '\0');
    header.replace(0, 3, todayStamp());
    writeLittle32(header.data() + 3, quint32(m_recordCount + added));
    if (auto written = lock.writeAt(1, header); !written)
        return written.error();
    m_data.append(records);
    m_recordCount += added;
    return {};
}

platform::Result<int> Table::appendRecord(const std::vector<Value> &values)
{
    if (m_path.isEmpty())
        return makeError(Error::Code::Invalid, QStringLiteral("the table has no file"));
    for (int f = 0; f < fieldCount() && size_t(f) < values.size(); ++f) {
        if (m_fields[size_t(f)].type == 'M')
            continue;
        if (auto bytes = encodeField(m_fields[size_t(f)], values[size_t(f)]); !bytes)
            return bytes.error();
    }
    int number = 0;
    const auto appended = appendLocked([&]() -> platform::Result<QByteArray> {
        MemoFileAppender appender(memoPathFor(m_path, false),
            m_memo.isEmpty() ? defaultMemoBlockSize : m_memoBlockSize,
            m_memo.isEmpty() ? true : m_memoFourFormat, &m_memo);
        number = m_recordCount;
        return encodeRecord(m_fields, m_offsets, m_recordLength, values, &appender);
    });
    if (!appended)
        return appended.error();
    return number;
}

platform::Result<void> Table::appendRawRecords(const QByteArray &records)
{
    if (m_path.isEmpty())
        return makeError(Error::Code::Invalid, QStringLiteral("the table has no file"));
    if (records.isEmpty())
        return {};
    Q_ASSERT(records.size() % m_recordLength == 0);
    return appendLocked([&]() -> platform::Result<QByteArray> { return records; });
}

platform::Result<void> Table::appendLocked(const std::function<platform::Result<QByteArray>()> &encode)
{
    auto lock = lockForWriting();
    if (!lock)
        return lock.error();
    const UnlockOnExit unlock(**lock);
    if (auto caught = catchUp(**lock); !caught)
        return caught.error();
    auto records = encode();
    if (!records)
        return records.error();
    return writeAppended(**lock, *records);
}

platform::Result<TableBuilder> TableBuilder::create(std::vector<FieldInfo> fields, quint8 version)
{
    if (fields.empty() || fields.size() > 255)
        return makeError(
            Error::Code::Invalid, QStringLiteral("a table has 1 to 255 fields, not %1").arg(fields.size()));
    TableBuilder builder;
    QSet<QString> names;
    bool memo = false;
    for (FieldInfo &field : fields) {
        // Copies carry whatever layout the source table had; the store's own definitions are
        // checked against dBASE IV's limits by checkFieldDefinition before they get here.
        field.name = field.name.toUpper();
        const bool usable = !field.name.isEmpty() && encodeText(field.name).ok() && field.name.size() <= 10
            && field.length >= 1 && field.length <= 255 && field.decimals >= 0 && field.decimals <= 255
            && QByteArrayView("CNFLDM").contains(field.type) && (field.type != 'D' || field.length >= 8)
            && (field.type != 'M' || field.length == memoFieldWidth);
        if (!usable)
            return makeError(Error::Code::Invalid,
                QStringLiteral("field %1 (%2, %3.%4) cannot be written")
                    .arg(field.name, QString(QLatin1Char(field.type)))
                    .arg(field.length)
                    .arg(field.decimals));
        if (names.contains(field.name))
            return makeError(Error::Code::Invalid, QStringLiteral("field %1 appears twice").arg(field.name));
        names.insert(field.name);
        builder.m_offsets.push_back(builder.m_recordLength);
        builder.m_recordLength += field.length;
        memo = memo || field.type == 'M';
    }
    if (builder.m_recordLength > 65535)
        return makeError(Error::Code::Invalid, QStringLiteral("the record is longer than dBASE allows"));
    builder.m_fields = std::move(fields);
    builder.m_version = version;
    // New tables: 0x03 without memo, 0x8B (memo file in the dBASE IV layout) with one. A rewrite
    // keeps its table's version when it still fits the fields.
    const bool memoVersion = version == 0x83 || version == 0x84 || version == 0x85 || version == 0x87
        || version == 0x8B || version == 0xCB;
    const bool plainVersion = version == 0x03 || version == 0x04 || version == 0x05 || version == 0x07;
    if (memo ? !memoVersion : !plainVersion)
        builder.m_version = memo ? 0x8B : 0x03;
    return builder;
}

platform::Result<void> TableBuilder::addRow(const std::vector<Value> &values)
{
    MemoImageAppender memo(&m_memo);
    auto record = encodeRecord(m_fields, m_offsets, m_recordLength, values, &memo);
    if (!record)
        return record.error();
    m_records.append(*record);
    ++m_recordCount;
    return {};
}

QByteArray TableBuilder::headerBytes(int recordCount) const
{
    const int headerLength = fileHeaderSize + descriptorSize * int(m_fields.size()) + 1;
    QByteArray bytes(headerLength, '\0');
    char *header = bytes.data();
    header[0] = char(m_version);
    const QByteArray stamp = todayStamp();
    std::memcpy(header + 1, stamp.constData(), 3);
    writeLittle32(header + 4, quint32(recordCount));
    writeLittle16(header + 8, quint16(headerLength));
    writeLittle16(header + 10, quint16(m_recordLength));
    header[29] = char(languageDriverWindowsAnsi);
    for (size_t f = 0; f < m_fields.size(); ++f) {
        char *descriptor = header + fileHeaderSize + descriptorSize * int(f);
        const QByteArray name = encodeText(m_fields[f].name).value();
        std::memcpy(descriptor, name.constData(), size_t(qMin<qsizetype>(name.size(), 10)));
        descriptor[11] = m_fields[f].type;
        descriptor[16] = char(m_fields[f].length);
        descriptor[17] = char(m_fields[f].decimals);
    }
    header[headerLength - 1] = headerEnd;
    return bytes;
}

platform::Result<void> TableBuilder::save(const QString &path, SaveOptions options) const
{
    return saveWith(path, options, {});
}

platform::Result<void> TableBuilder::saveWith(
    const QString &path, SaveOptions options, const std::vector<QByteArrayView> &moreRecords) const
{
    if (!options.replace && QFileInfo::exists(path))
        return makeError(Error::Code::Invalid, QStringLiteral("table %1 already exists").arg(path));
    bool memo = false;
    for (const FieldInfo &field : m_fields)
        memo = memo || field.type == 'M';
    // Each piece is written as it stands: the records are never copied into one image first.
    auto write
        = [](const QString &target, const std::vector<QByteArrayView> &pieces) -> platform::Result<void> {
        QSaveFile file(target);
        bool ok = file.open(QIODevice::WriteOnly);
        for (const QByteArrayView piece : pieces)
            ok = ok && file.write(piece.data(), piece.size()) == piece.size();
        if (!ok || !file.commit())
            return makeError(
                Error::Code::Io, QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
        return {};
    };
    if (memo && (!options.keepMemo || memoPathFor(path, true).isEmpty())) {
        const QByteArray image
            = m_memo.isEmpty() ? MemoBlocks::header(1, defaultMemoBlockSize, true) : m_memo;
        if (auto written = write(memoPathFor(path, false), { image }); !written)
            return written;
    }
    qsizetype moreBytes = 0;
    for (const QByteArrayView piece : moreRecords)
        moreBytes += piece.size();
    const QByteArray header = headerBytes(m_recordCount + int(moreBytes / m_recordLength));
    std::vector<QByteArrayView> pieces = { header, m_records };
    pieces.insert(pieces.end(), moreRecords.begin(), moreRecords.end());
    const char end = endOfFile;
    pieces.emplace_back(&end, 1);
    return write(path, pieces);
}

} // namespace dbase
