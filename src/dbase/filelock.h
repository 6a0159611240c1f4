#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace dbase {

// The lock every program of the store takes on a table file, through this library:
//  - a reader holds a shared lock on the whole file (byte 0 to the end and beyond) while it reads
//    the file in one go, then drops it; it never holds a lock between reads;
//  - a writer holds an exclusive lock on the whole file for the time of one write (an update of a
//    row, an append, a header change) and drops it at once;
//  - a program that needs a table to itself holds an exclusive lock as long as it wants; others
//    then fail to open or write it with Error::Code::Locked.
// Locks are POSIX byte-range locks bound to the open file (open-file-description locks where the
// system has them, so two handles of one process exclude each other too); they conflict with the
// classic record locks of other programs. Nobody waits on a lock: a conflict is reported at once.
class FileLock final
{
public:
    enum class Mode { Shared, Exclusive };

    // Opens the file (read-only for Shared, read-write for Exclusive) and locks it whole.
    static platform::Result<std::unique_ptr<FileLock>> acquire(const QString &path, Mode mode);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    int handle() const { return m_fd; }
    QString path() const { return m_path; }

    platform::Result<qint64> size() const;
    // Reads the whole file from its start.
    platform::Result<QByteArray> readAll() const;
    platform::Result<QByteArray> readAt(qint64 offset, qint64 length) const;
    platform::Result<void> writeAt(qint64 offset, const QByteArray &bytes) const;
    platform::Result<void> truncate(qint64 length) const;
    platform::Result<void> sync() const;

private:
    FileLock(int fd, QString path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }
    int m_fd = -1;
    QString m_path;
};

} // namespace dbase
