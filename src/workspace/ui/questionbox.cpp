/*
 * Puts questions to the clerk through one FrmQuestion that lives as long as this object. ask()
 * fills the dialog, shows it and copies its widgets into a QuestionAnswer; unload() passes the end
 * of the run on to the dialog.
 */
#include "workspace/ui/questionbox.h"

#include "startup/ui/datacombo.h"
#include "startup/ui/frmquestion.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace workspace {

FrmQuestionBox::FrmQuestionBox(startup::AppState &state, QWidget *owner)
    : m_box(std::make_unique<startup::FrmQuestion>(state, owner))
{
}

// Defaulted here, where frmquestion.h is included, because unique_ptr needs the complete
// FrmQuestion to delete it.
FrmQuestionBox::~FrmQuestionBox() = default;

QuestionAnswer FrmQuestionBox::ask(const Question &question)
{
    startup::FrmQuestion &box = *m_box;
    box.TitreFenetre(question.title);
    box.lblQuestion()->setText(question.question);
    box.lblEntree()->setText(question.entryCaption);
    box.chkOption()->setText(question.optionCaption);
    box.chkOption()->setChecked(question.optionTicked);
    box.lblDepartement()->setText(question.departmentCaption);
    box.lblDepartement()->setVisible(question.showDepartment);
    box.cmbDepart()->setVisible(question.showDepartment);
    // Set even while the combo is hidden, so the dialog, reused for each question, keeps no
    // department from the one before.
    box.cmbDepart()->setBoundText(question.department);
    box.ValeurDefaut(question.proposed);
    box.showModal();

    QuestionAnswer answer;
    if (box.Bouton() != QLatin1String("1"))
        return answer; // Abandon unloaded the box: nothing of it is read
    answer.button = QuestionAnswer::Button::Ok;
    answer.text = box.txtQuestion()->text();
    answer.option = box.chkOption()->isChecked();
    answer.department = box.cmbDepart()->boundText();
    return answer;
}

void FrmQuestionBox::unload()
{
    m_box->unload();
}

} // namespace workspace
