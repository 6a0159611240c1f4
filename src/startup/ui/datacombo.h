#pragma once

#include "platform/result.h"

#include <QComboBox>
#include <QString>

#include <vector>

namespace dbase {
class Recordset;
}

namespace startup {

// A list-only combo whose rows come from a recordset: it shows one field of each row (the list
// field) and answers with another (the bound column). The caller sets and reads the bound text, the
// bound column's value of the chosen row; the clerk chooses by the shown text.
//
//   cmbDepart->setRowSource(*state.grsDepart, QStringLiteral("DESCR"), QStringLiteral("CODEP"));
//   cmbDepart->setBoundText(QStringLiteral("F"));   // selects the row whose CODEP is "F"
//   const QString code = cmbDepart->boundText();
//
// A bound text that no row carries is kept as it is, with no row shown, so a code the list lacks is
// handed back unchanged rather than lost. Codes match with trailing blanks ignored, as fixed-width
// fields pad them. boundTextEdited() and dataChanged() report only the clerk's choices, never a
// change made from code or by refilling the rows.
class DataCombo final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataCombo)
public:
    struct Row
    {
        QString shown; // list field
        QString bound; // bound column
        bool operator==(const Row &) const = default;
    };

    explicit DataCombo(QWidget *parent = nullptr);

    // Reads every visible row of `rows`, showing `listField` and binding `boundColumn`; the
    // recordset's current row is put back afterwards. Invalid when a field is missing or the
    // recordset is closed; the combo is then left empty.
    platform::Result<void> setRowSource(
        dbase::Recordset &rows, const QString &listField, const QString &boundColumn);
    // The same from rows already read. The bound text stays and selects its row again.
    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return m_rows; }
    void clearRows() { setRows({}); }

    QString boundText() const { return m_boundText; }
    void setBoundText(const QString &boundText);

    // True once the clerk chose a row since the bound text was last set from code.
    bool dataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }

signals:
    // The clerk chose a row (by mouse or keyboard).
    void boundTextEdited(const QString &boundText);

private:
    void onActivated(int index);
    void selectBoundRow();

    std::vector<Row> m_rows;
    QString m_boundText;
    bool m_dataChanged = false;
};

} // namespace startup
