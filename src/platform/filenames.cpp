/*
 * Finds directory entries without regard to case and places configuration files. pathNoCase()
 * turns an empty answer of findNoCase() into a path that a new file can take.
 */
#include "platform/filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString findNoCase(const QString &directory, const QString &fileName)
{
    // A slash or a dot name would lead out of the directory's own entries.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        return {};
    const QDir dir(directory);
    if (QFileInfo::exists(dir.filePath(fileName)))
        return dir.filePath(fileName);
    const QStringList entries
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Where entries differ only in case, the first one listed wins.
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString pathNoCase(const QString &directory, const QString &fileName)
{
    const QString found = findNoCase(directory, fileName);
    return found.isEmpty() ? QDir(directory).filePath(fileName) : found;
}

QString configFilePath(const char *variable, const QString &fileName)
{
    // A variable set to an empty text counts as not set.
    const QString fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tornbelle/") + fileName;
}

} // namespace platform
