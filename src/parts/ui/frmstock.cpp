/*
 * Builds the dialog for changing part numbers and turns its four rows into a work table for the
 * companion program. A click on delete or replace runs numbersFit, disables both buttons, fills
 * the table through writeWorkTable and calls m_runCompanion only if that succeeded. Rows whose
 * current number is blank are skipped throughout. Separately, eventFilter serves the eight boxes:
 * it turns typed letters into capitals, lets Enter move on and starts a search when the focus
 * leaves a current-number box. The application state and the search panel are held by reference
 * and must outlive the dialog.
 */
#include "parts/ui/frmstock.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "parts/partssink.h"
#include "parts/searchrules.h"
#include "parts/ui/keys.h"
#include "parts/ui/partssearchpanel.h"
#include "platform/prompter.h"
#include "startup/appstate.h"
#include "startup/modmain.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parts {

frmStock::frmStock(startup::AppState &state, PartsSearchPanel &panel, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_panel(panel)
{
    setObjectName(QStringLiteral("frmStock"));
    setModal(true);
    // The default runner; setCompanionRunner replaces it. It reads m_state when it is called, not
    // when it is set.
    m_runCompanion = [this](startup::CompanionMode mode) { return startup::ShellWait(m_state, mode, 0); };
    const auto s = [this](int n) { return m_state.str(n); };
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
        grid->addWidget(txtOri[row], row + 1, 0);
        grid->addWidget(txtNouv[row], row + 1, 1);
        txtOri[row]->installEventFilter(this);
        txtNouv[row]->installEventFilter(this);
    }

    cmdRemplace = new QPushButton(s(104), this);
    cmdRemplace->setObjectName(QStringLiteral("cmdRemplace"));
    cmdEfface = new QPushButton(s(105), this);
    cmdEfface->setObjectName(QStringLiteral("cmdEfface"));
    cmdFermer = new QPushButton(QStringLiteral("OK"), this);
    cmdFermer->setObjectName(QStringLiteral("cmdFermer"));
    // A button in a QDialog is auto-default unless told otherwise, and Enter could then press it.
    // In the boxes Enter is meant to move the focus.
    for (QPushButton *button : { cmdRemplace, cmdEfface, cmdFermer })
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
        // In row 0 previous is txtOri[0] itself, so there is nothing to link before it.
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
    // OK just closes the dialog; entries that were not sent off with one of the other two buttons
    // are dropped.
    connect(cmdFermer, &QPushButton::clicked, this, &QDialog::accept);
}

frmStock::~frmStock() = default;

// Returning true keeps an event from the box, false lets the box handle it as usual. Focus changes
// are always passed on, since the box needs them for its own cursor and selection.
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
            // A new-number box matches no row here, so leaving one starts no search.
            for (int row = 0; row < 4; ++row) {
                if (box == txtOri[row])
                    txtOri_Validate(row);
            }
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isEnter(key)) {
        // Moving on takes the focus from the box with a tab reason, so Enter in a current-number
        // box also runs txtOri_Validate through the branch above.
        focusNextChild();
        return true;
    }
    const QString text = key->text();
    if (text.size() == 1 && text.at(0).isPrint()) {
        const QString upper = text.toUpper();
        // Characters without a capital of one character go through as typed, such as digits or
        // "ß", whose upper case is "SS". The insert replaces selected text just as typing would.
        // Pasted text does not come this way and keeps its case.
        if (upper != text && upper.size() == 1) {
            box->insert(upper);
            return true;
        }
    }
    return false;
}

// A blank box leaves the result list as it is; otherwise the list is cleared first, so that it
// shows matches for this number alone. Trimming serves only the blank test, and the search gets
// the text as typed.
void frmStock::txtOri_Validate(int Index)
{
    const QString text = txtOri[Index]->text();
    if (text.trimmed().isEmpty())
        return;
    PartsSink &lstPieces = m_panel.resultList();
    lstPieces.clear();
    // The panel's line limit without its cap of 2000.
    PartsSearchPanel::search(m_state, lstPieces, text, lineLimitFromText(m_panel.lineLimitText()));
}

