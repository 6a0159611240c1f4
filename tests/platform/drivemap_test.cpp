/*
 * Checks how a drive map turns program paths such as C:\PRG\MENU.EXE into paths of this machine,
 * turns folders back into program paths, and is loaded from and written as text. The fixture
 * builds a real folder tree in a temporary directory and maps drive C onto it, so lookups meet
 * names whose case differs from the one asked for. The tests of the drives file do without that
 * tree.
 */
#include "platform/drivemap.h"

#include "printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Makes the folders above the file first, as opening a file for writing does not create them. A
// failed ASSERT here leaves only this helper: the test is marked as failed but its caller goes on.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    // Drops the last part of the path: "/t/c/Prg/menu.EXE" gives "/t/c/Prg".
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A drive C whose folders and files are spelt as another tool wrote them.
class DriveMapTest : public testing::Test
{
protected:
    // Maps the drive under a lower-case letter while most paths below say "C:", so the letter must
    // match in either case.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        c = dir.filePath(QStringLiteral("c"));
        touch(c + QStringLiteral("/Prg/menu.EXE"));
        touch(c + QStringLiteral("/qdqd/PrixList.dbf"));
        map.setDrive(QLatin1Char('c'), c);
    }

    // Owns the tree on disk and deletes it when the test object goes, so each test starts afresh.
    QTemporaryDir dir;
    QString c;
    platform::DriveMap map;
};

TEST_F(DriveMapTest, ResolvesProgramPathsToFoldersOfThisMachine)
{
    // Gives both defaults the cases need: the drive for "\QDQD\..." and the folder for a bare
    // "MENU.EXE".
    map.setCurrentDirectory(QStringLiteral("C:\\PRG\\"));
    struct Case
    {
        const char *path;
        QString expected;
        const char *why;
    };
    // In the case with three "..", the first goes from PRG to the root of C and the other two stay
    // there, so QDQD is still found under c.
    const Case cases[] = {
        { "C:\\PRG\\MENU.EXE", c + QStringLiteral("/Prg/menu.EXE"),
            "each name found without regard to case" },
        { "c:/qdqd/prixlist.DBF", c + QStringLiteral("/qdqd/PrixList.dbf"), "lower-case drive, slashes" },
        { "C:\\QDQD\\", c + QStringLiteral("/qdqd"), "a folder with its trailing backslash" },
        { "C:\\QDQD\\NEW.DBF", c + QStringLiteral("/qdqd/NEW.DBF"), "a missing name keeps its spelling" },
        { "C:\\NOPE\\X\\Y.DBF", c + QStringLiteral("/NOPE/X/Y.DBF"), "so do the names after it" },
        { "\\QDQD\\PRIXLIST.DBF", c + QStringLiteral("/qdqd/PrixList.dbf"), "rooted on the current drive" },
        { "MENU.EXE", c + QStringLiteral("/Prg/menu.EXE"), "relative to the current directory" },
        { "C:\\PRG\\..\\..\\..\\QDQD\\PRIXLIST.DBF", c + QStringLiteral("/qdqd/PrixList.dbf"),
            "never above the drive's folder" },
        { "Z:\\PRG\\MENU.EXE", QString(), "a drive that is not mapped" },
        { "", QString(), "no path" },
    };
    // QString compares null and empty as equal, so an expected QString() only asks for an empty
    // result.
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        EXPECT_EQ(map.resolve(QString::fromLatin1(test.path)), test.expected);
    }
}

TEST_F(DriveMapTest, PathOfThisMachineIsTakenAsItIs)
{
    // The drive prompt may be answered with a folder of this machine; names are still found.
    EXPECT_EQ(map.resolve(c + QStringLiteral("\\PRG\\MENU.EXE")), c + QStringLiteral("/Prg/menu.EXE"));
}

TEST_F(DriveMapTest, GivesBackTheProgramPathOfAFolder)
{
    // Names keep their spelling on disk, while the drive letter comes back in upper case and the
    // path ends in a backslash.
    EXPECT_EQ(map.toProgramPath(c + QStringLiteral("/qdqd")), QStringLiteral("C:\\qdqd\\"));
    EXPECT_EQ(map.toProgramPath(c), QStringLiteral("C:\\"));
    EXPECT_EQ(map.toProgramPath(dir.path()), QString()); // under no drive
}

TEST(DriveMapFile, ReadsOneDriveALine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drives.conf"));
    // One text covers a comment, an empty line, both separators, a lower-case letter and
    // surrounding blanks.
    touch(file, "# the store\n\nC: store/c\n  d=/srv/other  \n");
    const auto map = platform::DriveMap::load(file);
    ASSERT_TRUE(map.ok()) << map.error().message.toStdString();
    EXPECT_EQ(
        map->folder(QLatin1Char('C')), dir.filePath(QStringLiteral("store/c"))); // from the file's folder
    EXPECT_EQ(map->folder(QLatin1Char('D')), QStringLiteral("/srv/other"));
    EXPECT_EQ(map->folder(QLatin1Char('E')), QString());

    // The comma operator runs touch first, so the file already holds the map's own text when load
    // opens it.
    const auto again = platform::DriveMap::load((touch(file, map->toText().toUtf8()), file));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->folder(QLatin1Char('C')), map->folder(QLatin1Char('C')));
}

TEST(DriveMapFile, RefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drives.conf"));
    EXPECT_EQ(platform::DriveMap::load(file).error().code, platform::Error::Code::NotFound);
    // One unreadable line refuses the whole file, although the line before it is good.
    touch(file, "C: /srv/c\nthis is no drive\n");
    EXPECT_EQ(platform::DriveMap::load(file).error().code, platform::Error::Code::Invalid);
    touch(file, "C:\n");
    EXPECT_EQ(platform::DriveMap::load(file).error().code, platform::Error::Code::Invalid);
}

TEST(DriveMapFile, PlaceIsNamedByTheEnvironment)
{
    qputenv("TORNBELLE_DRIVES", "/tmp/elsewhere/drives.conf");
    EXPECT_EQ(platform::DriveMap::defaultFilePath(), QStringLiteral("/tmp/elsewhere/drives.conf"));
    // The variable belongs to the whole process; it must be gone before the fallback place can be
    // asked for. Only the end of that path is fixed, as its start depends on the machine.
    qunsetenv("TORNBELLE_DRIVES");
    EXPECT_TRUE(platform::DriveMap::defaultFilePath().endsWith(QStringLiteral("/tornbelle/drives.conf")));
}

} // namespace
