#include "startup/ui/frmoptions.h"

#include "platform/fileop.h"
#include "platform/lenientnumber.h"
#include "platform/prompter.h"
#include "platform/twips.h"
#include "resources/hiddenstrings.h"
#include "startup/appstate.h"
#include "startup/defaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace startup {

namespace {

constexpr int lowestPort = 1;
constexpr int highestPort = 65535;

// Heights the layout leaves to the controls' kind, in twips.
constexpr int labelHeight = 255;
constexpr int boxHeight = 315;

// Shown when the port box names no TCP port; the string table has no entry for it.
QString portRefusedText(Language language)
{
    return language == Language::English ? QStringLiteral("The port must be a number from 1 to 65535.")
                                         : QStringLiteral("Le port doit être un nombre de 1 à 65535.");
}

bool isFocusMoveToAnotherControl(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default: // window activation, pop-up menus, the menu bar: the focus comes back to the box
        return false;
    }
}

} // namespace

std::optional<int> portFromText(const QString &text)
{
    const qint64 port = platform::roundHalfEven(platform::readLenientNumber(text));
    if (port < lowestPort || port > highestPort)
        return std::nullopt;
    return int(port);
}

int languageItem(int languageBase)
{
    const qint64 item = platform::roundHalfEven(languageBase / 1000.0 - 1.0);
    return item == 0 || item == 1 ? int(item) : -1;
}

FrmOptions::FrmOptions(AppState &state, FileExists fileExists, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_fileExists(std::move(fileExists))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    // The layout below was drawn for captions in an 8-point font; the desktop's family is kept.
    QFont captions = font();
    captions.setPointSize(8);
    setFont(captions);
    createControls();
    layOutControls();
    Form_Load();
    fitCheckBoxes();
    cmdOK->setFocus(Qt::OtherFocusReason);
}

void FrmOptions::fitCheckBoxes()
{
    // A wider desktop font must not cut a caption short: a check box takes the room left in the
    // frame, as far as its caption needs.
    const int room = Frame1->width() - Frame1->contentsMargins().right();
    for (QCheckBox *box : { chkSelection, chkSauve }) {
        const int needed = box->sizeHint().width();
        if (needed > box->width())
            box->resize(qMin(needed, room - box->x()), box->height());
    }
}

FrmOptions::~FrmOptions() = default;

