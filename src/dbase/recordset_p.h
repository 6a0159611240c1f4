#pragma once

#include "dbase/fielddecode_p.h"
#include "dbase/query.h"
#include "dbase/recordset.h"
#include "dbase/statement.h"

#include <map>
#include <optional>

namespace dbase {

// A recordset's state: the query it runs, the snapshot it read, its rows and pending edits.
class Recordset::Private
{
public:
    QString directory;
    QString source;
    CursorType cursor = CursorType::Keyset;
    LockType lock = LockType::Optimistic;
    std::optional<statement::Select> query; // none: the whole table named by source

    bool open = false;
    std::shared_ptr<Table> table;
    std::vector<int> columns; // recordset field -> table field
    std::vector<FieldInfo> fields;
    std::vector<StoredField> layout; // recordset field -> where and how it is stored in a record
    std::vector<int> records; // physical record of each row; -1 for a new row not yet written
    std::vector<int> visible; // rows passing the filter, in order
    int current = 0; // index into visible; -1 before the first, visible.size() past the last
    std::map<int, std::vector<std::optional<Value>>> pending; // row -> pending value per field
    std::optional<Criteria> filter;
    // The current row's bytes in the snapshot while its values come straight from them (no edit
    // pending, not a new row), else null. Every change of position, rows, edits or snapshot ends
    // with settle(), which sets it again.
    const char *currentBytes = nullptr;

    platform::Result<void> load();
    int currentRow() const;
    void settle();
    void prefetchNext() const;
    Value rowValue(int row, int field) const;
    bool matches(
        int row, const std::vector<std::vector<std::pair<int, const Criteria::Term *>>> &resolved) const;
    platform::Result<std::vector<std::vector<std::pair<int, const Criteria::Term *>>>> resolve(
        const Criteria &criteria) const;
    platform::Result<void> writeRow(int row);
    // Drops a new row not yet written.
    void removeNewRow(int row);
    void applyFilter();
};

} // namespace dbase
