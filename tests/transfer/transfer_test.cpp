/*
 * Drives Transfer through its button, Deconnecte() and its file requests, with FakeHost logging
 * each call on the window side and RecordingPrompter answering the boxes. A transfer started here
 * meets a refused connection, so its whole course from lock to unlock runs without a server;
 * waitUntilIdle() lets events run until the model says it has ended. The last two tests need no
 * fixture and check tables: the numbers given to socket errors and the text and model fields of
 * each request.
 */
#include "transfer/transfer.h"

#include "platform/wait.h"
#include "printers.h"
#include "transfer/transfermodel.h"
#include "transfer/transfersocket.h"
#include "transferfixture.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using platform::Prompter;

namespace {

// The download button and the end of a transfer, with the window's side recorded.
class TransferEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        transfertest::loadHiddenStrings();
        // A port where nothing listens: a started transfer ends through the refused connection.
        QTcpServer probe;
        // Port 0 lets the system choose a free port. The probe closes when SetUp returns, so
        // nothing is listening there when a test connects.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        host.giPort = probe.serverPort();
    }

    // Runs the event loop in short waits and rechecks the model after each, up to 500 times, so a
    // transfer that does not end fails the test instead of hanging it. The ASSERT leaves only this
    // helper; the calling test goes on.
    void waitUntilIdle()
    {
        for (int i = 0; i < 500 && model.transferRunning(); ++i) {
            platform::SignalWait wait;
            wait.on(&model, &transfer::TransferModel::transferRunningChanged);
            wait.exec(20);
        }
        ASSERT_FALSE(model.transferRunning());
    }

    transfertest::Store store;
    transfertest::FakeHost host { store };
    transfertest::RecordingPrompter prompter;
    transfer::TransferModel model;
    // Last, so that it is destroyed before the model, host and prompter it was given.
    transfer::Transfer transfer { model, host, prompter };
};

TEST_F(TransferEnd, APendingEditTheClerkDeclinesStartsNothing)
{
    host.lngChange = 1;
    // SauveChange() then returns false and leaves lngChange set. The click must stop there, before
    // the window is locked or the socket opened.
    host.saveAnswer = false;
    transfer.cmdOK_Click();
    EXPECT_EQ(host.calls, QStringList { "SauveChange" });
    EXPECT_FALSE(model.transferRunning());
    EXPECT_TRUE(transfer.socket().isClosed());
}

TEST_F(TransferEnd, LocksTheWindowAndUnlocksItInEveryMode)
{
    struct Case
    {
        bool updateMode;
        QStringList calls;
    };
    // The full call list is compared, so order counts: the window is locked before the busy
    // cursor, and the companion is waited for before the window is unlocked.
    const Case cases[] = {
        { false,
            { "SauveChange", "lockWindow", "busy", "waitForCompanion", "unlockWindow",
                "enableDownloadChoices", "reloadAfterTransfer", "restoreIfMinimised", "showReport",
                "normal" } },
        // In update mode a pending edit is not asked about, and nothing is reloaded.
        { true,
            { "lockWindow(update)", "busy", "waitForCompanion", "unlockWindow(update)", "restoreIfMinimised",
                "showReport", "normal" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.updateMode);
        host.calls.clear();
        host.gbUpdateMode = c.updateMode;
        // Set again for each row because a successful SauveChange() clears it. In update mode it
        // stays pending, which shows that the question is skipped and not just unnecessary.
        host.lngChange = 1;
        prompter.expect(Prompter::Answer::Ok); // string 59: the server is unavailable
        transfer.cmdOK_Click();
        // The click returns with the transfer still running; the refusal and the box it raises
        // come later, while waitUntilIdle() runs events.
        EXPECT_TRUE(model.transferRunning());
        waitUntilIdle();
        EXPECT_EQ(host.calls, c.calls);
    }
}

TEST_F(TransferEnd, DeconnecteEndsInItsOrder)
{
    // Sets the state of a transfer in progress by hand, so the end can be checked without a
    // connection.
    model.setTransferRunning(true);
    model.setProgress(40);
    model.setLblTransfert(QStringLiteral("400 Bytes"));
    model.strLog = QStringLiteral("10:00:00> A list successful\r\n");
    bool enabledWhileWaiting = true;
    QString labelWhileWaiting;
    // Runs inside Deconnecte(), when it calls waitForCompanion(). The values must be caught at
    // that moment, since the button and the label have changed again by the time the call returns.
    host.duringCompanionWait = [&]() {
        enabledWhileWaiting = model.cmdOKEnabled();
        labelWhileWaiting = model.lblIDTransfert();
    };
    transfer.Deconnecte(false);
    EXPECT_FALSE(enabledWhileWaiting); // the button is off while the companion program runs
    EXPECT_EQ(labelWhileWaiting, QStringLiteral("Please wait while connection closes..."));
    EXPECT_TRUE(model.cmdOKEnabled());
    // The closing line is added to the log after an empty line, and the log is cleared only once
    // the report has it.
    EXPECT_EQ(host.reports, QStringList { "10:00:00> A list successful\r\n\r\n--- End of report ---" });
    EXPECT_TRUE(model.strLog.isEmpty());
    EXPECT_FALSE(model.transferRunning());
    EXPECT_EQ(model.progress(), 0.0f);
    EXPECT_EQ(model.lblTransfert(), QString());
    EXPECT_TRUE(model.lblIDTransfert().startsWith(QStringLiteral("Download completed at ")));
    // The time varies, so the test only requires that something follows the fixed text.
    EXPECT_GT(model.lblIDTransfert().size(), QStringLiteral("Download completed at ").size());
}

TEST_F(TransferEnd, AStopEndsWithoutTheReportAndClearsIt)
{
    model.setTransferRunning(true);
    model.strLog = QStringLiteral("written before the stop\r\n");
    prompter.expect(Prompter::Answer::No);
    // With a transfer running, the same button asks whether to stop instead of starting one. Yes
    // ends it within the click, so no waitUntilIdle() is needed.
    transfer.cmdOK_Click();
    EXPECT_TRUE(model.transferRunning()); // No: the transfer goes on untouched
    EXPECT_FALSE(model.blnCancel);
    prompter.expect(Prompter::Answer::Yes);
    transfer.cmdOK_Click();
    EXPECT_FALSE(model.transferRunning());
    EXPECT_TRUE(model.blnCancel);
    EXPECT_TRUE(model.blnEchec);
    EXPECT_TRUE(host.reports.isEmpty());
    EXPECT_TRUE(model.strLog.isEmpty());
    EXPECT_EQ(prompter.texts(),
        (QStringList { "Are you sure you want to abort the transfer?",
            "Are you sure you want to abort the transfer?" }));
}

TEST_F(TransferEnd, ANewTransferForgetsTheFailureOfTheLast)
{
    model.blnEchec = model.blnCancel = true;
    model.strRequete = QStringLiteral("BATI2");
    prompter.expect(Prompter::Answer::Ok);
    transfer.cmdOK_Click();
    // Checked before events run, so these are the values the click itself set and not the outcome
    // of the new connection attempt.
    EXPECT_FALSE(model.blnEchec);
    EXPECT_FALSE(model.blnCancel);
    EXPECT_EQ(model.strRequete, QString());
    waitUntilIdle();
}

TEST_F(TransferEnd, ARequestWithNoConnectionFailsAtOnce)
{
    const auto got = transfer.requestFile(transfer::Transfer::FileRequest::indexArchive());
    // No click came first, so there is no connection. Both kinds of request must return an error
    // at once instead of waiting for a reply that cannot come.
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().code, platform::Error::Code::Io);
    EXPECT_EQ(transfer.lastFailure(), transfer::Transfer::Failure::NotConnected);
    EXPECT_FALSE(transfer.requestVersions(QStringLiteral("2004.3.2")).ok());
}

