#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace transfer {

class Transfer;
class TransferModel;

// The download tab of the main window's information area: the download choices' area, the progress
// bar ProgressBar1 (0 to 101), lblIDTransfert (what is being fetched), lblTransfert (bytes and rate)
// and the button cmdOK, which starts and stops a transfer. It shows the transfer model and forwards
// the click; it holds no state of its own.
class DownloadTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadTab)

public:
    DownloadTab(Transfer &transfer, int giLang, QWidget *parent = nullptr);

    // The area above the progress bar where the download choices chkMAJ(0..5), their labels lblCHK
    // and the search text txtExpList go; empty until they are added to its layout.
    QWidget *choicesArea() const { return fraChoices; }
    QVBoxLayout *choicesLayout() const { return m_choicesLayout; }

    // The language base changed (options dialog): the captions follow.
    void setLanguage(int giLang);

    // cmdOK_Click: the click of the download button.
    void cmdOK_Click();

private:
    void showCaption();
    void showProgress(float percent);

    Transfer &m_transfer;
    TransferModel &m_model;
    int m_giLang;

    QWidget *fraChoices = nullptr;
    QVBoxLayout *m_choicesLayout = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblIDTransfert = nullptr;
    QLabel *lblTransfert = nullptr;
    QPushButton *cmdOK = nullptr;
};

} // namespace transfer
