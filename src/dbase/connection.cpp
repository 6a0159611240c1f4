/*
 * Carries out parsed SQL statements on a directory of table files and opens recordsets over the
 * same directory. Text goes through the statement parser, and the kind of statement found picks a
 * helper that resolves table names to paths, reads the source rows and writes the result through a
 * table builder or an append. Failures travel back as results, so each step is tested before the
 * next one uses its value. The connection keeps just the directory path between calls; tables are
 * found and read anew for each statement. Where field layouts allow, record bytes are copied
 * without being decoded.
 */
#include "dbase/connection.h"

#include "dbase/filelock.h"
#include "dbase/query.h"
#include "dbase/recordset_p.h"
#include "dbase/statement.h"
#include "dbase/table.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace dbase {

using platform::Error;
using platform::makeError;

namespace {

// Names are left out on purpose: equal type, length and decimals mean the stored bytes of one
// field are valid as they stand in the other.
bool sameLayout(const FieldInfo &a, const FieldInfo &b)
{
    return a.type == b.type && a.length == b.length && a.decimals == b.decimals;
}

// Succeeds only when the lookup fails with NotFound. Any other lookup error is passed on, since it
// doesn't prove that the name is free.
platform::Result<void> refuseExisting(const QString &directory, const QString &name)
{
    if (auto existing = existingTablePath(directory, name); existing)
        return makeError(Error::Code::Invalid, QStringLiteral("table %1 already exists").arg(*existing));
    else if (existing.error().code != Error::Code::NotFound)
        return existing.error();
    return {};
}

// Copies the selected rows into a new table by one of three routes: whole records in runs, raw
// fields one by one, or decoded values when a memo field is among the columns.
platform::Result<void> selectInto(const QString &directory, const statement::Select &select)
{
    if (auto refused = refuseExisting(directory, select.into); !refused)
        return refused;
    auto target = newTablePath(directory, select.into);
    if (!target)
        return target.error();
    auto rows = runSelect(directory, select);
    if (!rows)
        return rows.error();
    const Table &source = *rows->table;
    std::vector<FieldInfo> fields;
    bool memo = false;
    for (int column : rows->columns) {
        fields.push_back(source.fields()[size_t(column)]);
        // A memo field's bytes in the record are a pointer into the source's own memo file, so
        // they would mean nothing in the new table. One such column sends all rows through decoded
        // values.
        memo = memo || fields.back().type == 'M';
    }
    auto builder = TableBuilder::create(fields);
    if (!builder)
        return builder.error();
    // Every field in its place, and no bytes past the last field (which some tools leave).
    int dataLength = 1;
    // The count starts at 1 for the deleted flag that precedes the fields: fields of 10 and 8
    // bytes make 19. A source record length of 20 would then mean one stray byte, which rules out
    // copying whole records.
    for (const FieldInfo &field : fields)
        dataLength += field.length;
    bool wholeRecords
        = !memo && int(rows->columns.size()) == source.fieldCount() && dataLength == source.recordLength();
    // An equal count of columns doesn't prove equal order: columns 1, 0 of a two-field table pass
    // the test above but stop here at c = 0, because their bytes have to be rearranged.
    for (size_t c = 0; c < rows->columns.size() && wholeRecords; ++c)
        wholeRecords = rows->columns[c] == int(c);
    if (wholeRecords) {
        // The records go from the snapshot to the file as they are, a run of consecutive records
        // at a time.
        std::vector<QByteArrayView> spans;
        const auto &records = rows->records;
        // Records 4, 5, 6, 9 give two spans, one of three records from record 4 and one of a
        // single record. A record that is repeated or out of order starts a new span.
        for (size_t i = 0; i < records.size();) {
            size_t j = i + 1;
            while (j < records.size() && records[j] == records[j - 1] + 1)
                ++j;
            // The span is a view of the source's memory, not a copy, so `rows` has to stay alive
            // until the save below is done.
            spans.emplace_back(source.recordBytes(records[i]), qsizetype(j - i) * source.recordLength());
            i = j;
        }
        return builder->saveWith(*target, {}, spans);
    }
    if (!memo) {
        // The leading blank is the deleted flag of a live record. Each turn cuts the buffer back
        // to that byte and appends the fields in the order of the select.
        QByteArray record(1, ' ');
        for (int r : rows->records) {
            record.truncate(1);
            for (int column : rows->columns) {
                const QByteArrayView raw = source.rawField(r, column);
                record.append(raw.data(), raw.size());
            }
            builder->addRawRecord(record.constData());
        }
    } else {
        std::vector<Value> values(rows->columns.size());
        for (int r : rows->records) {
            for (size_t c = 0; c < rows->columns.size(); ++c)
                values[c] = source.value(r, rows->columns[c]);
            if (auto added = builder->addRow(values); !added)
                return added;
        }
    }
    return builder->save(*target);
}

// Appends the selected rows to an existing table. The list of records is settled before the target
// is opened, so a table inserted into itself doesn't go on to read its own new records.
platform::Result<void> insertSelect(const QString &directory, const statement::InsertSelect &insert)
{
    auto targetPath = existingTablePath(directory, insert.table);
    if (!targetPath)
        return targetPath.error();
    auto rows = runSelect(directory, insert.source);
    if (!rows)
        return rows.error();
    auto target = Table::open(*targetPath);
    if (!target)
        return target.error();
    const Table &source = *rows->table;
    Table &into = **target;
    // Columns are matched by name; every source column must have its place in the target.
    std::vector<int> targetField;
    bool memo = false;
    for (int column : rows->columns) {
        const FieldInfo &field = source.fields()[size_t(column)];
        const int index = into.fieldIndex(field.name);
        if (index < 0)
            return makeError(Error::Code::Invalid,
                QStringLiteral("field %1 of %2 is not in %3").arg(field.name, source.path(), into.path()));
        targetField.push_back(index);
        // Either side being a memo is enough, since a memo's text lies outside the record and
        // can't be placed by the byte copy below.
        memo = memo || field.type == 'M' || into.fields()[size_t(index)].type == 'M';
    }
    if (memo) {
        for (int r : rows->records) {
            // Made afresh for each record, so target fields that no source column matches keep an
            // empty value.
            std::vector<Value> values(size_t(into.fieldCount()));
            for (size_t c = 0; c < rows->columns.size(); ++c)
                values[size_t(targetField[c])] = source.value(r, rows->columns[c]);
            if (auto appended = into.appendRecord(values); !appended)
                return appended.error();
        }
        return {};
    }
    // Every record is made before any is written, so a value that does not fit writes nothing.
    QByteArray records;
    records.reserve(qsizetype(rows->records.size()) * into.recordLength());
    // Blanks serve both as the flag of a live record and as the content of target fields without a
    // source column, which then read as no value.
    const QByteArray blank(into.recordLength(), ' ');
    for (int r : rows->records) {
        const qsizetype start = records.size();
        records.append(blank);
        // Taken again after each append, because growing the array may move its bytes.
        char *record = records.data() + start;
        for (size_t c = 0; c < rows->columns.size(); ++c) {
            const FieldInfo &from = source.fields()[size_t(rows->columns[c])];
            const int to = targetField[c];
            const FieldInfo &toField = into.fields()[size_t(to)];
            // Two numeric fields of length 8 with 2 decimals copy byte for byte. If the target has
            // 3 decimals, the value is decoded and encoded for its layout, which can fail.
            if (sameLayout(from, toField)) {
                const QByteArrayView raw = source.rawField(r, rows->columns[c]);
                std::memcpy(record + into.fieldOffset(to), raw.data(), size_t(raw.size()));
                continue;
            }
            auto bytes = encodeField(toField, source.value(r, rows->columns[c]));
            if (!bytes)
                return bytes.error();
            std::memcpy(record + into.fieldOffset(to), bytes->constData(), size_t(bytes->size()));
        }
    }
    return into.appendRawRecords(records);
}

// Adds a column by rewriting the whole table under the same name, since each record grows by the
// new field's length. The lock is a local variable and so is held until the function returns,
// after the save.
platform::Result<void> alterAddColumn(const QString &directory, const statement::AlterAddColumn &alter)
{
    if (auto checked = checkFieldDefinition(alter.column); !checked)
        return checked;
    auto path = existingTablePath(directory, alter.table);
    if (!path)
        return path.error();
    // The table stays locked from the read to the rename, so no write of another program is lost.
    auto lock = FileLock::acquire(*path, FileLock::Mode::Exclusive);
    if (!lock)
        return lock.error();
    // Read through the handle that holds the lock: a second handle of this process would have to
    // wait for it.
    auto bytes = readCountedRecords(**lock);
    if (!bytes)
        return bytes.error();
    auto memo = readMemoFile(*path); // its memo pointers are checked against it
    if (!memo)
        return memo.error();
    auto table = Table::parse(std::move(*bytes), std::move(*memo), *path);
    if (!table)
        return table.error();
    const Table &old = **table;
    if (old.fieldIndex(alter.column.name) >= 0)
        return makeError(
            Error::Code::Invalid, QStringLiteral("field %1 is already in %2").arg(alter.column.name, *path));
    std::vector<FieldInfo> fields = old.fields();
    fields.push_back(alter.column);
    // The new table is built with the old one's version, as its existing fields and memo file
    // carry over unchanged.
    auto builder = TableBuilder::create(fields, old.version());
    if (!builder)
        return builder.error();
    // Counts the flag and the declared fields, leaving out any bytes after the last field. Copying
    // those too would push the new column away from the offset its definition gives it.
    int dataLength = 1;
    for (const FieldInfo &field : old.fields())
        dataLength += field.length;
    QByteArray record;
    const QByteArray blank(alter.column.length, ' ');
    for (int r = 0; r < old.recordCount(); ++r) {
        // Deleted records stay, so every record keeps its number.
        record = QByteArray(old.recordBytes(r), dataLength);
        record.append(blank);
        builder->addRawRecord(record.constData());
    }
    // Replacing is asked for because the path is that of the table just read. The memo file is
    // kept because the copied records still hold their pointers into it.
    return builder->save(*path, { .replace = true, .keepMemo = true });
}

platform::Result<void> createTable(const QString &directory, const statement::CreateTable &create)
{
    // All columns are checked before the directory is looked at, so a bad definition is reported
    // first, even if the table name is taken too.
    for (const FieldInfo &field : create.columns) {
        if (auto checked = checkFieldDefinition(field); !checked)
            return checked;
    }
    if (auto refused = refuseExisting(directory, create.table); !refused)
        return refused;
    auto path = newTablePath(directory, create.table);
    if (!path)
        return path.error();
    auto builder = TableBuilder::create(create.columns);
    if (!builder)
        return builder.error();
    return builder->save(*path);
}

} // namespace

