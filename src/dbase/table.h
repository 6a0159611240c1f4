#pragma once

#include "dbase/value.h"
#include "platform/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dbase {

class FileLock;

// Field bytes for a number: right-aligned, blank-padded, with exactly `decimals` decimals.
// Null gives blanks. A number that does not fit the width is refused, never cut.
platform::Result<QByteArray> formatNumeric(std::optional<double> value, int width, int decimals);

// The stored bytes of a value in a field of type C, N, F, L or D (a memo field holds a block
// number, written by the table's memo file instead). Text is converted to the code page; a text
// longer than the field, a character the code page lacks, or a number or date that cannot be read
// from a text is refused. Null and the empty text store blanks.
platform::Result<QByteArray> encodeField(const FieldInfo &field, const Value &value);

// The value of a field's stored bytes (types C, N, F, L, D). Blanks read as Null, and so does what
// cannot be read as the field's type: a number like "1x" as well as a date like "20241301". One
// bad value another program wrote then costs that value, not the whole table (a table that cannot
// be opened stops the program), and its bytes stay as they are unless that field is changed.
Value decodeField(const FieldInfo &field, const char *bytes);

// Checks a field definition for a new table: name, type and width as dBASE IV allows them.
platform::Result<void> checkFieldDefinition(const FieldInfo &field);

// A table file (.DBF) and its memo file (.DBT) as read in one go: the header, the field layout
// and the records, decoded field by field on demand. Reading checks the whole structure and the
// memo pointers up front, so no later read can fail or leave the bytes.
// A snapshot: writes go to the file through the functions below and patch the snapshot.
class Table final
{
public:
    // Reads the table (and its .DBT, found without regard to case) under a shared lock.
    static platform::Result<std::shared_ptr<Table>> open(const QString &path);
    // Parses bytes already in memory (an empty `memo` when the table has no memo file).
    static platform::Result<std::shared_ptr<Table>> parse(
        QByteArray dbf, QByteArray memo, const QString &path = {});

    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    QString path() const { return m_path; }
    quint8 version() const { return m_version; }
    // Records in the file, deleted ones included.
    int recordCount() const { return m_recordCount; }
    int headerLength() const { return m_headerLength; }
    int recordLength() const { return m_recordLength; }
    const std::vector<FieldInfo> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString &name) const; // -1 when there is none; without regard to case
    int fieldOffset(int field) const { return m_offsets[size_t(field)]; }
    bool hasMemoFields() const;

    bool isDeleted(int record) const { return *recordBytes(record) == '*'; }
    const char *recordBytes(int record) const
    {
        return m_data.constData() + m_headerLength + qsizetype(record) * m_recordLength;
    }
    QByteArrayView rawField(int record, int field) const
    {
        return QByteArrayView(recordBytes(record) + m_offsets[size_t(field)], m_fields[size_t(field)].length);
    }
    Value value(int record, int field) const;

    // Writes changed fields of one record in place, under the file's exclusive lock. A field whose
    // bytes on disk differ from this snapshot's (another program changed it since it was read)
    // refuses the whole write. Memo fields get their text appended to the memo file.
    platform::Result<void> writeFields(int record, const std::vector<std::pair<int, Value>> &changes);
    // Appends one record (a value per field, Null for blanks) and returns its record number.
    platform::Result<int> appendRecord(const std::vector<Value> &values);
    // Appends records already in this table's layout (each recordLength() bytes, deleted flag
    // first, no memo fields set), all under one lock; the header counts them only once all are in.
    platform::Result<void> appendRawRecords(const QByteArray &records);

private:
    Table() = default;
    platform::Result<void> checkRecords() const;
    platform::Result<QByteArray> memoText(int record, int field) const;
    // The table's own handle for writing, locked exclusively; the caller unlocks it.
    platform::Result<FileLock *> lockForWriting();
    platform::Result<void> catchUp(const FileLock &lock);
    platform::Result<void> writeAppended(const FileLock &lock, const QByteArray &records);
    // Locks the table, catches up with what other programs appended, then appends the records
    // `encode` returns: it runs under the lock, after the catch-up, so a memo it writes lands
    // after the other programs' texts.
    platform::Result<void> appendLocked(const std::function<platform::Result<QByteArray>()> &encode);

    QString m_path;
    QByteArray m_data;
    QByteArray m_memo;
    quint8 m_version = 0;
    int m_recordCount = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    int m_memoBlockSize = 512;
    bool m_memoFourFormat = false;
    std::vector<FieldInfo> m_fields;
    std::vector<int> m_offsets;
    std::unique_ptr<FileLock> m_file; // kept open between writes, locked only during one
    qint64 m_checkedSize = -1; // the file's size when its header last matched this snapshot
    QByteArray m_stampedToday; // the date stamp the header was last seen or made to carry
};

// How TableBuilder::save treats the files already at the path.
struct SaveOptions
{
    bool replace = false; // false refuses a table that already exists
    // Keeps the memo file already beside the table: a rewrite whose records still point into it.
    bool keepMemo = false;
};

// Builds a new table in memory, then writes it (and its memo file) under a temporary name and
// renames it into place, so a failure leaves nothing half-written.
class TableBuilder final
{
public:
    // Fails on a field definition dBASE IV cannot hold or on a repeated name.
    static platform::Result<TableBuilder> create(std::vector<FieldInfo> fields, quint8 version = 0);

    const std::vector<FieldInfo> &fields() const { return m_fields; }
    platform::Result<void> addRow(const std::vector<Value> &values);
    // A record whose non-memo fields are already in this layout (deleted flag first).
    void addRawRecord(const char *record)
    {
        m_records.append(record, m_recordLength);
        ++m_recordCount;
    }
    int recordCount() const { return m_recordCount; }

    // Writes the table and its memo file; a table already at the path is refused unless replaced.
    platform::Result<void> save(const QString &path, SaveOptions options = {}) const;
    // The same, with records of this layout (deleted flag first, no memo fields set) that stay where
    // they are - a span of another table's snapshot - after the builder's own.
    platform::Result<void> saveWith(
        const QString &path, SaveOptions options, const std::vector<QByteArrayView> &moreRecords) const;

private:
    TableBuilder() = default;
    QByteArray headerBytes(int recordCount) const;
    std::vector<FieldInfo> m_fields;
    std::vector<int> m_offsets;
    quint8 m_version = 0x03;
    int m_recordLength = 1;
    int m_recordCount = 0;
    QByteArray m_records;
    QByteArray m_memo;
};

// The header and the counted records of a table file, read through a handle the caller has
// locked; bytes past the last counted record are not read. Corrupt when the file is shorter.
platform::Result<QByteArray> readCountedRecords(const FileLock &file);
// The whole memo file beside a table, read under its shared lock; empty when there is none.
platform::Result<QByteArray> readMemoFile(const QString &tablePath);

// The .DBT beside a .DBF (same name, other extension), found without regard to case; the name it
// would get when none exists.
QString memoPathFor(const QString &tablePath, bool mustExist);

} // namespace dbase
