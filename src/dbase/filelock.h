#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

namespace dbase {

// How long a lock another program holds on a table or memo file is waited for before the
// operation gives up with Error::Code::Locked. One second unless set; it holds for every file the
// process opens through this library. Zero gives up at once.
void setLockTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds lockTimeout();

// The lock every program of the store takes on a table file, through this library:
//  - a reader holds a shared lock on the whole file (byte 0 to the end and beyond) while it reads
//    the header and the counted records, then drops it; it never holds a lock between reads;
//  - a writer holds an exclusive lock on the whole file for the time of one write (an update of a
//    row, an append, a header change) and drops it at once;
//  - a program that needs a table to itself holds an exclusive lock as long as it wants; others
//    wait for it up to lockTimeout(), then fail with Error::Code::Locked.
// Locks are POSIX byte-range locks bound to the open file (open-file-description locks, so two
// handles of one process exclude each other too and closing one handle never drops another's
// lock); they conflict with the classic record locks of other programs.
// Only regular files are opened: a FIFO or a device named as a table is refused, never waited on.
class FileLock final
{
public:
    enum class Mode { Shared, Exclusive };

    // Opens the file (read-only for Shared, read-write for Exclusive) and locks it whole.
    static platform::Result<std::unique_ptr<FileLock>> acquire(const QString &path, Mode mode);
    // Opens the file without locking it, to lock and unlock it later through the same handle.
    static platform::Result<std::unique_ptr<FileLock>> openUnlocked(const QString &path, bool writable);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Locks the whole file, waiting up to lockTimeout() for another program's lock. Fails when the
    // path no longer names the file this handle has open (replaced by a rename meanwhile).
    platform::Result<void> lock(Mode mode);
    void unlock();

    int handle() const { return m_fd; }
    QString path() const { return m_path; }

    platform::Result<qint64> size() const;
    // Reads the whole file from its start.
    platform::Result<QByteArray> readAll() const;
    // Reads up to `length` bytes; fewer at the end of the file.
    platform::Result<QByteArray> readAt(qint64 offset, qint64 length) const;
    platform::Result<qint64> readInto(qint64 offset, char *buffer, qint64 length) const;
    platform::Result<void> writeAt(qint64 offset, const QByteArray &bytes) const;
    platform::Result<void> writeAt(qint64 offset, const char *bytes, qint64 length) const;
    platform::Result<void> sync() const;

    // True while the file this handle has open still has its name (not replaced by a rename).
    bool stillAtPath();
    // The file's size as the last lock (or stillAtPath()) saw it; -1 when unknown.
    qint64 sizeAtLock() const { return m_sizeAtCheck; }

private:
    FileLock(int fd, QString path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }
    int m_fd = -1;
    QString m_path;
    qint64 m_sizeAtCheck = -1;
};

} // namespace dbase