void FrmOptions::createControls()
{
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));

    const auto make = [](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    lblLangue = make(new QLabel(Frame1), "lblLangue");
    cmbLangue = make(new QComboBox(Frame1), "cmbLangue");
    lblRepTravail = make(new QLabel(Frame1), "lblRepTravail");
    txtRepTravail = make(new QLineEdit(Frame1), "txtRepTravail");
    lblIP = make(new QLabel(QStringLiteral("IP"), Frame1), "lblIP");
    txtIP = make(new QLineEdit(Frame1), "txtIP");
    lblPort = make(new QLabel(QStringLiteral("Port"), Frame1), "lblPort");
    txtPort = make(new QLineEdit(Frame1), "txtPort");
    chkSelection = make(new QCheckBox(Frame1), "chkSelection");
    chkSauve = make(new QCheckBox(Frame1), "chkSauve");
    cmdOK = make(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdDefault = make(new QPushButton(QStringLiteral("Default"), this), "cmdDefault");
    cmdCancel = make(new QPushButton(this), "cmdCancel");

    // Enter in a text box means OK, after the directory check when it comes from the directory box.
    cmdOK->setDefault(true);

    connect(cmdOK, &QPushButton::clicked, this, &FrmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmOptions::cmdCancel_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &FrmOptions::cmdDefault_Click);

    // The buttons come first, so the focus starts on OK.
    QWidget *const tabOrder[]
        = { cmdOK, cmdCancel, cmdDefault, cmbLangue, txtRepTravail, txtIP, txtPort, chkSelection, chkSauve };
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Every control asks for the directory check before it takes the focus; the box itself watches
    // its focus and the Enter key.
    for (QWidget *control : tabOrder)
        control->installEventFilter(this);
}

void FrmOptions::layOutControls()
{
    const double tpp = platform::twipsPerPixel(logicalDpiX());
    const auto place = [tpp](QWidget *widget, int left, int top, int width, int height) {
        widget->setGeometry(platform::twipsToPixels(left, top, width, height, tpp));
    };
    setFixedSize(platform::twipsToPixels(6015, tpp), platform::twipsToPixels(4005, tpp));

    place(Frame1, 120, 120, 5775, 2895);
    place(lblLangue, 720, 390, 2895, labelHeight);
    place(cmbLangue, 3720, 360, 1575, boxHeight);
    place(lblRepTravail, 720, 735, 2415, labelHeight);
    place(txtRepTravail, 3240, 720, 2055, boxHeight);
    place(lblIP, 360, 1320, 615, labelHeight);
    place(txtIP, 1080, 1320, 1455, boxHeight);
    place(lblPort, 2880, 1320, 615, labelHeight);
    place(txtPort, 3600, 1320, 1695, boxHeight);
    place(chkSelection, 360, 1920, 5055, boxHeight);
    place(chkSauve, 360, 2280, 5055, boxHeight);

    place(cmdOK, 600, 3240, 1335, 375);
    place(cmdDefault, 2400, 3240, 1215, 375);
    place(cmdCancel, 4080, 3240, 1335, 375);
}

void FrmOptions::Form_Load()
{
    txtIP->setText(m_state.gsIP);
    txtPort->setText(QString::number(m_state.giPort));
    lblLangue->setText(m_state.str(90));
    lblRepTravail->setText(m_state.str(91));
    cmdCancel->setText(m_state.str(140));
    chkSelection->setText(m_state.str(92));
    chkSauve->setText(m_state.str(93));
    cmbLangue->addItem(m_state.str(32));
    cmbLangue->addItem(m_state.str(33));
    cmbLangue->setCurrentIndex(languageItem(m_state.giLang));
    txtRepTravail->setText(m_state.gvRepTravail);
    chkSelection->setChecked(m_state.giClearSel != 0);
    chkSauve->setChecked(m_state.giSaveLayout != 0);
}

void FrmOptions::cmdOK_Click()
{
    // A port that is no TCP port is refused before anything is stored, so the settings never take
    // half of the dialog.
    const std::optional<int> port = portFromText(txtPort->text());
    if (!port) {
        if (m_state.prompter)
            m_state.prompter->message(portRefusedText(m_state.language()), QString(),
                platform::Prompter::Buttons::Ok, platform::Prompter::Icon::Warning);
        txtPort->setFocus(Qt::OtherFocusReason);
        txtPort->selectAll();
        return;
    }

    // With no valid language selected (a hand-edited base), the language is left as it was.
    if (cmbLangue->currentIndex() >= 0)
        m_state.giLang = qint16((cmbLangue->currentIndex() + 1) * 1000);
    m_state.gvRepTravail = txtRepTravail->text();
    m_state.giClearSel = chkSelection->isChecked() ? 1 : 0;
    m_state.giSaveLayout = chkSauve->isChecked() ? 1 : 0;
    m_state.gsIP = txtIP->text();
    m_state.giPort = *port;
    accept();
}

void FrmOptions::cmdCancel_Click()
{
    reject();
}

void FrmOptions::cmdDefault_Click()
{
    txtIP->setText(defaultServerHost());
    txtPort->setText(QString::number(defaultPort));
    update();
}

void FrmOptions::txtRepTravail_Validate(bool &cancel)
{
    const QString path = txtRepTravail->text() + resources::CustomString(resources::hsMarkerFile);
    const bool exists = m_fileExists
        ? m_fileExists(path)
        : m_state.driveMap && platform::fileOp(*m_state.driveMap, platform::FileOperation::Exists, path);
    if (exists)
        return;
    if (m_state.prompter)
        m_state.prompter->message(m_state.str(58), QString(), platform::Prompter::Buttons::Ok);
    cancel = true;
}

bool FrmOptions::directoryLeaves()
{
    if (m_validating || m_closing)
        return true;
    m_validating = true;
    bool cancel = false;
    txtRepTravail_Validate(cancel);
    m_validating = false;
    return !cancel;
}

void FrmOptions::done(int result)
{
    m_closing = true;
    QDialog::done(result);
}

bool FrmOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtRepTravail) {
        if (event->type() == QEvent::FocusOut) {
            // The focus has already moved: when the check fails, it is put back, and the click
            // that moved it goes no further.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            QWidget *next = QApplication::focusWidget();
            if (isFocusMoveToAnotherControl(reason) && next && next != txtRepTravail && isAncestorOf(next)
                && !directoryLeaves()) {
                if (reason == Qt::MouseFocusReason) {
                    m_swallowNextPress = true;
                    QTimer::singleShot(0, this, [this] { m_swallowNextPress = false; });
                }
                txtRepTravail->setFocus(Qt::OtherFocusReason);
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !directoryLeaves())
                return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (m_swallowNextPress
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        m_swallowNextPress = false;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace startup
