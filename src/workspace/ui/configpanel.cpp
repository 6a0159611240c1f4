/*
 * Builds the form for one price list and binds its controls to the current record of the shared
 * price-list recordset. Binding maps boxes and check boxes to field positions, and loading copies
 * the record into them. A user's edit sets a change flag, goes into the record at once where its
 * field accepts it, and sets the window's pending code to 1. Committing stores the flagged
 * controls again and reports the first failure. The loading flag separates values set by the panel
 * from the user's edits, because Qt signals both alike.
 */
#include "workspace/ui/configpanel.h"

#include "dbase/recordset.h"
#include "startup/appstate.h"
#include "startup/pricetables.h"
#include "startup/ui/datacombo.h"
#include "workspace/arrayname.h"
#include "workspace/fieldtext.h"
#include "workspace/keyfilter.h"
#include "workspace/ui/frmmain.h"
#include "workspace/workspacemodel.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace workspace {

namespace {

QLabel *makeLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// The character code a key press hands to the panel's key filter, as a text box sees typed
// characters: Enter 13, Backspace 8, Ctrl with a letter its control character, otherwise the
// typed character. -1 for keys that type nothing (arrows, Delete, Home, function keys).
int keyAsciiOf(const QKeyEvent &event)
{
    // These keys are settled before the event's text is read, because some of them carry a text of
    // their own: Delete can arrive as character 127 and Tab as 9.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return -1;
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl+A gives 1 and Ctrl+C gives 3. Ctrl with Alt is left out because AltGr can arrive as
    // that pair and types an ordinary character.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) && event.key() >= Qt::Key_A
        && event.key() <= Qt::Key_Z)
        return event.key() - Qt::Key_A + 1;
    const QString text = event.text();
    if (text.isEmpty())
        return -1;
    // A character outside the basic plane arrives as two UTF-16 units and is joined into one code,
    // so the filter sees one key.
    const char32_t code = text.at(0).isHighSurrogate() && text.size() > 1
        ? QChar::surrogateToUcs4(text.at(0), text.at(1))
        : char32_t(text.at(0).unicode());
    if (code == 127)
        return -1;
    return int(code);
}

} // namespace

// A box of the control array txtConfig: its character keys go through the panel's key filter and
// its focus selects its text.
class ConfigPanel::TextBox final : public QLineEdit
{
public:
    TextBox(ConfigPanel &panel, int index, QWidget *parent)
        : QLineEdit(parent)
        , m_panel(panel)
        , m_index(index)
    {
        setObjectName(arrayName("txtConfig", index));
    }

    // Enter asks for the next control, as a Tab keystroke does.
    void moveFocusOn() { focusNextChild(); }

protected:
    // Offers each typed character to the panel's filter and acts on the code that comes back: 0
    // swallows the key, the same code lets the original event through, and another code is typed
    // in its place.
    void keyPressEvent(QKeyEvent *event) override
    {
        const int typed = keyAsciiOf(*event);
        // Arrows, Delete and the like bypass the filter, so moving and deleting work in every box.
        if (typed < 0) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        int kept = typed;
        m_panel.txtConfig_KeyPress(m_index, kept);
        if (kept == 0) {
            // Accepting the event keeps the swallowed key from travelling on to the parent widget.
            event->accept();
            return;
        }
        if (kept == typed) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        // The substitute keeps the key and modifiers and changes the text, which is what the line
        // edit inserts.
        const char32_t code = char32_t(kept);
        QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString::fromUcs4(&code, 1),
            event->isAutoRepeat(), event->count());
        QLineEdit::keyPressEvent(&changed);
        // The caller looks at the original event, so the outcome of the substitute is copied back
        // to it.
        event->setAccepted(changed.isAccepted());
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // The base class goes first because it may set the cursor or selection itself on focus;
        // the panel's selection must come last to stand.
        QLineEdit::focusInEvent(event);
        m_panel.txtConfig_GotFocus(m_index);
    }

