#pragma once

#include "dbase/recordset.h"
#include "platform/result.h"

#include <QString>

#include <memory>

namespace dbase {

// A connection over one directory of dBASE tables: runs the statements the program uses and opens
// recordsets on a statement or a table name. Table names are found without regard to case.
class Connection final
{
public:
    // The directory must exist; nothing is opened until a statement runs.
    static platform::Result<std::unique_ptr<Connection>> open(const QString &directory);
    ~Connection();

    QString directory() const { return m_directory; }

    // SELECT ... INTO, INSERT INTO ... SELECT, ALTER TABLE ... ADD COLUMN, CREATE TABLE.
    // A statement this layer does not support fails with Error::Code::Unsupported naming it.
    platform::Result<void> execute(const QString &statement);

    // A SELECT statement, or a table name with or without its extension ("PARAPROG.DBF", "ATEFFACE").
    platform::Result<std::unique_ptr<Recordset>> openRecordset(
        const QString &source, CursorType cursor = CursorType::Keyset, LockType lock = LockType::Optimistic);

    // The file of a table in this directory, found without regard to case; empty when there is none.
    QString tablePath(const QString &tableName) const;

private:
    explicit Connection(QString directory);
    QString m_directory;
};

} // namespace dbase
