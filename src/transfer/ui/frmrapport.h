#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace transfer {

// The transfer report: a modal window without a title, the report in txtRapport (Courier New, a
// vertical scroll bar) and an OK button.
class frmRapport final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmRapport)

public:
    frmRapport(const QString &strLog, QWidget *parent = nullptr);

    // Shows the report modally; returns when the clerk closed it.
    static void showReport(const QString &strLog, QWidget *parent);

private:
    QPlainTextEdit *txtRapport = nullptr;
    QPushButton *cmdOK = nullptr;
};

} // namespace transfer
