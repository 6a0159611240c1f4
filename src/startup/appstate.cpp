#include "startup/appstate.h"

#include "platform/prompter.h"
#include "resources/strings.h"

namespace startup {

QString AppState::str(int n) const
{
    return resources::loadString(giLang >= 2000 ? 2000 : 1000, n);
}

void AppState::setAppTitle(const QString &title)
{
    appTitle = title;
    if (prompter)
        prompter->setApplicationTitle(title);
}

} // namespace startup