private:
    ConfigPanel &m_panel;
    int m_index;
};

ConfigPanel::ConfigPanel(frmMain &window, startup::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_state(state)
{
    setObjectName(QStringLiteral("picConfig"));
    // -1 marks a control as unbound. Position 0 is a valid field, so the arrays cannot start at
    // zero.
    m_textField.fill(-1);
    m_choiceField.fill(-1);
    buildControls();
    // When the window moves to another list, the bound controls are loaded again from the new
    // record.
    connect(&m_window, &frmMain::currentListChanged, this, &ConfigPanel::reload);
}

ConfigPanel::~ConfigPanel() = default;

// Creates one box and files it under its index, which is also the position of the field it will be
// bound to. Without a parent it goes into m_picFrame, which must exist by then. A character count
// of 0 leaves the width to the layout.
QLineEdit *ConfigPanel::makeBox(int index, int characters, QWidget *parent)
{
    auto *box = new TextBox(*this, index, parent ? parent : m_picFrame);
    m_txtConfig[std::size_t(index)] = box;
    if (characters > 0) {
        const QFontMetrics metrics(box->font());
        // The width of that many X's in the box's font, plus 14 pixels for the frame and margins.
        box->setFixedWidth(metrics.horizontalAdvance(QString(characters, QLatin1Char('X'))) + 14);
    }
    if (configPercentageBox(index))
        box->setAlignment(Qt::AlignRight);
    // textChanged also fires for setText, so onTextChanged has to tell loading from typing.
    connect(box, &QLineEdit::textChanged, this, [this, index] { onTextChanged(index); });
    return box;
}

// The list's supplier, department, group code, matrix and dates, one labelled row each.
QGridLayout *ConfigPanel::buildIdentity()
{
    // The boxes other code reads through the binding; the clerk never sees them.
    for (int index : { 0, 1, 2, 11, 45 }) {
        makeBox(index, 0)->setVisible(false);
    }

    // Created in the order the focus moves through them.
    QLineEdit *supplier = makeBox(startup::prixlist::Fournis, 25);
    m_cmbDepart = new startup::DataCombo(m_picFrame);
    m_cmbDepart->setObjectName(QStringLiteral("cmbDepart"));
    m_cmbDepart->setMinimumWidth(supplier->width());
    connect(m_cmbDepart, &startup::DataCombo::boundTextEdited, this, &ConfigPanel::onDepartmentChosen);
    QLineEdit *groupCode = makeBox(startup::prixlist::CodeGro, 4);
    QLineEdit *matrix = makeBox(startup::prixlist::FicFamille, 8);
    QLineEdit *dateBoxes[2] = { makeBox(3, 10), makeBox(4, 10) };
    // The dates are shown but cannot be edited or take the focus; loading still fills them.
    for (QLineEdit *box : dateBoxes)
        box->setEnabled(false);

    auto *identity = new QGridLayout;
    identity->setHorizontalSpacing(8);
    identity->setVerticalSpacing(6);
    const auto addRow = [&](int row, int labelIndex, QWidget *field) {
        identity->addWidget(makeLabel(arrayName("lblConfig", labelIndex), m_picFrame), row, 0);
        identity->addWidget(field, row, 1, Qt::AlignLeft);
    };
    addRow(0, 20, supplier);
    addRow(1, 16, m_cmbDepart);
    addRow(2, 5, groupCode);
    addRow(3, 44, matrix);
    addRow(4, 3, dateBoxes[0]);
    addRow(5, 4, dateBoxes[1]);
    // The empty row below the last one takes the spare height, which keeps the rows together at
    // the top.
    identity->setRowStretch(6, 1);

    return identity;
}

QGridLayout *ConfigPanel::buildSubGroups()
{
    // Sub-group codes and their percentages, two columns of five: SGR1 to SGR5, then SGR6 to SGR10.
    auto *groups = new QGridLayout;
    groups->setHorizontalSpacing(4);
    groups->setVerticalSpacing(6);
    for (int column = 0; column < 2; ++column) {
        groups->addWidget(makeLabel(arrayName("lblGroupes", column), m_picFrame), 0, column * 3);
        groups->addWidget(makeLabel(arrayName("lblSGRPCT", column), m_picFrame), 0, column * 3 + 1);
    }
    // Column 2 holds no control; it is the gap between the pair in columns 0 and 1 and the pair in
    // columns 3 and 4.
    groups->setColumnMinimumWidth(2, 12);
    for (int n = 1; n <= startup::prixlist::subGroupCount; ++n) {
        // For n = 7 the column is 6 / 5 = 1 and the row is 1 + 6 % 5 = 2, so the code goes to grid
        // column 3 and its percentage to column 4. Row 0 holds the headings.
        const int column = (n - 1) / 5;
        const int row = 1 + (n - 1) % 5;
        groups->addWidget(makeBox(startup::prixlist::subGroupPosition(n), 9), row, column * 3);
        groups->addWidget(makeBox(startup::prixlist::subGroupPctPosition(n), 6), row, column * 3 + 1);
    }
    groups->setRowStretch(6, 1);

    return groups;
}

QGroupBox *ConfigPanel::buildUpdateChoices()
{
    // The update choices.
    auto *fraMAJ = new QGroupBox(m_picFrame);
    fraMAJ->setObjectName(QStringLiteral("fraMAJ"));
    auto *choices = new QGridLayout(fraMAJ);
    for (int i = 0; i < 3; ++i) {
        auto *choice = new QCheckBox(fraMAJ);
        choice->setObjectName(arrayName("chkCH", i));
        m_chkCH[std::size_t(i)] = choice;
        QLabel *label = makeLabel(arrayName("lblCH", i), fraMAJ);
        // As a buddy, the check box answers to a mnemonic in the label's text.
        label->setBuddy(choice);
        choices->addWidget(choice, i, 0, Qt::AlignLeft);
        choices->addWidget(label, i, 1);
        // toggled also fires when the panel sets the check mark itself, so the handler checks the
        // loading flag.
        connect(choice, &QCheckBox::toggled, this, [this, i] { onChoiceToggled(i); });
    }
    choices->setColumnStretch(1, 1);

    return fraMAJ;
}

QGroupBox *ConfigPanel::buildAppliedPercentages()
{
    // The percentages applied on prices 1 and 2.
    auto *fraApp = new QGroupBox(m_picFrame);
    fraApp->setObjectName(QStringLiteral("fraApp"));
    auto *applied = new QGridLayout(fraApp);
    for (int i = 0; i < 2; ++i) {
        // The second box needs Pct2 to follow Pct1 directly, as the tab order looks it up by that
        // name.
        QLineEdit *box = makeBox(startup::prixlist::Pct1 + i, 6, fraApp);
        applied->addWidget(makeLabel(arrayName("lblPCT", i), fraApp), i, 0);
        applied->addWidget(box, i, 1);
    }
    applied->setRowStretch(2, 1);

    return fraApp;
}

// Builds the three cost options and the percentage box. The box is handed back through the
// pointer, which must not be null, so that the caller can put it last in the tab order.
QGroupBox *ConfigPanel::buildCostLevel(QLineEdit **costPercentage)
{
    // The cost level and its percentage.
    auto *fraCoutant = new QGroupBox(m_picFrame);
    fraCoutant->setObjectName(QStringLiteral("fraCoutant"));
    auto *cost = new QGridLayout(fraCoutant);
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(fraCoutant);
        option->setObjectName(arrayName("optDe", i));
        // The options have no clicked handler here: the event filter stores the choice when an
        // option loses the focus.
        option->installEventFilter(this);
        m_optDe[std::size_t(i)] = option;
        cost->addWidget(option, i, 0, Qt::AlignLeft);
    }
    QLineEdit *costPct = makeBox(startup::prixlist::CoutPct, 6, fraCoutant);
    cost->setColumnMinimumWidth(1, 12);
    cost->addWidget(makeLabel(QStringLiteral("lblCOUTPCT"), fraCoutant), 0, 2);
    cost->addWidget(costPct, 1, 2, Qt::AlignLeft);

    *costPercentage = costPct;
    return fraCoutant;
}

