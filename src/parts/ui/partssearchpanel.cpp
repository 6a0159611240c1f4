/*
 * Builds the search fields and the result list and runs part-number searches for the panel and for
 * frmStock. Enter in the number box goes through eventFilter to txtRecherche_Enter, which clears
 * the list, caps the line limit, puts the group code from the heading label before the typed
 * number and calls search. Being static, search takes the state, sink and limit from its caller,
 * so frmStock can fill the same list under its own limit. Lines reach the list widget through the
 * PartsSink interface.
 */
#include "parts/ui/partssearchpanel.h"

#include "parts/ntxsearch.h"
#include "parts/searchrules.h"
#include "parts/ui/keys.h"
#include "platform/drivemap.h"
#include "platform/lenientnumber.h"
#include "platform/prompter.h"
#include "platform/twips.h"
#include "startup/appstate.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>

namespace parts {

namespace {

// Does not own the list, which belongs to the panel as a Qt child. The panel's members are
// destroyed before its child widgets, so the sink goes before the list it points to.
class ListWidgetSink final : public PartsSink
{
public:
    explicit ListWidgetSink(QListWidget *list)
        : m_list(list)
    {
    }
    void addLine(const QString &line) override { m_list->addItem(line); }
    void clear() override { m_list->clear(); }

private:
    QListWidget *m_list;
};

// The result list's columns line up only in a fixed-pitch font; the classic one where it exists.
QFont resultListFont()
{
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // QFontInfo describes the font really found, not the one asked for. Where Fixedsys is absent
    // the match may be proportional in spite of the hints, and the system's fixed font takes over.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

} // namespace

// The heading label may be null, in which case searches run without a group code. The state is
// kept by reference and must outlive the panel.
PartsSearchPanel::PartsSearchPanel(QLabel *lblRecherche, startup::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_lblRecherche(lblRecherche)
    , m_state(state)
{
    lblMax = new QLabel(this);
    lblMax->setObjectName(QStringLiteral("lblMax"));
    txtMax = new QLineEdit(QStringLiteral("20"), this);
    txtMax->setObjectName(QStringLiteral("txtMax"));
    txtRechGroupe = new QLabel(QStringLiteral("Code"), this);
    txtRechGroupe->setObjectName(QStringLiteral("txtRechGroupe"));
    txtRecherche = new QLineEdit(this);
    txtRecherche->setObjectName(QStringLiteral("txtRecherche"));
    lstPieces = new QListWidget(this);
    lstPieces->setObjectName(QStringLiteral("lstPieces"));
    lstPieces->setFont(resultListFont());
    lstPieces->setUniformItemSizes(true);
    m_resultSink = std::make_unique<ListWidgetSink>(lstPieces);

    // The tab's own places, in twips counted with the tab row above the page (360 twips): the
    // frame of the search fields at 120, 960 (2895 x 975) and the result list at 120, 2040; the
    // main window places and sizes the list as its pane changes. The panel itself covers the page,
    // under the window's heading label.
    auto *frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *fields = new QGridLayout(frame1);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(lblMax, 0, 0);
    fields->addWidget(txtMax, 0, 1);
    fields->addWidget(txtRechGroupe, 1, 0);
    fields->addWidget(txtRecherche, 1, 1);
    fields->setColumnStretch(1, 1);
    lblMax->setWordWrap(true);
    const double tpp = platform::twipsPerPixel(logicalDpiX());
    // At 96 dpi a pixel is 15 twips, so the frame's 120 and 960 - 360 = 600 become 8 and 40
    // pixels.
    const auto px = [tpp](int twips) { return platform::twipsToPixels(twips, tpp); };
    constexpr int tabRow = 360;
    frame1->setGeometry(px(120), px(960 - tabRow), px(2895), px(975));
    lstPieces->setGeometry(px(120), px(2040 - tabRow), px(8895), px(2000));
    // No layout manages the panel, so it watches its parent's resize events to keep covering the
    // page.
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    setTabOrder(txtMax, txtRecherche);
    setTabOrder(txtRecherche, lstPieces);

    txtMax->installEventFilter(this);
    txtRecherche->installEventFilter(this);
    lstPieces->installEventFilter(this);
    lblMax->setText(m_state.str(83));
}

PartsSearchPanel::~PartsSearchPanel() = default;

// Without a drive map the configured directory is used as it stands.
QString PartsSearchPanel::stockDirectory(const startup::AppState &state)
{
    return state.driveMap ? state.driveMap->resolve(state.gvRepPrg) : state.gvRepPrg;
}

// Does not clear the sink itself; both callers do that first. If RechercheNTX returns false, a
// message is shown, provided the state has a prompter.
void PartsSearchPanel::search(
    startup::AppState &state, PartsSink &sink, const QString &strNumero, qint32 lngMax)
{
    const auto lookup = [&state](int n) { return state.str(n); };
    NtxSearch ntx(stockDirectory(state), sink, lookup);
    if (!ntx.RechercheNTX(strNumero, lngMax) && state.prompter)
        state.prompter->message(state.str(79), QString(), platform::Prompter::Buttons::Ok);
}

// The reference is valid only as long as the panel exists.
PartsSink &PartsSearchPanel::resultList()
{
    return *m_resultSink;
}

// Gives the text as it stands in the box, which is capped only when a search is started from the
// panel.
QString PartsSearchPanel::lineLimitText() const
{
    return txtMax->text();
}

// Handles the parent's resizing as well as the keys of the three input widgets. The result is true
// only where a key has been used up or dropped here.
bool PartsSearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == parentWidget()) {
        resize(parentWidget()->size());
        return false;
    }
    if (event->type() == QEvent::FocusIn && watched == txtRecherche) {
        // Queued, so that the click that gave the focus does not place the cursor over the selection.
        QMetaObject::invokeMethod(txtRecherche, &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == txtMax) {
        if (isEnter(key)) {
            // The focus change comes back to this filter as FocusIn, which selects the old number
            // so that typing replaces it.
            txtRecherche->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Characters other than digits, "." and Backspace are dropped; keys without a character
        // (arrows, Delete) keep their use.
        const QString text = key->text();
        // Shortcuts such as Ctrl+C produce a control character that is not printable, so they get
        // past this test and keep working.
        if (text.size() == 1 && (text.at(0).isPrint() || text.at(0) == u'\b'))
            return !lineLimitKeepsCharacter(text.at(0));
        return false;
    }
    if (watched == txtRecherche && isEnter(key)) {
        txtRecherche_Enter();
        return true;
    }
    if (watched == lstPieces && isEnter(key)) {
        txtRecherche->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

void PartsSearchPanel::txtRecherche_Enter()
{
    m_resultSink->clear();
    // The cap is written back into the box, so the user sees the limit that applies and the call
    // below reads the reduced value.
    if (platform::readLenientNumber(txtMax->text()) > panelLineCap)
        txtMax->setText(QString::number(panelLineCap));
    // The code goes directly before the typed text: with code AB, typing 123 searches for AB123.
    const QString groupCode = m_lblRecherche ? groupCodeFromCaption(m_lblRecherche->text()) : QString();
    search(m_state, *m_resultSink, groupCode + txtRecherche->text(), lineLimitFromText(txtMax->text()));
    txtRecherche->setFocus(Qt::OtherFocusReason);
}

} // namespace parts