TEST(SocketErrors, CarryTheNumbersTheTransferAnswers)
{
    struct Case
    {
        QAbstractSocket::SocketError error;
        int number;
    };
    // These are the numbers Receiver::wsckEnvoi_Error() chooses its answer by, so changing one
    // here changes which box the clerk sees.
    const Case cases[] = {
        { QAbstractSocket::ConnectionRefusedError, 10061 }, // string 59
        { QAbstractSocket::SocketTimeoutError, 10060 }, // string 60
        { QAbstractSocket::HostNotFoundError, 11001 }, // no box
        { QAbstractSocket::RemoteHostClosedError, 10054 }, // nothing: the close event follows
        { QAbstractSocket::NetworkError, 10050 }, // any other: "wsckError: "
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(transfer::TransferSocket::errorNumber(c.error), c.number);
    }
}

TEST(FileRequests, SayWhatGoesOnTheWireAndWhatRuns)
{
    transfertest::loadHiddenStrings();
    using R = transfer::Transfer::FileRequest;
    struct Case
    {
        R request;
        const char *text, *strRequete, *strFichier, *strCatalogue;
    };
    // The token takes five characters on the wire, padded with spaces where shorter: "CAT" gets
    // two and "CATA" one, so the catalogue code "7  " starts at the sixth character in both. Price
    // list codes are trimmed, while catalogue codes keep their trailing spaces.
    const Case cases[] = {
        { R::programUpdate(), "UPDA2", "UPDATE", "", "" },
        { R::indexArchive(), "QDINFQDNET", "QDINF", "", "" },
        { R::catalogueProgram(QStringLiteral("D5")), "DEXALD5", "DEXAL", "D5", "" },
        { R::accountingUpdate(QStringLiteral("V9")), "VELMOV9", "VELMO", "V9", "" },
        { R::priceList(QStringLiteral(" P42  ")), "LISTEP42", "LISTE", "P42", "" }, // trimmed
        { R::cataloguePart1(QStringLiteral("7  ")), "CAT  7  ", "CAT", "", "7  " }, // as stored
        { R::cataloguePart2(QStringLiteral("7  ")), "CATA 7  ", "CATA", "", "7  " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.request.text, QLatin1StringView(c.text));
        EXPECT_EQ(c.request.strRequete, QLatin1StringView(c.strRequete));
        EXPECT_EQ(c.request.strFichier, QLatin1StringView(c.strFichier));
        EXPECT_EQ(c.request.strCatalogue, QLatin1StringView(c.strCatalogue));
    }
}

} // namespace