void ConfigPanel::buildControls()
{
    // The frame comes first because the builders use it as parent. Their order matters too: Qt's
    // default focus order follows creation, and only the controls from the check boxes on are
    // chained by hand below.
    m_picFrame = new QWidget(this);
    m_picFrame->setObjectName(QStringLiteral("picFrame"));
    QGridLayout *identity = buildIdentity();
    QGridLayout *groups = buildSubGroups();
    QGroupBox *fraMAJ = buildUpdateChoices();
    QGroupBox *fraApp = buildAppliedPercentages();
    QLineEdit *costPct = nullptr;
    QGroupBox *fraCoutant = buildCostLevel(&costPct);

    for (QGroupBox *frame : { fraMAJ, fraApp, fraCoutant }) {
        frame->layout()->setContentsMargins(8, 4, 8, 6);
        // The cast holds because each of the three builders gives its frame a QGridLayout.
        static_cast<QGridLayout *>(frame->layout())->setVerticalSpacing(2);
    }

    auto *top = new QHBoxLayout;
    top->setSpacing(24);
    top->addLayout(identity);
    top->addLayout(groups);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(fraMAJ, 0, Qt::AlignTop);
    bottom->addWidget(fraApp, 0, Qt::AlignTop);
    bottom->addWidget(fraCoutant, 0, Qt::AlignTop);
    bottom->addStretch(1);

    auto *frameLayout = new QVBoxLayout(m_picFrame);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    frameLayout->setSpacing(10);
    frameLayout->addLayout(top);
    frameLayout->addLayout(bottom);
    // The frame takes the size its controls need, in either language; the window centres it.
    frameLayout->setSizeConstraint(QLayout::SetFixedSize);

    // Focus order: the boxes above, then the frames' controls, as they are laid out.
    QWidget *previous = m_txtConfig[std::size_t(startup::prixlist::Sgr10Pct)];
    for (QWidget *next : std::initializer_list<QWidget *> { m_chkCH[0], m_chkCH[1], m_chkCH[2],
             txtConfig(startup::prixlist::Pct1), txtConfig(startup::prixlist::Pct2), m_optDe[0], m_optDe[1],
             m_optDe[2], costPct }) {
        // Each call places one widget directly after the previous one, so the chain must be made
        // from front to back.
        setTabOrder(previous, next);
        previous = next;
    }
}

