/*
 * Builds the download tab and ties it to a TransferModel: the model's signals drive the labels,
 * the bar and the button, while a click goes the other way, to Transfer. Signals report changes
 * only, so the constructor also shows the current values once after connecting. The language
 * number is kept because the button's caption is loaded anew whenever the running state or the
 * language changes.
 */
#include "transfer/ui/downloadtab.h"

#include "resources/strings.h"
#include "transfer/transfer.h"
#include "transfer/transfermodel.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace transfer {

DownloadTab::DownloadTab(Transfer &transfer, int giLang, QWidget *parent)
    : QWidget(parent)
    , m_transfer(transfer)
    , m_model(transfer.model())
    , m_giLang(giLang)
{
    setObjectName(QStringLiteral("downloadTab"));

    fraChoices = new QWidget(this);
    fraChoices->setObjectName(QStringLiteral("fraChoices"));
    m_choicesLayout = new QVBoxLayout(fraChoices);
    m_choicesLayout->setContentsMargins(0, 0, 0, 0);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The same 0 to 101 range is the clamp in showProgress; change both together.
    ProgressBar1->setRange(0, 101);
    ProgressBar1->setTextVisible(false);

    lblIDTransfert = new QLabel(this);
    lblIDTransfert->setObjectName(QStringLiteral("lblIDTransfert"));
    lblTransfert = new QLabel(this);
    lblTransfert->setObjectName(QStringLiteral("lblTransfert"));
    lblTransfert->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    connect(cmdOK, &QPushButton::clicked, this, &DownloadTab::cmdOK_Click);

    auto *layout = new QGridLayout(this);
    layout->addWidget(fraChoices, 0, 0, 1, 3);
    layout->addWidget(lblIDTransfert, 1, 0, 1, 2);
    layout->addWidget(lblTransfert, 1, 2);
    layout->addWidget(ProgressBar1, 2, 0, 1, 2);
    layout->addWidget(cmdOK, 2, 2);
    layout->setColumnStretch(0, 1);
    // Extra height goes to the choices area alone; the rows below keep their natural height.
    layout->setRowStretch(0, 1);

    connect(&m_model, &TransferModel::transferRunningChanged, this, &DownloadTab::showCaption);
    connect(&m_model, &TransferModel::progressChanged, this, &DownloadTab::showProgress);
    // The label's two lines are parted by CR LF; a label breaks its lines at LF alone.
    const auto showTransfert = [this](const QString &text) {
        lblTransfert->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    };
    connect(&m_model, &TransferModel::lblTransfertChanged, this, showTransfert);
    connect(&m_model, &TransferModel::lblIDTransfertChanged, lblIDTransfert, &QLabel::setText);
    connect(&m_model, &TransferModel::cmdOKEnabledChanged, cmdOK, &QPushButton::setEnabled);

    lblIDTransfert->setText(m_model.lblIDTransfert());
    showTransfert(m_model.lblTransfert());
    cmdOK->setEnabled(m_model.cmdOKEnabled());
    showProgress(m_model.progress());
    showCaption();
}

void DownloadTab::setLanguage(int giLang)
{
    m_giLang = giLang;
    showCaption();
}

void DownloadTab::cmdOK_Click()
{
    m_transfer.cmdOK_Click();
}

void DownloadTab::showCaption()
{
    // One button serves both purposes: text 116 while a transfer runs, text 96 otherwise.
    cmdOK->setText(resources::loadString(m_giLang, m_model.transferRunning() ? 116 : 96));
}

void DownloadTab::showProgress(float percent)
{
    // NaN and infinities become 0 before the conversion to int, which is undefined for them. Other
    // values are rounded down and clamped: 45.9 shows as 45, 250 as 101 and -3 as 0.
    const double shown = std::isfinite(percent) ? std::floor(double(percent)) : 0.0;
    ProgressBar1->setValue(int(qBound(0.0, shown, 101.0)));
}

} // namespace transfer
