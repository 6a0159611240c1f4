/*
 * Passes the update steps' requests and flags to a Transfer and its model, keeping no state of its
 * own. A request returns when Transfer's wait is over, and success means only that it was sent:
 * the caller must read blnEchec() to learn how it ended.
 */
#include "transfer/transferlink.h"

#include "transfer/transfer.h"
#include "transfer/transfermodel.h"

namespace transfer {

namespace {

// Only a request that never left is the step's error; every other failure is blnEchec's.
platform::Result<void> sentOrFailed(Transfer::Failure failure, const platform::Error &error)
{
    if (failure == Transfer::Failure::NotConnected)
        return error;
    // A refused file, for instance, comes back as success here.
    return {};
}

} // namespace

TransferLink::TransferLink(Transfer &transfer)
    : m_transfer(transfer)
{
}

platform::Result<void> TransferLink::requestFile(const FileRequest &request)
{
    const Transfer::FileRequest asked { request.message, request.strRequete, request.strFichier,
        request.strCatalogue };
    if (auto received = m_transfer.requestFile(asked); !received)
        return sentOrFailed(m_transfer.lastFailure(), received.error());
    return {};
}

platform::Result<void> TransferLink::requestVersions(const QString &runningVersion)
{
    // The returned list is dropped; the same texts stay in the model's astrVersions.
    if (auto versions = m_transfer.requestVersions(runningVersion); !versions)
        return sentOrFailed(m_transfer.lastFailure(), versions.error());
    return {};
}

bool TransferLink::blnEchec() const
{
    return m_transfer.model().blnEchec;
}

void TransferLink::setBlnEchec(bool failed)
{
    m_transfer.model().blnEchec = failed;
}

bool TransferLink::blnCancel() const
{
    return m_transfer.model().blnCancel;
}

void TransferLink::setBlnCancel(bool cancel)
{
    m_transfer.model().blnCancel = cancel;
}

void TransferLink::endRequest()
{
    // Empty means no request in progress; strFichier and strCatalogue keep their values.
    m_transfer.model().strRequete.clear();
    m_transfer.model().setProgress(0);
}

void TransferLink::showItem(const QString &text)
{
    m_transfer.model().setLblIDTransfert(text);
}

} // namespace transfer
