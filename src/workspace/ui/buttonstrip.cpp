#include "workspace/ui/buttonstrip.h"

#include "resources/strings.h"
#include "workspace/arrayname.h"
#include "workspace/panelayout.h"
#include "workspace/ui/pictures.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <initializer_list>

namespace workspace {

namespace {

// Strip geometry in twips: the buttons' left edges and the caption labels' left edges and widths.
struct StripPlace
{
    int button;
    int left;
};
constexpr StripPlace stripButtons[]
    = { { 0, 360 }, { 1, 1320 }, { 4, 1320 }, { 2, 2280 }, { 6, 3240 }, { 5, 3240 }, { 3, 4200 } };
struct StripCaption
{
    int label;
    int left;
    int width;
};
constexpr StripCaption stripCaptions[]
    = { { 0, 135, 1095 }, { 1, 1215, 960 }, { 3, 2175, 855 }, { 4, 3135, 855 }, { 2, 4095, 855 } };

// The texts each caption can show (string numbers), by label index.
const std::initializer_list<int> captionTexts[5] = { { 120 }, { 121, 122 }, { 126 }, { 123 }, { 124, 125 } };

// The captions' labels overlap their neighbours by a pixel; every text keeps this much of its
// label free on either side, so that neighbouring texts never touch.
constexpr int captionMargin = 4; // pixels

// The largest point size, 8 at most, at which every text a caption can show, in either language,
// fits its label with the margins.
double captionPointSize(const QFont &base, const std::array<QLabel *, 5> &captions)
{
    constexpr double largest = 8.0;
    constexpr double smallest = 6.0;
    for (double size = largest; size > smallest; size -= 0.5) {
        QFont font = base;
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (int label = 0; label < 5 && fits; ++label) {
            const int room = captions[std::size_t(label)]->width() - 2 * captionMargin;
            for (const int language : { resources::frenchBase, resources::englishBase })
                for (const int n : captionTexts[label])
                    fits = fits && metrics.horizontalAdvance(resources::loadString(language, n)) <= room;
        }
        if (fits)
            return size;
    }
    return smallest;
}

} // namespace

ButtonStrip::ButtonStrip(double tx, double ty, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    const int side = twipsToPixels(600, tx);
    for (const StripPlace &place : stripButtons) {
        auto *button = new QLabel(this);
        button->setObjectName(arrayName("picMenu", place.button));
        button->setPixmap(stripPicture(place.button, side));
        button->setGeometry(twipsToPixels(place.left, tx), 0, side, twipsToPixels(600, ty));
        button->setFrameShape(QFrame::NoFrame);
        // A strip button takes the focus when pressed, so the focus that comes back to the list
        // tree after its command counts as the tree getting the focus.
        button->setFocusPolicy(Qt::ClickFocus);
        button->installEventFilter(this);
        m_buttons[std::size_t(place.button)] = button;
    }
    for (const StripCaption &caption : stripCaptions) {
        auto *label = new QLabel(this);
        label->setObjectName(arrayName("lblMenu", caption.label));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(twipsToPixels(caption.left, tx), twipsToPixels(630, ty),
            twipsToPixels(caption.width, tx), twipsToPixels(255, ty));
        m_captions[std::size_t(caption.label)] = label;
    }
    // The captions share the strip's narrow columns: one small size for all of them.
    QFont small = m_captions[0]->font();
    small.setPointSizeF(captionPointSize(small, m_captions));
    for (QLabel *label : m_captions)
        label->setFont(small);
}

ButtonStrip::~ButtonStrip() = default;

void ButtonStrip::showPressed(StripButton which, bool pressed)
{
    QLabel *shown = button(which);
    if (pressed) {
        shown->setFrameShape(QFrame::Panel);
        shown->setFrameShadow(QFrame::Sunken);
    } else {
        shown->setFrameShape(QFrame::NoFrame);
    }
}

void ButtonStrip::setButtonCursor(const QCursor &cursor)
{
    for (QLabel *shown : m_buttons)
        shown->setCursor(cursor);
}

void ButtonStrip::setButtonsEnabled(bool enabled)
{
    for (QLabel *shown : m_buttons)
        shown->setEnabled(enabled);
}

bool ButtonStrip::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < stripButtonCount; ++i) {
        QLabel *shown = m_buttons[std::size_t(i)];
        if (watched != shown)
            continue;
        // Any mouse button presses and releases; a disabled button (update mode) does neither.
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            break;
        if (!shown->isEnabled())
            return true;
        if (type == QEvent::MouseButtonPress)
            emit pressed(StripButton(i));
        else
            emit released(StripButton(i));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace workspace
