#include "startup/ui/frmerrmsg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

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

    // A long text (one line per catalogue append the conversion left out, hundreds on a large store)
    // scrolls inside the window, which never grows past the work area, so OK stays in reach.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrErrMsg"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(lblErrMsg);
    scroll->setMinimumWidth(lblErrMsg->minimumWidth() + scroll->verticalScrollBar()->sizeHint().width());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);

    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Room for the title bar and the borders, which the window manager adds outside.
        constexpr int frameAllowance = 48;
        const QSize area = screen->availableGeometry().size();
        setMaximumSize(area.width(), std::max(minimumSizeHint().height(), area.height() - frameAllowance));
    }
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
