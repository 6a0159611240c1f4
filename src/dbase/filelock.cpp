#include "dbase/filelock.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

using platform::Error;
using platform::makeError;

namespace {

std::atomic<long long> lockTimeoutMs { 1000 };

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

#ifdef F_OFD_SETLK
constexpr int tryLockCommand = F_OFD_SETLK;
constexpr int waitLockCommand = F_OFD_SETLKW;
#else
constexpr int tryLockCommand = F_SETLK;
constexpr int waitLockCommand = F_SETLKW;
#endif

struct flock wholeFile(short type)
{
    struct flock region = {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 0; // to the end of the file, however far it grows
    return region;
}

// What the helper thread of waitForLock() reports.
struct LockWait
{
    int fd = -1;
    struct flock region = {};
    int status = -1;
    int error = ETIMEDOUT;
};

void *blockUntilLocked(void *argument)
{
    auto *wait = static_cast<LockWait *>(argument);
    int status;
    do {
        status = ::fcntl(wait->fd, waitLockCommand, &wait->region);
    } while (status < 0 && errno == EINTR);
    wait->error = status < 0 ? errno : 0;
    wait->status = status;
    return nullptr;
}

// Takes the lock, waiting for another program's lock up to `timeout`. Returns 0 or an errno
// (EAGAIN when the lock stayed held).
//
// The wait never polls: the kernel's own blocking lock request (F_OFD_SETLKW) does the waiting, on
// a helper thread, and this thread waits for that one to end with a deadline
// (pthread_clockjoin_np on the monotonic clock). At the deadline the helper is cancelled -
// F_OFD_SETLKW is a cancellation point, so the request is withdrawn - and joined. Should the lock
// have been granted in that last instant, the caller's close of the handle drops it again. No
// signal handler and no timer is installed for this; a helper thread exists only while a lock is
// contended.
int lockWithin(int fd, short type, std::chrono::milliseconds timeout)
{
    struct flock region = wholeFile(type);
    int status;
    do {
        status = ::fcntl(fd, tryLockCommand, &region);
    } while (status < 0 && errno == EINTR);
    if (status == 0)
        return 0;
    if (errno != EAGAIN && errno != EACCES)
        return errno;
    if (timeout.count() <= 0)
        return EAGAIN;
    struct timespec deadline = {};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long long nanoseconds = deadline.tv_nsec + (timeout.count() % 1000) * 1000000LL;
    deadline.tv_sec += time_t(timeout.count() / 1000 + nanoseconds / 1000000000LL);
    deadline.tv_nsec = long(nanoseconds % 1000000000LL);
    LockWait wait;
    wait.fd = fd;
    wait.region = wholeFile(type);
    pthread_t helper;
    if (::pthread_create(&helper, nullptr, blockUntilLocked, &wait) != 0)
        return EAGAIN;
    // Past the deadline (or should the join fail at all) the request is withdrawn before `wait`
    // goes out of scope.
    if (::pthread_clockjoin_np(helper, nullptr, CLOCK_MONOTONIC, &deadline) != 0) {
        ::pthread_cancel(helper);
        ::pthread_join(helper, nullptr);
        return wait.status == 0 ? 0 : EAGAIN;
    }
    return wait.status == 0 ? 0 : (wait.error == EACCES ? EAGAIN : wait.error);
}

// What the handle's file is, without asking for its times. A query that includes the change
// times (as fstat's does) tells the file system someone watches them, and it then stamps them
// finely on every following write: that made each write of a row cost about a third more, for this
// program and every other one writing the table.
struct FileFacts
{
    bool regular = false;
    quint64 links = 0;
    qint64 size = 0;
};

bool factsOf(int fd, FileFacts *facts)
{
#if defined(STATX_NLINK) && defined(AT_EMPTY_PATH)
    constexpr unsigned wanted = STATX_TYPE | STATX_NLINK | STATX_SIZE;
    struct statx found = {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, wanted, &found) == 0) {
        if ((found.stx_mask & wanted) == wanted) {
            facts->regular = S_ISREG(found.stx_mode);
            facts->links = found.stx_nlink;
            facts->size = qint64(found.stx_size);
            return true;
        }
    } else if (errno != ENOSYS && errno != EINVAL) {
        return false;
    }
#endif
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return false;
    facts->regular = S_ISREG(info.st_mode);
    facts->links = quint64(info.st_nlink);
    facts->size = qint64(info.st_size);
    return true;
}

Error lockError(const QString &path, int error)
{
    if (error == EAGAIN || error == EACCES)
        return makeError(Error::Code::Locked, QStringLiteral("%1 is locked by another program").arg(path));
    return makeError(Error::Code::Io, QStringLiteral("cannot lock %1: %2").arg(path, systemError(error)));
}

} // namespace

