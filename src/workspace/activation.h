#pragma once

#include "workspace/actionhost.h"

#include <QString>

// Activation of the ticked price lists: MPActivate asks, for each ticked list that is not yet
// activated, its matrix, supplier, group code and department through the question box, writes the
// answers into the list's record with the activation flag, and has the whole run saved at once by
// the save-or-revert step.
//
// The window runs it with a fresh question box per run:
//   FrmQuestionBox box(state, window);                 // workspace/ui/questionbox.h
//   workspace::MPActivate(data, host, box);
namespace workspace {

// One question of the question box: what the box shows before its modal show.
struct Question
{
    QString title; // the header: the list's description
    QString question; // lblQuestion
    QString entryCaption; // lblEntree
    QString proposed; // the default answer (ValeurDefaut)
    QString optionCaption; // chkOption
    bool optionTicked = false;
    bool showDepartment = false; // lblDepartement and cmbDepart
    QString departmentCaption;
    QString department; // the bound text of cmbDepart (a department code)
};

// How the question box closed. Abandon unloads the box: nothing else of it is read then.
struct QuestionAnswer
{
    enum class Button { Ok, Abandon };
    Button button = Button::Abandon;
    QString text; // txtQuestion
    bool option = false; // chkOption
    QString department; // the bound text of cmbDepart
};

// The question box of one activation run, for the window to implement over frmQuestion (and for
// tests to script). ask() shows the box modally and returns once OK or Abandon closed it.
class QuestionBox
{
public:
    virtual ~QuestionBox() = default;
    virtual QuestionAnswer ask(const Question &question) = 0;
    virtual void unload() = 0;
};

// The run. With an edit pending it only settles the edit (SauveChange) and stops. Otherwise it
// reopens grsPrixList in batch mode, asks and writes each ticked list that is not activated,
// settles the batch through SauveChange, reopens grsPrixList in optimistic mode, and rebuilds the
// trees, or says with string 141 that no list was ticked. Failures are shown ("errMPActivate: ")
// and the run goes on with its next step.
void MPActivate(const ActionData &data, ActionHost &host, QuestionBox &frmQuestion);

// The group code a list is proposed: the first of CODEQDX, CODEUNI and CODEACK that is not empty,
// else CODEUAP whatever it holds.
QString defaultGroupCode(const dbase::Recordset &grsPrixList);

} // namespace workspace
