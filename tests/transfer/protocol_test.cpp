/*
 * Checks the text rules of the transfer protocol as plain functions, without socket or files. They
 * follow a message through the client: recognising the opening or reply, reading its size or
 * versions, composing the acknowledgement, choosing the target file, and wording progress and
 * errors. Most tests are tables of cases that include the borders of each rule, and each case is
 * named in the trace when it fails. Functions that can refuse their input are checked for that
 * first, and their value is read only when there is one.
 */
#include "transfer/protocol.h"

#include "printers.h"
#include "transferfixture.h"

#include <gtest/gtest.h>

#include <optional>

using transfer::Reply;

namespace {

// What follows the five bytes does not matter: "BATI1120" is BATI1 with 120 after it, and a bare
// "ERROR" counts too.
TEST(Protocol, TellsRepliesByTheirFirstFiveBytes)
{
    struct Case
    {
        const char *message;
        // Empty when the message is not a reply.
        std::optional<Reply> reply;
    };
    const Case cases[] = {
        { "BATI1120", Reply::Bati1 }, { "BATI3", Reply::Bati3 }, { "VERSI1.0;2.0;3.0", Reply::Versi },
        { "CATAX99", Reply::Catax }, { "UPDAT10", Reply::Updat }, { "ERROR", Reply::Error },
        { "ERRORno such list", Reply::Error }, { "LISTE", Reply::Liste },
        { "LIST", std::nullopt }, // too short to be a token yet
        { "liste12", std::nullopt }, // tokens are upper case
        { "HELLO", std::nullopt }, // the opening is not a reply
        { " LISTE1", std::nullopt }, // the token must stand first
        { "CAT  12", std::nullopt }, // a request word, not a reply
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(transfer::replyToken(QByteArrayView(c.message)), c.reply);
    }
}

// The 3 may follow a blank or be followed by a line end, but not by another digit: "HELLO31"
// starts at the first file.
TEST(Protocol, AnOpeningStartsTheChainAtFile3OnlyWhenItSaysSo)
{
    struct Case
    {
        const char *opening;
        bool atFile3;
    };
    const Case cases[] = {
        { "HELLO3", true },
        { "HELLO3\r\n", true }, // a server that ends its lines
        { "HELLO 3", true },
        { "HELLO", false },
        { "HELLO31", false },
        { "WELCOME3", false }, // not the opening's word
        { "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opening);
        EXPECT_EQ(transfer::openingStartsAtFile3(QByteArrayView(c.opening)), c.atFile3);
    }
}

// Text that is not a number counts as 0, but a number outside 0 to 2147483647 is refused.
TEST(Protocol, ReadsAnnouncedSizesLenientlyAndRefusesOutOfRange)
{
    struct Case
    {
        const char *header;
        qint64 size; // -1: refused
    };
    // Rounding comes before the range check: -0.4 becomes 0 and is taken, while -1 is refused.
    // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14.
    const Case cases[] = {
        { "LISTE1234", 1234 }, { "LISTE", 0 }, // no size text at all
        { "LISTEabc", 0 }, // not a number
        { "LISTE 1 2\t3\n4", 1234 }, // blanks, tabs and line feeds ignored wherever they stand
        { "LISTE77 bytes", 77 }, // trailing text ignored
        { "LISTE12.5", 12 }, // halves to even
        { "LISTE13.5", 14 }, { "LISTE1E3", 1000 }, // an exponent continues the number
        { "LISTE2147483647", 2147483647 }, // the largest size taken
        { "LISTE2147483648", -1 }, // beyond 2^31 - 1
        { "LISTE99999999999999999999", -1 }, { "LISTE-1", -1 }, // below 0
        { "LISTE-0.4", 0 }, // rounds to 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const auto size = transfer::headerSize(QByteArrayView(c.header));
        // Whether a size was read is settled first; -1 in the table only marks a refusal and is
        // not compared.
        ASSERT_EQ(size.ok(), c.size >= 0);
        if (size) {
            EXPECT_EQ(*size, c.size);
        }
    }
}

// Only the first two semicolons separate, so "1;2;3;4;5" gives "1", "2" and "3;4;5". Empty parts
// are accepted; a missing semicolon is not.
TEST(Protocol, SplitsTheVersionReplyAtItsFirstTwoSemicolons)
{
    struct Case
    {
        const char *reply;
        std::optional<std::array<QString, 3>> versions;
    };
    const Case cases[] = {
        { "VERSI5.1;3.0.2;2004.3.2", std::array<QString, 3> { "5.1", "3.0.2", "2004.3.2" } },
        { "VERSI;;", std::array<QString, 3> { "", "", "" } },
        { "VERSI1;2;3;4;5", std::array<QString, 3> { "1", "2", "3;4;5" } }, // the third keeps the rest
        { "VERSI1;2", std::nullopt }, // fewer than two semicolons
        { "VERSI", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        const auto versions = transfer::splitVersions(QByteArrayView(c.reply));
        ASSERT_EQ(versions.ok(), c.versions.has_value());
        if (versions) {
            EXPECT_EQ(*versions, *c.versions);
        }
    }
}

// The acknowledgement is ENVOI, a five-character word and, for lists and catalogues, the code.
// Both catalogue parts are answered with CATAX, so only the request tells them apart: "CAT" gives
// "CAT  " plus "7  ", and "CATA" gives "CATA " plus "7  ".
TEST(Protocol, AcknowledgesEachHeaderWithTheTextOfItsRequest)
{
    transfertest::loadHiddenStrings();
    struct Case
    {
        Reply header;
        const char *strRequete;
        const char *ack; // nullptr: no acknowledgement
    };
    // strFichier "P42", strCatalogue "7  " (a catalogue code keeps its blanks).
    const Case cases[] = {
        { Reply::Bati1, "BATI1", "ENVOIBATI1" },
        { Reply::Bati2, "BATI2", "ENVOIBATI2" },
        { Reply::Bati3, "BATI3", "ENVOIBATI3" },
        { Reply::Qdinf, "QDINF", "ENVOIQDINF" }, // not the whole request "QDINFQDNET"
        { Reply::Liste, "LISTE", "ENVOILISTEP42" },
        { Reply::Catax, "CAT", "ENVOICAT  7  " },
        { Reply::Catax, "CATA", "ENVOICATA 7  " },
        { Reply::Catax, "LISTE", nullptr }, // no catalogue part asked for
        { Reply::Dexal, "DEXAL", "ENVOIDEXALP42" },
        { Reply::Velmo, "VELMO", "ENVOIVELMOP42" },
        { Reply::Updat, "UPDATE", "ENVOIUPDAT" },
        { Reply::Versi, "VERSI", nullptr },
        { Reply::Error, "LISTE", nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strRequete);
        const auto ack = transfer::acknowledgement(
            c.header, QLatin1StringView(c.strRequete), QStringLiteral("P42"), QStringLiteral("7  "));
        // A header without an acknowledgement must give an empty optional, not an empty text that
        // could be sent.
        ASSERT_EQ(ack.has_value(), c.ack != nullptr);
        if (ack) {
            EXPECT_EQ(*ack, QLatin1StringView(c.ack));
        }
    }
}

// As with the acknowledgement, CATAX needs the request to choose between QDCATA1 and QDCATA2;
// without one the path is empty.
TEST(Protocol, PutsEachHeadersFileInItsFolder)
{
    transfertest::loadHiddenStrings();
    // The first three folders end with their separator and the file name is simply appended. The
    // last has none, and the result must contain a slash: "/opt/tb/UPDATE.EXE".
    const transfer::TargetFolders folders { QStringLiteral("C:\\PRG\\"), QStringLiteral("C:\\QDGL\\"),
        QStringLiteral("D:\\WORK\\"), QStringLiteral("/opt/tb") };
    struct Case
    {
        Reply header;
        const char *strRequete;
        const char *target;
    };
    const Case cases[] = {
        { Reply::Bati1, "BATI1", "C:\\PRG\\QDBATI1.DBF" },
        { Reply::Bati2, "BATI2", "C:\\QDGL\\ALS.DBF" },
        { Reply::Bati3, "BATI3", "C:\\PRG\\QDBATI3.DBF" },
        { Reply::Qdinf, "QDINF", "D:\\WORK\\QDINFO.ARJ" }, // the working directory, wherever it is
        { Reply::Liste, "LISTE", "C:\\PRG\\QDLISTE.DBF" },
        { Reply::Catax, "CAT", "C:\\PRG\\QDCATA1.DBF" },
        { Reply::Catax, "CATA", "C:\\PRG\\QDCATA2.DBF" },
        { Reply::Catax, "", "" },
        { Reply::Dexal, "DEXAL", "D:\\WORK\\DEXALUPD.ARJ" },
        { Reply::Velmo, "VELMO", "D:\\WORK\\VELMVERS.ARJ" },
        { Reply::Updat, "UPDATE", "/opt/tb/UPDATE.EXE" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(transfer::targetFile(c.header, QLatin1StringView(c.strRequete), folders),
            QLatin1StringView(c.target));
    }
}

// The percentage is a whole number written after its sign, and the rate has two decimals:
// 98765.4321 becomes 98765.43. As 99.6 is rounded, the label can say 100 before the last byte is
// in.
TEST(Protocol, WritesTheDownloadLabel)
{
    struct Case
    {
        qint64 received;
        float percent;
        double rate;
        const char *label;
    };
    const Case cases[] = {
        { 512, 12.5f, 0.5, "512 Bytes (%12)\r\n.50 k/s" }, // halves to even; no leading zero below 1
        { 1000, 13.5f, 0.0, "1000 Bytes (%14)\r\n.00 k/s" },
        { 2048, 99.6f, 12.25, "2048 Bytes (%100)\r\n12.25 k/s" },
        { 70000000, 100.0f, 98765.4321, "70000000 Bytes (%100)\r\n98765.43 k/s" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(transfer::transferLabel(c.received, QStringLiteral("Bytes"), c.percent, c.rate),
            QLatin1StringView(c.label));
    }
}

// Plain float arithmetic would fail the first check: one byte short of 2147483647 is about
// 99.99999995 percent, which as a float rounds to 100. An empty file counts as whole, which also
// avoids dividing 0 by 0.
TEST(Protocol, NeverShowsAFileWholeBeforeItsLastByte)
{
    EXPECT_LT(transfer::progressPercent(2147483646, 2147483647), 100.0f);
    EXPECT_EQ(transfer::progressPercent(2147483647, 2147483647), 100.0f);
    EXPECT_EQ(transfer::progressPercent(0, 0), 100.0f);
    EXPECT_FLOAT_EQ(transfer::progressPercent(1, 8), 12.5f);
}

// Number and description are joined without a separator: 52 and the text give "ERROR:52No file in
// progress".
TEST(Protocol, ReportsFileErrorsWithNumberAndDescriptionJoined)
{
    EXPECT_EQ(transfer::errorReport(52, QStringLiteral("No file in progress")),
        QStringLiteral("ERROR:52No file in progress"));
}

} // namespace
