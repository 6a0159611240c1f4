/*
 * Keeps six check boxes, their labels and a search field in step with a DownloadOptions model.
 * Toggles and edited text go to the model at once, and on its changed signal refresh copies the
 * model's state back, with signals blocked so the copy is not taken for new input. Positions come
 * from the model's twips rectangles: place lays out the design once, then placeSearchText corrects
 * it after each refresh, when captions and fonts may have changed. The event filter covers what
 * signals don't: focus leaving the field, single keys and mouse releases.
 */
#include "transfer/ui/downloadoptionsview.h"

#include "platform/twips.h"
#include "transfer/downloadoptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <utility>

namespace transfer {

namespace {

// Builds a control array name: "chkMAJ" with index 2 gives "chkMAJ(2)".
QString arrayName(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// A Windows colour value (&HBBGGRR).
QColor windowsColour(quint32 value)
{
    // Red sits in the lowest byte, the reverse of the usual RRGGBB order: 0x0000FF is pure red and
    // 0xFF0000 pure blue. Bits above the third byte are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

// Only a reference to the model is kept, so the model has to outlive the view.
DownloadOptionsView::DownloadOptionsView(DownloadOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("downloadOptions"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The widget arrays hold six entries, so DownloadOptions::count must not exceed 6.
    for (int i = 0; i < DownloadOptions::count; ++i) {
        auto *box = new QCheckBox(this);
        box->setObjectName(arrayName("chkMAJ", i));
        box->installEventFilter(this);
        connect(box, &QCheckBox::toggled, this,
            [this, i](bool checked) { m_options.setValue(i, checked ? 1 : 0); });
        m_boxes[size_t(i)] = box;

        auto *label = new QLabel(this);
        label->setObjectName(arrayName("lblCHK", i));
        m_labels[size_t(i)] = label;
    }
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("txtExpList"));
    m_text->installEventFilter(this);
    connect(m_text, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_options.setSearchText(text); });

    connect(&m_options, &DownloadOptions::changed, this, &DownloadOptionsView::refresh);
    // A click's change comes after its release: when the release handler has still to run, the
    // search text takes the focus after it.
    connect(&m_options, &DownloadOptions::searchTextFocusRequested, this, [this] {
        if (m_releasing)
            m_textFocusAfterRelease = true;
        else
            m_text->setFocus();
    });
    // The order matters: refresh ends in placeSearchText, which needs the extents that place
    // records.
    place();
    refresh();
}

void DownloadOptionsView::place()
{
    const double ratio = platform::twipsPerPixel(logicalDpiX());
    const auto pixels = [ratio](const TwipsRect &r) {
        return platform::twipsToPixels(r.left, r.top, r.width, r.height, ratio);
    };
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < DownloadOptions::count; ++i) {
        m_boxes[size_t(i)]->setGeometry(pixels(DownloadOptions::boxPlacement(i)));
        m_labels[size_t(i)]->setGeometry(pixels(DownloadOptions::labelPlacement(i)));
        // The extents are taken from the labels alone; placeSearchText adds the search field,
        // whose position can still shift.
        right = std::max(right, m_labels[size_t(i)]->geometry().right());
        bottom = std::max(bottom, m_labels[size_t(i)]->geometry().bottom());
    }
    m_text->setGeometry(pixels(DownloadOptions::searchTextPlacement()));
    m_designRight = right;
    m_designBottom = bottom;
    placeSearchText();
}

// This screen's fonts may be wider than the design's: the label of the third choice then grows to
// its text, and the search text moves right with it, so neither covers the other.
void DownloadOptionsView::placeSearchText()
{
    const double ratio = platform::twipsPerPixel(logicalDpiX());
    const auto pixels = [ratio](const TwipsRect &r) {
        return platform::twipsToPixels(r.left, r.top, r.width, r.height, ratio);
    };
    const QRect designLabel = pixels(DownloadOptions::labelPlacement(DownloadOptions::listsContaining));
    const QRect designText = pixels(DownloadOptions::searchTextPlacement());
    QLabel *label = m_labels[size_t(DownloadOptions::listsContaining)];
    // If the design label is 100 pixels wide and its text needs 118, needed is 120 and both the
    // label's right edge and the search field move by 20. The sums start from the design
    // rectangles, so repeated calls do not add up.
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    const int grow = std::max(0, needed - designLabel.width());
    label->setGeometry(designLabel.adjusted(0, 0, grow, 0));
    m_text->setGeometry(designText.translated(grow, 0));
    // QRect::right() and bottom() give the last pixel inside, hence the + 1: left 10 and width 50
    // give right 59, so a width of 60 is needed.
    setMinimumSize(std::max(m_designRight, m_text->geometry().right()) + 1,
        std::max(m_designBottom, m_text->geometry().bottom()) + 1);
}

void DownloadOptionsView::refresh()
{
    for (int i = 0; i < DownloadOptions::count; ++i) {
        QCheckBox *box = m_boxes[size_t(i)];
        {
            // Without the blocker, toggled would write the value back into the model while it is
            // still announcing its change.
            const QSignalBlocker blocker(box);
            box->setChecked(m_options.ticked(i));
        }
        box->setEnabled(m_options.enabled(i));
        QLabel *label = m_labels[size_t(i)];
        label->setText(m_options.caption(i));
        QFont font = label->font();
        font.setFamily(DownloadOptions::fontFamily(i));
        font.setBold(m_options.bold(i));
        label->setFont(font);
    }
    // Runs after the loop because it measures the label with its new caption and font.
    placeSearchText();
    // Typing comes back here through the model with the same text. Setting it again would throw
    // the cursor to the end of the field, so only a real difference is written.
    if (m_text->text() != m_options.searchText()) {
        const QSignalBlocker blocker(m_text);
        m_text->setText(m_options.searchText());
    }
    m_text->setEnabled(m_options.searchTextEnabled());
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, windowsColour(m_options.searchTextBackColour()));
    palette.setColor(QPalette::Disabled, QPalette::Base, windowsColour(m_options.searchTextBackColour()));
    m_text->setPalette(palette);
}

// Returning true swallows the event; false lets the watched widget handle it as usual.
bool DownloadOptionsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text) {
        if (event->type() == QEvent::FocusOut) {
            m_options.txtExpList_Validate();
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const QString typed = key->text();
            // Ctrl and Alt combinations bypass the model's key rule, so shortcuts such as copy and
            // paste keep working. Keys without text, such as the arrows, bypass it too.
            if (typed.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                char16_t code = typed.front().unicode();
                // The model may change code. A true result turns the key into a Tab, 0 drops it,
                // another character replaces it, and an unchanged one goes on to the field.
                if (m_options.txtExpList_KeyPress(code)) {
                    // This event passes through the same filter again, but it carries no text, so
                    // it skips the key rule and simply moves the focus on.
                    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                    QApplication::sendEvent(m_text, &tab);
                    return true;
                }
                if (code == 0)
                    return true;
                if (code != typed.front().unicode()) {
                    // insert replaces a selection just as typing would, and its textChanged
                    // carries the new text to the model.
                    m_text->insert(QString(QChar(code)));
                    return true;
                }
            }
        }
        return false;
    }
    // The handler runs once the box has taken the release: a box that loses the focus before that
    // forgets its press, and the click would tick nothing.
    if (event->type() == QEvent::MouseButtonRelease && m_onRelease) {
        for (int i = 0; i < DownloadOptions::count; ++i) {
            if (watched == m_boxes[size_t(i)]) {
                // Set before the box sees the release, so a focus request raised by the resulting
                // toggle is held back until the queued call below has run the handler.
                m_releasing = true;
                QMetaObject::invokeMethod(
                    this,
                    [this, i] {
                        m_releasing = false;
                        m_onRelease(i);
                        // exchange also clears the request, so it cannot leak into the next click.
                        if (std::exchange(m_textFocusAfterRelease, false))
                            m_text->setFocus();
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    return false;
}

} // namespace transfer
