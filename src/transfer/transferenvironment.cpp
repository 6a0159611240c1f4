/*
 * Looks up strings by number under the language base giLang.
 */
#include "transfer/transferenvironment.h"

#include "resources/strings.h"

namespace transfer {

QString TransferEnvironment::str(int n) const
{
    return resources::loadString(giLang, n);
}

} // namespace transfer
