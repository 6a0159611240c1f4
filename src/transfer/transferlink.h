#pragma once

#include "transfer/download.h"

namespace transfer {

class Transfer;

// The update steps' view of the conversation (FileRequester) over a running Transfer: each request
// goes out through Transfer::requestFile or requestVersions and waits there; a refusal, a file that
// did not arrive whole, a stop or the connection's end leave blnEchec set, as the steps expect, and
// only a request that could not be sent at all comes back as an error.
class TransferLink final : public FileRequester
{
public:
    explicit TransferLink(Transfer &transfer);

    platform::Result<void> requestFile(const FileRequest &request) override;
    platform::Result<void> requestVersions(const QString &runningVersion) override;

    bool blnEchec() const override;
    void setBlnEchec(bool failed) override;
    bool blnCancel() const override;
    void setBlnCancel(bool cancel) override;
    void endRequest() override;
    void showItem(const QString &text) override;

private:
    Transfer &m_transfer;
};

} // namespace transfer
