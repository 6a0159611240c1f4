#include "dbase/query.h"

#include "dbase/codepage.h"
#include "platform/filenames.h"

#include <QDir>
#include <QFileInfo>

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
    struct KeyColumn
    {
        bool text = true;
        bool descending = false;
        // Text keys by record number: the first eight bytes big-endian, for most comparisons,
        // and the whole key in one pool.
        std::vector<quint64> prefixes;
        std::vector<size_t> offsets;
        std::vector<quint32> lengths;
        std::vector<unsigned char> pool;
        std::vector<double> numbers;
        std::vector<char> nulls;
    };
    std::vector<KeyColumn> columns;
    const size_t recordCount = size_t(table.recordCount());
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
            column.prefixes.resize(recordCount);
            column.offsets.resize(recordCount);
            column.lengths.resize(recordCount);
            size_t width = 0;
            for (int field : fields)
                width += size_t(table.fields()[size_t(field)].length);
            column.pool.reserve(records->size() * (2 * width + 1));
            QByteArray joined;
            for (int r : *records) {
                joined.clear();
                for (int field : fields) {
                    const QByteArrayView raw = table.rawField(r, field);
                    joined.append(raw.data(), raw.size());
                }
                qsizetype length = joined.size();
                while (length > 0 && (joined[length - 1] == ' ' || joined[length - 1] == '\0'))
                    --length;
                // Weights first, then the case-folded text: accents order only texts that are
                // otherwise equal. The 0 byte keeps a shorter text before its extensions.
                const size_t start = column.pool.size();
                column.pool.resize(start + size_t(length) * 2 + 1, 0);
                unsigned char *sortKey = column.pool.data() + start;
                for (qsizetype i = 0; i < length; ++i) {
                    sortKey[i] = primary[uchar(joined[i])];
                    sortKey[length + 1 + i] = folded[uchar(joined[i])];
                }
                const size_t keyLength = size_t(length) * 2 + 1;
                quint64 prefix = 0;
                for (size_t i = 0; i < 8; ++i)
                    prefix = prefix << 8 | (i < keyLength ? sortKey[i] : 0);
                column.prefixes[size_t(r)] = prefix;
                column.offsets[size_t(r)] = start;
                column.lengths[size_t(r)] = quint32(keyLength);
            }
        } else {
            column.numbers.resize(recordCount);
            column.nulls.resize(recordCount);
            for (int r : *records) {
                const Value value = table.value(r, fields.front());
                column.nulls[size_t(r)] = value.isNull();
                column.numbers[size_t(r)] = value.toDouble();
            }
        }
        columns.push_back(std::move(column));
    }
    auto compare = [&columns](int a, int b) {
        for (const KeyColumn &column : columns) {
            int order = 0;
            if (column.text) {
                // Zero-padded prefixes order as the keys do; equal ones need the whole keys.
                const quint64 x = column.prefixes[size_t(a)];
                const quint64 y = column.prefixes[size_t(b)];
                if (x != y) {
                    order = x < y ? -1 : 1;
                } else {
                    const quint32 xLength = column.lengths[size_t(a)];
                    const quint32 yLength = column.lengths[size_t(b)];
                    const int common = std::memcmp(column.pool.data() + column.offsets[size_t(a)],
                        column.pool.data() + column.offsets[size_t(b)], size_t(qMin(xLength, yLength)));
                    order = common != 0 ? common : (xLength < yLength ? -1 : (xLength > yLength ? 1 : 0));
                }
            } else {
                const bool xNull = column.nulls[size_t(a)];
                const bool yNull = column.nulls[size_t(b)];
                if (xNull || yNull) {
                    order = xNull == yNull ? 0 : (xNull ? -1 : 1);
                } else {
                    const double x = column.numbers[size_t(a)];
                    const double y = column.numbers[size_t(b)];
                    order = x < y ? -1 : (x > y ? 1 : 0);
                }
            }
            if (order != 0)
                return column.descending ? order > 0 : order < 0;
        }
        return false;
    };
    std::stable_sort(records->begin(), records->end(), compare);
    return {};
}

} // namespace dbase