platform::Result<std::unique_ptr<Connection>> Connection::open(const QString &directory)
{
    if (!QFileInfo(directory).isDir())
        return makeError(Error::Code::NotFound, QStringLiteral("no directory %1").arg(directory));
    return std::unique_ptr<Connection>(new Connection(directory));
}

Connection::Connection(QString directory)
    : m_directory(std::move(directory))
{
}

Connection::~Connection() = default;

// Sends the statement to its helper by the type the parser produced. A SELECT is accepted only
// with INTO, as there is nowhere here to return rows.
platform::Result<void> Connection::execute(const QString &text)
{
    auto parsed = statement::parse(text);
    if (!parsed)
        return parsed.error();
    if (auto *select = std::get_if<statement::Select>(&*parsed)) {
        if (select->into.isEmpty())
            return makeError(Error::Code::Unsupported,
                QStringLiteral("statement not supported here (it returns rows): %1").arg(text.simplified()));
        return selectInto(m_directory, *select);
    }
    if (auto *insert = std::get_if<statement::InsertSelect>(&*parsed))
        return insertSelect(m_directory, *insert);
    if (auto *alter = std::get_if<statement::AlterAddColumn>(&*parsed))
        return alterAddColumn(m_directory, *alter);
    // Reached by elimination: std::get throws if the statement is of another kind, so a kind added
    // to the parser needs its own branch above.
    return createTable(m_directory, std::get<statement::CreateTable>(*parsed));
}

