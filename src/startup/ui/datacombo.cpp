/*
 * Keeps three things in step: the rows in m_rows, the combo's items in the same order, and the
 * bound text, which is held apart from the selection. Rows from a recordset pass through
 * setRowSource to setRows, and both setRows and setBoundText end in selectBoundRow, which turns
 * the bound text into a selected item. onActivated goes the other way, from the chosen item to the
 * bound text.
 */
#include "startup/ui/datacombo.h"

#include "dbase/recordset.h"

#include <QSignalBlocker>

namespace startup {

namespace {

// The result points into `text`, so that string must outlive it. Only spaces at the end go: "F  "
// gives "F".
QStringView withoutTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return QStringView(text).left(end);
}

} // namespace

DataCombo::DataCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so selections made
    // from code never reach onActivated.
    connect(this, &QComboBox::activated, this, &DataCombo::onActivated);
}

platform::Result<void> DataCombo::setRowSource(
    dbase::Recordset &rows, const QString &listField, const QString &boundColumn)
{
    using platform::Error;
    if (!rows.isOpen()) {
        clearRows();
        return platform::makeError(Error::Code::Invalid, QStringLiteral("the row source is closed"));
    }
    const int shownIndex = rows.fieldIndex(listField);
    const int boundIndex = rows.fieldIndex(boundColumn);
    if (shownIndex < 0 || boundIndex < 0) {
        clearRows();
        return platform::makeError(Error::Code::Invalid,
            QStringLiteral("the row source has no field %1").arg(shownIndex < 0 ? listField : boundColumn));
    }

    const int position = rows.absolutePosition();
    std::vector<Row> read;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        read.push_back(Row { rows.value(shownIndex).toString(), rows.value(boundIndex).toString() });
    if (position > 0)
        rows.setAbsolutePosition(position);
    setRows(std::move(read));
    return {};
}

void DataCombo::setRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    // Adding the first item to an empty list makes it current, so signals stay blocked until
    // selectBoundRow has set the final index.
    const QSignalBlocker blocker(this);
    clear();
    for (const Row &row : m_rows)
        addItem(row.shown);
    selectBoundRow();
}

void DataCombo::setBoundText(const QString &boundText)
{
    m_boundText = boundText;
    m_dataChanged = false;
    const QSignalBlocker blocker(this);
    selectBoundRow();
}

void DataCombo::selectBoundRow()
{
    const QStringView wanted = withoutTrailingBlanks(m_boundText);
    int found = -1;
    // An empty or all-blank bound text skips the search and shows no row; among duplicate codes
    // the first wins.
    for (std::size_t i = 0; !wanted.isEmpty() && i < m_rows.size(); ++i) {
        if (withoutTrailingBlanks(m_rows[i].bound) == wanted) {
            found = int(i);
            break;
        }
    }
    setCurrentIndex(found);
}

void DataCombo::onActivated(int index)
{
    if (index < 0 || std::size_t(index) >= m_rows.size())
        return;
    m_boundText = m_rows[std::size_t(index)].bound;
    m_dataChanged = true;
    emit boundTextEdited(m_boundText);
}

} // namespace startup