// The one way to the recordset: null when there is none or it is closed. The state owns it, so
// callers ask again each time and do not keep the pointer.
dbase::Recordset *ConfigPanel::prixList() const
{
    dbase::Recordset *rs = m_state.grsPrixList.get();
    return rs && rs->isOpen() ? rs : nullptr;
}

// Null for an index out of range and also for a slot that no builder filled.
QLineEdit *ConfigPanel::txtConfig(int index) const
{
    if (index < 0 || index >= boxCount)
        return nullptr;
    return m_txtConfig[std::size_t(index)];
}

QCheckBox *ConfigPanel::chkCH(int index) const
{
    return index >= 0 && index < 3 ? m_chkCH[std::size_t(index)] : nullptr;
}

QRadioButton *ConfigPanel::optDe(int index) const
{
    return index >= 0 && index < 3 ? m_optDe[std::size_t(index)] : nullptr;
}

int ConfigPanel::boundField(int index) const
{
    // -1 stands for an index out of range as well as for an unbound box.
    return index >= 0 && index < boxCount ? m_textField[std::size_t(index)] : -1;
}

bool ConfigPanel::dataChanged(int index) const
{
    return index >= 0 && index < boxCount && m_textChanged[std::size_t(index)];
}

// ---- Binding ----

void ConfigPanel::MPSetupConfig(bool blnOn)
{
    // All bindings and change flags are dropped first, in both directions. Turning the binding on
    // or off therefore forgets which edits were still flagged, and a later commit skips them.
    m_textField.fill(-1);
    m_textChanged.fill(false);
    m_departField = -1;
    m_choiceField.fill(-1);
    m_choiceChanged.fill(false);
    m_cmbDepart->setDataChanged(false);
    if (!blnOn)
        return; // unbound controls keep what they show; the department rows stay

    dbase::Recordset *rs = prixList();
    // With the price lists closed the count is 0, so no control is bound.
    const int fields = rs ? rs->fieldCount() : 0;
    for (int i = 0; i < boxCount; ++i) {
        // A box is bound to the field with its own number, if there is one: with 40 fields, box 45
        // stays at -1. The null test skips unfilled slots, so a bound index has a box and later
        // code need not check.
        if (m_txtConfig[std::size_t(i)] && i < fields)
            m_textField[std::size_t(i)] = i;
    }
    // The department rows are set before reload() puts the record's code into the combo.
    if (m_state.grsDepart && m_state.grsDepart->isOpen())
        (void)m_cmbDepart->setRowSource(*m_state.grsDepart, QStringLiteral("DESCR"), QStringLiteral("CODEP"));
    if (startup::prixlist::Departem < fields)
        m_departField = startup::prixlist::Departem;
    for (int i = 0; i < 3; ++i) {
        if (startup::prixlist::ChDesc1 + i < fields)
            m_choiceField[std::size_t(i)] = startup::prixlist::ChDesc1 + i;
    }
    reload();
}

