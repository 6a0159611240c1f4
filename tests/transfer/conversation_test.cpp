#include "transfer/transfer.h"

#include "platform/wait.h"
#include "printers.h"
#include "transfer/transfermodel.h"
#include "transfer/transfersocket.h"
#include "transferfixture.h"
#include "transferserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using platform::Prompter;
using transfer::Transfer;
using transferserver::Fault;

namespace {

// A price list is stored under this one name whatever its code, so P42 and BIG both end up here.
const QString priceList = QStringLiteral("C:\\PRG\\QDLISTE.DBF");

// Makes test data in which lost or shifted blocks show. With i * 7 alone the bytes would repeat
// every 256; the i / 251 term moves each repeat on. With seed 1, byte 0 is 1, but byte 256 is
// (1792 + 1 + 1) & 0xff = 2.
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed + i / 251) & 0xff);
    return bytes;
}

// A client and the stand-in server in one event loop, over 127.0.0.1.
class Conversation : public testing::Test
{
protected:
    void SetUp() override
    {
        transfertest::loadHiddenStrings();
        ASSERT_TRUE(served.isValid());
        // The texts of the three initial files are repeated in initialExchange, which derives the
        // announced sizes from them. Change both together.
        serve(QStringLiteral("initial/1"), "first initial file");
        serve(QStringLiteral("initial/2"), "second");
        serve(QStringLiteral("initial/3"), "third initial file, the last");
        serve(QStringLiteral("lists/P42"), pattern(30000, 1));
        serve(QStringLiteral("catalogues/7.1"), pattern(5000, 2));
        serve(QStringLiteral("catalogues/7.2"), pattern(7000, 3));
        // driverStarted is set before the driver runs, so runTransfer keeps looping until
        // driverFinished even when a stop has already ended the transfer inside the driver. When
        // the connection fails or is stopped early, the signal does not come and the driver is not
        // waited for.
        QObject::connect(&transfer, &Transfer::initialFilesComplete, &transfer, [this]() {
            driverStarted = true;
            if (driver)
                driver();
        });
    }

