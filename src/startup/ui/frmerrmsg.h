#pragma once

#include "startup/errmsg.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace startup {

// The error window: a prepared error text, a line break and the help-desk contact line, with an OK
// button. Modal; it has no title text.
class frmErrMsg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmErrMsg)
public:
    explicit frmErrMsg(const QString &text, QWidget *parent = nullptr);

    // gsErrMsg, a line break (carriage return and line feed) and the contact line.
    static QString messageText(const QString &gsErrMsg, const QString &gvContact);
    // Shows the window modally; returns when OK is pressed.
    static void showModal(const QString &text, QWidget *parent = nullptr);

    QString text() const;

private:
    QLabel *lblErrMsg = nullptr;
    QPushButton *cmdOK = nullptr;
};

} // namespace startup
