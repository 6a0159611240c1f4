#include "dbase/filelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

using platform::Error;
using platform::makeError;

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

platform::Result<std::unique_ptr<FileLock>> FileLock::acquire(const QString &path, Mode mode)
{
    const QByteArray native = QFile::encodeName(path);
    const int flags = (mode == Mode::Exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int fd;
    do {
        fd = ::open(native.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        return makeError(error == ENOENT ? Error::Code::NotFound : Error::Code::Io,
            QStringLiteral("cannot open %1: %2").arg(path, systemError(error)));
    }
    struct flock region = {};
    region.l_type = mode == Mode::Exclusive ? F_WRLCK : F_RDLCK;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 0; // to the end of the file, however far it grows
#ifdef F_OFD_SETLK
    const int command = F_OFD_SETLK;
#else
    const int command = F_SETLK;
#endif
    int status;
    do {
        status = ::fcntl(fd, command, &region);
    } while (status < 0 && errno == EINTR);
    if (status < 0) {
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            return makeError(
                Error::Code::Locked, QStringLiteral("%1 is locked by another program").arg(path));
        return makeError(Error::Code::Io, QStringLiteral("cannot lock %1: %2").arg(path, systemError(error)));
    }
    return std::unique_ptr<FileLock>(new FileLock(fd, path));
}

FileLock::~FileLock()
{
    // Closing the handle releases its lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

platform::Result<qint64> FileLock::size() const
{
    struct stat info = {};
    if (::fstat(m_fd, &info) < 0)
        return makeError(
            Error::Code::Io, QStringLiteral("cannot stat %1: %2").arg(m_path, systemError(errno)));
    return qint64(info.st_size);
}

platform::Result<QByteArray> FileLock::readAll() const
{
    const auto length = size();
    if (!length)
        return length.error();
    return readAt(0, *length);
}

platform::Result<QByteArray> FileLock::readAt(qint64 offset, qint64 length) const
{
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_fd, bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return makeError(
                Error::Code::Io, QStringLiteral("cannot read %1: %2").arg(m_path, systemError(errno)));
        if (got == 0)
            break; // shrank meanwhile: the caller sees a short file
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

platform::Result<void> FileLock::writeAt(qint64 offset, const QByteArray &bytes) const
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put
            = ::pwrite(m_fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return makeError(Error::Code::Io,
                QStringLiteral("cannot write %1: %2").arg(m_path, systemError(put < 0 ? errno : EIO)));
        done += put;
    }
    return {};
}

platform::Result<void> FileLock::truncate(qint64 length) const
{
    if (::ftruncate(m_fd, off_t(length)) < 0)
        return makeError(
            Error::Code::Io, QStringLiteral("cannot resize %1: %2").arg(m_path, systemError(errno)));
    return {};
}

platform::Result<void> FileLock::sync() const
{
    if (::fdatasync(m_fd) < 0)
        return makeError(
            Error::Code::Io, QStringLiteral("cannot flush %1: %2").arg(m_path, systemError(errno)));
    return {};
}

} // namespace dbase
