#pragma once

#include <QString>

namespace platform {

// The path of the entry of `directory` whose name equals `fileName` without regard to case
// (PRIXLIST.DBF, prixlist.dbf); an exact match wins over a case-insensitive one. Empty when the
// directory holds no such entry. `fileName` is a bare name, not a path.
QString findNoCase(const QString &directory, const QString &fileName);

// Where the file goes: the entry findNoCase() finds, or else `fileName` in `directory` as given (the
// path a new file of that name takes).
QString pathNoCase(const QString &directory, const QString &fileName);

// Where a stand-in keeps its file on this machine: the path the environment variable `variable`
// names, or else `fileName` in the tornbelle folder of the user's configuration.
QString configFilePath(const char *variable, const QString &fileName);

} // namespace platform
