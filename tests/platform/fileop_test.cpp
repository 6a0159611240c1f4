/*
 * Runs the exists, move, copy and delete operations through a drive map on real files, then checks
 * both the returned value and what is left on disk. Each table case gets its own temporary
 * directory and map, so no operation can affect the next. The two files start with different
 * contents, so reading them back tells which one was moved, overwritten or left alone.
 */
#include "platform/fileop.h"

#include "platform/drivemap.h"
#include "printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one; no test file holds
// that text.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file is closed by its destructor on return, so the bytes can be read back by whatever runs
// next. The folder must exist already.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(FileOp, OperationsAndTheirResults)
{
    // Drive C holds QDQD\ with the files "Old.dbf" ("old") and "NEW.DBF" ("new"), and the empty
    // folder "Sub". Each case starts from that drive; `after` gives the files' contents afterwards.
    struct Case
    {
        platform::FileOperation op;
        const char *source;
        const char *dest;
        // True only for Exists on something that is there. Move, Copy and Delete give false even
        // when they work, so their success has to be read from the files.
        bool result;
        const char *oldAfter; // content of Old.dbf afterwards, nullptr when gone
        const char *newAfter; // content of NEW.DBF afterwards, nullptr when gone
        const char *movedName; // a file that must exist afterwards with "old", or nullptr
        const char *why;
    };
    using enum platform::FileOperation;
    // Move and Copy differ on an existing destination: Move leaves both files as they were, while
    // Copy turns NEW.DBF from "new" into "old". The Move case asks for "new.dbf", so on a
    // case-sensitive file system the clash is seen only if the destination, too, is looked up
    // without regard to case.
    const Case cases[] = {
        { Exists, "C:\\QDQD\\OLD.DBF", "", true, "old", "new", nullptr,
            "a file, found without regard to case" },
        { Exists, "C:\\QDQD\\SUB", "", true, "old", "new", nullptr, "a folder exists too" },
        { Exists, "C:\\QDQD\\SUB\\", "", true, "old", "new", nullptr, "with its trailing backslash" },
        { Exists, "C:\\QDQD\\NONE.DBF", "", false, "old", "new", nullptr, "missing" },
        { Exists, "Z:\\QDQD\\OLD.DBF", "", false, "old", "new", nullptr, "a drive that is not mapped" },
        { Move, "C:\\QDQD\\OLD.DBF", "C:\\QDQD\\MOVED.DBF", false, nullptr, "new", "MOVED.DBF", "moved" },
        { Move, "C:\\QDQD\\OLD.DBF", "C:\\QDQD\\new.dbf", false, "old", "new", nullptr,
            "onto an existing file: nothing happens" },
        { Move, "C:\\QDQD\\NONE.DBF", "C:\\QDQD\\MOVED.DBF", false, "old", "new", nullptr, "no source" },
        { Copy, "C:\\QDQD\\OLD.DBF", "C:\\QDQD\\NEW.DBF", false, "old", "old", nullptr,
            "replaces the destination" },
        { Copy, "C:\\QDQD\\OLD.DBF", "C:\\QDQD\\COPY.DBF", false, "old", "new", "COPY.DBF", "a new file" },
        { Copy, "C:\\QDQD\\NONE.DBF", "C:\\QDQD\\NEW.DBF", false, "old", "new", nullptr,
            "no source: the destination stays" },
        { Copy, "C:\\QDQD\\SUB", "C:\\QDQD\\NEW.DBF", false, "old", "new", nullptr,
            "a folder is not copied" },
        { Delete, "C:\\QDQD\\old.DBF", "C:\\QDQD\\NEW.DBF", false, nullptr, "new", nullptr,
            "deletes the source only" },
        { Delete, "C:\\QDQD\\NONE.DBF", "", false, "old", "new", nullptr, "nothing to delete" },
    };
    for (const Case &test : cases) {
        // All cases share the checks below, so the trace is what names the failing one.
        SCOPED_TRACE(testing::Message() << int(test.op) << ' ' << test.source << ": " << test.why);
        QTemporaryDir dir;
        const QString qdqd = dir.filePath(QStringLiteral("c/QDQD"));
        // Creates c, QDQD and Sub in one call, which the two writes below depend on.
        QDir().mkpath(qdqd + QStringLiteral("/Sub"));
        write(qdqd + QStringLiteral("/Old.dbf"), "old");
        write(qdqd + QStringLiteral("/NEW.DBF"), "new");
        platform::DriveMap map;
        map.setDrive(QLatin1Char('C'), dir.filePath(QStringLiteral("c")));

        // A wrong result does not end the case, so the state of the files is still reported.
        EXPECT_EQ(
            platform::fileOp(map, test.op, QString::fromLatin1(test.source), QString::fromLatin1(test.dest)),
            test.result);
        // A nullptr in the table becomes the marker contentOf gives for a missing file, so one
        // comparison covers both "gone" and "unchanged".
        EXPECT_EQ(contentOf(qdqd + QStringLiteral("/Old.dbf")),
            QByteArray(test.oldAfter ? test.oldAfter : "<missing>"));
        EXPECT_EQ(contentOf(qdqd + QStringLiteral("/NEW.DBF")),
            QByteArray(test.newAfter ? test.newAfter : "<missing>"));
        // Serves Move and Copy alike: MOVED.DBF and COPY.DBF must both hold "old", and oldAfter
        // tells whether the source stayed.
        if (test.movedName) {
            EXPECT_EQ(
                contentOf(qdqd + QLatin1Char('/') + QString::fromLatin1(test.movedName)), QByteArray("old"));
        }
        // Holds for every case, including the one that names Sub as the source of a copy.
        EXPECT_TRUE(QFileInfo(qdqd + QStringLiteral("/Sub")).isDir());
    }
}

TEST(FileOp, CopyKeepsAProgramRunnable)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("c/TOOL.EXE"));
    QDir().mkpath(dir.filePath(QStringLiteral("c")));
    write(source, "#!/bin/sh\n");
    // A newly written file normally has no execute right, so it is given here and the copy can
    // only have it from its source.
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::DriveMap map;
    map.setDrive(QLatin1Char('C'), dir.filePath(QStringLiteral("c")));

    platform::fileOp(
        map, platform::FileOperation::Copy, QStringLiteral("C:\\TOOL.EXE"), QStringLiteral("C:\\COPY.EXE"));
    // Also fails when no copy was made, as a missing file is not executable; the value returned by
    // Copy would not tell.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("c/COPY.EXE"))).isExecutable());
}

} // namespace
