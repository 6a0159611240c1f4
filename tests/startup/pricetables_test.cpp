/*
 * Checks the helpers around the price list's column layout, the catalogue's category fields and
 * the CATNO text, a string of catalogue codes each ended by ";". The layout tests tie column
 * positions, column names and the SQL that rewrites the price list to one order, so a column moved
 * in one place shows up in another. The CATNO tests cover membership, append, remove and the walk
 * over the codes with the same kinds of damaged text: empty entries, a last code without its ";"
 * and trailing blanks. Each test runs a table of cases and uses SCOPED_TRACE to name the failing
 * one.
 */
#include "startup/pricetables.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <QSet>

#include <optional>

namespace {

using namespace startup;

// From SGR1 on, each sub-group takes two neighbouring positions, the group and then its
// percentage: SGR1PCT is 22, SGR2 is 23, and SGR10 is 23 + 2 * 8 = 39. Positions outside the
// table, on either side, give an empty name and not an error.
TEST(PriceListLayout, NamesEveryPositionInTableOrder)
{
    struct Case
    {
        int position;
        const char *name;
    };
    const Case cases[] = {
        { prixlist::Utiliser, "UTILISER" }, { prixlist::Desc, "DESC" }, { prixlist::CodeGro, "CODEGRO" },
        { prixlist::CoutDe, "COUTDE" }, { prixlist::Departem, "DEPARTEM" }, { prixlist::ChCout, "CH_COUT" },
        { prixlist::Fournis, "FOURNIS" }, { prixlist::Sgr1, "SGR1" }, { 22, "SGR1PCT" }, { 23, "SGR2" },
        { 39, "SGR10" }, { prixlist::Sgr10Pct, "SGR10PCT" }, { prixlist::DateMise, "DATEMISE" },
        { prixlist::FicFamille, "FICFAMILLE" }, { prixlist::Catno, "CATNO" }, { -1, "" },
        { 46, "" }, // past the last column
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(prixlist::fieldName(c.position), QLatin1String(c.name));
    }
    EXPECT_EQ(prixlist::subGroupPosition(10), 39);
    EXPECT_EQ(prixlist::subGroupPctPosition(1), 22);

    const QStringList names = prixlist::fieldNames();
    // The valid positions are therefore 0 to 45, which is why 46 is the first one without a name
    // in the cases above.
    ASSERT_EQ(names.size(), 46);
    // A set drops duplicates, so the two sizes agree only if every name is different.
    EXPECT_EQ(names.count(), QSet<QString>(names.begin(), names.end()).size()) << "a name is repeated";
}

TEST(PriceListLayout, RewriteSelectsTheDeliveredColumnsWithoutCatno)
{
    const QString statement = prixlist::rewriteStatement();
    ASSERT_TRUE(statement.startsWith(QLatin1String("SELECT UTILISER,DESC,FICHIER,DATEEFF,")));
    ASSERT_TRUE(
        statement.endsWith(QLatin1String(",LFAMILLE,FICFAMILLE INTO PRIXTEMP.DBF FROM PRIXLIST.DBF")));
    // "SELECT " is 7 characters long, so the column list starts at index 7 and its length is the
    // position of " INTO" less 7. The two ASSERTs above guarantee that both markers are there
    // before the text is cut.
    const QString columns = statement.mid(7, statement.indexOf(QLatin1String(" INTO")) - 7);
    // Takes the first 45 of the 46 names, in order: a column added, dropped or swapped in the
    // statement alone fails here.
    EXPECT_EQ(columns.split(QLatin1Char(',')), prixlist::fieldNames().mid(0, 45));
}

TEST(CatalogueLayout, CategoryFieldsAndCodes)
{
    EXPECT_EQ(catalist::grField(1), QLatin1String("GR1"));
    EXPECT_EQ(catalist::grdField(9), QLatin1String("GRD9"));
    EXPECT_EQ(catalist::grlField(3), QLatin1String("GRL3"));

    struct Case
    {
        dbase::Value gr, grl;
        bool used;
        const char *code;
    };
    const Case cases[] = {
        { dbase::Value(), dbase::Value(), false, "" }, // Null suggested code: not used
        { dbase::Value("  "), dbase::Value("AB"), false, "AB" }, // blanks count as empty
        { dbase::Value("AB"), dbase::Value(), true, "AB" }, // no code in use: the suggested one
        { dbase::Value("AB"), dbase::Value("CD"), true, "CD" }, // the code in use wins
        { dbase::Value("AB"), dbase::Value(""), true, "AB" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gr.toString().toStdString() + "/" + c.grl.toString().toStdString());
        // Whether a category is used depends on the suggested code alone. In the second case it is
        // blank, so the category is unused, though categoryCode still returns the "AB" in use.
        EXPECT_EQ(catalist::categoryUsed(c.gr), c.used);
        EXPECT_EQ(catalist::categoryCode(c.gr, c.grl), QLatin1String(c.code));
    }
}

TEST(Catno, MembershipIsAWholeEntry)
{
    struct Case
    {
        const char *catno, *code;
        bool member;
    };
    const Case cases[] = {
        { "12;7;", "12", true }, // at the start
        { "12;7;", "7", true }, // right after a ";"
        { "12;", "2", false }, // 12 is no entry of catalogue 2
        { "17;7;", "7", true }, { "17;", "7", false }, { "7;", "17", false }, { "", "7", false },
        { "12;;7;", "7", true }, // an empty entry does not hide the ones after it
        { "12;7", "7", true }, // a last code without its ";"
        { "12;7;   ", "7", true }, // blanks a fixed-width field leaves behind
        { "12;", "", false }, { "12;", "12;", false }, // a code never spans a separator
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.catno) + " / " + c.code);
        EXPECT_EQ(catnoContains(QLatin1String(c.catno), QLatin1String(c.code)), c.member);
    }
    // A Null field reads as an empty text, so the other helpers can take a CATNO that was never
    // filled in.
    EXPECT_EQ(catnoText(dbase::Value()), QString());
    EXPECT_EQ(catnoText(dbase::Value("7;")), QLatin1String("7;"));
}

