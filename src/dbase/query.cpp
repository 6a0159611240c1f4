#include "dbase/query.h"

#include "dbase/codepage.h"
#include "dbase/fielddecode_p.h"
#include "platform/filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace dbase {

using platform::Error;
using platform::makeError;

namespace {

platform::Result<QString> plainName(const QString &name)
{
    QString plain = name.trimmed();
    if (plain.startsWith(QLatin1Char('[')) && plain.endsWith(QLatin1Char(']')))
        plain = plain.mid(1, plain.size() - 2).trimmed();
    if (plain.isEmpty() || plain.contains(QLatin1Char('/')) || plain.contains(QLatin1Char('\\'))
        || plain.contains(QLatin1Char(':')) || plain.startsWith(QLatin1Char('.')))
        return makeError(Error::Code::Invalid, QStringLiteral("\"%1\" is not a table name").arg(name));
    return plain;
}

QString withExtension(const QString &name)
{
    return QFileInfo(name).suffix().isEmpty() ? name + QLatin1String(".DBF") : name;
}

} // namespace

platform::Result<QString> existingTablePath(const QString &directory, const QString &name)
{
    auto plain = plainName(name);
    if (!plain)
        return plain.error();
    const QString found = platform::findNoCase(directory, withExtension(*plain));
    if (found.isEmpty() || !QFileInfo(found).isFile())
        return makeError(Error::Code::NotFound, QStringLiteral("no table %1 in %2").arg(*plain, directory));
    return found;
}

platform::Result<QString> newTablePath(const QString &directory, const QString &name)
{
    auto plain = plainName(name);
    if (!plain)
        return plain.error();
    return QDir(directory).filePath(withExtension(*plain));
}

namespace {

platform::Result<std::vector<int>> columnsOf(const Table &table, const QStringList &names)
{
    std::vector<int> columns;
    if (names.isEmpty()) {
        for (int f = 0; f < table.fieldCount(); ++f)
            columns.push_back(f);
        return columns;
    }
    for (const QString &name : names) {
        const int index = table.fieldIndex(name);
        if (index < 0)
            return makeError(
                Error::Code::Invalid, QStringLiteral("no field %1 in %2").arg(name, table.path()));
        columns.push_back(index);
    }
    return columns;
}

std::vector<int> liveRecords(const Table &table)
{
    std::vector<int> records;
    records.reserve(size_t(table.recordCount()));
    for (int r = 0; r < table.recordCount(); ++r) {
        if (!table.isDeleted(r))
            records.push_back(r);
    }
    return records;
}

// Equality of a stored text with a literal, as criteria compare: trailing blanks ignored, case
// folded. A blank field is Null and equals nothing, the empty text included.
bool textEquals(QByteArrayView stored, const QByteArray &literalFolded)
{
    qsizetype length = stored.size();
    while (length > 0 && (stored[length - 1] == ' ' || stored[length - 1] == '\0'))
        --length;
    if (length == 0 || length != literalFolded.size())
        return false;
    const unsigned char *fold = caseFoldedBytes();
    for (qsizetype i = 0; i < length; ++i) {
        if (fold[uchar(stored[i])] != uchar(literalFolded[i]))
            return false;
    }
    return true;
}

QByteArray foldedText(const QByteArray &bytes)
{
    QByteArray folded = bytes;
    const unsigned char *fold = caseFoldedBytes();
    for (char &c : folded)
        c = char(fold[uchar(c)]);
    while (folded.endsWith(' '))
        folded.chop(1);
    return folded;
}

} // namespace

platform::Result<QueryResult> openWholeTable(const QString &directory, const QString &name)
{
    statement::Select whole; // SELECT * FROM name
    whole.table = name;
    return runSelect(directory, whole);
}

