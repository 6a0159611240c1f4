/*
 * Checks a settings store kept in a text file of [key] sections: reading one key's values,
 * changing single lines in place, creating the file, and refusing names or data that a line cannot
 * hold. The tests compare raw bytes after a write, so line endings and untouched text count too.
 * The fixture's store is built before its file exists, so it has to look at the disk when it is
 * called.
 */
#include "platform/settingsstore.h"

#include "printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Values = platform::SettingsStore::Values;

// The backslash is part of the section name: one section holds the whole path.
const QString key = QStringLiteral("Software\\Ferrowick");

// A file that cannot be opened reads as empty here.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class SettingsStoreTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    // The order of these members matters: path is made from dir, and store from path.
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    platform::SettingsStore store { path };
};

TEST_F(SettingsStoreTest, ReadsTheValuesOfOneKeyInFileOrder)
{
    // The sections around the wanted one hold values that must not leak in, such as Nation=2000.
    // The wanted header differs in case from the key asked for. Line endings are mixed: the
    // carriage return is dropped, but the blanks around the IP data stay. Lines without an equals
    // sign or without a name are skipped, and "@" comes back as the empty name.
    write(path,
        "; written by hand\n"
        "[Other]\nNation=2000\n"
        "[software\\FERROWICK]\r\n"
        "Width=0,6\r\n"
        "IP= host with blanks \r\n"
        "# a comment\r\n"
        "no equals sign\r\n"
        "=no name\r\n"
        "Nation=1000\r\n"
        "Width=0.7\r\n"
        "@=default\r\n"
        "[Later]\nPort=1\n");
    const auto values = store.values(key);
    ASSERT_TRUE(values.ok());
    const Values expected = {
        { QStringLiteral("Width"), QStringLiteral("0.7") }, // first place, last data
        { QStringLiteral("IP"), QStringLiteral(" host with blanks ") },
        { QStringLiteral("Nation"), QStringLiteral("1000") },
        { QString(), QStringLiteral("default") },
    };
    EXPECT_EQ(*values, expected);
}

TEST_F(SettingsStoreTest, MissingFileOrKeyIsNotFound)
{
    EXPECT_EQ(store.values(key).error().code, platform::Error::Code::NotFound);
    write(path, "[Other]\nNation=2000\n");
    EXPECT_EQ(store.values(key).error().code, platform::Error::Code::NotFound);
    // The length is passed because the bytes begin with a NUL, where a plain C string would end.
    write(path, QByteArray("\x00\xff\xfe[\x01garbage\n\n\x7f", 13));
    EXPECT_FALSE(store.values(key).ok());
}

TEST_F(SettingsStoreTest, AFolderInPlaceOfTheFileIsAnErrorNotACrash)
{
    // Makes a folder with the very name of the settings file.
    QDir().mkpath(path);
    EXPECT_FALSE(store.values(key).ok());
    EXPECT_FALSE(store.setValue(key, QStringLiteral("Nation"), QStringLiteral("1000")).ok());
}

TEST_F(SettingsStoreTest, WritesChangeOnlyTheirOwnLine)
{
    // The last line has no line ending, so one must be added before the new section can follow it.
    const QByteArray before = "; kept\r\n[Other]\r\nNation=2000\r\n[Software\\Ferrowick]\r\nNation=1000\r\n"
                              "Odd=kept as it was\r\n[Tail]\r\nX=1";
    write(path, before);
    // The writes build on each other: the first replaces a line in its own section and leaves
    // Nation under [Other], the second adds Port at the end of the section, before [Tail], and the
    // third appends a section. Added lines take the file's \r\n, and the empty name is written as
    // "@".
    ASSERT_TRUE(store.setValue(key, QStringLiteral("Nation"), QStringLiteral("2000")).ok());
    ASSERT_TRUE(store.setValue(key, QStringLiteral("Port"), QStringLiteral("2001")).ok());
    ASSERT_TRUE(store.setValue(QStringLiteral("New\\Key"), QStringLiteral(""), QStringLiteral("d")).ok());
    EXPECT_EQ(contentOf(path),
        QByteArray("; kept\r\n[Other]\r\nNation=2000\r\n[Software\\Ferrowick]\r\nNation=2000\r\n"
                   "Odd=kept as it was\r\nPort=2001\r\n[Tail]\r\nX=1\r\n[New\\Key]\r\n@=d\r\n"));
}

TEST_F(SettingsStoreTest, CreatesTheFileAndItsFolder)
{
    platform::SettingsStore nested(dir.filePath(QStringLiteral("a/b/settings.ini")));
    ASSERT_TRUE(nested.setValue(key, QStringLiteral("Drive"), QStringLiteral("C:")).ok());
    // With no earlier text to follow, lines end in a bare line feed.
    EXPECT_EQ(contentOf(nested.filePath()), QByteArray("[Software\\Ferrowick]\nDrive=C:\n"));
}

TEST_F(SettingsStoreTest, RefusesWhatOneLineCannotHold)
{
    struct Case
    {
        QString name;
        QString data;
        const char *why;
    };
    const Case cases[] = {
        { QStringLiteral("IP"), QStringLiteral("host\nPort=1"), "a line feed would add a value" },
        { QStringLiteral("IP"), QStringLiteral("host\r"), "a carriage return" },
        { QStringLiteral("I=P"), QStringLiteral("x"), "an equals sign in the name" },
        { QStringLiteral("[Key]"), QStringLiteral("x"), "a name read as a key" },
        { QStringLiteral("@"), QStringLiteral("x"), "the default value's own mark" },
        { QStringLiteral("IP"), QString(QChar(0)), "a NUL" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        EXPECT_EQ(store.setValue(key, test.name, test.data).error().code, platform::Error::Code::Invalid);
    }
    // A refused write must not even create the file; nothing else in this test does.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(SettingsStoreFile, PlaceIsNamedByTheEnvironment)
{
    qputenv("TORNBELLE_SETTINGS", "/tmp/elsewhere/settings.ini");
    EXPECT_EQ(platform::SettingsStore::defaultFilePath(), QStringLiteral("/tmp/elsewhere/settings.ini"));
    // Must come before the second lookup, which would otherwise give the same path again.
    qunsetenv("TORNBELLE_SETTINGS");
    EXPECT_TRUE(
        platform::SettingsStore::defaultFilePath().endsWith(QStringLiteral("/tornbelle/settings.ini")));
}

} // namespace
