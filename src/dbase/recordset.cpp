/*
 * Reads, filters, walks and edits the rows of one table snapshot. A position goes through two
 * lookups: current indexes visible, which holds row numbers, and a row number indexes records,
 * which holds the physical record or -1 for a row not yet written. Edits wait in pending, keyed by
 * row number, and hide the stored bytes until writeRow() puts them in the table. Criteria are
 * parsed to terms, resolved to columns, then tested on raw bytes or, for edited rows, on decoded
 * values. Whatever moves the current row or changes rows must end in settle(), which renews the
 * cached pointer value() reads through.
 */
#include "dbase/recordset.h"

#include "dbase/codepage.h"
#include "dbase/fielddecode_p.h"
#include "dbase/recordset_p.h"
#include "dbase/table.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcDbase)

namespace dbase {

using platform::Error;
using platform::makeError;

// Criteria text: terms "[FIELD] op value" (op = or <>; value ?, True, False, a number or a quoted
// text with '' for a quote), joined by AND and OR, AND binding tighter.
platform::Result<Criteria> Criteria::parse(const QString &expression, const QList<Value> &values)
{
    auto invalid = [&expression](const QString &what) {
        return makeError(Error::Code::Invalid, QStringLiteral("criteria \"%1\": %2").arg(expression, what));
    };
    Criteria criteria;
    // One empty alternative is there from the start, so back() is valid for the first term. OR
    // opens another and AND stays in the last: A = 1 OR B = 2 AND C = 3 gives {A = 1} and {B = 2,
    // C = 3}, which is how AND binds tighter.
    criteria.m_alternatives.emplace_back();
    qsizetype i = 0;
    const qsizetype n = expression.size();
    int placeholder = 0;
    auto skipSpaces = [&] {
        while (i < n && expression.at(i).isSpace())
            ++i;
    };
    auto readWord = [&] {
        const qsizetype start = i;
        while (i < n && (expression.at(i).isLetterOrNumber() || expression.at(i) == QLatin1Char('_')))
            ++i;
        return expression.mid(start, i - start);
    };
    for (;;) {
        Term term;
        skipSpaces();
        if (i < n && expression.at(i) == QLatin1Char('[')) {
            // Everything up to the bracket is the name, so a bracketed name may hold blanks and
            // signs that readWord() would stop at.
            const qsizetype close = expression.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return invalid(QStringLiteral("a field name has no closing bracket"));
            term.field = expression.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else {
            term.field = readWord();
        }
        if (term.field.isEmpty())
            return invalid(QStringLiteral("a field name is missing"));
        skipSpaces();
        // mid() gives an empty text past the end, so this test needs no bounds check of its own.
        if (expression.mid(i, 2) == QLatin1String("<>")) {
            term.equal = false;
            i += 2;
        } else if (i < n && expression.at(i) == QLatin1Char('=')) {
            ++i;
        } else {
            return invalid(QStringLiteral("= or <> is missing after %1").arg(term.field));
        }
        skipSpaces();
        if (i >= n)
            return invalid(QStringLiteral("a value is missing after %1").arg(term.field));
        const QChar c = expression.at(i);
        if (c == QLatin1Char('?')) {
            if (placeholder >= values.size())
                return invalid(QStringLiteral("more placeholders than values"));
            // Placeholders take the values in the order they stand in the text. The value is used
            // as it is, with its type, and never parsed.
            term.value = values.at(placeholder++);
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    return invalid(QStringLiteral("a quoted text has no end"));
                if (expression.at(i) == QLatin1Char('\'')) {
                    // A doubled quote is one quote of the text, and a single one ends it: 'L''EAU'
                    // gives L'EAU. The pair has to be looked for first, or the text would end at
                    // its first half.
                    if (i + 1 < n && expression.at(i + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += expression.at(i++);
            }
            term.value = Value(text);
        } else if (c == QLatin1Char('-') || c == QLatin1Char('+') || c.isDigit() || c == QLatin1Char('.')) {
            const qsizetype start = i++;
            while (i < n && (expression.at(i).isDigit() || expression.at(i) == QLatin1Char('.')))
                ++i;
            bool ok = false;
            const double number = expression.mid(start, i - start).toDouble(&ok);
            if (!ok)
                return invalid(
                    QStringLiteral("\"%1\" is not a number").arg(expression.mid(start, i - start)));
            term.value = Value(number);
        } else {
            const QString word = readWord();
            if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                term.value = Value(true);
            else if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                term.value = Value(false);
            else
                return invalid(
                    QStringLiteral("\"%1\" is not a value").arg(word.isEmpty() ? QString(c) : word));
        }
        criteria.m_alternatives.back().push_back(term);
        skipSpaces();
        if (i >= n)
            break;
        const QString joiner = readWord().toUpper();
        if (joiner == QLatin1String("AND")) {
            continue;
        } else if (joiner == QLatin1String("OR")) {
            criteria.m_alternatives.emplace_back();
        } else {
            return invalid(QStringLiteral("AND or OR expected at \"%1\"").arg(expression.mid(i)));
        }
    }
    // Too few values were refused at the placeholder itself; this catches values left over, so a
    // call whose text and list disagree never gives criteria.
    if (placeholder != values.size())
        return invalid(QStringLiteral("%1 values for %2 placeholders").arg(values.size()).arg(placeholder));
    return criteria;
}

namespace {

QString trimEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// One term against one field value, as the store's engine compares: Null equals nothing (and is
// unequal to nothing); text ignores trailing blanks and case; a logical compares as true or false.
bool termMatches(const FieldInfo &field, const Value &stored, const Criteria::Term &term)
{
    // Tested before the operator is looked at, so <> is not the plain opposite of =: a blank field
    // fails both.
    if (stored.isNull() || term.value.isNull())
        return false;
    bool equal = false;
    switch (field.type) {
    case 'C':
    case 'M':
        equal = trimEnd(stored.toString()).compare(trimEnd(term.value.toString()), Qt::CaseInsensitive) == 0;
        break;
    case 'N':
    case 'F': {
        double wanted = 0;
        // A text is accepted for a numeric field when it reads as a number, so " 12 " finds 12.
        // Any other text fails the term for <> as well as for =.
        if (term.value.type() == Value::Type::Text) {
            bool ok = false;
            wanted = term.value.toString().trimmed().toDouble(&ok);
            if (!ok)
                return false;
        } else {
            wanted = term.value.toDouble();
        }
        const double have = stored.toDouble();
        // The tolerance is relative, with a floor of 1e-9 for small numbers, so decimal fractions
        // that differ only by binary rounding still match. For 5000 it is 0.000005, and 5000.01
        // stays different.
        equal = std::fabs(have - wanted) <= 1e-9 * qMax(1.0, std::fabs(wanted));
        break;
    }
    case 'L':
        equal = stored.toBool() == term.value.toBool();
        break;
    case 'D':
        equal = stored.toDate() == term.value.toDate();
        break;
    // A field type with no comparison here matches neither = nor <>.
    default:
        return false;
    }
    return term.equal ? equal : !equal;
}

// A term made ready to be tested on a record's stored bytes, without decoding the record.
struct RawTerm
{
    int field = 0; // in the table
    // Points into the table's own field list, as term points into the criteria, so a RawTerm must
    // not outlive either of them.
    const FieldInfo *info = nullptr;
    int offset = 0;
    const Criteria::Term *term = nullptr;
    bool literalIsNull = false;
    std::optional<QByteArray> folded; // text: the literal in the code page, case folded; none: no such text
};

// The same answer termMatches gives on the decoded value. Text compares on the stored bytes
// through the code page's case folding, which folds exactly as a case-blind QString comparison.
bool rawTermMatches(const Table &table, int record, const RawTerm &raw)
{
    const FieldInfo &field = *raw.info;
    // A memo's text is not in the record's bytes, so it has to be fetched through the table.
    if (field.type == 'M')
        return termMatches(field, table.value(record, raw.field), *raw.term);
    const char *bytes = table.recordBytes(record) + raw.offset;
    if (field.type != 'C')
        return termMatches(field, decodeField(field, bytes), *raw.term);
    // Fields are padded to their full width, so the padding is cut before lengths are compared: AB
    // in a five-byte field has length 2 and meets a literal "ab ", which rawTerms() trimmed and
    // folded to two bytes. A field of padding alone ends at 0 and counts as Null.
    int length = field.length;
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == '\0'))
        --length;
    if (length == 0 || raw.literalIsNull)
        return false; // Null equals nothing and is unequal to nothing
    // Folding goes byte for byte and keeps the length, so texts of different lengths are told
    // apart without reading them. When folded is empty nothing can be equal, and <> then holds for
    // every field that is not blank.
    bool equal = raw.folded && raw.folded->size() == length;
    if (equal) {
        const unsigned char *fold = caseFoldedBytes();
        const char *literal = raw.folded->constData();
        for (int i = 0; i < length && equal; ++i)
            equal = fold[uchar(bytes[i])] == uchar(literal[i]);
    }
    return raw.term->equal ? equal : !equal;
}

// Does once per search what would otherwise be repeated for every record: finds each term's place
// in the record and converts and folds its literal. The result has the same shape as resolved,
// alternatives of terms.
std::vector<std::vector<RawTerm>> rawTerms(const Table &table, const std::vector<int> &columns,
    const std::vector<std::vector<std::pair<int, const Criteria::Term *>>> &resolved)
{
    const unsigned char *fold = caseFoldedBytes();
    std::vector<std::vector<RawTerm>> alternatives;
    for (const auto &alternative : resolved) {
        auto &terms = alternatives.emplace_back();
        for (const auto &[column, term] : alternative) {
            RawTerm raw;
            // Resolved terms number the recordset's columns, while the bytes are laid out by table
            // field. With columns {4, 1}, a term on column 0 tests table field 4.
            raw.field = columns[size_t(column)];
            raw.info = &table.fields()[size_t(raw.field)];
            raw.offset = table.fieldOffset(raw.field);
            raw.term = term;
            raw.literalIsNull = term->value.isNull();
            if (raw.info->type == 'C' && !raw.literalIsNull) {
                if (auto bytes = encodeText(trimEnd(term->value.toString()))) {
                    for (char &c : *bytes)
                        c = char(fold[uchar(c)]);
                    raw.folded = std::move(*bytes);
                }
            }
            terms.push_back(std::move(raw));
        }
    }
    return alternatives;
}

// True as soon as one alternative has all its terms met. Criteria without alternatives, as a
// default-built Criteria has, match no record.
bool rawMatches(const Table &table, int record, const std::vector<std::vector<RawTerm>> &alternatives)
{
    for (const auto &alternative : alternatives) {
        bool all = true;
        for (const RawTerm &raw : alternative) {
            if (!rawTermMatches(table, record, raw)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

Error readOnlyError()
{
    return makeError(Error::Code::Invalid, QStringLiteral("the recordset is read-only"));
}

} // namespace

// Fills the recordset from its query or, without one, from the whole table. Nothing is changed
// until the read has succeeded, so a failure leaves the earlier state as it was.
platform::Result<void> Recordset::Private::load()
{
    auto result = query ? runSelect(directory, *query) : openWholeTable(directory, source);
    if (!result)
        return result.error();
    table = result->table;
    columns = std::move(result->columns);
    records = std::move(result->records);
    fields.clear();
    layout.clear();
    // fields and layout run parallel to columns, all three indexed by the recordset's field
    // number; value() and rowValue() rely on this.
    for (int column : columns) {
        fields.push_back(table->fields()[size_t(column)]);
        layout.emplace_back(fields.back(), table->fieldOffset(column));
    }
    // Pending edits are keyed by row number, and the rows have just been replaced. They must go
    // before applyFilter(), which would otherwise take the new rows with those numbers for edited
    // ones.
    pending.clear();
    open = true;
    applyFilter();
    return {};
}

// Rebuilds visible from all rows, not from those shown before, and makes the first one current.
void Recordset::Private::applyFilter()
{
    visible.clear();
    if (filter) {
        const auto resolved = resolve(*filter);
        if (!resolved) {
            qCWarning(lcDbase) << "filter dropped:" << resolved.error().message;
            filter.reset();
        } else {
            // Every record tested on its stored bytes in table order, then the rows taken in
            // theirs; a row with pending edits is tested on the values it shows.
            const auto alternatives = rawTerms(*table, columns, *resolved);
            // Indexed by physical record, not by row. With records {7, 2, 5} and only 2 and 5
            // passing, visible becomes {1, 2}: the query's order is kept although the table was
            // read in its own. Deleted records keep their 0.
            std::vector<char> passes(size_t(table->recordCount()), 0);
            for (int record = 0; record < table->recordCount(); ++record) {
                if (!table->isDeleted(record))
                    passes[size_t(record)] = rawMatches(*table, record, alternatives);
            }
            for (int row = 0; row < int(records.size()); ++row) {
                const int record = records[size_t(row)];
                const bool edited = record < 0 || pending.count(row) > 0;
                if (edited ? matches(row, *resolved) : passes[size_t(record)] != 0)
                    visible.push_back(row);
            }
        }
    }
    // Not an else of the test above: a filter whose field is no longer there was just reset, and
    // all rows must then show.
    if (!filter) {
        visible.resize(records.size());
        for (size_t row = 0; row < records.size(); ++row)
            visible[row] = int(row);
    }
    current = 0;
    settle();
}

void Recordset::Private::prefetchNext() const
{
    // A walk in sort order visits records all over the snapshot: ask for the next one's bytes
    // while the current one is read, so they are in the cache when its turn comes.
    const size_t next = size_t(current) + 1;
    if (current < 0 || next >= visible.size())
        return;
    const int record = records[size_t(visible[next])];
    if (record < 0)
        return;
    const char *bytes = table->recordBytes(record);
    // One request for each 64 bytes, so a record of 200 bytes takes four.
    for (int at = 0; at < table->recordLength(); at += 64)
        __builtin_prefetch(bytes + at);
}

// Caches the current row's bytes for value(). The pointer goes into the table snapshot, so it has
// to be renewed after every move, edit, write or reload, and it is null when the quick way does
// not apply.
void Recordset::Private::settle()
{
    currentBytes = nullptr;
    // One pending edit anywhere turns the quick way off for all rows, so value() need not look for
    // edits itself. A current of -1 becomes a huge size_t and fails the same test as a position
    // past the end.
    if (!open || !pending.empty() || size_t(current) >= visible.size())
        return;
    const int record = records[size_t(visible[size_t(current)])];
    if (record >= 0)
        currentBytes = table->recordBytes(record);
}

// Turns the current position into a row number, the key of records and pending; -1 before the
// first row, past the last or when closed.
int Recordset::Private::currentRow() const
{
    if (!open || current < 0 || current >= int(visible.size()))
        return -1;
    return visible[size_t(current)];
}

Value Recordset::Private::rowValue(int row, int field) const
{
    if (row < 0 || row >= int(records.size()) || field < 0 || field >= int(fields.size()))
        return {};
    if (!pending.empty()) {
        const auto edit = pending.find(row);
        // An empty slot means the field was not touched and the stored value shows. A slot holding
        // Null means the field was set to Null, and that is what shows.
        if (edit != pending.end() && edit->second[size_t(field)])
            return *edit->second[size_t(field)];
    }
    const int record = records[size_t(row)];
    if (record < 0)
        return {};
    const StoredField &stored = layout[size_t(field)];
    if (stored.type == 'M')
        return table->value(record, columns[size_t(field)]);
    // Straight from the record's bytes: the row and field are known to be in the snapshot.
    return decodeStoredField(stored, table->recordBytes(record) + stored.offset);
}

// Looks up each term's field once, so that testing rows needs no name comparison. The result
// points to the terms inside criteria, which must stay alive and unchanged while it is used. One
// unknown name fails the whole criteria.
platform::Result<std::vector<std::vector<std::pair<int, const Criteria::Term *>>>>
Recordset::Private::resolve(const Criteria &criteria) const
{
    std::vector<std::vector<std::pair<int, const Criteria::Term *>>> resolved;
    for (const auto &alternative : criteria.alternatives()) {
        auto &terms = resolved.emplace_back();
        for (const Criteria::Term &term : alternative) {
            int index = -1;
            for (int f = 0; f < int(fields.size()); ++f) {
                if (fields[size_t(f)].name.compare(term.field, Qt::CaseInsensitive) == 0)
                    index = f;
            }
            if (index < 0)
                return makeError(
                    Error::Code::Invalid, QStringLiteral("no field %1 in the recordset").arg(term.field));
            terms.emplace_back(index, &term);
        }
    }
    return resolved;
}

// The counterpart of rawMatches() for rows with pending edits or no record yet: it goes through
// rowValue(), so the edited values are what is tested.
bool Recordset::Private::matches(
    int row, const std::vector<std::vector<std::pair<int, const Criteria::Term *>>> &resolved) const
{
    for (const auto &alternative : resolved) {
        bool all = true;
        for (const auto &[field, term] : alternative) {
            if (!termMatches(fields[size_t(field)], rowValue(row, field), *term)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

// The row's own pending edit must already be gone, as cancelUpdate() sees to; left in, it would
// pass to the row that takes over the number. Example: records {4, 7, -1, -1} and row 2 give {4,
// 7, -1}, the edit of row 3 becomes that of row 2, and visible {0, 1, 2, 3} becomes {0, 1, 2}.
void Recordset::Private::removeNewRow(int row)
{
    // The rows after it move up by one, their pending edits with them; the row before it becomes
    // current.
    records.erase(records.begin() + row);
    std::map<int, std::vector<std::optional<Value>>> renumbered;
    for (auto &[at, edit] : pending)
        renumbered.emplace(at > row ? at - 1 : at, std::move(edit));
    pending = std::move(renumbered);
    const auto shown = std::find(visible.begin(), visible.end(), row);
    const int position = int(shown - visible.begin());
    if (shown != visible.end())
        visible.erase(shown);
    for (int &at : visible) {
        if (at > row)
            --at;
    }
    // Only a removal at or before the current position shifts it. A row the filter hides has its
    // position past the end, so current stays where it is.
    if (position <= current)
        current = qMax(0, current - 1);
}

// Writes one row's edit, as an appended record for a new row and as changed fields for an existing
// one. The edit is dropped only after the table accepted it, so a failed write can be tried again
// or cancelled.
platform::Result<void> Recordset::Private::writeRow(int row)
{
    const auto edit = pending.find(row);
    if (edit == pending.end())
        return {};
    // A reference, so that storing the appended record's number below turns the row into an
    // ordinary one; a second write then changes that record and does not append another.
    int &record = records[size_t(row)];
    if (record < 0) {
        // Sized for the whole table, not for the recordset's columns: fields the query left out,
        // and those never set, go in as Null.
        std::vector<Value> values(size_t(table->fieldCount()));
        for (size_t f = 0; f < fields.size(); ++f) {
            if (edit->second[f])
                values[size_t(columns[f])] = *edit->second[f];
        }
        auto appended = table->appendRecord(values);
        if (!appended)
            return appended.error();
        record = *appended;
    } else {
        // Only the fields that were set are passed on, so the others in the record are not written
        // back from this snapshot.
        std::vector<std::pair<int, Value>> changes;
        for (size_t f = 0; f < fields.size(); ++f) {
            if (edit->second[f])
                changes.emplace_back(columns[f], *edit->second[f]);
        }
        if (auto written = table->writeFields(record, changes); !written)
            return written;
    }
    pending.erase(edit);
    return {};
}

Recordset::Recordset(std::unique_ptr<Private> d)
    : d(std::move(d))
{
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that class.
Recordset::~Recordset() = default;

bool Recordset::isOpen() const
{
    return d->open;
}

// Lets go of the snapshot but keeps the filter, the field list and the source, so reopen() can
// load again with the same filter. The guard clears the cached pointer, which would otherwise
// point into a released table.
void Recordset::close()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    d->open = false;
    d->table.reset();
    d->records.clear();
    d->visible.clear();
    d->pending.clear();
    d->current = 0;
}

platform::Result<void> Recordset::requery()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    // Loads into a copy and swaps it in only on success, so after a failure the old rows, edits
    // and position are still there. The guard holds this, not the Private, and so settles
    // whichever one is in place at the end.
    auto fresh = std::make_unique<Private>(*d);
    if (auto loaded = fresh->load(); !loaded)
        return loaded;
    d = std::move(fresh);
    return {};
}

// Unlike requery(), this closes first: pending edits are lost, and if the load fails the recordset
// stays closed, with the new lock type already set.
platform::Result<void> Recordset::reopen(LockType lock)
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    close();
    d->lock = lock;
    return d->load();
}

CursorType Recordset::cursorType() const
{
    return d->cursor;
}
LockType Recordset::lockType() const
{
    return d->lock;
}
QString Recordset::source() const
{
    return d->source;
}

int Recordset::recordCount() const
{
    return d->open ? int(d->visible.size()) : 0;
}
// An empty or closed recordset is at both BOF and EOF, whatever current holds.
bool Recordset::bof() const
{
    return !d->open || d->visible.empty() || d->current < 0;
}
bool Recordset::eof() const
{
    return !d->open || d->visible.empty() || d->current >= int(d->visible.size());
}

void Recordset::moveFirst()
{
    d->current = 0;
    d->settle();
    d->prefetchNext();
}
void Recordset::moveLast()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    d->current = d->visible.empty() ? 0 : int(d->visible.size()) - 1;
}

// Stops one past the last row, which is EOF; further calls change nothing.
void Recordset::moveNext()
{
    if (d->current < int(d->visible.size()))
        ++d->current;
    d->settle();
    d->prefetchNext();
}

// Stops at -1, which is BOF. With no visible rows current goes back to 0, so a row that appears
// later is not preceded by a stale BOF.
void Recordset::movePrevious()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    if (d->current >= 0)
        --d->current;
    if (d->visible.empty())
        d->current = 0;
}

void Recordset::moveFromFirst(int n)
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    if (n < 0)
        d->current = -1;
    else
        d->current = qMin(n, int(d->visible.size()));
}

int Recordset::absolutePosition() const
{
    if (bof() || eof())
        return 0;
    return d->current + 1;
}

// Out-of-range positions end at the edges: with 10 rows, 15 gives EOF, and 0 or less gives BOF.
void Recordset::setAbsolutePosition(int position)
{
    moveFromFirst(position - 1);
}

int Recordset::fieldCount() const
{
    return int(d->fields.size());
}

const FieldInfo &Recordset::field(int index) const
{
    // Static because a reference is returned: it has to stay valid after the call.
    static const FieldInfo none;
    if (index < 0 || index >= fieldCount())
        return none;
    return d->fields[size_t(index)];
}

int Recordset::fieldIndex(const QString &name) const
{
    for (int f = 0; f < fieldCount(); ++f) {
        if (d->fields[size_t(f)].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

QStringList Recordset::fieldNames() const
{
    QStringList names;
    for (const FieldInfo &field : d->fields)
        names << field.name;
    return names;
}

Value Recordset::value(int index) const
{
    const Private &p = *d;
    // A walk reads row after row without edits: the field straight from the current row's bytes,
    // the row checked once when it became current. Pending edits, new rows, memo texts and a bad
    // index take rowValue()'s way (a negative index wraps to a large one).
    if (p.currentBytes && size_t(index) < p.layout.size()) {
        const StoredField &stored = p.layout[size_t(index)];
        if (stored.type != 'M')
            return decodeStoredField(stored, p.currentBytes + stored.offset);
    }
    if (!p.open || size_t(p.current) >= p.visible.size())
        return {}; // before the first row or past the last
    return p.rowValue(p.visible[size_t(p.current)], index);
}
// An unknown name becomes index -1, which value(int) answers with Null.
Value Recordset::value(const QString &name) const
{
    return value(fieldIndex(name));
}

platform::Result<void> Recordset::setValue(int index, const Value &value)
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    if (d->lock == LockType::ReadOnly)
        return readOnlyError();
    const int row = d->currentRow();
    if (row < 0)
        return makeError(Error::Code::Invalid, QStringLiteral("no current row to change"));
    if (index < 0 || index >= fieldCount())
        return makeError(Error::Code::Invalid, QStringLiteral("no field %1 in the recordset").arg(index));
    const FieldInfo &info = d->fields[size_t(index)];
    Value stored = value;
    if (info.type == 'M') {
        if (!value.isNull()) {
            if (value.toString().isEmpty())
                stored = Value();
            else if (auto text = encodeText(value.toString()); !text)
                return makeError(Error::Code::Invalid,
                    QStringLiteral("field %1: %2").arg(info.name, text.error().message));
            else
                stored = Value(value.toString());
        }
    } else {
        // Checked now, so a value that cannot be stored is refused where it is set; what the row
        // shows is what a read after the write will give.
        auto bytes = encodeField(info, value);
        if (!bytes)
            return bytes.error();
        stored = decodeField(info, bytes->constData());
    }
    // Reached only when the value was accepted, so a refused one leaves no edit behind. The first
    // edit of a row makes one empty slot per field, and writeRow() counts on that size.
    auto &edit = d->pending[row];
    if (edit.empty())
        edit.resize(d->fields.size());
    edit[size_t(index)] = stored;
    return {};
}

platform::Result<void> Recordset::setValue(const QString &name, const Value &value)
{
    const int index = fieldIndex(name);
    if (index < 0)
        return makeError(Error::Code::Invalid, QStringLiteral("no field %1 in the recordset").arg(name));
    return setValue(index, value);
}

bool Recordset::editPending() const
{
    const int row = d->currentRow();
    return row >= 0 && (d->pending.count(row) > 0 || d->records[size_t(row)] < 0);
}

// The filter is not applied again after the write: a row whose new values no longer match stays
// visible until the next setFilter() or reload.
platform::Result<void> Recordset::update()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    if (d->lock == LockType::ReadOnly)
        return readOnlyError();
    const int row = d->currentRow();
    if (row < 0)
        return makeError(Error::Code::Invalid, QStringLiteral("no current row to write"));
    if (d->lock == LockType::BatchOptimistic)
        return {}; // kept until updateBatch()
    if (d->records[size_t(row)] < 0 && d->pending.count(row) == 0)
        d->pending[row].resize(d->fields.size()); // a new row left blank is still written
    return d->writeRow(row);
}

// An existing row goes back to its stored values; a new row disappears altogether.
void Recordset::cancelUpdate()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    const int row = d->currentRow();
    if (row < 0)
        return;
    d->pending.erase(row);
    if (d->records[size_t(row)] < 0)
        d->removeNewRow(row);
}

// Goes through all rows, also those the filter hides. New rows without an edit get an empty one
// first, since writeRow() passes over a row that has none.
platform::Result<void> Recordset::updateBatch()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    if (d->lock == LockType::ReadOnly)
        return readOnlyError();
    for (size_t row = 0; row < d->records.size(); ++row) {
        if (d->records[row] < 0 && d->pending.count(int(row)) == 0)
            d->pending[int(row)].resize(d->fields.size());
    }
    // pending is sorted by row number, so the rows are written in that order, and each success
    // removes its entry, which ends the loop. Rows written before a failure stay written.
    while (!d->pending.empty()) {
        if (auto written = d->writeRow(d->pending.begin()->first); !written)
            return written; // this row and the ones after it stay pending
    }
    return {};
}

void Recordset::cancelBatch()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    d->pending.clear();
    std::vector<int> keptRows;
    // Maps old row numbers to new ones, with -1 for the new rows being dropped. Records {5, -1, 8}
    // give {0, -1, 1}, so visible {0, 1, 2} becomes {0, 1} over records {5, 8}.
    std::vector<int> renumber(d->records.size(), -1);
    std::vector<int> records;
    for (size_t row = 0; row < d->records.size(); ++row) {
        if (d->records[row] >= 0) {
            renumber[row] = int(records.size());
            records.push_back(d->records[row]);
        }
    }
    std::vector<int> visible;
    for (int row : d->visible) {
        if (renumber[size_t(row)] >= 0)
            visible.push_back(renumber[size_t(row)]);
    }
    d->records = std::move(records);
    d->visible = std::move(visible);
    d->current = qMin(d->current, int(d->visible.size()));
}

// The new row is shown at the end without being tested against the filter. If the filter is
// applied again while the row is still blank, it is hidden, since Null matches no term, but it
// stays pending.
platform::Result<void> Recordset::addNew()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    if (d->lock == LockType::ReadOnly)
        return readOnlyError();
    if (!d->open)
        return makeError(Error::Code::Invalid, QStringLiteral("the recordset is closed"));
    d->records.push_back(-1);
    d->visible.push_back(int(d->records.size()) - 1);
    d->current = int(d->visible.size()) - 1;
    d->pending[int(d->records.size()) - 1].resize(d->fields.size());
    return {};
}

platform::Result<void> Recordset::setFilter(const Criteria &criteria)
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    // Checked before the filter is replaced, so an unknown field leaves the old filter and
    // position alone. The result is not kept: it points into the caller's criteria, and
    // applyFilter() resolves the stored copy.
    if (auto resolved = d->resolve(criteria); !resolved)
        return resolved.error();
    d->filter = criteria;
    d->applyFilter();
    return {};
}

void Recordset::clearFilter()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    d->filter.reset();
    d->applyFilter();
}