platform::Result<QueryResult> runSelect(const QString &directory, const statement::Select &select)
{
    auto path = existingTablePath(directory, select.table);
    if (!path)
        return path.error();
    auto table = Table::open(*path);
    if (!table)
        return table.error();
    QueryResult result;
    result.table = *table;
    auto columns = columnsOf(*result.table, select.columns);
    if (!columns)
        return columns.error();
    result.columns = std::move(*columns);
    result.records = liveRecords(*result.table);
    if (select.where) {
        const int field = result.table->fieldIndex(select.where->column);
        if (field < 0)
            return makeError(
                Error::Code::Invalid, QStringLiteral("no field %1 in %2").arg(select.where->column, *path));
        const FieldInfo &info = result.table->fields()[size_t(field)];
        std::vector<int> kept;
        if (info.type == 'C') {
            auto literal = encodeText(select.where->literal.toString());
            const QByteArray folded = literal ? foldedText(*literal) : QByteArray();
            if (literal && !folded.isEmpty()) {
                for (int r : result.records) {
                    if (textEquals(result.table->rawField(r, field), folded))
                        kept.push_back(r);
                }
            }
        } else {
            for (int r : result.records) {
                const Value value = result.table->value(r, field);
                if (!value.isNull()
                    && value.toString().compare(select.where->literal.toString(), Qt::CaseInsensitive) == 0)
                    kept.push_back(r);
            }
        }
        result.records = std::move(kept);
    }
    if (!select.orderBy.empty()) {
        if (auto sorted = sortRecords(*result.table, select.orderBy, &result.records); !sorted)
            return sorted.error();
    }
    if (select.top >= 0 && size_t(select.top) < result.records.size())
        result.records.resize(size_t(select.top));
    return result;
}