TEST(Catno, AppendTerminatesAndRefusesPastTheLimit)
{
    // Sized around the limit of 254: 251 characters plus "12;" make exactly 254 and fit, while
    // "123;" would make 255.
    const QString nearlyFull = QString(250, QLatin1Char('9')) + QLatin1Char(';'); // 251 characters
    const QString full = QString(252, QLatin1Char('9')) + QLatin1Char(';'); // 253 characters
    struct Case
    {
        QString catno;
        const char *code;
        // nullopt means the append must be refused. That covers an empty code and one holding a
        // ";" or a blank as well as a result that would be too long.
        std::optional<QString> result;
    };
    const Case cases[] = {
        { QString(), "12", QStringLiteral("12;") },
        { QStringLiteral("12;"), "7", QStringLiteral("12;7;") },
        { QStringLiteral("12;"), "12", QStringLiteral("12;12;") }, // callers test membership first
        { QStringLiteral("12"), "7", QStringLiteral("12;7;") }, // never glued onto an unterminated code
        { QStringLiteral("12;   "), "7", QStringLiteral("12;7;") },
        { nearlyFull, "12", nearlyFull + QStringLiteral("12;") }, // exactly 254: allowed
        { nearlyFull, "123", std::nullopt }, // 255: refused, never cut
        { full, "1", std::nullopt },
        { QStringLiteral("12;"), "", std::nullopt },
        { QStringLiteral("12;"), "7;", std::nullopt },
        { QStringLiteral("12;"), "7 ", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.catno.toStdString() + " + " + c.code);
        const auto appended = catnoAppend(c.catno, QLatin1String(c.code));
        // Fatal on purpose: the lines below read either the value or the error, and only the
        // matching one is there.
        ASSERT_EQ(appended.ok(), c.result.has_value());
        if (c.result) {
            EXPECT_EQ(*appended, *c.result);
            EXPECT_LE(appended->size(), catnoMaxLength);
        } else {
            EXPECT_EQ(appended.error().code, platform::Error::Code::Invalid);
        }
    }
}

TEST(Catno, RemoveTakesTheFirstWholeEntryOnly)
{
    struct Case
    {
        const char *catno, *code, *result;
    };
    // Removal takes the code together with its separator. An unterminated last code goes the same
    // way and leaves the entries before it intact: "12;7" becomes "12;".
    const Case cases[] = {
        { "5;7;", "7", "5;" },
        { "7;", "7", "" },
        { "17;7;", "7", "17;" }, // 17 is not an entry of 7
        { "7;12;7;", "7", "12;7;" }, // the first occurrence only
        { "12;", "2", "12;" }, // not a member: unchanged
        { "", "7", "" },
        { "12;7", "7", "12;" }, // a last code without its ";"
        { "12;;7;", "7", "12;;" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.catno) + " - " + c.code);
        EXPECT_EQ(catnoRemove(QLatin1String(c.catno), QLatin1String(c.code)), QLatin1String(c.result));
    }
}

// The walk is stricter than the membership test: in "12;;7;" catnoContains still finds 7, but
// catnoCodes stops at the empty entry and returns 12 alone. Repeated codes are returned as often
// as they occur.
TEST(Catno, CodesWalkEndsAtTheFirstEmptyCode)
{
    struct Case
    {
        const char *catno;
        QStringList codes;
    };
    const Case cases[] = {
        { "12;7;", { QStringLiteral("12"), QStringLiteral("7") } },
        { "", {} },
        { ";", {} },
        { "12;;7;", { QStringLiteral("12") } }, // the empty code ends the walk
        { "7;7;", { QStringLiteral("7"), QStringLiteral("7") } },
        { "12;7", { QStringLiteral("12"), QStringLiteral("7") } },
        { "12;   ", { QStringLiteral("12") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.catno);
        EXPECT_EQ(catnoCodes(QLatin1String(c.catno)), c.codes);
    }
}

} // namespace
