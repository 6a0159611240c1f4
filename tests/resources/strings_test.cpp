/*
 * Checks the French and English string tables, both the source text as parsed and the compiled
 * table as answered. A string number n has the id frenchBase + n or englishBase + n, and
 * parseStringTable collects errors while missingIds lists gaps. stringText gives no value for an
 * unknown id, whereas loadString tries the French half before it gives up with an empty text.
 */
#include "resources/strings.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const char *path)
{
    QFile file(QString::fromUtf8(path));
    // A file that does not open is reported here, and the empty array returned then fails the
    // caller's checks as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

TEST(StringTable, BothHalvesHoldEveryId)
{
    const resources::StringTable source = resources::parseStringTable(readFile(STRING_TABLE_SOURCE));
    EXPECT_TRUE(source.errors.isEmpty()) << source.errors.join(u'\n').toStdString();
    EXPECT_TRUE(resources::missingIds(source).isEmpty());
    // The compiled table is the same text: every id of both halves answers.
    for (int n = 0; n <= resources::lastStringNumber; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(resources::stringText(resources::frenchBase + n).has_value());
        EXPECT_TRUE(resources::stringText(resources::englishBase + n).has_value());
    }
}

TEST(StringTable, MissingIdIsReportedNotAnsweredEmpty)
{
    QByteArray source = readFile(STRING_TABLE_SOURCE);
    // The newline and tab around the number make sure a line's id is found and not the same digits
    // inside a text.
    const qsizetype line = source.indexOf("\n2041\t");
    ASSERT_GE(line, 0);
    // Removes from the newline before the id up to the one after the text, which stays and keeps
    // the neighbouring lines apart.
    source.remove(line, source.indexOf('\n', line + 1) - line);
    const resources::StringTable table = resources::parseStringTable(source);
    EXPECT_TRUE(table.errors.isEmpty());
    EXPECT_EQ(resources::missingIds(table), QList<int> { 2041 });

    // The ids lie just outside the two halves, which run from 1000 to 1145 and from 2000 to 2145,
    // or far from both.
    for (int id : { 999, 1146, 1999, 2146, 3000, -1 })
        EXPECT_FALSE(resources::stringText(id).has_value()) << id;
}

TEST(StringTable, TextsKeepTheirBlanksAndAccents)
{
    struct Case
    {
        int id;
        const char *text;
    };
    // Texts are joined with others on screen, so blanks at either end belong to them and must
    // survive parsing and compiling.
    const Case cases[] = {
        { 2041, " Deactivated" }, // leading blank
        { 1069, "Téléchargement complété à " }, // accents and a trailing blank
        { 2130, "Number of catalogues to update: " },
        { 1062, "Nom " }, // padded to the width of "Name"
        { 2032, "Français" }, // both halves name the two languages alike
        { 1000, "Quelvaris" },
        { 2000, "Tornbelle" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(resources::stringText(c.id), QString::fromUtf8(c.text)) << c.id;
}

TEST(StringTable, ParsesEscapesAndRefusesFaultyLines)
{
    // One source mixes what a valid file may hold: a comment line, an empty line, both line
    // endings, several tabs before the text and a comment after it.
    const resources::StringTable good = resources::parseStringTable(
        "# comment\r\n\r\n1000\t\"a\\\"b\\\\c\\nd\\te\"\r\n2000\t\t\"  x  \"\t# own\n");
    EXPECT_TRUE(good.errors.isEmpty()) << good.errors.join(u'\n').toStdString();
    EXPECT_EQ(good.texts.value(1000), QStringLiteral("a\"b\\c\nd\te"));
    EXPECT_EQ(good.texts.value(2000), QStringLiteral("  x  "));

    struct Case
    {
        const char *source;
        const char *why;
    };
    const Case cases[] = {
        { "1000\tplain\n", "text not quoted" },
        { "1000\t\"open\n", "closing quote missing" },
        { "1000\t\"a\\q\"\n", "unknown escape" },
        { "1000\t\"a\" b\n", "stray text after the quote" },
        { "1146\t\"a\"\n", "id outside both halves" },
        { "1000\t\"a\"\n1000\t\"b\"\n", "id given twice" },
        { "1000 \"a\"\n", "no tab after the id" },
        { "1000\t\"\xC3\"\n", "malformed UTF-8" },
    };
    for (const Case &c : cases) {
        const resources::StringTable table = resources::parseStringTable(c.source);
        // Exactly one error per case: a refused line must not set off further messages.
        EXPECT_EQ(table.errors.size(), 1) << c.why;
    }
}

TEST(StringTable, LoadStringFallsBackToFrench)
{
    // Base 2000 has its own text for number 0, so French is not consulted; the base 3000 below has
    // none and gets id 1000.
    EXPECT_EQ(resources::loadString(2000, 0), QStringLiteral("Tornbelle"));
    EXPECT_EQ(resources::loadString(1000, 0), QStringLiteral("Quelvaris"));
    EXPECT_EQ(resources::loadString(3000, 0), QStringLiteral("Quelvaris")); // a base without texts
    EXPECT_EQ(resources::loadString(2000, 146), QString()); // missing in both
}

} // namespace
