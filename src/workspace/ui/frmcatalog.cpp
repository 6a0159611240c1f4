/*
 * Builds a modal list dialog from a prepared view and turns the way it closed into a choice. The
 * constructor measures the headings first, because the same character widths then pad the lines of
 * the list and keep both aligned. Clicking a line enables OK, and OK sets m_ok before it accepts.
 * choice() depends on that flag, so every other way of closing yields an empty choice.
 */
#include "workspace/ui/frmcatalog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace workspace {

namespace {

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    // Plain text keeps a caption that contains characters such as < from being read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A line's columns: the suggested code (at most 4 characters), the description (padded to 25) and
// the code in use. Each tab becomes the blanks that reach the next column, so every line's columns
// start at the same character whatever the length of its code.
constexpr int codeColumn = 4;
constexpr int descriptionColumn = 25;
constexpr int columnGap = 2;

QString columnText(const QString &line, const int (&widths)[2])
{
    const QStringList parts = line.split(QLatin1Char('\t'));
    QString text;
    // Only the first two parts are padded, and only when another part follows, so a line never
    // ends in added blanks. With widths 14 and 27, the second part starts at character 14 and the
    // third at 41. A part longer than its width is not cut; it pushes the rest to the right.
    for (qsizetype i = 0; i < parts.size(); ++i)
        text += i < 2 && i + 1 < parts.size() ? parts[i].leftJustified(widths[i]) : parts[i];
    return text;
}

} // namespace

frmCatalog::frmCatalog(const CatalogView &view, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCatalog"));
    setWindowTitle(view.caption);
    setModal(true);

    m_lblCat = label(QStringLiteral("lblCat"), view.lblCat, this);
    m_lblCatgroupe = label(QStringLiteral("lblCatgroupe"), view.lblCatgroupe, this);
    m_lblCatgroupe->setWordWrap(true);

    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::TypeWriter);
    // QFontInfo describes the font really found, not the one asked for. Padding with blanks lines
    // up only in a fixed-pitch font, so a proportional substitute is replaced.
    if (!QFontInfo(fixed).fixedPitch())
        fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    m_lstCatgroupe = new QListWidget(this);
    m_lstCatgroupe->setObjectName(QStringLiteral("lstCatgroupe"));
    m_lstCatgroupe->setFont(fixed);

    // The headings stand over the columns of the list, from the left of the lines' text; a column
    // is as many characters wide as its content or its heading needs.
    const std::pair<const char *, const char *> columns[]
        = { { "lblCode1", "Code suggéré" }, { "lblDesc", "Description" }, { "lblCode2", "Code utilisé" } };
    const int contents[] = { codeColumn, descriptionColumn };
    int widths[2] = {};
    const QFontMetrics metrics = m_lstCatgroupe->fontMetrics();
    // At least 1, because the heading widths are divided by it below.
    const int blank = std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    const int margin = m_lstCatgroupe->frameWidth()
        + m_lstCatgroupe->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_lstCatgroupe) + 1;
    auto *headings = new QHBoxLayout;
    headings->setSpacing(0);
    headings->addSpacing(margin);
    for (int c = 0; c < 3; ++c) {
        QLabel *heading = label(QLatin1String(columns[c].first), QString::fromUtf8(columns[c].second), this);
        if (c < 2) {
            // Rounds the heading up to whole blanks and adds one as a gap. A heading of 85 pixels
            // with blanks of 8 gives (85 + 7) / 8 = 11, plus 1 is 12; for the code column that
            // beats 4 + 2, so the column is 12 characters wide.
            const int needed = (heading->sizeHint().width() + blank - 1) / blank + 1;
            widths[c] = std::max(contents[c] + columnGap, needed);
            heading->setFixedWidth(metrics.horizontalAdvance(QString(widths[c], QLatin1Char(' '))));
        }
        headings->addWidget(heading);
    }
    headings->addStretch();
    for (const CategoryLine &line : view.lines)
        m_lstCatgroupe->addItem(new QListWidgetItem(columnText(line.text, widths)));
    // No line is current at first, which matches the disabled OK button.
    m_lstCatgroupe->setCurrentRow(-1);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setEnabled(false);
    // Without auto-default, Enter pressed in the list does not trigger a button of the dialog.
    m_okButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(QStringLiteral("Annuler"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblCat);
    layout->addWidget(m_lblCatgroupe);
    layout->addLayout(headings);
    layout->addWidget(m_lstCatgroupe);
    layout->addLayout(buttons);

    connect(m_lstCatgroupe, &QListWidget::itemClicked, this, [this] { m_okButton->setEnabled(true); });
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        m_ok = true;
        accept();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

frmCatalog::~frmCatalog() = default;

CatalogChoice frmCatalog::choice() const
{
    if (!m_ok)
        return {};
    // The row counts from 0 in the order of view.lines, because the list is filled in that order
    // and not sorted.
    return { true, m_lstCatgroupe->currentRow() };
}

CatalogChoice frmCatalog::showModal(const CatalogView &view, QWidget *owner)
{
    frmCatalog dialog(view, owner);
    // exec() blocks until the dialog closes; the choice is read while the dialog and its list
    // still exist.
    dialog.exec();
    return dialog.choice();
}

} // namespace workspace