// Checks the rows in order and stops at the first number that is too long, with that box focused
// and selected for correction. Without withNew the new numbers are ignored, so a long one does not
// hold up a deletion. Lengths are taken untrimmed, as writeWorkTable stores the text untrimmed: 15
// characters and a trailing space count as 16 and are refused.
bool frmStock::numbersFit(bool withNew)
{
    for (int row = 0; row < 4; ++row) {
        if (txtOri[row]->text().trimmed().isEmpty())
            continue;
        for (QLineEdit *box : { txtOri[row], txtNouv[row] }) {
            if ((box == txtNouv[row] && !withNew) || box->text().size() <= maxNumberLength)
                continue;
            // A number is never cut to fit a field: nothing is written, and the clerk shortens it.
            const bool french = m_state.language() == startup::Language::French;
            const QString text = french
                ? QStringLiteral("Le numéro « %1 » a %2 caractères ; un numéro de pièce en a "
                                 "%3 au plus. Rien n'a été modifié.")
                : QStringLiteral("The number “%1” has %2 characters; a part number has at most %3. "
                                 "Nothing was changed.");
            m_state.prompter->message(text.arg(box->text()).arg(box->text().size()).arg(maxNumberLength),
                QString(), platform::Prompter::Buttons::Ok, platform::Prompter::Icon::Warning);
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            return false;
        }
    }
    return true;
}

void frmStock::reportFailure(const QString &procedure, const QString &message)
{
    m_state.prompter->message(procedure + QStringLiteral(": ") + message, QString(),
        platform::Prompter::Buttons::Ok, platform::Prompter::Icon::Critical);
}

// Creates the table afresh and adds one record per filled row. The name in definition must be the
// same as table, which is used both to delete the old file and to open the new one. False means
// that the failure has already been shown to the user; true can also mean a table without records,
// when each row was blank or passed over.
bool frmStock::writeWorkTable(const QString &table, const QString &definition, bool withNew)
{
    const QString procedure
        = withNew ? QStringLiteral("cmdRemplace_Click") : QStringLiteral("cmdEfface_Click");
    if (!m_state.gcnPrg) {
        reportFailure(procedure, QStringLiteral("no connection over the program directory"));
        return false;
    }
    dbase::Connection &gcnPrg = *m_state.gcnPrg;
    // Removes the file of an earlier run, so that its rows are not applied a second time. The
    // directory and name are joined directly, so gvRepPrg has to end with a separator.
    startup::FileOp(
        m_state, platform::FileOperation::Delete, m_state.gvRepPrg + table + QStringLiteral(".DBF"));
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
        // A new number that begins with the current one, such as AB123 for AB12, or that equals
        // it, is reported and left out. The remaining rows are still written, and the method can
        // still return true.
        if (withNew && nouv.startsWith(ori.trimmed())) {
            m_state.prompter->message(
                m_state.str(99) + u' ' + ori, QString(), platform::Prompter::Buttons::Ok);
            continue;
        }
        platform::Result<void> written = rsTravail->addNew();
        // Each step runs only if the one before it succeeded, so written ends up holding the first
        // error.
        if (written)
            written = rsTravail->setValue(QStringLiteral("ORI"), dbase::Value(ori));
        if (written && withNew)
            written = rsTravail->setValue(QStringLiteral("NEW"), dbase::Value(nouv));
        if (written)
            written = rsTravail->update();
        if (!written) {
            // Records added before the failure stay in the table, but the false result keeps the
            // callers from running the companion program on them.
            rsTravail->close();
            reportFailure(procedure, written.error().message);
            return false;
        }
    }
    // Closed before returning, because the callers start the companion program on this table next.
    rsTravail->close();
    return true;
}

void frmStock::cmdEfface_Click()
{
    if (!numbersFit(false))
        return;
    // Comes after the length check, so that a refused number can be corrected and the button
    // pressed again. From here on both buttons stay off, even if the work table fails.
    cmdRemplace->setEnabled(false);
    cmdEfface->setEnabled(false);
    // A work table that could not be written whole is never handed to the companion program.
    if (!writeWorkTable(
            QStringLiteral("ATEFFACE"), QStringLiteral("CREATE TABLE ATEFFACE (ORI TEXT(15))"), false))
        return;
    setCursor(Qt::WaitCursor);
    // An empty runner is skipped, and the runner's result is not looked at.
    if (m_runCompanion)
        m_runCompanion(startup::CompanionMode::Deletions);
    m_state.prompter->message(m_state.str(117), QString(), platform::Prompter::Buttons::Ok);
    unsetCursor();
}

// Follows the same order as cmdEfface_Click, but also checks and stores the new numbers and shows
// no message at the end.
void frmStock::cmdRemplace_Click()
{
    if (!numbersFit(true))
        return;
    cmdRemplace->setEnabled(false);
    cmdEfface->setEnabled(false);
    if (!writeWorkTable(QStringLiteral("ATREMPLA"),
            QStringLiteral("CREATE TABLE ATREMPLA (ORI TEXT(15), NEW TEXT(15))"), true))
        return;
    setCursor(Qt::WaitCursor);
    // The runner returns once the companion program has ended, so the wait cursor stays for its
    // whole run.
    if (m_runCompanion)
        m_runCompanion(startup::CompanionMode::Replacements);
    unsetCursor();
}

} // namespace parts