void ConfigPanel::reload()
{
    // With the price lists closed the controls keep what they show.
    if (!prixList())
        return;
    // setText and setChecked send their signals before they return. Without this flag, showing
    // another list would count as an edit and be written back to its record.
    m_loading = true;
    for (int i = 0; i < boxCount; ++i)
        showField(i);
    for (int i = 0; i < 3; ++i)
        showChoice(i);
    showDepartment();
    m_loading = false;
}

void ConfigPanel::showField(int index)
{
    const int field = m_textField[std::size_t(index)];
    dbase::Recordset *rs = prixList();
    if (field < 0 || !rs)
        return;
    QLineEdit *box = m_txtConfig[std::size_t(index)];
    // The flag must fall before setText: its signal ends in txtConfig_Change, which tests this
    // flag. One left over from the previous list would mark the new list as edited.
    m_textChanged[std::size_t(index)] = false;
    box->setText(fieldBoxText(rs->field(field), rs->value(field), configPercentageBox(index)));
    // Shows the start of a text longer than its box, since setText leaves the cursor at the end.
    box->setCursorPosition(0);
}

void ConfigPanel::showChoice(int index)
{
    const int field = m_choiceField[std::size_t(index)];
    dbase::Recordset *rs = prixList();
    if (field < 0 || !rs)
        return;
    // Cleared before setChecked for the same reason as in showField, here for chkCH_Click.
    m_choiceChanged[std::size_t(index)] = false;
    m_chkCH[std::size_t(index)]->setChecked(rs->value(field).toBool());
}

void ConfigPanel::showDepartment()
{
    dbase::Recordset *rs = prixList();
    if (m_departField < 0 || !rs)
        return;
    m_cmbDepart->setBoundText(rs->value(m_departField).toString());
}

