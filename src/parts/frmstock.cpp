/*
 * Runs a dialog with four rows of a current and a new part number, where the row index ties the
 * two boxes together. Leaving a current-number box searches the parts index and refills the result
 * list. Both action buttons take the same path: check the lengths, disable the buttons, rewrite
 * the work table, then run the companion program. Each step depends on the one before it, and a
 * failure ends the action with a message.
 */
#include "parts/frmstock.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "parts/ntxsearch.h"
#include "parts/partssink.h"
#include "parts/searchrules.h"
#include "platform/prompter.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parts {

namespace {

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tested.
bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

frmStock::frmStock(Services services, QWidget *parent) : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmStock"));
    setModal(true);
    // The lookup is taken from the member, because the services parameter has already been moved
    // from.
    const StringLookup &s = m_services.strings;
    setWindowTitle(s(106));

    auto *frame = new QGroupBox(this);
    auto *grid = new QGridLayout(frame);
    lblAnc = new QLabel(s(102), frame);
    lblAnc->setObjectName(QStringLiteral("lblAnc"));
    lblNouv = new QLabel(s(103), frame);
    lblNouv->setObjectName(QStringLiteral("lblNouv"));
    grid->addWidget(lblAnc, 0, 0);
    grid->addWidget(lblNouv, 0, 1);
    for (int row = 0; row < 4; ++row) {
        txtOri[row] = new QLineEdit(frame);
        txtOri[row]->setObjectName(QStringLiteral("txtOri(%1)").arg(row));
        txtNouv[row] = new QLineEdit(frame);
        txtNouv[row]->setObjectName(QStringLiteral("txtNouv(%1)").arg(row));
        // Grid row 0 holds the two headings, so box row 0 goes into grid row 1.
        grid->addWidget(txtOri[row], row + 1, 0);
        grid->addWidget(txtNouv[row], row + 1, 1);
        // The filter sees focus changes and keys before the box does, so eventFilter can act on
        // them or hold them back.
        txtOri[row]->installEventFilter(this);
        txtNouv[row]->installEventFilter(this);
    }

    cmdRemplace = new QPushButton(s(104), this);
    cmdRemplace->setObjectName(QStringLiteral("cmdRemplace"));
    cmdEfface = new QPushButton(s(105), this);
    cmdEfface->setObjectName(QStringLiteral("cmdEfface"));
    cmdFermer = new QPushButton(QStringLiteral("OK"), this);
    cmdFermer->setObjectName(QStringLiteral("cmdFermer"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // and start a deletion or a replacement.
    for (QPushButton *button : {cmdRemplace, cmdEfface, cmdFermer})
        button->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdRemplace);
    buttons->addWidget(cmdEfface);
    buttons->addStretch(1);
    buttons->addWidget(cmdFermer);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);

    // Row by row, current number before new number, then the three buttons.
    QWidget *previous = txtOri[0];
    for (int row = 0; row < 4; ++row) {
        if (row > 0)
            setTabOrder(previous, txtOri[row]);
        setTabOrder(txtOri[row], txtNouv[row]);
        previous = txtNouv[row];
    }
    setTabOrder(previous, cmdRemplace);
    setTabOrder(cmdRemplace, cmdEfface);
    setTabOrder(cmdEfface, cmdFermer);

    connect(cmdEfface, &QPushButton::clicked, this, &frmStock::cmdEfface_Click);
    connect(cmdRemplace, &QPushButton::clicked, this, &frmStock::cmdRemplace_Click);
    connect(cmdFermer, &QPushButton::clicked, this, &QDialog::accept);
}

frmStock::~frmStock() = default;

bool frmStock::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return false;
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of the dialog validates; a message box or another window
        // taking the focus does not.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The filter sits on both columns, but only a current number is searched for; leaving
            // a new-number box matches nothing here.
            for (int row = 0; row < 4; ++row) {
                if (box == txtOri[row])
                    txtOri_Validate(row);
            }
        }
        // Returning false lets the box handle its own loss of focus as well.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isEnter(key)) {
        // Enter moves on like Tab. Returning true keeps the key from reaching the box and the
        // dialog.
        focusNextChild();
        return true;
    }
    const QString text = key->text();
    // A typed "a" goes in as "A", replacing any selection as normal typing would. Digits, capitals
    // and keys without printable text, such as Backspace, are left to the box.
    if (!text.isEmpty() && text.at(0).isPrint() && text != text.toUpper()) {
        box->insert(text.toUpper());
        return true;
    }
    return false;
}

void frmStock::txtOri_Validate(int index)
{
    // A blank box leaves the list as it is; otherwise the old lines are cleared before the search
    // adds new ones.
    const QString text = txtOri[index]->text();
    if (text.trimmed().isEmpty())
        return;
    m_services.lstPieces.clear();
    // The search counts this limit down as it lists parts, so it works on a local variable and the
    // limit box keeps its text.
    qint32 lngMax = lineLimitFromText(m_services.txtMax ? m_services.txtMax() : QString());
    NtxSearch search(m_services.gcnPrg.directory(), m_services.lstPieces, m_services.strings);
    // Finding no part is not a failure: the message appears only when the search returns an error.
    if (!search.RechercheNTX(text, lngMax))
        m_services.prompter.message(m_services.strings(79), QString(), platform::Prompter::Buttons::Ok);
}

