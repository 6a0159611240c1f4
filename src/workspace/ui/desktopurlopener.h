#pragma once

#include "workspace/keycommands.h"

namespace workspace {

// Opens an address with the desktop's default handler (the F1 help page in a browser).
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QString &address) override;
};

} // namespace workspace
