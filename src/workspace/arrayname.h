#pragma once

#include <QString>

namespace workspace {

// The name of element `index` of a control array, as its objectName: "picMenu(5)".
inline QString arrayName(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

} // namespace workspace
