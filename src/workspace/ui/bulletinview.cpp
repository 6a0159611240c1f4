/*
 * Shows the bulletins of a book through two dependent combo boxes and a read-only text box. A
 * choice made by the user goes to the book first, and the view then reads back what follows from
 * it: the subjects after an advertiser, the text after a subject. The view keeps no copy of the
 * choices, so the book must outlive it. A refresh goes from advertisers to subjects to text,
 * taking lists and selected rows from the book.
 */
#include "workspace/ui/bulletinview.h"

#include "workspace/bulletins.h"
#include "workspace/panelayout.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace workspace {

namespace {

// Fixed places in twips, at 15 twips a pixel.
QRect pixels(int left, int top, int width, int height)
{
    // For example, a left of 120 twips becomes 8 pixels.
    constexpr double ratio = 15.0;
    return { twipsToPixels(left, ratio), twipsToPixels(top, ratio), twipsToPixels(width, ratio),
        twipsToPixels(height, ratio) };
}

// The page's own controls count their tops with the tab row above the page (360 twips), as the
// other pages of the information area do.
QRect onPage(int left, int top, int width, int height)
{
    // A top of 480 leaves 120 twips below the tab row, which is 8 pixels.
    constexpr int tabRow = 360;
    return pixels(left, top - tabRow, width, height);
}

} // namespace

BulletinView::BulletinView(BulletinBook &book, QWidget *parent)
    : QWidget(parent)
    , m_book(book)
{
    setObjectName(QStringLiteral("bulletinView"));
    m_frame2 = new QGroupBox(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setGeometry(onPage(120, 480, 8895, 975));
    // Children of the frame are placed relative to the frame, so they use pixels() without the
    // tab-row correction.
    m_lblAnnonceur = new QLabel(m_frame2);
    m_lblAnnonceur->setObjectName(QStringLiteral("lblAnnonceur"));
    m_lblAnnonceur->setGeometry(pixels(240, 240, 3855, 255));
    m_cmbAnnonceur = new QComboBox(m_frame2);
    m_cmbAnnonceur->setObjectName(QStringLiteral("cmbAnnonceur"));
    m_cmbAnnonceur->setGeometry(pixels(240, 480, 3855, 315));
    m_lblSujet = new QLabel(m_frame2);
    m_lblSujet->setObjectName(QStringLiteral("lblSujet"));
    m_lblSujet->setGeometry(pixels(4440, 240, 3855, 255));
    m_cmbSujet = new QComboBox(m_frame2);
    m_cmbSujet->setObjectName(QStringLiteral("cmbSujet"));
    m_cmbSujet->setGeometry(pixels(4440, 480, 4215, 315));
    m_rtxBulletins = new QPlainTextEdit(this);
    m_rtxBulletins->setObjectName(QStringLiteral("rtxBulletins"));
    m_rtxBulletins->setReadOnly(true);
    m_rtxBulletins->setGeometry(onPage(120, 1560, 8895, 2400));

    // The activated signal comes from a user's choice and not from setCurrentIndex, so filling the
    // combo does not call back into the book. The text box keeps its content here until a subject
    // is chosen or refresh() runs.
    connect(m_cmbAnnonceur, &QComboBox::activated, this, [this](int index) {
        m_book.cmbAnnonceur_Click(index);
        fillSubjects();
    });
    connect(m_cmbSujet, &QComboBox::activated, this, [this](int index) {
        m_book.cmbSujet_Click(index);
        showText();
    });
}

BulletinView::~BulletinView() = default;

void BulletinView::refresh()
{
    {
        // Clearing and filling move the current index; the blocker hides these passing values from
        // anything connected to the combo. It ends with the block, before the subjects are filled.
        const QSignalBlocker blocker(m_cmbAnnonceur);
        m_cmbAnnonceur->clear();
        m_cmbAnnonceur->addItems(m_book.advertisers());
        // Adding items to an empty combo selects the first one, so the book's choice must be set
        // afterwards; -1 would select none.
        m_cmbAnnonceur->setCurrentIndex(m_book.chosenAdvertiser());
    }
    fillSubjects();
    showText();
}

void BulletinView::setTextHeight(int pixels)
{
    // A negative height from the layout counts as 0, and the width is kept.
    m_rtxBulletins->resize(m_rtxBulletins->width(), std::max(0, pixels));
}

void BulletinView::fillSubjects()
{
    const QSignalBlocker blocker(m_cmbSujet);
    m_cmbSujet->clear();
    m_cmbSujet->addItems(m_book.subjects());
    m_cmbSujet->setCurrentIndex(m_book.chosenSubject());
}

void BulletinView::showText()
{
    // A bulletin's lines end in CR LF; the view breaks lines on LF alone.
    QString text = m_book.text();
    // The pairs must go first: replacing lone CRs first would turn each CR LF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_rtxBulletins->setPlainText(text);
}

} // namespace workspace
