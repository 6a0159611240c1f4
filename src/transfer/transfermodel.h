#pragma once

#include <QObject>
#include <QString>

#include <array>

namespace transfer {

// The state of one conversation with the transfer server, shared by the receiver, the end of a
// transfer, the download steps and the download tab. Plain fields keep the program's names; the
// setters that the download tab shows emit a signal. The tab reads nothing else.
class TransferModel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransferModel)

public:
    explicit TransferModel(QObject *parent = nullptr);

    // The request in progress and its parameters; "" when none.
    QString strRequete;
    QString strFichier;
    QString strCatalogue;

    // The current file: bytes received so far and the size its header announced.
    qint64 lngRecu = 0;
    qint64 lngTaille = 0;

    bool blnEchec = false; // the current step failed or was stopped
    bool blnCancel = false; // a stop was asked

    // Row 0 the catalogue program, 1 the accounting program, 2 this program; column 0 the server's
    // version, column 1 the installed one.
    std::array<std::array<QString, 2>, 3> astrVersions;

    QString strLog; // the transfer report, one line per step

    // What the waiting step looks at besides blnEchec: the current file ended (whole, refused or
    // unwritable), and the version reply arrived. The request that starts a step clears them.
    bool fileEnded = false;
    bool versionsArrived = false;

    // The download button's caption is string 116 while a transfer runs, string 96 otherwise.
    bool transferRunning() const { return m_transferRunning; }
    void setTransferRunning(bool running);

    // ProgressBar1: the current file's percentage, 0 to 101 (display only: completion is counted in
    // bytes).
    float progress() const { return m_progress; }
    void setProgress(float percent);

    QString lblTransfert() const { return m_lblTransfert; }
    void setLblTransfert(const QString &text);
    QString lblIDTransfert() const { return m_lblIDTransfert; }
    void setLblIDTransfert(const QString &text);

    bool cmdOKEnabled() const { return m_cmdOKEnabled; }
    void setCmdOKEnabled(bool enabled);

    // Called by the receiver when something a waiting step looks at has changed (a file ended, a
    // version reply arrived, the connection ended).
    void notifyStepChanged() { emit stepChanged(); }

signals:
    void transferRunningChanged(bool running);
    void progressChanged(float percent);
    void lblTransfertChanged(const QString &text);
    void lblIDTransfertChanged(const QString &text);
    void cmdOKEnabledChanged(bool enabled);
    void stepChanged();

private:
    bool m_transferRunning = false;
    float m_progress = 0.0f;
    QString m_lblTransfert;
    QString m_lblIDTransfert;
    bool m_cmdOKEnabled = true;
};

} // namespace transfer
