/*
 * Carries out file operations at two levels. fileOp() takes program paths, resolves them through
 * the drive map and only logs a failure, while fileStep() takes paths of this machine and returns
 * the error. Both hand their copies to copyFile(), which swaps the finished file in at the end.
 */
#include "platform/fileop.h"

#include "platform/drivemap.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

// The category is defined in programrunner.cpp, so both files log under one name.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace platform {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Flushes a file's bytes to the disk before it is renamed into place, so a power cut cannot leave
// the new name on an empty file.
Result<void> syncFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return makeError(errno == ENOENT ? Error::Code::NotFound : Error::Code::Io,
            QStringLiteral("cannot open %1: %2").arg(path, systemError(errno)));
    const int status = ::fsync(fd);
    // close() may overwrite errno, so the result of fsync() is saved first.
    const int error = errno;
    ::close(fd);
    if (status < 0)
        return makeError(
            Error::Code::Io, QStringLiteral("cannot flush %1: %2").arg(path, systemError(error)));
    return {};
}

} // namespace

Result<void> copyFile(const QString &source, const QString &destination)
{
    QFile in(source);
    // A folder can exist and still not be copied. It is reported as NotFound, like a missing
    // source; a file that exists but cannot be opened gives Io.
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return makeError(
            QFileInfo::exists(source) && !QFileInfo(source).isDir() ? Error::Code::Io : Error::Code::NotFound,
            QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return makeError(
            Error::Code::Io, QStringLiteral("cannot write %1: %2").arg(destination, out.errorString()));
    char buffer[64 * 1024];
    for (;;) {
        // 0 marks the end of the file and a negative count a failed read, so the two must be told
        // apart before anything is written.
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0) {
            out.cancelWriting();
            return makeError(
                Error::Code::Io, QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) != read) {
            out.cancelWriting();
            return makeError(
                Error::Code::Io, QStringLiteral("cannot write %1: %2").arg(destination, out.errorString()));
        }
    }
    // Until commit() succeeds the old destination stays, so each return above leaves it untouched.
    if (!out.commit())
        return makeError(
            Error::Code::Io, QStringLiteral("cannot write %1: %2").arg(destination, out.errorString()));
    // This comes after commit(), when the destination's name stands for the new file.
    QFile::setPermissions(destination, in.permissions());
    return {};
}

Result<void> fileStep(FileStep step, const QString &source, const QString &destination)
{
    switch (step) {
    case FileStep::Delete:
        // A folder fails this test as well, so Delete removes files only.
        if (!QFileInfo(source).isFile())
            return makeError(Error::Code::NotFound, QStringLiteral("%1 does not exist").arg(source));
        if (!QFile::remove(source))
            return makeError(Error::Code::Io, QStringLiteral("cannot delete %1").arg(source));
        return {};
    case FileStep::Move:
        if (QFileInfo::exists(destination))
            return makeError(Error::Code::Invalid, QStringLiteral("%1 already exists").arg(destination));
        if (!QFile::rename(source, destination))
            return makeError(
                Error::Code::Io, QStringLiteral("cannot move %1 to %2").arg(source, destination));
        return {};
    case FileStep::Copy:
        return copyFile(source, destination);
    case FileStep::Replace: {
        // The flush has to come before the rename. If it fails, the step ends with the destination
        // unchanged.
        if (auto synced = syncFile(source); !synced)
            return synced;
        std::error_code error;
        // QFile::rename() refuses a destination that exists, while this call replaces it. Both
        // paths must lie on one file system, and the error_code form reports a failure instead of
        // throwing.
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(source).toStdString()),
            std::filesystem::path(QFile::encodeName(destination).toStdString()), error);
        if (error)
            return makeError(Error::Code::Io,
                QStringLiteral("cannot rename %1 over %2: %3")
                    .arg(source, destination, QString::fromStdString(error.message())));
        return {};
    }
    }
    return makeError(Error::Code::Invalid, QStringLiteral("unknown file step"));
}

bool fileOp(
    const DriveMap &driveMap, FileOperation operation, const QString &strSource, const QString &strDest)
{
    // An unmapped drive gives an empty path, which is why each operation tests for one before
    // touching the disk.
    const QString source = driveMap.resolve(strSource);
    switch (operation) {
    case FileOperation::Move: {
        const QString destination = driveMap.resolve(strDest);
        // The destination was resolved without case, so an existing "new.dbf" also blocks a move
        // to "NEW.DBF". Such a blocked move ends without a log line; only a failed rename is
        // logged.
        if (!source.isEmpty() && !destination.isEmpty() && !QFileInfo::exists(destination)
            && !QFile::rename(source, destination))
            qCDebug(lcPlatform) << "move failed:" << strSource << "->" << strDest;
        return false;
    }
    case FileOperation::Copy: {
        const QString destination = driveMap.resolve(strDest);
        // The tests stop at the first that holds, so copyFile() runs only with two resolved paths.
        if (source.isEmpty() || destination.isEmpty() || !copyFile(source, destination))
            qCDebug(lcPlatform) << "copy failed:" << strSource << "->" << strDest;
        return false;
    }
    case FileOperation::Delete:
        if (source.isEmpty() || !QFileInfo(source).isFile() || !QFile::remove(source))
            qCDebug(lcPlatform) << "delete failed:" << strSource;
        return false;
    case FileOperation::Exists:
        break;
    }
    // Only Exists arrives here; the other operations have already returned false.
    return !source.isEmpty() && QFileInfo::exists(source);
}

} // namespace platform
