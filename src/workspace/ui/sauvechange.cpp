#include "workspace/ui/frmmain.h"

#include "dbase/recordset.h"
#include "platform/errornumbers.h"
#include "platform/prompter.h"
#include "startup/appstate.h"
#include "startup/pricetables.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/workspacetree.h"
#include "workspace/workspacemodel.h"

#include <QApplication>
#include <QLineEdit>

namespace workspace {

// Drops what the clerk changed: the current record's pending edit, and any an earlier move of the
// recordset left on another list, so that nothing unsaved shows as saved.
void frmMain::discardListEdits(dbase::Recordset &rs)
{
    rs.cancelUpdate();
    rs.cancelBatch();
}

void frmMain::reportSaveError(const platform::Error &error)
{
    const QString contact = m_state.gvContact.isEmpty() ? m_state.str(34) : m_state.gvContact;
    if (m_state.prompter)
        m_state.prompter->message(QStringLiteral("ErrSauveChange: %1 %2\n%3")
                                      .arg(platform::errorNumber(error))
                                      .arg(error.message, contact),
            m_state.str(0), platform::Prompter::Buttons::Ok);
    unsetCursor();
}

// The save of an edited list: refused while a required group code is empty, else the panel's boxes
// and the record written. True when written.
bool frmMain::saveEditedList(dbase::Recordset &rs)
{
    const QLineEdit *groupCode
        = m_configPanel ? m_configPanel->txtConfig(startup::prixlist::CodeGro) : nullptr;
    const QString code = groupCode ? groupCode->text() : rs.value(startup::prixlist::CodeGro).toString();
    const dbase::Value optional = rs.value(startup::prixlist::PasObliger);
    const bool required = optional.type() == dbase::Value::Type::Logical && !optional.toBool();
    if (code.trimmed().isEmpty() && required) {
        if (m_state.prompter)
            m_state.prompter->message(m_state.str(138),
                rs.value(startup::prixlist::Desc).toString().trimmed(), platform::Prompter::Buttons::Ok,
                platform::Prompter::Icon::None);
        discardListEdits(rs);
        return false;
    }
    // The panel's boxes reach the record before it is written. Lists the recordset left with an
    // edit while the panel moved on are written with it.
    platform::Result<void> saved = m_configPanel ? m_configPanel->commitEdits() : platform::Result<void>();
    if (saved)
        saved = rs.update();
    if (saved)
        saved = rs.updateBatch();
    if (saved)
        return true;
    // Nothing of a record that could not be written is kept pending, so the trees and the panel
    // show what the table holds; the clerk was told why.
    reportSaveError(saved.error());
    discardListEdits(rs);
    return false;
}

// Save or revert of the pending edit. The question is asked whatever lngMode says (F5 asks with
// nothing pending); whatever the answer, lngChange ends at 0 and both trees are rebuilt, which binds
// the panel again and reloads the selected list.
bool frmMain::SauveChange(qint32 lngMode)
{
    const auto reportError = [this](const platform::Error &error) { reportSaveError(error); };
    dbase::Recordset *rs
        = m_state.grsPrixList && m_state.grsPrixList->isOpen() ? m_state.grsPrixList.get() : nullptr;
    const auto noRecordset = [] {
        return platform::makeError(platform::Error::Code::Invalid,
            QStringLiteral("Operation is not allowed when the object is closed."));
    };
    const auto discardEdits = [rs] { discardListEdits(*rs); };

    // The control the clerk was in when the step began.
    QWidget *activeControl = QApplication::focusWidget();
    WorkspaceTree *tree = tvwList(m_model.intListTab());
    tree->setEnabled(false);
    setCursor(Qt::WaitCursor);

    const auto answer = m_state.prompter ? m_state.prompter->message(m_state.str(61), m_state.str(0),
                            platform::Prompter::Buttons::YesNo, platform::Prompter::Icon::Warning)
                                         : platform::Prompter::Answer::No;

    bool result = false;
    if (answer != platform::Prompter::Answer::Yes) {
        if (!rs) {
            reportError(noRecordset());
        } else {
            discardEdits();
            if (m_configPanel && activeControl && isAncestorOf(activeControl))
                m_configPanel->revertControl(activeControl);
        }
        result = false;
        for (auto &row : m_model.gaListes)
            row[0].clear();
    } else if (lngMode == 1) {
        if (!rs) {
            reportError(noRecordset());
        } else {
            result = saveEditedList(*rs);
        }
    } else if (lngMode == 3) {
        if (!rs) {
            reportError(noRecordset());
        } else if (auto saved = rs->updateBatch(); !saved) {
            reportError(saved.error());
            result = false;
        } else {
            result = true;
        }
    }

    m_model.setLngChange(0);
    SetupCat();
    SetupList();
    unsetCursor();
    tree = tvwList(m_model.intListTab());
    tree->setEnabled(true);
    tree->setFocus();
    return result;
}

} // namespace workspace
