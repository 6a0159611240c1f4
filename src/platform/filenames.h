#pragma once

#include <QString>

namespace platform {

// The path of the entry of `directory` whose name equals `fileName` without regard to case
// (PRIXLIST.DBF, prixlist.dbf); an exact match wins over a case-insensitive one. Empty when the
// directory holds no such entry. `fileName` is a bare name, not a path.
QString findNoCase(const QString &directory, const QString &fileName);

} // namespace platform
