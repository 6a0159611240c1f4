#pragma once

#include "dbase/statement.h"
#include "dbase/table.h"
#include "platform/result.h"

#include <QString>

#include <memory>
#include <vector>

namespace dbase {

// The rows a SELECT gives: the table snapshot, which of its fields make the columns, and the
// physical record number of each row in the query's order. Used by recordsets and by the
// statements that copy rows.
struct QueryResult
{
    std::shared_ptr<Table> table;
    std::vector<int> columns;
    std::vector<int> records;
};

// The path of an existing table: the name as given when it has an extension, else with ".DBF",
// found without regard to case. NotFound when there is none; Invalid for a name that is a path.
platform::Result<QString> existingTablePath(const QString &directory, const QString &name);
// The path a new table of that name gets (".DBF" added when the name has no extension).
platform::Result<QString> newTablePath(const QString &directory, const QString &name);

platform::Result<QueryResult> runSelect(const QString &directory, const statement::Select &select);
// Every live record of a table, in table order.
platform::Result<QueryResult> openWholeTable(const QString &directory, const QString &name);

// Orders records of a table by sort keys; stable, so equal keys keep table order.
// Text compares as the store's engine does: case and accents folded first, accents then breaking
// ties; a key of columns joined by + compares their stored, blank-padded texts end to end.
// Null sorts first (last when descending).
platform::Result<void> sortRecords(
    const Table &table, const std::vector<statement::SortKey> &keys, std::vector<int> *records);

} // namespace dbase