void setLockTimeout(std::chrono::milliseconds timeout)
{
    lockTimeoutMs.store(qMax<long long>(0, timeout.count()));
}

std::chrono::milliseconds lockTimeout()
{
    return std::chrono::milliseconds(lockTimeoutMs.load());
}

platform::Result<std::unique_ptr<FileLock>> FileLock::openUnlocked(const QString &path, bool writable)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK so that a FIFO or a device cannot hold up the open; it is refused just after.
    const int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd;
#ifdef O_NOATIME
    // Reads need not stamp the access time: on a table that is written between reads that costs
    // an inode update per read. Only the file's owner may ask; others open as usual.
    do {
        fd = ::open(native.constData(), flags | O_NOATIME);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EPERM)
#endif
        do {
            fd = ::open(native.constData(), flags);
        } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        return makeError(error == ENOENT ? Error::Code::NotFound : Error::Code::Io,
            QStringLiteral("cannot open %1: %2").arg(path, systemError(error)));
    }
    FileFacts facts;
    if (!factsOf(fd, &facts) || !facts.regular) {
        ::close(fd);
        return makeError(Error::Code::Invalid, QStringLiteral("%1 is not a regular file").arg(path));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<FileLock>(new FileLock(fd, path));
}

platform::Result<std::unique_ptr<FileLock>> FileLock::acquire(const QString &path, Mode mode)
{
    // A program that replaces the file by a rename while this one waits leaves this handle on the
    // old file: open the new one and lock again.
    for (int attempt = 0;; ++attempt) {
        auto file = openUnlocked(path, mode == Mode::Exclusive);
        if (!file)
            return file.error();
        if (const int error
            = lockWithin((*file)->m_fd, mode == Mode::Exclusive ? F_WRLCK : F_RDLCK, lockTimeout());
            error != 0)
            return lockError(path, error);
        if ((*file)->stillAtPath() || attempt == 3)
            return file;
    }
}

platform::Result<void> FileLock::lock(Mode mode)
{
    if (const int error = lockWithin(m_fd, mode == Mode::Exclusive ? F_WRLCK : F_RDLCK, lockTimeout());
        error != 0)
        return lockError(m_path, error);
    if (!stillAtPath()) {
        unlock();
        return makeError(Error::Code::NotFound, QStringLiteral("%1 was replaced").arg(m_path));
    }
    return {};
}

void FileLock::unlock()
{
    struct flock region = wholeFile(F_UNLCK);
    ::fcntl(m_fd, tryLockCommand, &region);
}

bool FileLock::stillAtPath()
{
    // A file replaced by a rename (or removed) has no name left; the tables have no second names.
    FileFacts facts;
    if (!factsOf(m_fd, &facts)) {
        m_sizeAtCheck = -1;
        return false;
    }
    m_sizeAtCheck = facts.size;
    return facts.links > 0;
}

FileLock::~FileLock()
{
    // Closing the handle releases its lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

platform::Result<qint64> FileLock::size() const
{
    FileFacts facts;
    if (!factsOf(m_fd, &facts))
        return makeError(
            Error::Code::Io, QStringLiteral("cannot stat %1: %2").arg(m_path, systemError(errno)));
    return facts.size;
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
    const auto done = readInto(offset, bytes.data(), length);
    if (!done)
        return done.error();
    bytes.truncate(*done);
    return bytes;
}

platform::Result<qint64> FileLock::readInto(qint64 offset, char *buffer, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_fd, buffer + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return makeError(
                Error::Code::Io, QStringLiteral("cannot read %1: %2").arg(m_path, systemError(errno)));
        if (got == 0)
            break; // shrank meanwhile: the caller sees a short file
        done += got;
    }
    return done;
}

platform::Result<void> FileLock::writeAt(qint64 offset, const QByteArray &bytes) const
{
    return writeAt(offset, bytes.constData(), bytes.size());
}

platform::Result<void> FileLock::writeAt(qint64 offset, const char *bytes, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t put = ::pwrite(m_fd, bytes + done, size_t(length - done), off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return makeError(Error::Code::Io,
                QStringLiteral("cannot write %1: %2").arg(m_path, systemError(put < 0 ? errno : EIO)));
        done += put;
    }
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
