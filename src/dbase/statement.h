#pragma once

#include "dbase/value.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace dbase {

// The statements this layer runs, parsed; anything else is Error::Code::Unsupported.
//   SELECT [TOP n] * | col, ... [INTO table] FROM table [WHERE [col] = 'text'] [ORDER BY key, ...]
//   INSERT INTO table SELECT * | col, ... FROM table
//   ALTER TABLE table ADD [COLUMN] col type
//   CREATE TABLE table (col type, ...)
// Names may stand in brackets; a sort key is a column or columns joined by +, then ASC or DESC.
// Types: TEXT(n) / CHAR(n) / VARCHAR(n), MEMO, LOGICAL / BIT / YESNO, DATE / DATETIME,
// NUMERIC(p, s) / DECIMAL(p, s), INTEGER / LONG, SMALLINT / SHORT, DOUBLE / FLOAT.
namespace statement {

struct SortKey
{
    QStringList columns; // joined by +
    bool descending = false;
};

struct Condition
{
    QString column;
    Value literal;
};

struct Select
{
    QString table;
    QStringList columns; // empty for *
    int top = -1;
    QString into;
    std::optional<Condition> where;
    std::vector<SortKey> orderBy;
};

struct InsertSelect
{
    QString table;
    Select source;
};

struct AlterAddColumn
{
    QString table;
    FieldInfo column;
};

struct CreateTable
{
    QString table;
    std::vector<FieldInfo> columns;
};

using Statement = std::variant<Select, InsertSelect, AlterAddColumn, CreateTable>;

platform::Result<Statement> parse(const QString &text);

// True when the text starts with SELECT (a query rather than a table name).
bool isSelect(const QString &text);

} // namespace statement
} // namespace dbase
