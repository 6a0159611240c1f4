#include "platform/fileop.h"

#include "platform/drivemap.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace platform {

namespace {

// Copies through a temporary file beside the destination, then renames it into place, so a failed
// copy never leaves a half-written file where the destination was. Permissions follow the source
// (a program stays runnable).
bool copyFile(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0) {
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) != read) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
    QFile::setPermissions(destination, in.permissions());
    return true;
}

} // namespace

bool fileOp(const DriveMap &driveMap, const QString &strOp, const QString &strSource, const QString &strDest)
{
    const QString source = driveMap.resolve(strSource);
    if (strOp == QLatin1String("MOVE")) {
        const QString destination = driveMap.resolve(strDest);
        if (!source.isEmpty() && !destination.isEmpty() && !QFileInfo::exists(destination)
            && !QFile::rename(source, destination))
            qCDebug(lcPlatform) << "move failed:" << strSource << "->" << strDest;
        return false;
    }
    if (strOp == QLatin1String("COPY")) {
        const QString destination = driveMap.resolve(strDest);
        if (source.isEmpty() || destination.isEmpty() || !copyFile(source, destination))
            qCDebug(lcPlatform) << "copy failed:" << strSource << "->" << strDest;
        return false;
    }
    if (strOp == QLatin1String("DELETE")) {
        if (source.isEmpty() || !QFileInfo(source).isFile() || !QFile::remove(source))
            qCDebug(lcPlatform) << "delete failed:" << strSource;
        return false;
    }
    return !source.isEmpty() && QFileInfo::exists(source);
}

} // namespace platform
