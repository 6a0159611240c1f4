#include "workspace/ui/frmcatalog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace workspace {

namespace {

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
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
    if (!QFontInfo(fixed).fixedPitch())
        fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto *headings = new QHBoxLayout;
    for (const auto &[name, text] : { std::pair { "lblCode1", "Code suggéré" },
             std::pair { "lblDesc", "Description" }, std::pair { "lblCode2", "Code utilisé" } })
        headings->addWidget(label(QLatin1String(name), QString::fromUtf8(text), this));

    m_lstCatgroupe = new QListWidget(this);
    m_lstCatgroupe->setObjectName(QStringLiteral("lstCatgroupe"));
    m_lstCatgroupe->setFont(fixed);
    for (const CategoryLine &line : view.lines) {
        // Tabs are shown as blanks so the padded columns line up.
        auto *item = new QListWidgetItem(QString(line.text).replace(QLatin1Char('\t'), QStringLiteral("  ")));
        m_lstCatgroupe->addItem(item);
    }
    m_lstCatgroupe->setCurrentRow(-1);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setEnabled(false);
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
    return { true, m_lstCatgroupe->currentRow() };
}

CatalogChoice frmCatalog::showModal(const CatalogView &view, QWidget *owner)
{
    frmCatalog dialog(view, owner);
    dialog.exec();
    return dialog.choice();
}

} // namespace workspace