bool Recordset::filtered() const
{
    return d->filter.has_value();
}

// Tests the visible rows in their order and stops at the first match, where applyFilter() goes
// through the whole table. An unknown field is logged and otherwise ends like a search without a
// match.
bool Recordset::find(const Criteria &criteria, FindStart start)
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    const auto resolved = d->resolve(criteria);
    if (!resolved) {
        qCWarning(lcDbase) << "find:" << resolved.error().message;
        d->current = int(d->visible.size());
        return false;
    }
    const auto alternatives = rawTerms(*d->table, d->columns, *resolved);
    // The search includes the current row, so a caller looking for the next match has to call
    // moveNext() first. From BOF it starts at the first row.
    int from = start == FindStart::First ? 0 : qMax(0, d->current);
    for (int at = from; at < int(d->visible.size()); ++at) {
        const int row = d->visible[size_t(at)];
        const int record = d->records[size_t(row)];
        const bool edited = record < 0 || d->pending.count(row) > 0;
        if (edited ? d->matches(row, *resolved) : rawMatches(*d->table, record, alternatives)) {
            d->current = at;
            return true;
        }
    }
    d->current = int(d->visible.size());
    return false;
}

std::vector<std::vector<Value>> Recordset::getRows()
{
    const auto settled = qScopeGuard([this] { d->settle(); });
    std::vector<std::vector<Value>> rows;
    if (!d->open)
        return rows;
    // From BOF it starts at the first row, and at EOF it gives nothing. With 5 visible rows and
    // current at 3, it returns two rows and leaves current at 5. The values come from rowValue(),
    // so pending edits are included.
    for (int at = qMax(0, d->current); at < int(d->visible.size()); ++at) {
        std::vector<Value> row;
        row.reserve(d->fields.size());
        for (int f = 0; f < fieldCount(); ++f)
            row.push_back(d->rowValue(d->visible[size_t(at)], f));
        rows.push_back(std::move(row));
    }
    d->current = int(d->visible.size());
    return rows;
}

} // namespace dbase