    // Stores a file under the server's root and makes its subfolders. A failing ASSERT leaves only
    // this helper, not the test that called it.
    void serve(const QString &relative, const QByteArray &bytes)
    {
        const QString path = QDir(served.path()).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray servedBytes(const QString &relative) const
    {
        QFile file(QDir(served.path()).filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void startServer(Fault fault = {}, bool startAtFile3 = false)
    {
        transferserver::ServerOptions options;
        options.root = served.path();
        // Port 0 lets the system pick a free port, so the real number can be passed to the host
        // only after listen() has succeeded.
        options.port = 0;
        options.fault = fault;
        options.startAtFile3 = startAtFile3;
        // Replaces any server of an earlier case. Hooks on the server's signals have to be made
        // after this call, as they belong to the new object.
        server.emplace(options);
        ASSERT_TRUE(server->listen());
        host.giPort = server->port();
    }

    // Presses the download button and runs the event loop until the transfer and its driver ended.
    void runTransfer(int limitMs = 20000)
    {
        // Both flags are cleared before the click, so what an earlier run left in them cannot end
        // this one at once.
        driverStarted = driverFinished = false;
        transfer.cmdOK_Click();
        QTimer limit;
        limit.setSingleShot(true);
        limit.start(limitMs);
        // The transfer's end alone is not enough: a stop ends it while the driver is still
        // running, and the driver uses locals of the test.
        const auto ended
            = [this]() { return !model.transferRunning() && (!driverStarted || driverFinished); };
        // driverFinished has no signal of its own, so the wait goes in short steps and the
        // condition is read again after each. The limit turns a hang into a failed test.
        while (!ended() && limit.isActive()) {
            platform::SignalWait step;
            step.on(&model, &transfer::TransferModel::transferRunningChanged);
            step.on(&limit, &QTimer::timeout);
            step.exec(20);
        }
        ASSERT_TRUE(ended()) << "the transfer did not end";
    }

    // The driver's end: the steps ran, the transfer ends with its report.
    void endTransfer()
    {
        transfer.Deconnecte(false);
        // Set last, so runTransfer cannot return before Deconnecte has done its work.
        driverFinished = true;
    }

    // Presses the stop button once the server has written `line`.
    void stopWhenServer(const QString &line, Prompter::Answer answer)
    {
        // Needs a running server, so call it after startServer. With `transfer` as the context
        // object, the tests can cut this hook by naming the pair of server and transfer.
        QObject::connect(&*server, &transferserver::TransferServer::recorded, &transfer,
            [this, line, answer](const QString &recorded) {
                if (recorded != line || stopPressed)
                    return;
                // The flag limits this to one press, even if the server records the same line
                // again. The answer is queued before the click that raises the question.
                stopPressed = true;
                prompter.expect(answer);
                // The click is delayed so that it runs from the event loop and not inside the
                // server's own signal. It is the same handler that started the transfer; during a
                // transfer it means stop.
                QTimer::singleShot(20, &transfer, [this]() { transfer.cmdOK_Click(); });
            });
    }

    // Builds the lines expected for the three initial files: request, announced size,
    // acknowledgement, data.
    QStringList initialExchange() const
    {
        QStringList lines { "C: connect", "S: HELLO" };
        const char *files[] = { "first initial file", "second", "third initial file, the last" };
        for (int i = 0; i < 3; ++i) {
            const QString word = QStringLiteral("BATI%1").arg(i + 1);
            const qsizetype size = qstrlen(files[i]);
            // Word and size are joined without a separator. "first initial file" has 18 bytes, so
            // its header reads "BATI118": BATI1, then 18.
            lines << QStringLiteral("C: ") + word << QStringLiteral("S: %1%2").arg(word).arg(size)
                  << QStringLiteral("C: ENVOI") + word << QStringLiteral("S: <%1 bytes>").arg(size);
        }
        return lines;
    }

    QTemporaryDir served;
    std::optional<transferserver::TransferServer> server;
    // The order of these members matters: host refers to store, and transfer to model, host and
    // prompter, so each is built before its user and destroyed after it.
    transfertest::Store store;
    transfertest::FakeHost host { store };
    transfertest::RecordingPrompter prompter;
    transfer::TransferModel model;
    Transfer transfer { model, host, prompter };
    std::function<void()> driver;
    bool driverStarted = false;
    bool driverFinished = false;
    bool stopPressed = false;
};

TEST_F(Conversation, RunsAWholeTransferInTheDocumentedOrder)
{
    startServer();
    QStringList versions;
    std::vector<bool> received;
    // Runs inside the initialFilesComplete signal. Each request returns only when its answer is
    // in, so the steps can be written in sequence.
    driver = [&]() {
        const auto got = transfer.requestVersions(QStringLiteral("2004.3.2"));
        if (got)
            versions = *got;
        // The blanks around a list code are dropped and "LISTEP42" is sent, whereas the catalogue
        // code "7  " keeps its own: "CAT  7  " is the word filled to five characters plus the
        // code.
        received.push_back(
            transfer.requestFile(Transfer::FileRequest::priceList(QStringLiteral(" P42 "))).ok());
        received.push_back(
            transfer.requestFile(Transfer::FileRequest::cataloguePart1(QStringLiteral("7  "))).ok());
        received.push_back(
            transfer.requestFile(Transfer::FileRequest::cataloguePart2(QStringLiteral("7  "))).ok());
        model.strLog += QStringLiteral("12:00:00> Parts list successful\r\n");
        endTransfer();
    };
    runTransfer();

    // The whole transcript is compared, so an extra, missing or reordered line fails the test.
    QStringList expected = initialExchange();
    expected << "C: VERSI2004.3.2"
             << "S: VERSI5.1;3.0;2004.3.2"
             << "C: LISTEP42"
             << "S: LISTE30000"
             << "C: ENVOILISTEP42"
             << "S: <30000 bytes>"
             << "C: CAT  7  "
             << "S: CATAX5000"
             << "C: ENVOICAT  7  "
             << "S: <5000 bytes>"
             << "C: CATA 7  "
             << "S: CATAX7000"
             << "C: ENVOICATA 7  "
             << "S: <7000 bytes>"
             << "C: close";
    // The server sees the close once the client's end has run.
    for (int i = 0; i < 50 && server->transcript().size() < expected.size(); ++i)
        platform::pause(10);
    EXPECT_EQ(server->transcript(), expected);

    EXPECT_EQ(versions, (QStringList { "5.1", "3.0", "2004.3.2" }));
    EXPECT_EQ(received, (std::vector<bool> { true, true, true }));
    EXPECT_EQ(store.read(QStringLiteral("C:\\PRG\\QDBATI1.DBF")), QByteArray("first initial file"));
    // The second initial file goes to another folder and under another name than the first and
    // third.
    EXPECT_EQ(store.read(QStringLiteral("C:\\QDGL\\ALS.DBF")), QByteArray("second"));
    EXPECT_EQ(store.read(QStringLiteral("C:\\PRG\\QDBATI3.DBF")), QByteArray("third initial file, the last"));
    EXPECT_EQ(store.read(priceList), servedBytes(QStringLiteral("lists/P42")));
    EXPECT_EQ(
        store.read(QStringLiteral("C:\\PRG\\QDCATA1.DBF")), servedBytes(QStringLiteral("catalogues/7.1")));
    EXPECT_EQ(
        store.read(QStringLiteral("C:\\PRG\\QDCATA2.DBF")), servedBytes(QStringLiteral("catalogues/7.2")));

    // The report is the collected log followed by a closing line. The log is emptied afterwards,
    // as checked below, so its text cannot turn up in the next report.
    EXPECT_EQ(host.reports, QStringList { "12:00:00> Parts list successful\r\n\r\n--- End of report ---" });
    // The exact order counts: the window is locked before the work and unlocked before the tables
    // are reloaded, and the report is shown after the reload.
    EXPECT_EQ(host.calls,
        (QStringList { "lockWindow", "busy", "waitForCompanion", "unlockWindow", "enableDownloadChoices",
            "reloadAfterTransfer", "restoreIfMinimised", "showReport", "normal" }));
    EXPECT_TRUE(model.strLog.isEmpty());
    // Only the beginning is compared, because the time follows it.
    EXPECT_TRUE(model.lblIDTransfert().startsWith(QStringLiteral("Download completed at ")));
    EXPECT_TRUE(prompter.boxes.empty());
}

// With "HELLO3" the client's first request is BATI3. "BATI328" announces the 28 bytes of the third
// file.
TEST_F(Conversation, AnOpeningThatAsksForFile3SkipsTheFirstTwo)
{
    startServer({}, true);
    driver = [&]() { endTransfer(); };
    runTransfer();
    const QStringList transcript = server->transcript();
    ASSERT_GE(transcript.size(), 4);
    EXPECT_EQ(transcript.mid(0, 4), (QStringList { "C: connect", "S: HELLO3", "C: BATI3", "S: BATI328" }));
    // File 1 was not requested, so nothing may have been written under its name.
    EXPECT_FALSE(store.exists(QStringLiteral("C:\\PRG\\QDBATI1.DBF")));
    EXPECT_TRUE(store.exists(QStringLiteral("C:\\PRG\\QDBATI3.DBF")));
}

// Runs one price list request per fault, each on a fresh server but with the same client, so it
// also shows that a transfer works after the failure before it.
TEST_F(Conversation, EachFaultOfTheServer)
{
    struct Case
    {
        const char *fault;
        const char *name;
        bool received; // requestFile's answer
        Transfer::Failure failure;
        // Works out the stored file from the served bytes and the list that was there before.
        // Failed requests must leave the old list whole; successful ones replace it.
        QByteArray (*expectedFile)(const QByteArray &served, const QByteArray &old);
        const char *stopAfter; // the server line after which the stop button is pressed (answered Yes)
    };
    const auto servedFile = [](const QByteArray &served, const QByteArray &) { return served; };
    const auto oldFile = [](const QByteArray &, const QByteArray &old) { return old; };
    // With "wrong-size:10" the client has all 30000 bytes and still waits for ten more, so only
    // the stop button ends it. With "token-data" the file itself begins with LISTE, which must be
    // stored as data and not taken for a new header. With "zero-size" the request succeeds and the
    // old list becomes an empty file.
    const Case cases[] = {
        { "error", "refused", false, Transfer::Failure::Refused, oldFile, nullptr },
        { "wrong-size:10", "announced too many", false, Transfer::Failure::Stopped, oldFile,
            "S: <30000 bytes>" },
        { "close-mid", "closed halfway", false, Transfer::Failure::ConnectionEnded, oldFile, nullptr },
        { "reset-mid", "reset halfway", false, Transfer::Failure::ConnectionEnded, oldFile, nullptr },
        { "stall", "stalled halfway", false, Transfer::Failure::Stopped, oldFile, "S: stall" },
        { "trickle:1000:1", "trickled", true, Transfer::Failure::None, servedFile, nullptr },
        { "split-header", "header in two writes", true, Transfer::Failure::None, servedFile, nullptr },
        { "token-data", "data that begins with LISTE", true, Transfer::Failure::None,
            [](const QByteArray &served, const QByteArray &) { return QByteArray("LISTE") + served; },
            nullptr },
        { "zero-size", "an empty file", true, Transfer::Failure::None,
            [](const QByteArray &, const QByteArray &) { return QByteArray(); }, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray old = "last week's list";
        // Written anew for each case, since a successful case before it has replaced the list.
        store.write(priceList, old);
        Fault fault = *Fault::parse(QLatin1StringView(c.fault));
        // Limits the fault to the price list, so the initial files arrive undisturbed and the
        // driver gets to run.
        fault.on = QStringLiteral("LISTE");
        startServer(fault);
        stopPressed = false;
        if (c.stopAfter)
            stopWhenServer(QLatin1StringView(c.stopAfter), Prompter::Answer::Yes);
        // Empty until the driver has run, which tells a driver that was not reached from a request
        // that failed.
        std::optional<bool> received;
        Transfer::Failure failure = Transfer::Failure::None;
        driver = [&]() {
            received = transfer.requestFile(Transfer::FileRequest::priceList(QStringLiteral("P42"))).ok();
            // Read right after the request, before endTransfer does anything more with the
            // transfer.
            failure = transfer.lastFailure();
            endTransfer();
        };
        host.reports.clear();
        runTransfer();
        ASSERT_TRUE(received.has_value());
        EXPECT_EQ(*received, c.received);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(store.read(priceList), c.expectedFile(servedBytes(QStringLiteral("lists/P42")), old));
        // The folder must hold just these three names, so no partial file may stay behind after a
        // failure.
        EXPECT_EQ(store.files(QStringLiteral("C:\\PRG\\")),
            (QStringList { "QDBATI1.DBF", "QDBATI3.DBF", "QDLISTE.DBF" }));
        EXPECT_FALSE(model.transferRunning());
        EXPECT_FALSE(host.reports.isEmpty()); // the driver's end shows the report
        // The stop hook is cut before the server goes, so nothing recorded while it shuts down can
        // press the button.
        QObject::disconnect(&*server, nullptr, &transfer, nullptr);
        server.reset();
    }
}

// The client stores the 29990 bytes announced. The other ten arrive when no file is open, and the
// client answers them with error 52.
TEST_F(Conversation, AServerThatAnnouncesTooFewBytesHearsOfTheRest)
{
    Fault fault = *Fault::parse(QStringLiteral("wrong-size:-10"));
    fault.on = QStringLiteral("LISTE");
    startServer(fault);
    // The result is not looked at; the test is about what follows the file. The loop gives the
    // error line about one second to reach the server.
    driver = [&]() {
        (void)transfer.requestFile(Transfer::FileRequest::priceList(QStringLiteral("P42")));
        // The ten bytes past the announced size come back as the client's error report.
        for (int i = 0;
             i < 100 && !server->transcript().contains(QStringLiteral("C: ERROR:52No file in progress")); ++i)
            platform::pause(10);
        endTransfer();
    };
    runTransfer();
    EXPECT_TRUE(server->transcript().contains(QStringLiteral("C: ERROR:52No file in progress")));
    EXPECT_EQ(store.read(priceList), servedBytes(QStringLiteral("lists/P42")).left(29990));
}

// Stops the transfer during a file request and during a version request. Both must fail in the
// same way, and neither may show a report at that moment.
TEST_F(Conversation, TheStopButtonInEachWait)
{
    struct Case
    {
        const char *name;
        const char *fault;
        const char *faultOn;
        const char *stopAfter;
        bool versions;
    };
    const Case cases[] = {
        { "waiting for a file", "stall", "LISTE", "S: stall", false },
        { "waiting for the versions", "stall", "VERSI", "S: stall", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fault fault = *Fault::parse(QLatin1StringView(c.fault));
        fault.on = QLatin1StringView(c.faultOn);
        startServer(fault);
        stopPressed = false;
        stopWhenServer(QLatin1StringView(c.stopAfter), Prompter::Answer::Yes);
        // Starts as true, so the test also fails if the driver does not run.
        bool ok = true;
        Transfer::Failure failure {};
        QStringList callsAtStop;
        driver = [&]() {
            model.strLog += QStringLiteral("before the stop\r\n");
            ok = c.versions
                ? transfer.requestVersions(QStringLiteral("2004.3.2")).ok()
                : transfer.requestFile(Transfer::FileRequest::priceList(QStringLiteral("P42"))).ok();
            failure = transfer.lastFailure();
            // A copy is needed here because endTransfer adds a showReport call of its own
            // afterwards.
            callsAtStop = host.calls;
            // The stop ended the transfer without its report; the driver's end shows what followed.
            EXPECT_FALSE(model.transferRunning());
            model.strLog += QStringLiteral("after the stop\r\n");
            endTransfer();
        };
        host.calls.clear();
        host.reports.clear();
        runTransfer();
        EXPECT_FALSE(ok);
        EXPECT_EQ(failure, Transfer::Failure::Stopped);
        // The cancel mark outlasts the driver's own endTransfer.
        EXPECT_TRUE(model.blnCancel);
        EXPECT_FALSE(callsAtStop.contains(QStringLiteral("showReport")));
        // "before the stop" is missing: the stop emptied the log, so only text added later is
        // reported.
        EXPECT_EQ(host.reports, QStringList { "after the stop\r\n\r\n--- End of report ---" });
        EXPECT_EQ(prompter.boxes.back().text, QStringLiteral("Are you sure you want to abort the transfer?"));
        EXPECT_EQ(prompter.boxes.back().buttons, Prompter::Buttons::YesNo);
        QObject::disconnect(&*server, nullptr, &transfer, nullptr);
        server.reset();
    }
}

// Stops the transfer while it still waits for the server's opening. The initial files never
// complete, so no driver is needed and runTransfer ends with the transfer itself.
TEST_F(Conversation, TheStopButtonWhileTheServerHasNotSpoken)
{
    // A server that takes the connection and never opens the conversation.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    host.giPort = silent.serverPort();
    // This server records no lines, so the stop is hung on its accepted connection instead.
    QObject::connect(&silent, &QTcpServer::newConnection, &transfer, [this]() {
        prompter.expect(Prompter::Answer::Yes);
        QTimer::singleShot(20, &transfer, [this]() { transfer.cmdOK_Click(); });
    });
    runTransfer();
    EXPECT_TRUE(model.blnCancel);
    EXPECT_TRUE(host.reports.isEmpty()); // a stop shows no report
    EXPECT_TRUE(transfer.socket().isClosed());
    EXPECT_EQ(prompter.texts(), QStringList { "Are you sure you want to abort the transfer?" });
}

// The slow delivery keeps the list arriving while the question is asked, shortly after its header.
// Answering No must not cost any bytes.
TEST_F(Conversation, AnsweringNoToTheStopLeavesTheTransferGoing)
{
    Fault fault = *Fault::parse(QStringLiteral("trickle:2000:5"));
    fault.on = QStringLiteral("LISTE");
    startServer(fault);
    stopWhenServer(QStringLiteral("S: LISTE30000"), Prompter::Answer::No);
    bool ok = false;
    driver = [&]() {
        ok = transfer.requestFile(Transfer::FileRequest::priceList(QStringLiteral("P42"))).ok();
        endTransfer();
    };
    runTransfer();
    // Without this check the test would also pass if the button had not been pressed at all.
    EXPECT_TRUE(stopPressed);
    EXPECT_TRUE(ok);
    EXPECT_EQ(store.read(priceList), servedBytes(QStringLiteral("lists/P42")));
}

TEST_F(Conversation, ReceivesA64MegabyteFileExactToTheByte)
{
    // 64 << 20 is 67108864 bytes.
    const QByteArray big = pattern(64 << 20, 9);
    serve(QStringLiteral("lists/BIG"), big);
    startServer();
    // Stays -1 if the request fails, which no file size can equal.
    qint64 size = -1;
    driver = [&]() {
        const auto got = transfer.requestFile(Transfer::FileRequest::priceList(QStringLiteral("BIG")));
        if (got)
            size = got->size;
        endTransfer();
    };
    // Three times the usual limit, for the larger amount of data.
    runTransfer(60000);
    EXPECT_EQ(size, qint64(big.size()));
    const QByteArray received = store.read(priceList);
    EXPECT_EQ(received.size(), big.size());
    // Comparing hashes keeps a failure message short; comparing the arrays would print their
    // contents.
    EXPECT_EQ(QCryptographicHash::hash(received, QCryptographicHash::Sha256),
        QCryptographicHash::hash(big, QCryptographicHash::Sha256));
}

TEST_F(Conversation, ARefusedConnectionSaysTheServerIsUnavailable)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Listening and closing again yields a port number on which nothing listens any more, so the
    // connection is refused.
    host.giPort = closed.serverPort();
    closed.close();
    prompter.expect(Prompter::Answer::Ok);
    runTransfer();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("The server is unavailable. Please try again later."));
    EXPECT_EQ(prompter.boxes[0].icon, Prompter::Icon::Critical);
    // Unlike a stop, a failed connection shows a report, here with an empty log before the closing
    // line.
    EXPECT_EQ(host.reports, QStringList { "\r\n--- End of report ---" });
}

} // namespace
