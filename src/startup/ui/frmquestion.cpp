/*
 * Runs a question window that is built on demand and can be dropped and built again. FrmQuestion
 * keeps what must outlast the window (title, default answer, last button), while the nested Form
 * holds the controls and passes its show event and button clicks back to its owner. Every access
 * to a control goes through loaded(), which creates and fills the Form when there is none. Closing
 * has two strengths: done() hides the window and keeps the answers readable, unload() destroys it,
 * waiting for the modal loop to return if one is running.
 */
#include "startup/ui/frmquestion.h"

#include "platform/twips.h"
#include "startup/appstate.h"
#include "startup/ui/datacombo.h"

#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QShowEvent>

#include <array>

namespace startup {

namespace {

const QColor backgroundColour(134, 168, 192);
const QColor headerColour(220, 220, 220);
const QColor buttonColour(Qt::white);
const QColor buttonTextColour(Qt::black);
const QColor highlightColour(0, 107, 153);
const QColor highlightTextColour(Qt::white);

// Sets only the Window and WindowText roles. The fill must be switched on as well, because a child
// widget does not paint its own Window colour by default.
void setColours(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// The loaded dialog: its controls, the label buttons' mouse handling, and the refusal of every way
// to close it but its own buttons.
class FrmQuestion::Form final : public QDialog
{
public:
    Form(FrmQuestion &owner, QWidget *parent);

    void setHighlight(int index); // -1: none

    QLabel *lblEntete = nullptr;
    QLabel *lblContainer = nullptr;
    QLabel *lblQuestion = nullptr;
    std::array<QLabel *, buttonCount> lblBouton {};
    QLabel *lblEntree = nullptr;
    QLineEdit *txtQuestion = nullptr;
    QLabel *lblDepartement = nullptr;
    DataCombo *cmbDepart = nullptr;
    QCheckBox *chkOption = nullptr;

    void reject() override { } // Escape and the window manager's close do nothing

protected:
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int buttonIndex(QObject *watched) const;

    FrmQuestion &m_owner;
};

FrmQuestion::Form::Form(FrmQuestion &owner, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("frmQuestion"));
    setModal(true);
    // Without tracking, Qt reports moves only while a button is held, and the highlight would not
    // follow a plain hover.
    setMouseTracking(true);
    setColours(this, backgroundColour, palette().color(QPalette::WindowText));

    const auto make = [](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    lblEntete = make(new QLabel(this), "lblEntete");
    lblEntete->setAlignment(Qt::AlignCenter);
    lblEntete->setFont(QFont(QStringLiteral("Verdana"), 9, QFont::Bold));
    setColours(lblEntete, headerColour, Qt::black);

    lblContainer = make(new QLabel(this), "lblContainer");
    lblContainer->setFrameShape(QFrame::Box);
    setColours(lblContainer, palette().color(QPalette::Base), palette().color(QPalette::Text));

    // A child of lblContainer, so its position in the layout below is relative to that box and not
    // to the window.
    lblQuestion = make(new QLabel(lblContainer), "lblQuestion");
    lblQuestion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblQuestion->setWordWrap(true);
    lblQuestion->setFont(QFont(QStringLiteral("Arial"), 9));

    for (int i = 0; i < buttonCount; ++i) {
        QLabel *label = make(new QLabel(this), "lblBouton");
        // Replaces the shared name given by make() with a numbered one, lblBouton0 and so on.
        label->setObjectName(QStringLiteral("lblBouton%1").arg(i));
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        lblBouton[std::size_t(i)] = label;
    }
    lblBouton[0]->setText(QStringLiteral("OK"));
    // Recolours every button label, so it has to come after the loop that creates them.
    setHighlight(-1);

    lblEntree = make(new QLabel(this), "lblEntree");
    lblEntree->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtQuestion = make(new QLineEdit(this), "txtQuestion");
    lblDepartement = make(new QLabel(this), "lblDepartement");
    lblDepartement->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbDepart = make(new DataCombo(this), "cmbDepart");
    chkOption = make(new QCheckBox(this), "chkOption");

    setTabOrder(txtQuestion, cmbDepart);
    setTabOrder(cmbDepart, chkOption);

    // Twips, inside 5550 x 4200: the header band, the question box with the button column at its
    // right, then the answer row, the department row and the option.
    const double tpp = platform::twipsPerPixel(logicalDpiX());
    const auto place = [tpp](QWidget *widget, int left, int top, int width, int height) {
        widget->setGeometry(platform::twipsToPixels(left, top, width, height, tpp));
    };
    setFixedSize(platform::twipsToPixels(5550, tpp), platform::twipsToPixels(4200, tpp));
    place(lblEntete, 0, 0, 5550, 375);
    place(lblContainer, 120, 495, 3975, 1935);
    place(lblQuestion, 60, 60, 3855, 1815);
    // Tops are 480 twips apart (495, 975, 1455) and each button is 375 high, which leaves a gap of
    // 105.
    for (int i = 0; i < buttonCount; ++i)
        place(lblBouton[std::size_t(i)], 4215, 495 + i * 480, 1215, 375);
    place(lblEntree, 120, 2580, 1935, 285);
    place(txtQuestion, 2175, 2550, 3255, 315);
    place(lblDepartement, 120, 3030, 1935, 285);
    place(cmbDepart, 2175, 3000, 3255, 315);
    place(chkOption, 120, 3600, 5310, 375);
}

void FrmQuestion::Form::setHighlight(int index)
{
    for (int i = 0; i < buttonCount; ++i) {
        if (i == index)
            setColours(lblBouton[std::size_t(i)], highlightColour, highlightTextColour);
        else
            setColours(lblBouton[std::size_t(i)], buttonColour, buttonTextColour);
    }
}

void FrmQuestion::Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising.
    // Skipping it keeps the clerk's typed answer from being overwritten by the default.
    if (!event->spontaneous())
        m_owner.Form_Activate();
}

// Reached when the pointer is over the dialog itself: it has left the buttons, whose own moves are
// consumed by eventFilter.
void FrmQuestion::Form::mouseMoveEvent(QMouseEvent *event)
{
    setHighlight(-1);
    QDialog::mouseMoveEvent(event);
}

int FrmQuestion::Form::buttonIndex(QObject *watched) const
{
    for (int i = 0; i < buttonCount; ++i) {
        if (watched == lblBouton[std::size_t(i)])
            return i;
    }
    return -1;
}

bool FrmQuestion::Form::eventFilter(QObject *watched, QEvent *event)
{
    const int index = buttonIndex(watched);
    if (index < 0)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        setHighlight(index);
        return true;
    // Consumed so that the press does not travel on to the dialog.
    case QEvent::MouseButtonPress:
        return true;
    case QEvent::MouseButtonRelease: {
        // Qt keeps sending mouse events to the pressed label while the button is held, so a
        // release can arrive from outside it. Checking the rectangle lets the clerk cancel a click
        // by dragging off the label.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton
            && lblBouton[std::size_t(index)]->rect().contains(mouse->position().toPoint()))
            m_owner.lblBouton_Click(index);
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

FrmQuestion::FrmQuestion(AppState &state, QWidget *owner)
    : m_state(state)
    , m_owner(owner)
{
}

FrmQuestion::~FrmQuestion()
{
    delete m_form.data();
}

// Only stored here: the text box takes it at the next Form_Activate or when button 1 is pressed.
void FrmQuestion::ValeurDefaut(const QString &T)
{
    strValeurDefaut = T;
}

void FrmQuestion::TitreFenetre(const QString &T)
{
    // Kept for a window loaded later, which gets it in Form_Load; one already loaded is updated at
    // once.
    strTitreFenetre = T;
    if (m_form)
        static_cast<Form *>(m_form.data())->lblEntete->setText(strTitreFenetre);
}

QString FrmQuestion::Bouton() const
{
    return QString::number(int(m_clicked));
}

platform::Result<void> FrmQuestion::MPSetupCombo()
{
    return fillDepartments(loaded());
}

platform::Result<void> FrmQuestion::fillDepartments(Form &form)
{
    // No department recordset counts as an empty list, not as an error.
    if (!m_state.grsDepart) {
        form.cmbDepart->clearRows();
        return {};
    }
    return form.cmbDepart->setRowSource(*m_state.grsDepart, QStringLiteral("DESCR"), QStringLiteral("CODEP"));
}

// After an unload the next call builds a new window with fresh controls, so answers must be read
// before unloading.
FrmQuestion::Form &FrmQuestion::loaded()
{
    if (!m_form) {
        auto *form = new Form(*this, m_owner);
        // Set before Form_Load, so that a call to loaded() made during the filling would find this
        // window and not build a second one.
        m_form = form;
        Form_Load(*form);
    }
    return *static_cast<Form *>(m_form.data());
}

void FrmQuestion::Form_Load(Form &form)
{
    form.lblEntete->setText(strTitreFenetre);
    form.lblQuestion->clear();
    form.lblBouton[1]->setText(m_state.str(140));
    form.lblBouton[2]->setText(m_state.str(142));
    // A department list that cannot be read leaves the combo empty; MPSetupCombo reports why.
    (void)fillDepartments(form);
}

// Runs at each show made by the program, so text put into txtQuestion beforehand is replaced by
// the default answer.
void FrmQuestion::Form_Activate()
{
    Form &form = loaded();
    form.txtQuestion->setText(strValeurDefaut);
    form.txtQuestion->setFocus(Qt::OtherFocusReason);
}

void FrmQuestion::lblBouton_Click(int index)
{
    // Buttons are numbered from 1: index 0 is stored as 1, and Bouton() then returns "1". It is
    // recorded before the action, so it survives the unload of index 2.
    m_clicked = Button(index + 1);
    Form &form = loaded();
    switch (index) {
    case 0:
        // Ends the modal loop but keeps the controls, so the caller can still read the answers.
        form.done(QDialog::Accepted);
        break;
    case 1:
        form.txtQuestion->setText(strValeurDefaut);
        break;
    case 2:
        unload();
        break;
    default:
        break;
    }
}

// Gives no result: the caller asks Bouton() which button was pressed. If that button unloaded the
// window, the controls are already gone on return.
void FrmQuestion::showModal()
{
    Form &form = loaded();
    m_inModal = true;
    form.exec();
    m_inModal = false;
    // m_inModal is false by now, so this second unload() takes the destroying path instead of
    // postponing again.
    if (m_unloadPending) {
        m_unloadPending = false;
        unload();
    }
}

void FrmQuestion::unload()
{
    if (!m_form)
        return;
    if (m_inModal) {
        // The modal show is still on the stack: end it, and drop the controls once it has returned.
        m_unloadPending = true;
        // Calls done() directly, since Form's reject() does nothing and would leave the loop
        // running.
        static_cast<Form *>(m_form.data())->done(QDialog::Rejected);
        return;
    }
    QDialog *form = m_form.data();
    // Cleared before the window is destroyed, so a loaded() call made while deleteLater() is
    // pending builds a new window.
    m_form.clear();
    if (form->isVisible()) {
        // Shown without a modal loop: one of its own handlers may be running.
        form->hide();
        form->deleteLater();
    } else {
        delete form;
    }
}

// Like the accessors below, loads the window if needed. The pointer belongs to this object and is
// good only until the window is unloaded, so fetch it again rather than keep it.
QDialog *FrmQuestion::form()
{
    return &loaded();
}

QLabel *FrmQuestion::lblEntete()
{
    return loaded().lblEntete;
}

QLabel *FrmQuestion::lblContainer()
{
    return loaded().lblContainer;
}

QLabel *FrmQuestion::lblQuestion()
{
    return loaded().lblQuestion;
}

QLabel *FrmQuestion::lblBouton(int index)
{
    // Stops a debug build on a bad index; where assertions are compiled out, the check below
    // returns null.
    Q_ASSERT(index >= 0 && index < buttonCount);
    if (index < 0 || index >= buttonCount)
        return nullptr;
    return loaded().lblBouton[std::size_t(index)];
}

// Loading sets no caption here, nor on lblDepartement or chkOption; the caller supplies them,
// again after each unload.
QLabel *FrmQuestion::lblEntree()
{
    return loaded().lblEntree;
}

QLineEdit *FrmQuestion::txtQuestion()
{
    return loaded().txtQuestion;
}

QLabel *FrmQuestion::lblDepartement()
{
    return loaded().lblDepartement;
}

// Already filled from the department recordset at loading; MPSetupCombo() reads the list again.
DataCombo *FrmQuestion::cmbDepart()
{
    return loaded().cmbDepart;
}

QCheckBox *FrmQuestion::chkOption()
{
    return loaded().chkOption;
}

} // namespace startup
