#pragma once

#include "dbase/value.h"
#include "platform/result.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace dbase {

enum class CursorType { ForwardOnly, Keyset, Static };
enum class LockType { ReadOnly, Optimistic, BatchOptimistic };

// A filter or find criterion: a fixed expression whose values come in typed, never pasted into the
// text, so a quote in a value a user typed cannot change what is selected.
//   Criteria::parse("[CODEGRO] = ? AND [UTILISER] = True", {Value(QStringLiteral("AB"))})
// Supported: [FIELD] op value, joined by AND / OR (AND binds tighter); op is = or <>; a value is ?,
// True, False, -1, 0, or a number.
class Criteria final
{
public:
    static platform::Result<Criteria> parse(const QString &expression, const QList<Value> &values = {});

    struct Term
    {
        QString field;
        bool equal = true; // = or <>
        Value value;
    };
    // Disjunction of conjunctions.
    const std::vector<std::vector<Term>> &alternatives() const { return m_alternatives; }

private:
    std::vector<std::vector<Term>> m_alternatives;
};

// A set of rows from one table, as a SELECT or a table open gave them, with a current row.
// Positions are stable until requery(). Edits to the current row are pending until update()
// (optimistic) or updateBatch() (batch optimistic); pending values are what value() returns.
class Recordset final
{
public:
    ~Recordset();

    bool isOpen() const;
    void close();
    // Re-reads the table from disk (changes by other programs show) and runs the query again.
    // The filter stays; pending edits are dropped; the first row becomes current.
    platform::Result<void> requery();
    // Closes and opens again on the same source and connection with another lock type.
    platform::Result<void> reopen(LockType lock);
    CursorType cursorType() const;
    LockType lockType() const;
    QString source() const;

    // Rows visible through the current filter.
    int recordCount() const;
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves n rows from the first row (n = 0 is the first row).
    void moveFromFirst(int n);
    // 1-based position of the current row among the visible rows; 0 at BOF/EOF.
    int absolutePosition() const;
    void setAbsolutePosition(int position);

    int fieldCount() const;
    const FieldInfo &field(int index) const;
    int fieldIndex(const QString &name) const; // -1 when there is none; names match without case
    QStringList fieldNames() const;

    // The current row's field; Null at BOF/EOF or for an unknown field.
    Value value(int index) const;
    Value value(const QString &name) const;
    // Changes a field of the current row (pending until update).
    platform::Result<void> setValue(int index, const Value &value);
    platform::Result<void> setValue(const QString &name, const Value &value);
    bool editPending() const;

    // Writes the current row's pending edit to disk.
    platform::Result<void> update();
    // Discards the current row's pending edit.
    void cancelUpdate();
    // Writes every pending row (batch optimistic).
    platform::Result<void> updateBatch();
    // Discards every pending row.
    void cancelBatch();

    // Appends a new row and makes it current (pending until update).
    platform::Result<void> addNew();

    platform::Result<void> setFilter(const Criteria &criteria);
    void clearFilter();
    bool filtered() const;

    enum class FindStart { Current, First };
    // Moves to the first row at or after the start that matches; EOF and false when none does.
    bool find(const Criteria &criteria, FindStart start = FindStart::Current);

    // Every visible row from the current one on, as values; the current row moves to EOF.
    std::vector<std::vector<Value>> getRows();

    class Private;

private:
    friend class Connection;
    explicit Recordset(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace dbase