// Checks the rows in order and stops at the first number that is too long, so the clerk corrects
// one box at a time. Rows without a current number are passed over, as writeWorkTable writes
// nothing for them.
bool frmStock::numbersFit()
{
    for (int row = 0; row < 4; ++row) {
        if (txtOri[row]->text().trimmed().isEmpty())
            continue;
        for (QLineEdit *box : {txtOri[row], txtNouv[row]}) {
            // The length is taken untrimmed because the text is written untrimmed: 15 characters
            // and a trailing blank make 16 and are refused.
            if (box->text().size() <= maxNumberLength)
                continue;
            // A number is never cut to fit: the clerk shortens it and tries again.
            const QString heading = m_services.strings(box == txtOri[row] ? 102 : 103);
            m_services.prompter.message(QStringLiteral("%1 : \u00ab %2 \u00bb\n(%3 > %4)")
                                            .arg(heading, box->text())
                                            .arg(box->text().size())
                                            .arg(maxNumberLength),
                                        QString(), platform::Prompter::Buttons::Ok,
                                        platform::Prompter::Icon::Warning);
            // With the whole number selected, the clerk's next key replaces it.
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            return false;
        }
    }
    return true;
}

// Puts the name of the failed action first, as in "cmdEfface_Click: cannot delete ...", so the
// message shows which button it came from.
void frmStock::reportFailure(const QString &procedure, const QString &message)
{
    m_services.prompter.message(procedure + QStringLiteral(": ") + message, QString(),
                                platform::Prompter::Buttons::Ok, platform::Prompter::Icon::Critical);
}

// Rebuilds the work table from nothing and adds one record for each usable row. Failures are
// reported here, so the callers only have to stop on false; by then the table may hold some of the
// rows.
bool frmStock::writeWorkTable(const QString &table, const QString &definition, bool withNew)
{
    const QString procedure = withNew ? QStringLiteral("cmdRemplace_Click") : QStringLiteral("cmdEfface_Click");
    dbase::Connection &gcnPrg = m_services.gcnPrg;
    const QString oldFile = gcnPrg.tablePath(table);
    // The old file goes first, so that only rows from this dialog reach the companion program. An
    // empty path skips the removal.
    if (!oldFile.isEmpty() && !QFile::remove(oldFile)) {
        reportFailure(procedure, QStringLiteral("cannot delete ") + oldFile);
        return false;
    }
    if (auto created = gcnPrg.execute(definition); !created) {
        reportFailure(procedure, created.error().message);
        return false;
    }
    auto opened = gcnPrg.openRecordset(table, dbase::CursorType::Keyset, dbase::LockType::Optimistic);
    if (!opened) {
        reportFailure(procedure, opened.error().message);
        return false;
    }
    std::unique_ptr<dbase::Recordset> rsTravail = std::move(*opened);
    for (int row = 0; row < 4; ++row) {
        const QString ori = txtOri[row]->text();
        if (ori.trimmed().isEmpty())
            continue;
        const QString nouv = txtNouv[row]->text();
        // A new number that begins with the current one is refused: "AB12" may become "AC12" but
        // not "AB123" or "AB12" again. Only this row is skipped; the others are still written and
        // the result is still true.
        if (withNew && nouv.startsWith(ori.trimmed())) {
            m_services.prompter.message(m_services.strings(99) + u' ' + ori, QString(),
                                        platform::Prompter::Buttons::Ok);
            continue;
        }
        // Each step runs only if the one before succeeded, so `written` ends up holding the first
        // error. The record is complete only after update().
        platform::Result<void> written = rsTravail->addNew();
        if (written)
            written = rsTravail->setValue(QStringLiteral("ORI"), dbase::Value(ori));
        if (written && withNew)
            written = rsTravail->setValue(QStringLiteral("NEW"), dbase::Value(nouv));
        if (written)
            written = rsTravail->update();
        if (!written) {
            rsTravail->close();
            reportFailure(procedure, written.error().message);
            return false;
        }
    }
    // The callers start the companion program right after this returns, so the recordset is closed
    // first.
    rsTravail->close();
    return true;
}

void frmStock::cmdEfface_Click()
{
    if (!numbersFit())
        return;
    // Disabled only after the length check, so a number that is too long can be corrected and the
    // button pressed again. From here on no path enables them again, even when the table cannot be
    // written.
    cmdRemplace->setEnabled(false);
    cmdEfface->setEnabled(false);
    // A work table that could not be written whole is never handed to the companion program.
    if (!writeWorkTable(QStringLiteral("ATEFFACE"), QStringLiteral("CREATE TABLE ATEFFACE (ORI TEXT(15))"), false))
        return;
    setCursor(Qt::WaitCursor);
    if (m_services.runCompanion)
        m_services.runCompanion(QStringLiteral("3"));
    m_services.prompter.message(m_services.strings(117), QString(), platform::Prompter::Buttons::Ok);
    unsetCursor();
}

// Works like cmdEfface_Click, but with a second column for the new numbers and another mode. Rows
// that writeWorkTable refuses are left out while the remaining ones still go to the companion
// program.
void frmStock::cmdRemplace_Click()
{
    if (!numbersFit())
        return;
    cmdRemplace->setEnabled(false);
    cmdEfface->setEnabled(false);
    if (!writeWorkTable(QStringLiteral("ATREMPLA"),
                        QStringLiteral("CREATE TABLE ATREMPLA (ORI TEXT(15), NEW TEXT(15))"), true))
        return;
    setCursor(Qt::WaitCursor);
    if (m_services.runCompanion)
        m_services.runCompanion(QStringLiteral("2"));
    unsetCursor();
}

} // namespace parts
