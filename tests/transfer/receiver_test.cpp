/*
 * Feeds a Receiver bytes as its socket would and checks three things: what it sends back, what it
 * writes to disk and what state it leaves in the shared TransferModel. The fixture's message()
 * gives a whole read and ends the burst, which settles bytes the receiver would otherwise hold;
 * tests of split messages call the two steps by hand. A typical download answers the opening, sets
 * strRequete as a waiting step would, sends a header with a size and then that many data bytes.
 * Replies and ends of transfer collect in RecordingOutput, message boxes in RecordingPrompter and
 * files in the Store.
 */
#include "transfer/receiver.h"

#include "printers.h"
#include "transfer/transfermodel.h"
#include "transferfixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using transfertest::RecordingOutput;
using transfertest::RecordingPrompter;
using transfertest::Store;
using Icon = platform::Prompter::Icon;

namespace {

// A path as the program writes it. Store maps drive C: to a folder of its own, so tests reach this
// file through store.read(), store.write() or store.native().
const QString priceList = QStringLiteral("C:\\PRG\\QDLISTE.DBF");

// GoogleTest builds a new fixture for each test, so files, flags and recorded calls do not carry
// over between tests. They do carry over between the rows of a table inside one test, which is why
// the loops below reset them by hand.
class ReceiverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The environment must be set before a header arrives, since it supplies the folders and
        // the drive map that turn a request into a target file.
        transfertest::loadHiddenStrings();
        receiver.setEnvironment(store.environment());
        receiver.startConversation();
    }

    // One read, then the end of its burst.
    void message(QByteArrayView bytes)
    {
        // This call alone may leave the bytes held: "HELLO" could still become "HELLO3". The end
        // of the burst is what makes the receiver act on them.
        receiver.wsckEnvoi_DataArrival(bytes);
        receiver.endOfBurst();
    }
    // The opening answered and a price list asked for, as the download step does.
    void askForList(const char *code = "P42")
    {
        // The opening must come first: answering it sends "BATI1" and sets strRequete to BATI1, so
        // the sent list is cleared and the request overwritten only afterwards.
        message("HELLO");
        output.sent.clear();
        model.strRequete = QStringLiteral("LISTE");
        // The code comes back in the acknowledgement: with P42 the receiver answers a LISTE header
        // with "ENVOILISTEP42".
        model.strFichier = QLatin1StringView(code);
    }

    Store store;
    transfer::TransferModel model;
    RecordingOutput output;
    RecordingPrompter prompter;
    // Declared last because it is given the model, output and prompter: members are built in order
    // of declaration and destroyed in reverse, so the receiver goes before what it uses.
    transfer::Receiver receiver { model, output, prompter };
};