// Stores each flagged control in the current record: boxes, then check boxes, then the department.
// The first failure ends it and is returned; fields stored before it stay stored. Change flags are
// left set, so a second call stores the same controls again. The cost level is not handled here
// because optDe_Validate has stored it already.
platform::Result<void> ConfigPanel::commitEdits()
{
    dbase::Recordset *rs = prixList();
    if (!rs)
        return platform::makeError(
            platform::Error::Code::Invalid, QStringLiteral("the price lists are closed"));
    for (int i = 0; i < boxCount; ++i) {
        const int field = m_textField[std::size_t(i)];
        if (field < 0 || !m_textChanged[std::size_t(i)])
            continue;
        // Typing ignored a text that its field cannot hold; here the same conversion returns the
        // error to the caller.
        auto value = fieldBoxValue(rs->field(field), m_txtConfig[std::size_t(i)]->text());
        if (!value)
            return value.error();
        if (auto stored = rs->setValue(field, *value); !stored)
            return stored;
    }
    for (int i = 0; i < 3; ++i) {
        const int field = m_choiceField[std::size_t(i)];
        if (field < 0 || !m_choiceChanged[std::size_t(i)])
            continue;
        if (auto stored = rs->setValue(field, m_chkCH[std::size_t(i)]->isChecked()); !stored)
            return stored;
    }
    // The combo keeps its own change flag, so the panel has none for the department.
    if (m_departField >= 0 && m_cmbDepart->dataChanged()) {
        if (auto stored = rs->setValue(m_departField, m_cmbDepart->boundText()); !stored)
            return stored;
    }
    return {};
}

// Puts the record's value back into one box or check box and drops its change flag. True means the
// control was one of these; the department, the cost options and other widgets give false. The
// window's pending code is not touched.
bool ConfigPanel::revertControl(QWidget *control)
{
    // Unfilled slots of the box array are null, so a null control would match one of them in the
    // loop below.
    if (!control)
        return false;
    dbase::Recordset *rs = prixList();
    for (int k = 0; k < boxCount; ++k) {
        QLineEdit *box = m_txtConfig[std::size_t(k)];
        if (box != control)
            continue;
        // Flag down and loading on before the text is set, so the signal is not taken for typing.
        m_textChanged[std::size_t(k)] = false;
        m_loading = true;
        // Without an open recordset the box is emptied.
        box->setText(rs ? fieldBoxText(rs->field(k), rs->value(k), configPercentageBox(k)) : QString());
        m_loading = false;
        return true;
    }
    for (int k = 0; k < 3; ++k) {
        if (m_chkCH[std::size_t(k)] != control)
            continue;
        m_choiceChanged[std::size_t(k)] = false;
        m_loading = true;
        // Without an open recordset the check mark is removed.
        m_chkCH[std::size_t(k)]->setChecked(rs && rs->value(startup::prixlist::ChDesc1 + k).toBool());
        m_loading = false;
        return true;
    }
    return false;
}

// ---- What the clerk does ----

void ConfigPanel::onTextChanged(int index)
{
    if (!m_loading && m_textField[std::size_t(index)] >= 0) {
        // The flag is set before txtConfig_Change runs, because that method returns at once
        // without it.
        m_textChanged[std::size_t(index)] = true;
        pushText(index);
    }
    // Runs for loaded text too, where the cleared flag makes it do nothing.
    txtConfig_Change(index);
}

// The text goes into the record as it is typed, so the edit stays with its list should the
// recordset move before the save. A text its field cannot hold yet (a lone ".") waits for the save,
// which reports it.
void ConfigPanel::pushText(int index)
{
    dbase::Recordset *rs = prixList();
    const int field = m_textField[std::size_t(index)];
    if (!rs || field < 0)
        return;
    // A failed conversion leaves the field at the last text that could be converted; the change
    // flag stays set, so commitEdits tries again.
    if (auto value = fieldBoxValue(rs->field(field), m_txtConfig[std::size_t(index)]->text()))
        (void)rs->setValue(field, *value);
}

void ConfigPanel::onChoiceToggled(int index)
{
    if (!m_loading && m_choiceField[std::size_t(index)] >= 0)
        m_choiceChanged[std::size_t(index)] = true;
    chkCH_Click(index);
}

