#include "startup/appstate.h"

#include "resources/strings.h"

namespace startup {

QString AppState::str(int n) const
{
    return resources::loadString(giLang >= 2000 ? 2000 : 1000, n);
}

} // namespace startup
