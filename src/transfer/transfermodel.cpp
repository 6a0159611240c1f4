/*
 * Stores the values the download tab shows and announces them by signal. Each setter stores before
 * it emits, so a slot that reads the model back gets the new value.
 */
#include "transfer/transfermodel.h"

namespace transfer {

TransferModel::TransferModel(QObject *parent)
    : QObject(parent)
{
}

void TransferModel::setTransferRunning(bool running)
{
    if (m_transferRunning == running)
        return;
    m_transferRunning = running;
    emit transferRunningChanged(running);
}

void TransferModel::setProgress(float percent)
{
    // Emitted even when unchanged, and the value is not clamped.
    m_progress = percent;
    emit progressChanged(percent);
}

void TransferModel::setLblTransfert(const QString &text)
{
    m_lblTransfert = text;
    emit lblTransfertChanged(text);
}

void TransferModel::setLblIDTransfert(const QString &text)
{
    m_lblIDTransfert = text;
    emit lblIDTransfertChanged(text);
}

void TransferModel::setCmdOKEnabled(bool enabled)
{
    if (m_cmdOKEnabled == enabled)
        return;
    m_cmdOKEnabled = enabled;
    emit cmdOKEnabledChanged(enabled);
}

} // namespace transfer