void ConfigPanel::onDepartmentChosen(const QString &code)
{
    dbase::Recordset *rs = prixList();
    if (!rs || m_departField < 0) {
        // With nothing to store into, the combo's flag is dropped so that a later commit does not
        // take the choice for an edit.
        m_cmbDepart->setDataChanged(false);
        return;
    }
    (void)rs->setValue(m_departField, code);
    // The value is in the record before the pending code is set, so whatever reacts to the code
    // finds it there.
    cmbDepart_Change();
}

// Marks the list as edited once a user has changed a box. It also sets Utiliser, so typing in a
// bound box activates the list; check boxes, department and cost level leave that field alone.
void ConfigPanel::txtConfig_Change(int Index)
{
    if (!dataChanged(Index))
        return;
    m_window.model().setLngChange(1);
    if (dbase::Recordset *rs = prixList())
        (void)rs->setValue(startup::prixlist::Utiliser, true);
}

void ConfigPanel::txtConfig_GotFocus(int Index)
{
    if (QLineEdit *box = txtConfig(Index))
        box->setSelection(0, int(box->text().size()));
}

// KeyAscii goes in as the typed code and comes out as the code to use, 0 for none. The filter also
// gets the length of the text in the box, taken as 0 where the index has no box.
void ConfigPanel::txtConfig_KeyPress(int Index, int &KeyAscii)
{
    TextBox *box = Index >= 0 && Index < boxCount ? m_txtConfig[std::size_t(Index)] : nullptr;
    const ConfigKey key = configKeyPress(Index, KeyAscii, box ? box->text().size() : 0);
    KeyAscii = key.keyAscii;
    // The focus moves inside this call, so the next box has selected its text before the key event
    // is finished.
    if (key.moveFocus && box)
        box->moveFocusOn();
}

void ConfigPanel::chkCH_Click(int Index)
{
    // The change flag is set for a user's click and not while loading, so showing a list passes
    // through here without effect.
    if (Index < 0 || Index >= 3 || !m_choiceChanged[std::size_t(Index)])
        return;
    m_window.model().setLngChange(1);
    // Stored at once, as typed text is, so the edit stays with its list if the recordset moves.
    if (dbase::Recordset *rs = prixList())
        (void)rs->setValue(startup::prixlist::ChDesc1 + Index, m_chkCH[std::size_t(Index)]->isChecked());
}

void ConfigPanel::cmbDepart_Change()
{
    if (m_cmbDepart->dataChanged())
        m_window.model().setLngChange(1);
}

// Makes the option that loses the focus the list's cost level. Options 0 to 2 are stored as 1 to
// 3: with 1 in the record, leaving option 1 compares 1 with 2, checks the option, sets the pending
// code and stores 2. Cancel is left as it came, so the focus move is not held back.
void ConfigPanel::optDe_Validate(int Index, bool &Cancel)
{
    Q_UNUSED(Cancel);
    dbase::Recordset *rs = prixList();
    if (!rs || Index < 0 || Index >= 3)
        return;
    // Leaving the option already stored is no edit. An empty field reads as 0, which matches no
    // option, so the first one left is stored.
    if (rs->value(startup::prixlist::CoutDe).toDouble() == double(Index + 1))
        return;
    m_optDe[std::size_t(Index)]->setChecked(true);
    m_window.model().setLngChange(1);
    (void)rs->setValue(startup::prixlist::CoutDe, Index + 1);
}

bool ConfigPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Watches the three cost options, the widgets this filter is installed on, for the loss of
    // focus.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Another window taking the focus is no move to another control.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int i = 0; i < 3; ++i) {
                if (watched == m_optDe[std::size_t(i)]) {
                    bool cancel = false;
                    // The cancel result is not read: the focus has already gone when this event
                    // arrives.
                    optDe_Validate(i, cancel);
                }
            }
        }
    }
    // The event is passed on and not consumed, so the option still does its own focus handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace workspace