TEST_F(ReceiverTest, RunsTheChainOfInitialFiles)
{
    message("HELLO");
    EXPECT_EQ(output.sent, QList<QByteArray> { "BATI1" });
    EXPECT_EQ(model.strRequete, QStringLiteral("BATI1"));

    struct Step
    {
        const char *header;
        const char *data;
        const char *target;
        QList<QByteArray> sent; // the acknowledgement, then the next request
    };
    // A header is a five-character token followed directly by the size: "BATI14" announces file 1
    // with 4 bytes, "BATI23" file 2 with 3 bytes. The last row has no next request, since file 3
    // ends the chain.
    const Step steps[] = {
        { "BATI14", "abcd", "C:\\PRG\\QDBATI1.DBF", { "ENVOIBATI1", "BATI2" } },
        { "BATI23", "xyz", "C:\\QDGL\\ALS.DBF", { "ENVOIBATI2", "BATI3" } },
        { "BATI35", "12345", "C:\\PRG\\QDBATI3.DBF", { "ENVOIBATI3" } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.header);
        output.sent.clear();
        message(step.header);
        message(step.data);
        EXPECT_EQ(output.sent, step.sent);
        EXPECT_EQ(store.read(QLatin1StringView(step.target)), QByteArray(step.data));
        EXPECT_EQ(model.progress(), 0.0f); // the chain resets the bar itself
    }
    // Counted after the loop: the three files together report completion once, not once per file.
    EXPECT_EQ(output.initialFilesDoneCount, 1);
    EXPECT_FALSE(model.blnEchec);
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(ReceiverTest, AnOpeningThatAsksForItStartsAtInitialFile3)
{
    message("HELLO3");
    // The digit after "HELLO" picks the starting file, so files 1 and 2 are neither requested nor
    // waited for; a plain "HELLO" starts at BATI1.
    EXPECT_EQ(output.sent, QList<QByteArray> { "BATI3" });
    EXPECT_EQ(model.strRequete, QStringLiteral("BATI3"));
}

TEST_F(ReceiverTest, AnOpeningInTwoReadsIsReadWhole)
{
    receiver.wsckEnvoi_DataArrival("HEL");
    receiver.wsckEnvoi_DataArrival("LO3");
    // The two reads join to "HELLO3". An answer before the burst ends could be based on an opening
    // whose final digit had not been seen yet.
    EXPECT_TRUE(output.sent.isEmpty());
    receiver.endOfBurst();
    EXPECT_EQ(output.sent, QList<QByteArray> { "BATI3" });
}

TEST_F(ReceiverTest, AnInitialFileThatCannotBePutInPlaceStopsTheChain)
{
    // A folder where ALS.DBF should go: the file cannot replace it.
    ASSERT_TRUE(QDir().mkpath(store.native(QStringLiteral("C:\\QDGL\\ALS.DBF"))));
    message("HELLO");
    message("BATI11");
    message("a");
    // File 1 has arrived normally by now. Clearing its acknowledgement and the request for file 2
    // leaves only what file 2 itself causes.
    output.sent.clear();
    message("BATI22");
    message("bc");
    // The acknowledgement answers the header, before the data and the failing replacement, so it
    // is sent even though the file cannot be put in place.
    EXPECT_EQ(output.sent, QList<QByteArray> { "ENVOIBATI2" }); // no request for file 3
    EXPECT_TRUE(model.blnEchec);
    EXPECT_EQ(model.strRequete, QString());
    EXPECT_EQ(output.initialFilesDoneCount, 0);
    // files() lists folders too, so the blocking folder is the one expected entry; a temporary
    // file left beside it would show up as a second.
    EXPECT_EQ(store.files(QStringLiteral("C:\\QDGL\\")), QStringList { "ALS.DBF" }); // nothing left over
}

// Splits one header at different places and checks that the receiver answers once, after the
// burst, with the joined size.
TEST_F(ReceiverTest, AHeaderInTwoReadsIsJoined)
{
    askForList();
    struct Case
    {
        const char *first;
        const char *second;
        bool pauseBetween; // the first read's burst ended before the second came
    };
    const Case cases[] = {
        { "LIS", "TE6", false }, // inside the token
        { "LIS", "TE6", true }, // the start of a token waits for its rest however long it takes
        { "LISTE1", "2", false }, // inside the size: 12, not 1
        { "LISTE", "12", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << '|' << c.second << c.pauseBetween);
        output.sent.clear();
        receiver.wsckEnvoi_DataArrival(QByteArrayView(c.first));
        // Ending the burst after "LIS" must not discard it: a partial token survives the pause and
        // joins the "TE6" that follows.
        if (c.pauseBetween)
            receiver.endOfBurst();
        receiver.wsckEnvoi_DataArrival(QByteArrayView(c.second));
        // An answer here would mean the size was taken too early, for example one byte from
        // "LISTE1" when "2" was still to come.
        EXPECT_TRUE(output.sent.isEmpty());
        receiver.endOfBurst();
        EXPECT_EQ(output.sent, QList<QByteArray> { "ENVOILISTEP42" });
        // The length is what the receiver read from the header: 6 bytes for "LISTE6", 12 for
        // "LISTE12". Sending exactly that many completes the file.
        const QByteArray data(int(model.lngTaille), 'd');
        message(data);
        EXPECT_EQ(store.read(priceList), data);
        EXPECT_TRUE(model.fileEnded);
    }
}

// pendingHold() is read before endOfBurst(), while the bytes are still kept. The answer depends on
// what could complete them: a partial token waits for more bytes, an incomplete message gets the
// long hold, and one that is usable but could grow gets the short hold.
TEST_F(ReceiverTest, HoldsWhatMayStillGrowForAsLongAsItMay)
{
    using Hold = transfer::Receiver::Hold;
    struct Case
    {
        const char *bytes;
        bool opened; // after the opening message
        Hold hold;
    };
    const Case cases[] = {
        { "HEL", false, Hold::UntilMore }, // the start of the opening
        { "HELLO", false, Hold::Short }, // "HELLO3" may still follow
        { "LIS", true, Hold::UntilMore }, // the start of a token
        { "LISTE", true, Hold::Long }, // a header whose size has not come yet
        { "LISTE  ", true, Hold::Long },
        { "LISTE12", true, Hold::Short }, // its last digits may still come
        { "VERSI1;2", true, Hold::Long }, // short of its second ";"
        { "VERSI1;2;", true, Hold::Short },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        // Drops the bytes held from the previous row; otherwise "LIS" would be appended to them
        // and judged as another message.
        receiver.startConversation();
        if (c.opened)
            message("HELLO");
        receiver.wsckEnvoi_DataArrival(QByteArrayView(c.bytes));
        EXPECT_EQ(receiver.pendingHold(), c.hold);
    }
    receiver.startConversation();
    // The last row left a version reply pending, so this shows that a new conversation discards
    // held bytes along with their hold.
    EXPECT_EQ(receiver.pendingHold(), Hold::None);
}

// Once a size is announced, that many bytes belong to the file and are not searched for tokens.
// Each row's data would be a message of its own if it came without a header.
TEST_F(ReceiverTest, AnnouncedBytesAreDataWhateverTheyBeginWith)
{
    askForList();
    struct Case
    {
        QByteArray data;
    };
    const Case cases[] = {
        { "LISTE123" }, // a price list that begins with its own header's token
        { "ERROR:)" }, // a refusal's token
        { "BATI3999" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        output.sent.clear();
        // The size comes from the data itself: "LISTE123" is announced as "LISTE8" and "ERROR:)"
        // as "LISTE7".
        message("LISTE" + QByteArray::number(c.data.size()));
        message(c.data);
        EXPECT_EQ(store.read(priceList), c.data);
        EXPECT_FALSE(model.blnEchec);
        // One acknowledgement, for the real header. Data read as a message would add a second
        // reply, or end the transfer in the case of the refusal token.
        EXPECT_EQ(output.sent, QList<QByteArray> { "ENVOILISTEP42" });
        EXPECT_EQ(output.ends, 0);
    }
}

TEST_F(ReceiverTest, FileBytesAndTheNextMessageInOneRead)
{
    askForList();
    message("LISTE3");
    output.sent.clear();
    // The server sent three bytes too many: the file ends at its size, the rest is a message of
    // its own, data with no file to take it.
    message("abcxyz");
    // The read is cut at the announced size: "abc" completes the file and "xyz" is handled
    // afterwards as a separate message.
    EXPECT_EQ(store.read(priceList), QByteArray("abc"));
    EXPECT_EQ(output.sent, QList<QByteArray> { "ERROR:52No file in progress" });
    EXPECT_EQ(model.progress(), 100.0f);
    // The failure comes from the surplus bytes, after the file was put in place, so a complete
    // file and a set blnEchec can occur together.
    EXPECT_TRUE(model.blnEchec);
}

TEST_F(ReceiverTest, ARefusalAfterTheLastByteInTheSameRead)
{
    askForList();
    message("LISTE2");
    // Two bytes complete the file, and the remaining "ERROR" in the same read is taken as the
    // server's refusal. The refusal ends the transfer but does not undo the stored file.
    message("okERROR");
    EXPECT_EQ(store.read(priceList), QByteArray("ok"));
    EXPECT_TRUE(model.blnEchec);
    EXPECT_EQ(output.ends, 1);
}

// With size 0 no data read will follow to trigger completion, so the header alone must
// acknowledge, replace the old list with an empty one and mark the file ended.
TEST_F(ReceiverTest, AnEmptyFileIsWholeAtItsHeader)
{
    store.write(priceList, "old list");
    askForList();
    message("LISTE0");
    EXPECT_EQ(output.sent, QList<QByteArray> { "ENVOILISTEP42" });
    EXPECT_TRUE(model.fileEnded);
    EXPECT_FALSE(model.blnEchec);
    // Checked apart from the contents, because store.read() also returns an empty array when the
    // file cannot be opened.
    EXPECT_TRUE(store.exists(priceList));
    EXPECT_EQ(store.read(priceList), QByteArray());
    EXPECT_EQ(model.progress(), 100.0f);
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(ReceiverTest, ACutTransferLeavesTheOldFileAndNothingElse)
{
    store.write(priceList, "the list of last week");
    askForList();
    message("LISTE100");
    message("first forty bytes of the new list.......");
    // 40 of the 100 bytes are in, yet the old list is untouched: incoming bytes go to a separate
    // file that replaces the target only when the size is reached.
    EXPECT_EQ(store.read(priceList), QByteArray("the list of last week"));
    receiver.wsckEnvoi_Close();
    EXPECT_EQ(store.read(priceList), QByteArray("the list of last week"));
    // The close must also remove that separate file, so the folder holds the old list and nothing
    // more.
    EXPECT_EQ(store.files(QStringLiteral("C:\\PRG\\")), QStringList { "QDLISTE.DBF" });
    EXPECT_TRUE(model.blnEchec);
    EXPECT_TRUE(model.blnCancel);
    EXPECT_EQ(output.ends, 0); // a step waits: it ends the transfer
}

// The limits are those of a signed 32-bit size: 2147483648 is one more than the largest value,
// 2147483647, and -5 is below zero.
TEST_F(ReceiverTest, RefusesSizesOutOfRangeBeforeOpeningAFile)
{
    for (const char *header : { "LISTE2147483648", "LISTE-5" }) {
        SCOPED_TRACE(header);
        // The previous row ended the transfer, so each size needs a new conversation before its
        // list can be requested.
        receiver.startConversation();
        askForList();
        prompter.boxes.clear();
        prompter.expect(platform::Prompter::Answer::Ok);
        output.ends = 0;
        message(QByteArrayView(header));
        ASSERT_EQ(prompter.boxes.size(), 1u);
        // The second line of the box is gvContact from Store::environment(); the first carries the
        // error number and its text.
        EXPECT_EQ(prompter.boxes[0].text,
            QStringLiteral("errDataArrival: 6 Announced size out of range\r\nCall the help desk."));
        EXPECT_EQ(output.ends, 1);
        EXPECT_TRUE(output.sent.isEmpty());
        EXPECT_TRUE(store.files(QStringLiteral("C:\\PRG\\")).isEmpty());
    }
}

TEST_F(ReceiverTest, StoresTheVersionReplyWithoutAnswering)
{
    message("HELLO");
    output.sent.clear();
    model.strRequete = QStringLiteral("VERSI");
    // The reply has three fields separated by two semicolons. The first read holds only one, and
    // the third field has no closing mark, so the end of the burst decides that "2004.3.9" is
    // whole.
    receiver.wsckEnvoi_DataArrival("VERSI5.1;3.0");
    receiver.wsckEnvoi_DataArrival(";2004.3.9");
    receiver.endOfBurst();
    EXPECT_EQ(model.astrVersions[0][0], QStringLiteral("5.1"));
    EXPECT_EQ(model.astrVersions[1][0], QStringLiteral("3.0"));
    EXPECT_EQ(model.astrVersions[2][0], QStringLiteral("2004.3.9"));
    EXPECT_TRUE(model.versionsArrived);
    EXPECT_TRUE(output.sent.isEmpty());
}

TEST_F(ReceiverTest, AVersionReplyWithoutTwoSemicolonsEndsTheTransfer)
{
    message("HELLO");
    prompter.expect(platform::Prompter::Answer::Ok);
    // Unlike a partial token, an incomplete version reply does not outlive its burst: with one
    // semicolon and no more bytes it is reported as invalid.
    message("VERSI5.1;3.0");
    EXPECT_EQ(prompter.texts(),
        QStringList { "errDataArrival: 5 Invalid reply from the server\r\nCall the help desk." });
    EXPECT_EQ(output.ends, 1);
    EXPECT_FALSE(model.versionsArrived);
}

TEST_F(ReceiverTest, TheServersRefusalFailsTheStepAndEndsTheTransfer)
{
    askForList();
    // stepChanged is what a waiting step can listen to, so a refusal has to emit it. The check
    // below asks for at least one signal, leaving the exact number open.
    QSignalSpy changed(&model, &transfer::TransferModel::stepChanged);
    message("ERROR");
    EXPECT_TRUE(model.blnEchec);
    // The bar goes to 100 although nothing arrived; blnEchec is what tells this apart from a
    // finished file.
    EXPECT_EQ(model.progress(), 100.0f);
    EXPECT_EQ(output.ends, 1);
    EXPECT_TRUE(output.sent.isEmpty());
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(receiver.lastFileEnd(), transfer::Receiver::FileEnd::Refused);
}

// The header token alone does not choose a file. With LISTE requested, "CATAX10" still has its
// size read into lngTaille, but no file is opened and nothing is acknowledged.
TEST_F(ReceiverTest, ACatalogueHeaderOutsideACatalogueRequestIsIgnored)
{
    askForList();
    message("CATAX10");
    EXPECT_TRUE(output.sent.isEmpty());
    EXPECT_FALSE(receiver.receiving());
    EXPECT_EQ(model.lngTaille, 10);
    EXPECT_TRUE(store.files(QStringLiteral("C:\\PRG\\")).isEmpty());
}

TEST_F(ReceiverTest, CompletesEveryDownloadIntoItsFile)
{
    struct Case
    {
        const char *strRequete;
        const char *header;
        const char *target;
    };
    // The request, not the header, picks the target: CAT and CATA are both answered with "CATAX"
    // yet go to QDCATA1.DBF and QDCATA2.DBF. An empty target marks the one file that goes to the
    // program folder, outside the mapped drive.
    const Case cases[] = {
        { "UPDATE", "UPDAT", "" }, // the program folder
        { "QDINF", "QDINF", "C:\\QDQD\\QDINFO.ARJ" },
        { "LISTE", "LISTE", "C:\\PRG\\QDLISTE.DBF" },
        { "CAT", "CATAX", "C:\\PRG\\QDCATA1.DBF" },
        { "CATA", "CATAX", "C:\\PRG\\QDCATA2.DBF" },
        { "DEXAL", "DEXAL", "C:\\QDQD\\DEXALUPD.ARJ" },
        { "VELMO", "VELMO", "C:\\QDQD\\VELMVERS.ARJ" },
    };
    message("HELLO");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strRequete);
        model.strRequete = QLatin1StringView(c.strRequete);
        // Reset by hand, since the previous row left it true and the check after the data would
        // pass without a new file.
        model.fileEnded = false;
        // Long enough for three pieces in every row: the shortest, "CAT" repeated, gives 3000
        // bytes, split into 3, 2000 and 997.
        const QByteArray data = QByteArray(c.strRequete).repeated(1000);
        message(QByteArray(c.header) + QByteArray::number(data.size()));
        // In pieces, one of them ending where a token could start.
        message(data.first(3));
        message(data.sliced(3, 2000));
        message(data.sliced(2003));
        EXPECT_TRUE(model.fileEnded);
        EXPECT_FALSE(model.blnEchec);
        const QString target = *c.target ? store.native(QLatin1StringView(c.target))
                                         : store.programFolder + QStringLiteral("/UPDATE.EXE");
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), data);
    }
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(ReceiverTest, DataWithNoFileOrAFileGoneIsReportedToTheServer)
{
    struct Case
    {
        const char *name;
        bool removeWhileReceiving;
        const char *report;
    };
    const Case cases[] = {
        { "data with no file open", false, "ERROR:52No file in progress" },
        { "the file vanished before its end", true, "ERROR:53File not found" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new conversation per row, with the failure flag and progress reset below, so the
        // values checked at the end come from this row.
        receiver.startConversation();
        askForList();
        model.blnEchec = false;
        model.setProgress(0);
        if (c.removeWhileReceiving) {
            message("LISTE10");
            message("12345");
            // Until its size is reached the file carries ".part" after the target name. Removing
            // it after 5 of 10 bytes makes the last piece complete a file that is no longer there.
            ASSERT_TRUE(QFile::remove(store.native(priceList) + QStringLiteral(".part")));
            output.sent.clear();
            message("67890");
        } else {
            message("0123456789");
        }
        EXPECT_EQ(output.sent, QList<QByteArray> { QByteArray(c.report) });
        EXPECT_EQ(model.progress(), 100.0f); // the waiting step goes on
        EXPECT_TRUE(model.blnEchec); // and does not take the file for one that arrived
        EXPECT_TRUE(model.fileEnded);
        EXPECT_FALSE(store.exists(priceList));
        EXPECT_EQ(output.ends, 0);
        EXPECT_TRUE(prompter.boxes.empty());
    }
}

TEST_F(ReceiverTest, ATargetThatCannotBeOpenedEndsTheTransfer)
{
    transfer::TransferEnvironment environment = store.environment();
    // Store creates no MISSING folder on its drive C:, so the target cannot be opened. The header
    // is acknowledged only after a successful open, so the server gets no signal to send data.
    environment.folders.gvRepPrg = QStringLiteral("C:\\MISSING\\");
    receiver.setEnvironment(environment);
    askForList();
    prompter.expect(platform::Prompter::Answer::Ok);
    message("LISTE5");
    EXPECT_EQ(
        prompter.texts(), QStringList { "errDataArrival: 75 Path/File access error\r\nCall the help desk." });
    EXPECT_EQ(output.ends, 1);
    EXPECT_TRUE(output.sent.isEmpty()); // nothing acknowledged
}

TEST_F(ReceiverTest, ShowsProgressAtMostEvery50Milliseconds)
{
    askForList();
    message("LISTE100000");
    QSignalSpy shown(&model, &transfer::TransferModel::lblTransfertChanged);
    const QByteArray piece(100, 'p');
    // 1000 reads of 100 bytes make up the announced 100000, so the last read completes the file
    // without an endOfBurst().
    for (int i = 0; i < 1000; ++i)
        receiver.wsckEnvoi_DataArrival(piece);
    // A thousand reads in far less than a second: a handful of updates, the last one whole.
    EXPECT_LT(shown.count(), 50);
    // At 50 ms apart, one second allows about 20 updates, so the limit of 50 leaves room for a
    // slow run while still catching one update per read.
    ASSERT_GE(shown.count(), 1);
    EXPECT_TRUE(model.lblTransfert().startsWith(QStringLiteral("100000 Bytes (%100)\r\n")));
    EXPECT_EQ(model.progress(), 100.0f);
}

TEST_F(ReceiverTest, ServerCloseEndsTheTransferOnlyWhenNoStepWaits)
{
    struct Case
    {
        const char *strRequete;
        int ends;
    };
    const Case cases[] = {
        { "", 1 }, // nothing waits: the close ends it
        { "LISTE", 0 }, // the waiting step sees blnEchec and the driver ends it
        { "BATI2", 0 }, // during the initial files the window stays locked until the stop button
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strRequete);
        receiver.startConversation();
        message("HELLO");
        output.ends = 0;
        // Set after the opening, which would otherwise leave BATI1 here, so each row closes with
        // exactly the request it names. Both flags are then cleared so that the close itself must
        // set them.
        model.strRequete = QLatin1StringView(c.strRequete);
        model.blnCancel = model.blnEchec = false;
        receiver.wsckEnvoi_Close();
        EXPECT_TRUE(model.blnCancel);
        EXPECT_TRUE(model.blnEchec);
        EXPECT_EQ(output.ends, c.ends);
    }
}

