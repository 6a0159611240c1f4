#pragma once

#include "platform/result.h"

#include <QString>

#include <utility>
#include <vector>

namespace platform {

// The store of the program's settings: string values grouped under key paths, read and written
// the way the registry would hold them (every value a text, enumerated in the order it was first
// stored, nothing ever deleted). CRegSettings sits on it.
//
// Elsewhere than Windows it is an INI-style text file, UTF-8:
//   [Software\Ferrowick]
//   Nation=1000
//   Drive=C:
// A line "[key path]" opens a key; "name=data" is a value, the name up to the first "=", the data
// everything after it as stored, blanks included; "@" names a key's unnamed default value; lines
// that begin with ";" or "#", and lines of neither kind, are skipped. Key paths match without regard
// to case, value names exactly. A write changes only the line of its value and leaves every other
// byte of the file as it was; it replaces the file whole (temporary file, then rename).
// The file's place is the environment variable TORNBELLE_SETTINGS, else settings.ini in the
// program's configuration folder (~/.config/tornbelle/settings.ini).
class SettingsStore final
{
public:
    using Values = std::vector<std::pair<QString, QString>>;

    explicit SettingsStore(QString filePath);
    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    // Every value of the key, in file order. NotFound when the file or the key is missing.
    Result<Values> values(const QString &keyPath) const;
    // Stores one value (an empty name is the default value), creating the file and the key as needed.
    // A name or data that the file cannot hold on one line (line breaks, a NUL) is refused as Invalid.
    Result<void> setValue(const QString &keyPath, const QString &name, const QString &data);

private:
    QString m_filePath;
};

} // namespace platform
