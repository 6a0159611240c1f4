#pragma once

#include "platform/result.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace startup {

struct AppState;
class DataCombo;

// The question box: a small modal dialog without title bar or close box that asks for one short
// text, with an optional department choice and an optional check box. List activation makes one
// instance per run, shows it once per question and unloads it at the end:
//
//   startup::FrmQuestion frmQuestion(state, this);
//   frmQuestion.TitreFenetre(description);
//   frmQuestion.lblQuestion()->setText(question);         // the first control access loads the dialog
//   frmQuestion.ValeurDefaut(proposed);
//   frmQuestion.showModal();                               // returns after OK or Abandon
//   if (frmQuestion.Bouton() == QLatin1String("1"))
//       answer = frmQuestion.txtQuestion()->text();
//   ...
//   frmQuestion.unload();
//
// Its three label buttons: OK hides the dialog, Annuler puts the default answer back and keeps it
// up, Abandon unloads it. Every show puts the default answer in the answer box and the focus there;
// Enter does not confirm. Bouton, the header text and the default answer outlive an unload; the
// controls are made afresh at the next access.
class FrmQuestion final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmQuestion)
public:
    // `owner` is the window the dialog is centred on (nullptr: the screen).
    explicit FrmQuestion(AppState &state, QWidget *owner = nullptr);
    ~FrmQuestion() override;

    // The default answer, put in the answer box at every show and by Annuler.
    void ValeurDefaut(const QString &T);
    // The header text; shown at load and at once while loaded.
    void TitreFenetre(const QString &T);
    // The label button clicked last.
    enum class Button { None = 0, Ok = 1, Annuler = 2, Abandon = 3 };
    Button clicked() const { return m_clicked; }
    // The same as the caller reads it: "0" none yet, "1" OK, "2" Annuler, "3" Abandon.
    QString Bouton() const;
    // Fills the department list from the shared department rows (shows DESCR, binds CODEP). An
    // absent department recordset leaves the list empty; a closed one or missing fields fail.
    platform::Result<void> MPSetupCombo();

    // Shows the dialog modally; returns once OK hid it or Abandon unloaded it.
    void showModal();
    // Unloads the dialog (its controls are dropped); the fields stay.
    void unload();
    bool isLoaded() const { return !m_form.isNull(); }

    // The dialog and its controls. Each access loads the dialog when it is not loaded.
    QDialog *form();
    QLabel *lblEntete();
    QLabel *lblContainer();
    QLabel *lblQuestion();
    QLabel *lblBouton(int index); // 0 OK, 1 Annuler, 2 Abandon
    QLabel *lblEntree();
    QLineEdit *txtQuestion();
    QLabel *lblDepartement();
    DataCombo *cmbDepart();
    QCheckBox *chkOption();

    static constexpr int buttonCount = 3;

private:
    class Form;
    friend class Form;

    Form &loaded();
    void Form_Load(Form &form);
    void Form_Activate();
    void lblBouton_Click(int index);
    platform::Result<void> fillDepartments(Form &form);

    AppState &m_state;
    QPointer<QWidget> m_owner;
    QPointer<QDialog> m_form; // a Form while loaded
    bool m_inModal = false;
    bool m_unloadPending = false;

    QString strTitreFenetre;
    Button m_clicked = Button::None;
    QString strValeurDefaut;
};

} // namespace startup
