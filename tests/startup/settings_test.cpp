/*
 * Runs LoadSettings and SaveSettings against a real file in a temporary directory. Both reach it
 * through state.goReg, a CRegSettings over a SettingsStore, so a test prepares the file text,
 * loads it into an AppState, changes some fields, saves and compares the bytes or loads them
 * again. The reading tests fix the rule that a missing or unusable value silently becomes its
 * default. The writing tests fix the order of the values, what is kept of a file edited elsewhere,
 * and how the window split is stored as fractions.
 */
#include "startup/settings.h"

#include "platform/settingsstore.h"
#include "printers.h"
#include "startup/appstate.h"
#include "startup/cregsettings.h"
#include "storefixture.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace startup;
using storefixture::readFile;
using storefixture::writeFile;

// The same section the literal file texts name: the doubled backslash in the source is a single
// one in the file.
const QString key = QStringLiteral("Software\\Ferrowick");

// The order of the fields matters: path is built from dir, store from path and reg from store, and
// each must exist before the next is constructed. Destruction runs the other way, so the directory
// is removed last.
class SettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a path
        // in a directory that was not created.
        ASSERT_TRUE(dir.isValid());
        state.goReg = &reg;
    }
    // Reads the settings from a file holding `content` (nullptr: no file at all).
    void load(const char *content)
    {
        // With nullptr nothing is written, but nothing is deleted either: a file left by an
        // earlier load would be read again. A test that needs the file absent must remove it
        // first.
        if (content)
            writeFile(path, QByteArray(content));
        LoadSettings(state);
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    platform::SettingsStore store { path };
    CRegSettings reg { store };
    AppState state;
};

