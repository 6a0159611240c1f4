/*
 * Checks how version texts become numbers, when a server's version is offered, and which texts and
 * label captions follow from the result. A program version a.b.c counts as a * 365 + b * 31 + c,
 * and the update is offered only if the server's number is greater. The store programs go by
 * another rule: their versions are compared as texts, and any difference marks the label.
 */
#include "transfer/versions.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The weights explain the odd rows. 1.2.31 gives 365 + 62 + 31 = 458, the same as 1.3.0, so it is
// not offered, while 1.2.32 gives 459 and is.
TEST(VersionNumber, ServerTextAgainstRunningVersion)
{
    struct Case
    {
        const char *server;
        int major, minor, revision;
        std::optional<bool> offered; // nullopt: no number, the check ends
    };
    const Case cases[] = {
        { "1.2.40", 1, 3, 0, true }, // 467 against 458: offered although its minor number is lower
        { "1.3.0", 1, 3, 0, false }, // equal numbers
        { "1.3.1", 1, 3, 0, true },
        { "1.2.31", 1, 3, 0, false }, // 458 against 458: equal, not greater
        { "1.2.32", 1, 3, 0, true },
        { "2004.3.2", 2004, 3, 2, false },
        { "2003.12.0", 2004, 3, 2, false }, // a lower major number with a usual minor number
        { "2003.15.0", 2004, 3, 2, true }, // 731560 against 731555: a large minor number outweighs it
        { "01.03.00", 1, 3, 0, false }, // leading zeros read as the same number
        { " 1 . 3 . 5 ", 1, 3, 0, true }, // blanks around the parts
        { "1.3.0.9", 1, 3, 0, true }, // c is everything after the second dot: 0.9
        { "1.2", 1, 3, 0, std::nullopt }, // a single dot
        { "", 1, 3, 0, std::nullopt }, // what a failed exchange leaves
        { "1..3", 1, 3, 0, std::nullopt }, // an empty part is not a number
        { "1.3.", 1, 3, 0, std::nullopt },
        { "1.3.x", 1, 3, 0, std::nullopt },
        { "1.3.0beta", 1, 3, 0, std::nullopt },
        { "v1.3.0", 1, 3, 0, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server);
        // The result has two layers: ok() tells whether the server's text was a version at all,
        // and the value tells whether to offer it.
        const auto offered
            = transfer::newerVersionOnServer(QString::fromLatin1(c.server), c.major, c.minor, c.revision);
        ASSERT_EQ(offered.ok(), c.offered.has_value());
        if (c.offered) {
            // Reached only when both sides hold a value, since the assertion above ends the test
            // on a mismatch.
            EXPECT_EQ(*offered, *c.offered);
        }
    }
}

// Both overloads must agree, because the check sets the server's text against the running version
// given as three numbers.
TEST(VersionNumber, CountsYearsMonthsAndDays)
{
    EXPECT_EQ(*transfer::versionNumber(QStringLiteral("1.2.40")), 467);
    EXPECT_EQ(*transfer::versionNumber(QStringLiteral("1.3.0")), 458);
    EXPECT_EQ(transfer::versionNumber(1, 3, 0), 458);
}

TEST(VersionCheck, OfferNamesTheRunningVersionBetweenItsTwoStrings)
{
    // The first argument is the base of the language's texts, 2000 for English and 1000 for
    // French. The version shown is the one passed in, placed between the question and the warning.
    EXPECT_EQ(transfer::offerText(2000, QStringLiteral("2004.3.2")),
        QStringLiteral("A new version of Tornbelle is now available. Download now?\nVersion: 2004.3.2\n\n"
                       "ATTENTION: If you choose to download, Tornbelle will close immediately."));
    EXPECT_TRUE(transfer::offerText(1000, QStringLiteral("1.3.0"))
                    .startsWith(QStringLiteral("Une nouvelle version d'Quelvaris")));
}

TEST(VersionCheck, MarksEveryStoreProgramWhoseVersionDiffers)
{
    struct Case
    {
        const char *why;
        const char *catServer, *catInstalled, *accServer, *accInstalled;
        int base;
        // A caption is present exactly when the label is to be bold, so one optional describes
        // both.
        std::optional<QString> catCaption, accCaption; // nullopt: normal weight, caption kept
    };
    // Each row gives the server's and the installed version of the catalogue program, then the
    // same pair for the accounting program. Two empty texts are equal and mark nothing, but an
    // empty installed version against "5.1" is a difference.
    const Case cases[] = {
        { "same texts", "5.1", "5.1", "2.0", "2.0", 2000, std::nullopt, std::nullopt },
        { "5.1 against 5.10 differ as texts", "5.1", "5.10", "2.0", "2.0", 2000,
            QStringLiteral("Dexalon 5.1 available"), std::nullopt },
        { "an older version on the server counts", "5.0", "5.1", "1.9", "2.0", 1000,
            QStringLiteral("Dexalon 5.0 disponible"), QStringLiteral("Velmorantix 1.9 disponible") },
        { "case counts", "5.1a", "5.1A", "", "", 2000, QStringLiteral("Dexalon 5.1a available"),
            std::nullopt },
        { "nothing installed", "5.1", "", "2.0", "", 2000, QStringLiteral("Dexalon 5.1 available"),
            QStringLiteral("Brisquelton 2.0 available") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        transfer::VersionTable versions;
        // The row number decides the program: 0 is the catalogue program, 1 the accounting
        // program. Swapping the rows would put the versions on the wrong labels.
        versions[0] = { QString::fromLatin1(c.catServer), QString::fromLatin1(c.catInstalled) };
        versions[1] = { QString::fromLatin1(c.accServer), QString::fromLatin1(c.accInstalled) };
        const transfer::LabelMarks marks = transfer::markStorePrograms(versions, c.base);
        // Weight and caption are checked separately, so a label that turns bold but keeps its old
        // caption fails.
        EXPECT_EQ(marks.catalogueProgram.bold, c.catCaption.has_value());
        EXPECT_EQ(marks.catalogueProgram.caption, c.catCaption);
        EXPECT_EQ(marks.accountingProgram.bold, c.accCaption.has_value());
        EXPECT_EQ(marks.accountingProgram.caption, c.accCaption);
    }
}

} // namespace