TEST_F(ReceiverTest, AnswersSocketErrorsByTheirNumbers)
{
    struct Case
    {
        int number;
        const char *box; // nullptr: no box
        Icon icon;
        int ends;
    };
    const Case cases[] = {
        { 10061, "The server is unavailable. Please try again later.", Icon::Critical, 1 },
        { 10060, "Waiting period expired. Check your Internet connection.", Icon::Critical, 1 },
        { 11001, nullptr, Icon::None, 1 },
        { 11004, nullptr, Icon::None, 1 },
        { 10054, nullptr, Icon::None, 0 }, // the close event or the stop button ends it
        { 10050, "wsckError: 10050 Network is down", Icon::None, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        prompter.boxes.clear();
        output.ends = 0;
        // An answer is queued only where a box is due; RecordingPrompter fails the test if a box
        // appears without one.
        if (c.box)
            prompter.expect(platform::Prompter::Answer::Ok);
        // Every row passes the same description, but only the box for 10050 shows it; 10061 and
        // 10060 have texts of their own.
        receiver.wsckEnvoi_Error(c.number, QStringLiteral("Network is down"));
        ASSERT_EQ(prompter.boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(prompter.boxes[0].text, QLatin1StringView(c.box));
            EXPECT_EQ(prompter.boxes[0].icon, c.icon);
        }
        EXPECT_EQ(output.ends, c.ends);
    }
}

} // namespace