TEST_F(SettingsTest, ReadRulesAndDefaults)
{
    // The initial values are the defaults LoadSettings must supply, so a case written with {}
    // expects the whole file to count for nothing.
    struct Expected
    {
        qint16 lang = 1000;
        const char *drive = "C:";
        qint16 clearSel = 0;
        qint16 saveLayout = 0;
        float width = 0.56f;
        float height = 0.37f;
        qint16 instal = 0;
        const char *ip = "localhost";
        int port = 2001;
    };
    struct Case
    {
        const char *file; // nullptr: no settings file
        Expected expected;
        const char *why;
    };
    // Builds an expectation from the defaults and changes only the fields a case is about, which
    // also checks that the other values in that case stay at their defaults.
    const auto with = [](auto change) {
        Expected e;
        change(e);
        return e;
    };
    const Case cases[] = {
        { nullptr, {}, "no settings at all: every default" },
        { "", {}, "an empty file" },
        { "[Software\\Ferrowick]\n", {}, "a key without values" },
        { "\x01\xff garbage [\n==\n\x7f", {}, "garbage" },
        { "[Other]\nNation=2000\nPort=9\n", {}, "values of another key" },
        { "[Software\\Ferrowick]\nNation=2000\nDrive=D:\nSelection=1\nFormat=1\nWidth=0.6\nHeight=0.25\n"
          "Instal=2\nIP=prices.example\nPort=2101\n",
            with([](Expected &e) {
                e.lang = 2000;
                e.drive = "D:";
                e.clearSel = 1;
                e.saveLayout = 1;
                e.width = 0.6f;
                e.height = 0.25f;
                e.instal = 2;
                e.ip = "prices.example";
                e.port = 2101;
            }),
            "all nine values" },
        { "[Software\\Ferrowick]\nNation=500\n", {}, "a language base below 1000" },
        { "[Software\\Ferrowick]\nNation=abc\nFormat=yes\nSelection=1x\nInstal=\n", {},
            "not a number where an integer is expected: missing" },
        { "[Software\\Ferrowick]\nNation=1999.5\n", with([](Expected &e) { e.lang = 2000; }), "rounded" },
        { "[Software\\Ferrowick]\nNation=99999\n", {}, "beyond a 16-bit integer: missing" },
        { "[Software\\Ferrowick]\nnation=2000\nNATION=2000\n", {}, "names match case included" },
        { "[software\\FERROWICK]\nNation=2000\n", with([](Expected &e) { e.lang = 2000; }),
            "the key path, like a registry key, matches without case" },
        { "[Software\\Ferrowick]\nWidth=0,6\nHeight=0,45\n", with([](Expected &e) {
             e.width = 0.6f;
             e.height = 0.45f;
         }),
            "fractions with a comma" },
        { "[Software\\Ferrowick]\nWidth=0\nHeight=zero\n", {}, "a fraction of 0, or no number" },
        { "[Software\\Ferrowick]\nDrive=\nIP=\n", {}, "empty texts" },
        { "[Software\\Ferrowick]\nPort=0\n", {}, "port 0" },
        { "[Software\\Ferrowick]\nPort=abc\n", {}, "a port that is no number" },
        { "[Software\\Ferrowick]\nPort=70000\n", {}, "beyond the TCP ports" },
        { "[Software\\Ferrowick]\nPort=-5\n", {}, "a negative port" },
        { "[Software\\Ferrowick]\nPort= 20 02x\n", with([](Expected &e) { e.port = 2002; }),
            "blanks ignored, the number ends at the first other character" },
        { "[Software\\Ferrowick]\nPort=2002.5\n", with([](Expected &e) { e.port = 2002; }),
            "halves to even" },
        { "[Software\\Ferrowick]\nPort=65535\n", with([](Expected &e) { e.port = 65535; }), "the last port" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        // A fresh state keeps one case's values from passing for the next one's. It also clears
        // goReg, which has to be set again before loading.
        state = AppState();
        state.goReg = &reg;
        QFile::remove(path);
        load(test.file);
        const Expected &e = test.expected;
        EXPECT_EQ(state.giLang, e.lang);
        EXPECT_EQ(state.gsDrive, QString::fromLatin1(e.drive));
        EXPECT_EQ(state.giClearSel, e.clearSel);
        EXPECT_EQ(state.giSaveLayout, e.saveLayout);
        EXPECT_FLOAT_EQ(state.gsngWidth, e.width);
        EXPECT_FLOAT_EQ(state.gsngHeight, e.height);
        EXPECT_EQ(state.giInstal, e.instal);
        EXPECT_EQ(state.gsIP, QString::fromLatin1(e.ip));
        EXPECT_EQ(state.giPort, e.port);
    }
}

// The same number is stored for both fractions, yet they have separate ranges: 0.05 and 0.95 are
// kept as a width but replaced as a height, while 0.37 suits both.
TEST_F(SettingsTest, FractionsThePanesCannotShowBecomeTheirDefaults)
{
    // Read, then saved as read (Format 0): a fraction that would leave a pane without room is
    // replaced at start-up, so a bad value does not come back at every start.
    struct Case
    {
        const char *stored;
        const char *width; // what is saved for Width, then for Height
        const char *height;
        const char *why;
    };
    const Case cases[] = {
        { "-5", "0.56", "0.37", "negative: a blank window" },
        { "0", "0.56", "0.37", "zero, as the default rule always had" },
        { "0.05", "0.05", "0.37", "near the left edge, but the trees and the strip need the top" },
        { "0.37", "0.37", "0.37", "an ordinary split" },
        { "0.95", "0.95", "0.37", "the catalogue trees keep a sliver; the tabs would not" },
        { "5", "0.56", "0.37", "beyond the window: panes and bars out of reach" },
        { "abc", "0.56", "0.37", "no number" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        state = AppState();
        state.goReg = &reg;
        // The byte array is a temporary, but it lives to the end of this statement, so the pointer
        // from constData() stays valid while load() writes the file.
        load(QByteArray("[Software\\Ferrowick]\nWidth=")
                 .append(test.stored)
                 .append("\nHeight=")
                 .append(test.stored)
                 .append("\n")
                 .constData());
        // The saved drive is taken from this working directory and not from gsDrive, so it is
        // filled in before saving.
        state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
        SaveSettings(state);
        const QByteArray written = readFile(path);
        // The line breaks on both sides make this match a whole line, so a value that merely
        // begins with the expected digits does not pass.
        EXPECT_TRUE(written.contains(QByteArray("\nWidth=") + test.width + '\n')) << written.toStdString();
        EXPECT_TRUE(written.contains(QByteArray("\nHeight=") + test.height + '\n')) << written.toStdString();
    }
}

TEST_F(SettingsTest, UnreadableSettingsGiveTheDefaults)
{
    QDir().mkpath(path); // a folder where the file should be
    load(nullptr);
    EXPECT_EQ(state.giLang, 1000);
    EXPECT_EQ(state.giPort, 2001);
    state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    SaveSettings(state); // a failed write is silent
}

TEST_F(SettingsTest, GetAllSettingsGivesEveryValueInOrder)
{
    using Rows = CRegSettings::Rows;
    // A key without values gives one default row and not an empty list; a missing file, an empty
    // section and an unknown key all look alike to the caller.
    EXPECT_EQ(reg.GetAllSettings(key), Rows(1)); // no file: one empty row
    writeFile(path, "[Software\\Ferrowick]\n");
    EXPECT_EQ(reg.GetAllSettings(key), Rows(1)); // no values
    // The rows follow the order of the file. Blanks after the "=" belong to the value, and the
    // unnamed value, written "@", comes back with an empty name.
    writeFile(path, "[Software\\Ferrowick]\nPort=2001\nOther= kept with blanks \nNation=1000\n@=unnamed\n");
    const Rows expected = { { QStringLiteral("Port"), QStringLiteral("2001") },
        { QStringLiteral("Other"), QStringLiteral(" kept with blanks ") },
        { QStringLiteral("Nation"), QStringLiteral("1000") }, { QString(), QStringLiteral("unnamed") } };
    EXPECT_EQ(reg.GetAllSettings(key), expected);
    EXPECT_EQ(reg.GetAllSettings(QStringLiteral("Software\\Nobody")), Rows(1));
}

TEST_F(SettingsTest, SaveSettingStoresOneValue)
{
    EXPECT_TRUE(reg.SaveSetting(key, QStringLiteral("IP"), QStringLiteral("host")));
    EXPECT_TRUE(reg.SaveSetting(key, QStringLiteral("*"), QStringLiteral("default")));
    EXPECT_TRUE(reg.SaveSetting(key, QStringLiteral("IP"), QStringLiteral("other")));
    // A value holding a line break would spill into a line of its own in the file, so it is
    // refused and the stored "other" stays. The name "*" used above is written as the unnamed
    // value "@", and saving IP a second time replaces it in place.
    EXPECT_FALSE(reg.SaveSetting(key, QStringLiteral("IP"), QStringLiteral("two\nlines")));
    EXPECT_EQ(readFile(path), QByteArray("[Software\\Ferrowick]\nIP=other\n@=default\n"));
}

TEST(FixDecimal, ReplacesTheFirstCommaOnly)
{
    const std::pair<const char *, const char *> cases[] = {
        { "0,56", "0.56" },
        { "1,2,3", "1.2,3" },
        { "0.37", "0.37" },
        { "", "" },
        { ",", "." },
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(FixDecimal(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST_F(SettingsTest, WritesTheNineValuesInTheirOrder)
{
    // The first start on a machine without settings, then its exit.
    load(nullptr);
    // Differs from the default of 0, so the Instal line shows that the state is written and not
    // the defaults.
    state.giInstal = 1;
    state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    SaveSettings(state);
    EXPECT_EQ(readFile(path),
        QByteArray("[Software\\Ferrowick]\n"
                   "Nation=1000\n"
                   "Drive=C:\n"
                   "Selection=0\n"
                   "Format=0\n"
                   "Width=0.56\n"
                   "Height=0.37\n"
                   "Instal=1\n"
                   "IP=localhost\n"
                   "Port=2001\n"));
}

TEST_F(SettingsTest, RewritesOnlyItsOwnValues)
{
    // Written by another tool: CRLF, a comment, a value of its own, a fraction with a comma.
    load("; store "
         "settings\r\n[Software\\Ferrowick]\r\nWidth=0,6\r\nKeep=me\r\nNation=2000\r\n[Other]\r\nX=1\r\n");
    // The values already in the file keep their places, Width and Nation around the foreign Keep,
    // and the missing ones are added at the end of the section, before [Other], in the usual
    // order. The comment, the other section and the CRLF line ends survive, and "0,6" is rewritten
    // as 0.6.
    state.giInstal = 2;
    state.gvRepTravail = QStringLiteral("D:\\DATA\\"); // the options dialog moved the working directory
    SaveSettings(state);
    EXPECT_EQ(readFile(path),
        QByteArray("; store settings\r\n[Software\\Ferrowick]\r\nWidth=0.6\r\nKeep=me\r\n"
                   "Nation=2000\r\nDrive=D:\r\nSelection=0\r\nFormat=0\r\nHeight=0.37\r\n"
                   "Instal=2\r\nIP=localhost\r\nPort=2001\r\n[Other]\r\nX=1\r\n"));

    // The next start rebuilds its directories from D:.
    AppState next;
    next.goReg = &reg;
    LoadSettings(next);
    EXPECT_EQ(next.gsDrive, QStringLiteral("D:"));
    EXPECT_FLOAT_EQ(next.gsngWidth, 0.6f);
}

TEST_F(SettingsTest, SavedLayoutIsComputedFromThePanes)
{
    load("[Software\\Ferrowick]\nFormat=1\nWidth=0.5\nHeight=0.5\n");
    state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    int asked = 0;
    // Format is 1, so SaveSettings asks for the pane sizes, once for both fractions. Width becomes
    // 0.56 and no longer the 0.5 that was loaded, which proves the panes were used.
    SaveSettings(state, [&asked]() -> std::optional<PaneGeometry> {
        ++asked;
        return PaneGeometry { 5560, 4040, 10000, 8000 }; // (5560 + 40) / 10000, (4040 - 40) / 8000
    });
    EXPECT_EQ(asked, 1);
    const auto saved = [this](const char *name) {
        for (const auto &row : reg.GetAllSettings(key)) {
            if (row[0] == QLatin1String(name))
                return row[1];
        }
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(saved("Width"), QStringLiteral("0.56"));
    EXPECT_EQ(saved("Height"), QStringLiteral("0.5"));
    EXPECT_FLOAT_EQ(state.gsngWidth, 0.5f); // the globals are left as they were
    EXPECT_FLOAT_EQ(state.gsngHeight, 0.5f);

    // A split dragged nearer the edges than the smallest screen shows is saved at the nearest
    // fraction the next start keeps, not one it would replace by the default.
    SaveSettings(state, []() -> std::optional<PaneGeometry> {
        // Works out at 28760 / 28800 = 0.9986 for the width, lowered to 0.95, and 2000 / 20000 =
        // 0.1 for the height, raised to 0.24.
        return PaneGeometry { 28760 - 40, 2000 + 40, 28800, 20000 }; // 0.9986 and 0.1 on a large screen
    });
    EXPECT_EQ(saved("Width"), QStringLiteral("0.95"));
    EXPECT_EQ(saved("Height"), QStringLiteral("0.24"));
    AppState next;
    next.goReg = &reg;
    LoadSettings(next);
    EXPECT_FLOAT_EQ(next.gsngWidth, 0.95f);
    EXPECT_FLOAT_EQ(next.gsngHeight, 0.24f);

    // With "Format" 0 the panes are not looked at.
    state.giSaveLayout = 0;
    SaveSettings(state, [&asked]() -> std::optional<PaneGeometry> {
        ++asked;
        return PaneGeometry { 1, 1, 1, 1 };
    });
    EXPECT_EQ(asked, 1);
    // With the panes ignored, the fraction loaded at the start, still in gsngWidth, replaces the
    // 0.95 of the previous save.
    EXPECT_EQ(saved("Width"), QStringLiteral("0.5"));
}

TEST_F(SettingsTest, FractionsAreStoredWithAPointInEveryLocale)
{
    const QLocale before;
    // This locale writes a comma as decimal sign and separates thousands, so 1234.5 would show
    // either habit leaking into the file. A fraction this large is saved as it stands: with Format
    // 0 the limits apply on reading only.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
    load(nullptr);
    state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    state.gsngWidth = 1234.5f;
    SaveSettings(state);
    // Restored at once because the default locale belongs to the whole process and would otherwise
    // reach the tests that follow.
    QLocale::setDefault(before);
    const QByteArray written = readFile(path);
    EXPECT_TRUE(written.contains("\nWidth=1234.5\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("\nHeight=0.37\n"));
}

} // namespace