platform::Result<std::unique_ptr<Recordset>> Connection::openRecordset(
    const QString &source, CursorType cursor, LockType lock)
{
    auto d = std::make_unique<Recordset::Private>();
    d->directory = m_directory;
    d->source = source.trimmed();
    d->cursor = cursor;
    d->lock = lock;
    // Text that isn't a SELECT is left unparsed and stays in `source` as a table name, with no
    // query set.
    if (statement::isSelect(source)) {
        auto parsed = statement::parse(source);
        if (!parsed)
            return parsed.error();
        auto *select = std::get_if<statement::Select>(&*parsed);
        if (!select || !select->into.isEmpty())
            return makeError(Error::Code::Unsupported,
                QStringLiteral("statement gives no rows: %1").arg(source.simplified()));
        d->query = *select;
    }
    // Loading comes before the Recordset is made, so a caller gets either a loaded recordset or
    // the error.
    if (auto loaded = d->load(); !loaded)
        return loaded.error();
    return std::unique_ptr<Recordset>(new Recordset(std::move(d)));
}

// Every lookup error gives the empty string, not just a missing table; callers that need the
// reason can't get it here.
QString Connection::tablePath(const QString &tableName) const
{
    auto path = existingTablePath(m_directory, tableName);
    return path ? *path : QString();
}

} // namespace dbase
