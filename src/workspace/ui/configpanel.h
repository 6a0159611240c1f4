#pragma once

#include "platform/result.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace dbase {
class Recordset;
}
namespace startup {
struct AppState;
class DataCombo;
}

namespace workspace {

class frmMain;

// The configuration panel picConfig of the main window's configuration tab: the configuration of
// the current price list, the current record of grsPrixList. Its controls sit on the inner box
// picFrame, which the window centres and the Alt+arrow keys move.
//
// The panel holds no copy of the list. While bound (MPSetupConfig(true)) text box i shows field i of
// the current record, the department combo field 16 and the three update choices fields 17 to 19;
// the window's currentListChanged() makes it show the record the recordset moved to. What the clerk
// changes goes into the current record as a pending edit and marks the window's lngChange; the
// window's SauveChange() then writes or cancels it. Loading a record never counts as an edit.
//
// Controls carry their program names as objectName ("txtConfig(20)", "chkCH(1)", "optDe(2)",
// "cmbDepart", "fraMAJ", "lblConfig(5)"), so the window's caption table finds them.
class ConfigPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfigPanel)
public:
    ConfigPanel(frmMain &window, startup::AppState &state, QWidget *parent = nullptr);
    ~ConfigPanel() override;

    // True binds the panel to the current record of grsPrixList and shows it; false unbinds it.
    // Each step that cannot be done (no recordset, a field position the table lacks) is skipped:
    // a table without CATNO leaves box 45 unbound. Unbound boxes keep their texts.
    void MPSetupConfig(bool blnOn);
    // Shows the current record again in every bound control (after a move of grsPrixList).
    void reload();
    // The clerk's changes of the bound controls, all put into the current record: what a save
    // runs before it writes the record. Fails on the first text its field cannot hold.
    platform::Result<void> commitEdits();
    // Gives a control of the panel back the stored value of its field (after the record's pending
    // changes were cancelled). False when `control` is no text box or update choice of the panel.
    bool revertControl(QWidget *control);

    // The controls; nullptr for an index the control array does not have.
    QWidget *picFrame() const { return m_picFrame; }
    QLineEdit *txtConfig(int index) const;
    startup::DataCombo *cmbDepart() const { return m_cmbDepart; }
    QCheckBox *chkCH(int index) const;
    QRadioButton *optDe(int index) const;
    // The field a text box is bound to; -1 while it is unbound.
    int boundField(int index) const;
    // DataChanged of a text box: the clerk changed it since it was last loaded from the record.
    bool dataChanged(int index) const;

    // ---- Event handlers (indexes are control-array indexes) ----
    void txtConfig_Change(int Index);
    void txtConfig_GotFocus(int Index);
    // KeyAscii is the typed character's code; on return, the one to insert (0: none).
    void txtConfig_KeyPress(int Index, int &KeyAscii);
    void chkCH_Click(int Index);
    void cmbDepart_Change();
    void optDe_Validate(int Index, bool &Cancel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TextBox;
    static constexpr int boxCount = 46;

    void buildControls();
    QLineEdit *makeBox(int index, int characters, QWidget *parent = nullptr);
    QGridLayout *buildIdentity();
    QGridLayout *buildSubGroups();
    QGroupBox *buildUpdateChoices();
    QGroupBox *buildAppliedPercentages();
    QGroupBox *buildCostLevel(QLineEdit **costPercentage);
    void showField(int index);
    void showChoice(int index);
    void showDepartment();
    void onTextChanged(int index);
    void onChoiceToggled(int index);
    void onDepartmentChosen(const QString &code);
    void pushText(int index);
    dbase::Recordset *prixList() const;

    frmMain &m_window;
    startup::AppState &m_state;
    QWidget *m_picFrame = nullptr;
    std::array<TextBox *, boxCount> m_txtConfig {};
    std::array<int, boxCount> m_textField {}; // bound field per box, -1 unbound
    std::array<bool, boxCount> m_textChanged {}; // DataChanged per box
    startup::DataCombo *m_cmbDepart = nullptr;
    int m_departField = -1;
    std::array<QCheckBox *, 3> m_chkCH {};
    std::array<int, 3> m_choiceField {};
    std::array<bool, 3> m_choiceChanged {};
    std::array<QRadioButton *, 3> m_optDe {};
    bool m_loading = false; // the binding is writing the controls: nothing counts as an edit
};

} // namespace workspace