platform::Result<void> sortRecords(
    const Table &table, const std::vector<statement::SortKey> &keys, std::vector<int> *records)
{
    // Every key of every row, by the row's place in `records` (so in table order as it comes).
    struct KeyColumn
    {
        bool text = true;
        bool descending = false;
        // Text keys: weights, a 0 byte, the case-folded text, all rows in one pool.
        std::vector<size_t> offsets;
        std::vector<quint32> lengths;
        std::vector<unsigned char> pool;
        std::vector<double> numbers;
        std::vector<char> nulls;
    };
    const size_t rows = records->size();
    std::vector<KeyColumn> columns;
    const unsigned char *primary = primaryWeights();
    const unsigned char *folded = caseFoldedBytes();
    for (const statement::SortKey &key : keys) {
        KeyColumn column;
        column.descending = key.descending;
        std::vector<int> fields;
        for (const QString &name : key.columns) {
            const int field = table.fieldIndex(name);
            if (field < 0)
                return makeError(
                    Error::Code::Invalid, QStringLiteral("no field %1 in %2").arg(name, table.path()));
            const char type = table.fields()[size_t(field)].type;
            if (type == 'M')
                return makeError(
                    Error::Code::Unsupported, QStringLiteral("cannot sort on memo field %1").arg(name));
            if (type != 'C' && type != 'D' && key.columns.size() > 1)
                return makeError(Error::Code::Unsupported,
                    QStringLiteral("cannot join field %1 of type %2 into a text")
                        .arg(name, QString(QLatin1Char(type))));
            column.text = type == 'C' || type == 'D';
            fields.push_back(field);
        }
        if (column.text) {
            column.offsets.resize(rows);
            column.lengths.resize(rows);
            size_t width = 0;
            for (int field : fields)
                width += size_t(table.fields()[size_t(field)].length);
            column.pool.resize(rows * (2 * width + 1));
            std::vector<char> joined(width);
            size_t used = 0;
            for (size_t i = 0; i < rows; ++i) {
                // The records are read in the order they come, possibly all over the snapshot:
                // ask for one a few rows on while this one is read.
                constexpr size_t readAhead = 8;
                if (i + readAhead < rows)
                    __builtin_prefetch(table.rawField((*records)[i + readAhead], fields.front()).data());
                // A key of several columns compares their stored, blank-padded texts end to end.
                const char *text;
                size_t length = 0;
                if (fields.size() == 1) {
                    const QByteArrayView raw = table.rawField((*records)[i], fields.front());
                    text = raw.data();
                    length = size_t(raw.size());
                } else {
                    for (int field : fields) {
                        const QByteArrayView raw = table.rawField((*records)[i], field);
                        std::memcpy(joined.data() + length, raw.data(), size_t(raw.size()));
                        length += size_t(raw.size());
                    }
                    text = joined.data();
                }
                length = size_t(paddedTextEnd(text, int(length)));
                // Weights first, then the case-folded text: accents order only texts that are
                // otherwise equal. The 0 byte keeps a shorter text before its extensions.
                unsigned char *sortKey = column.pool.data() + used;
                for (size_t c = 0; c < length; ++c) {
                    sortKey[c] = primary[uchar(text[c])];
                    sortKey[length + 1 + c] = folded[uchar(text[c])];
                }
                sortKey[length] = 0;
                column.offsets[i] = used;
                column.lengths[i] = quint32(length * 2 + 1);
                used += length * 2 + 1;
            }
        } else {
            column.numbers.resize(rows);
            column.nulls.resize(rows);
            for (size_t i = 0; i < rows; ++i) {
                const Value value = table.value((*records)[i], fields.front());
                column.nulls[i] = value.isNull();
                column.numbers[i] = value.toDouble();
            }
        }
        columns.push_back(std::move(column));
    }
    // Keys of rows a and b in one column: < 0, 0 or > 0, ascending.
    auto compareIn = [](const KeyColumn &column, quint32 a, quint32 b) {
        if (column.text) {
            const quint32 aLength = column.lengths[a];
            const quint32 bLength = column.lengths[b];
            const int common = std::memcmp(column.pool.data() + column.offsets[a],
                column.pool.data() + column.offsets[b], size_t(qMin(aLength, bLength)));
            return common != 0 ? common : (aLength < bLength ? -1 : (aLength > bLength ? 1 : 0));
        }
        const bool aNull = column.nulls[a];
        const bool bNull = column.nulls[b];
        if (aNull || bNull)
            return aNull == bNull ? 0 : (aNull ? -1 : 1);
        const double x = column.numbers[a];
        const double y = column.numbers[b];
        return x < y ? -1 : (x > y ? 1 : 0);
    };
    // The rows to sort side by side with the first 32 bytes of their first text key, big-endian
    // and zero-padded, which order as the keys do: that holds the whole key of most texts up to
    // 30 characters, so most comparisons need nothing else, and nothing is looked up elsewhere
    // until two prefixes are equal.
    // A descending first key keeps its prefix with every bit inverted, so prefixes always compare
    // ascending. Two equal prefixes of keys no longer than the prefix and of one length are equal
    // keys: the first key is then not looked up at all.
    constexpr int prefixWords = 4;
    struct Entry
    {
        quint64 prefix[prefixWords];
        quint32 row;
        quint32 firstLength; // of the first text key; 0 when the first key is not a text
    };
    std::vector<Entry> entries(rows);
    const bool prefixed = !columns.empty() && columns.front().text;
    const quint64 inverted = prefixed && columns.front().descending ? ~quint64(0) : 0;
    for (size_t i = 0; i < rows; ++i) {
        unsigned char head[8 * prefixWords] = {};
        Entry &entry = entries[i];
        entry.firstLength = 0;
        if (prefixed) {
            const KeyColumn &first = columns.front();
            entry.firstLength = first.lengths[i];
            std::memcpy(
                head, first.pool.data() + first.offsets[i], qMin(size_t(entry.firstLength), sizeof head));
        }
        for (int w = 0; w < prefixWords; ++w)
            entry.prefix[w] = qFromBigEndian<quint64>(head + 8 * w) ^ inverted;
        entry.row = quint32(i);
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        for (int w = 0; w < prefixWords; ++w) {
            if (a.prefix[w] != b.prefix[w])
                return a.prefix[w] < b.prefix[w];
        }
        const bool firstEqual
            = prefixed && a.firstLength == b.firstLength && a.firstLength <= sizeof Entry::prefix;
        for (size_t c = firstEqual ? 1 : 0; c < columns.size(); ++c) {
            const KeyColumn &column = columns[c];
            const int order = compareIn(column, a.row, b.row);
            if (order != 0)
                return column.descending ? order > 0 : order < 0;
        }
        return a.row < b.row; // equal keys keep their order
    });
    std::vector<int> sorted(rows);
    for (size_t i = 0; i < rows; ++i)
        sorted[i] = (*records)[entries[i].row];
    *records = std::move(sorted);
    return {};
}

} // namespace dbase
