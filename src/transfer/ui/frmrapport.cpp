/*
 * Shows a log as read-only text in a modal dialog; showReport creates it, blocks until it is
 * closed and discards it.
 */
#include "transfer/ui/frmrapport.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace transfer {

frmRapport::frmRapport(const QString &strLog, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRapport"));
    setWindowTitle(QString());
    setModal(true);

    txtRapport = new QPlainTextEdit(this);
    txtRapport->setObjectName(QStringLiteral("txtRapport"));
    txtRapport->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping, so columns stay aligned.
    txtRapport->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtRapport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint asks for another typewriter face.
    courier.setStyleHint(QFont::TypeWriter);
    txtRapport->setFont(courier);
    // The report's lines end with CR LF.
    QString text = strLog;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtRapport->setPlainText(text);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtRapport);
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);
    resize(560, 360);
}

void frmRapport::showReport(const QString &strLog, QWidget *parent)
{
    // The dialog lives on the stack, so it and its child widgets are gone before the parent could
    // delete them.
    frmRapport window(strLog, parent);
    window.exec();
}

} // namespace transfer
