#include "startup/ui/frmerrmsg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace startup {

frmErrMsg::frmErrMsg(const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmErrMsg"));
    setWindowTitle(QStringLiteral(" "));
    setModal(true);

    lblErrMsg = new QLabel(this);
    lblErrMsg->setObjectName(QStringLiteral("lblErrMsg"));
    lblErrMsg->setTextFormat(Qt::PlainText);
    lblErrMsg->setWordWrap(true);
    lblErrMsg->setMinimumWidth(360);
    // The label breaks lines at line feeds; a carriage return before one is dropped.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lblErrMsg->setText(shown);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblErrMsg);
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);
}

QString frmErrMsg::messageText(const QString &gsErrMsg, const QString &gvContact)
{
    return errMsgText(gsErrMsg, gvContact);
}

void frmErrMsg::showModal(const QString &text, QWidget *parent)
{
    frmErrMsg window(text, parent);
    window.exec();
}

QString frmErrMsg::text() const
{
    return lblErrMsg->text();
}

} // namespace startup
