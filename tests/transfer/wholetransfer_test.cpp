// Whole transfers from the download button to the report: the conversation, the version check and
// the update steps against the stand-in server on 127.0.0.1, over a small demo store, with the
// built companion program installing what arrives.
#include "dbase/recordset.h"
#include "platform/drivemap.h"
#include "platform/programrunner.h"
#include "resources/hiddenstrings.h"
#include "resources/strings.h"
#include "startup/appstate.h"
#include "startup/moddata.h"
#include "startup/modmain.h"
#include "transfer/download.h"
#include "transfer/downloadoptions.h"
#include "transfer/transfer.h"
#include "transfer/transferhost.h"
#include "transfer/transferlink.h"
#include "transfer/transfermodel.h"
#include "transfer/updatesignature.h"

#include "demostore.h"
#include "printers.h"
#include "signedupdate.h"
#include "transferfixture.h"
#include "transferserver.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::Prompter;
using transfer::DownloadOptions;
using transfertest::RecordingPrompter;

// Base of the English texts. It goes to loadString, to the application state and to the update
// phase, so the expected texts and the program's own come from the same language.
constexpr int english = 2000;
constexpr int transferLimitMs = 15'000;

// Expected report lines are looked up in the program's string table, so a reworded text does not
// break these tests.
QString str(int n)
{
    return resources::loadString(english, n);
}

// A file that cannot be opened gives an empty array, just like a file of no bytes. A caller that
// must tell them apart checks first, as the signature test does with the served program.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window's side of a transfer, recorded; the companion wait is the program's.
class WindowHost final : public transfer::TransferHost
{
public:
    WindowHost(startup::AppState &state, const QString &programFolder)
        : m_state(state)
        , m_programFolder(programFolder)
    {
    }

    // Built afresh from the state at each call, so the port that SetUp stores after the server
    // starts listening is the one used.
    transfer::TransferEnvironment environment() const override
    {
        transfer::TransferEnvironment environment;
        environment.folders = { m_state.gvRepPrg, m_state.gvRepGL, m_state.gvRepTravail, m_programFolder };
        environment.driveMap = m_state.driveMap;
        environment.giLang = english;
        environment.gvContact = m_state.gvContact;
        environment.gsIP = QStringLiteral("127.0.0.1");
        environment.giPort = port;
        return environment;
    }
    // No edit is under way in these tests, so the transfer has nothing to save first; SauveChange
    // would report success if it were asked.
    bool pendingEdit() const override { return false; }
    bool SauveChange() override { return true; }
    // The recorded calls are compared as one ordered list, so only the steps whose order matters
    // are added to it. The bool is ignored, and so are the cursor and the restoring of the window.
    void lockWindow(bool) override { calls << QStringLiteral("lock"); }
    void unlockWindow(bool) override { calls << QStringLiteral("unlock"); }
    void enableDownloadChoices() override { calls << QStringLiteral("enableChoices"); }
    void reloadAfterTransfer() override { calls << QStringLiteral("reload"); }
    void restoreIfMinimised() override { }
    // Recorded twice: the place among the other calls goes to calls, the text to reports.
    void showReport(const QString &strLog) override
    {
        calls << QStringLiteral("report");
        reports << strLog;
    }
    // Waits for real through the application state, because the companion runs as a separate
    // process and the tests read the files it installs.
    void waitForCompanion() override { startup::WaitForTask(m_state); }
    void setBusyCursor(bool) override { }

    int port = 0;
    QStringList calls;
    QStringList reports;

private:
    // Held by reference, so the state must outlive the host; the fixture declares m_state before
    // m_host for that.
    startup::AppState &m_state;
    QString m_programFolder;
};

// The ticks of the trees: the lists of gaListes and one catalogue.
class Trees final : public transfer::TreeSelection
{
public:
    qint32 glListCount() const override { return lists; }
    qint32 lngCatChecked() const override { return qint32(ticked.size()); }
    // Trims the code before the lookup because table fields can carry trailing blanks; the codes
    // in ticked are stored trimmed as well. The answer is a definite yes or no here, never
    // nullopt.
    std::optional<bool> catalogueTicked(const QString &code) const override
    {
        return ticked.count(code.trimmed()) != 0;
    }

    qint32 lists = 0;
    std::set<QString> ticked;
};

// Closes the connection through the real transfer but only counts the requests to end the program
// or unload its window, since carrying them out would end the test run.
class EndOfTransfer final : public transfer::UpdatePhaseHost
{
public:
    explicit EndOfTransfer(transfer::Transfer &transfer)
        : m_transfer(transfer)
    {
    }
    void Deconnecte(bool blnSansRapport) override { m_transfer.Deconnecte(blnSansRapport); }
    void endProgram() override { ++programEnds; }
    void unloadMainWindow() override { ++unloads; }

    int programEnds = 0;
    int unloads = 0;

private:
    transfer::Transfer &m_transfer;
};

// Builds a demo store, a folder for the server to serve and a listening server for each test, then
// drives one or more transfers through runTransfer. The client side uses the real application
// state, opened on the store through a drive map.
class WholeTransfer : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before CustomString below, which looks up the companion's file name among
        // these strings.
        transfertest::loadHiddenStrings();
        // Child processes inherit the environment, so this is cleared before the companion is
        // started; companionLog reads the log in the work folder.
        qunsetenv("TORNBELLE_COMPANION_LOG");
        ASSERT_TRUE(m_dir.isValid());
        m_storeRoot = m_dir.filePath(QStringLiteral("store"));
        m_programFolder = m_dir.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(m_programFolder));

        demostore::Options options;
        options.priceLists = 12;
        options.catalogues = 4;
        options.parts = 100;
        options.edition = 2;
        options.companionProgram = QStringLiteral(COMPANION_PATH);
        // The order counts: the store is built, then converted, and the server's folder is made
        // from the converted store.
        ASSERT_TRUE(demostore::build(m_storeRoot, options));
        ASSERT_TRUE(demostore::convert(m_storeRoot));
        ASSERT_TRUE(demostore::buildServerFolder(m_storeRoot, m_dir.filePath(QStringLiteral("served"))));
        const QString companion = resources::CustomString(resources::hsCompanion);
        ASSERT_TRUE(QFile::copy(QStringLiteral(COMPANION_PATH), qdqd(companion)));
        QFile(qdqd(companion)).setPermissions(QFile(QStringLiteral(COMPANION_PATH)).permissions());

        m_map.setDrive(QLatin1Char('C'), m_storeRoot);
        m_map.setCurrentDirectory(QStringLiteral("C:\\PRG\\"));
        // The state keeps plain pointers to fixture members. They and the folders are set before
        // OpenData, which works on the state; the prompter's texts explain a failure.
        m_state.prompter = &m_prompter;
        m_state.driveMap = &m_map;
        m_state.programRunner = &m_runner;
        m_state.gsDrive = QStringLiteral("C:");
        m_state.gvRepPrg = QStringLiteral("C:\\PRG\\");
        m_state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
        m_state.gvRepGL = QStringLiteral("C:\\QDGL\\");
        m_state.giInstal = 2;
        m_state.giLang = english;
        m_state.gvContact = QStringLiteral("Call the help desk.");
        ASSERT_TRUE(startup::OpenData(m_state)) << m_prompter.texts().join(u' ').toStdString();

        auto keys = transfer::makeUpdateKeyPair();
        ASSERT_TRUE(keys);
        m_keys = *keys;
        transferserver::ServerOptions serverOptions;
        serverOptions.root = m_dir.filePath(QStringLiteral("served"));
        // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
        // real number is known only after listen().
        serverOptions.port = 0;
        m_server = std::make_unique<transferserver::TransferServer>(serverOptions);
        // Updates are signed as they are served, so the file in the served folder stays unsigned
        // and can be compared with what the client keeps after stripping.
        m_server->setFileSource(transferserver::signingUpdates(
            [this](const QString &request) { return m_server->fileInFolder(request); }, m_keys.secretKey));
        ASSERT_TRUE(m_server->listen());
        m_host.port = m_server->port();
        m_trees.lists = qint32(m_state.grsPrixList->recordCount());
        // One row for each record of grsPrixList, in the same order; the position of a list in the
        // recordset is its row here.
        m_gaListes.assign(size_t(m_trees.lists), {});
        m_options.setCaptions(english);
    }

    // Runs after a fatal failure in SetUp too. The store is closed while the prompter, the drive
    // map and the temporary folder still exist.
    void TearDown() override { startup::CloseData(m_state); }

    // The host path of a file in the work folder, for reading it directly without the drive map.
    QString qdqd(const QString &name) const { return m_storeRoot + QStringLiteral("/QDQD/") + name; }
    QString served(const QString &name) const { return m_dir.filePath(QStringLiteral("served/") + name); }

    // Ticks the first activated list of grsPrixList's order; returns its code and description.
    std::pair<QString, QString> tickFirstActivatedList()
    {
        dbase::Recordset &lists = *m_state.grsPrixList;
        int position = 0;
        // The position moves with the record, so it stays the right row of m_gaListes. If the
        // first two lists are not activated and the third is, the code goes to row 2.
        for (lists.moveFirst(); !lists.eof(); lists.moveNext(), ++position) {
            if (lists.value(QStringLiteral("UTILISER")).toBool()) {
                const QString code = lists.value(QStringLiteral("FICHIER")).toString().trimmed();
                m_gaListes[size_t(position)][0] = code;
                return { code, lists.value(QStringLiteral("DESC")).toString() };
            }
        }
        // ASSERT cannot be used in a function that returns a value, so the failure is added by
        // hand and empty texts are returned.
        ADD_FAILURE() << "the demo store has no activated list";
        return {};
    }

    // Ticks the first activated catalogue; returns its code and description.
    std::pair<QString, QString> tickFirstActivatedCatalogue()
    {
        dbase::Recordset &catalogues = *m_state.grsCataList;
        for (catalogues.moveFirst(); !catalogues.eof(); catalogues.moveNext()) {
            if (catalogues.value(QStringLiteral("UTILISER")).toBool()) {
                const QString code = catalogues.value(QStringLiteral("FICHIER")).toString().trimmed();
                // Stored without blanks, as Trees::catalogueTicked trims the code it is asked
                // about.
                m_trees.ticked.insert(code);
                return { code, catalogues.value(QStringLiteral("DESC")).toString() };
            }
        }
        ADD_FAILURE() << "the demo store has no activated catalogue";
        return {};
    }

    // Presses the download button and runs the event loop until the update phase has ended, as the
    // program wires it: the initial files, then VerifMAJ and its steps.
    void runTransfer(const QString &updateKeySetting = QString())
    {
        // The transfer and its helpers last for one call, while the model, the options and the
        // state belong to the fixture. A test that runs two transfers therefore carries the latter
        // over from one to the next.
        transfer::Transfer transfer(m_model, m_host, m_prompter);
        transfer::TransferLink link(transfer);
        EndOfTransfer end(transfer);
        QEventLoop loop;
        bool ended = false;
        // The handler refers to locals of this function. With the loop as context object the
        // connection ends when the loop is destroyed, so it cannot run after they are gone.
        QObject::connect(&transfer, &transfer::Transfer::initialFilesComplete, &loop, [&]() {
            transfer::UpdatePhaseLinks links { link, m_trees, end, m_options, m_prompter,
                m_model.astrVersions, m_model.strLog, m_gaListes, m_state.gbClosing };
            transfer::UpdatePhaseData data = transfer::updatePhaseData(m_state, m_programFolder);
            data.giLang = english;
            data.updateKeySetting = updateKeySetting;
            // Stands in for starting the downloaded update: the program's path is noted and a
            // made-up process id reported, so the update step goes on as if the start had worked.
            data.startDetached = [this](const platform::Command &command) -> platform::Result<qint64> {
                started << command.program;
                return qint64(1);
            };
            transfer::UpdatePhase phase(links, std::move(data));
            phase.VerifMAJ();
            // Copied out because the counter belongs to a local object, while the tests look at it
            // after this function returns.
            programEnds = end.programEnds;
            ended = true;
            loop.quit();
        });
        // Without this a conversation that stalls would hang the test run. The timer only leaves
        // the loop; ended stays false and the assertion below reports it.
        QTimer::singleShot(transferLimitMs, &loop, &QEventLoop::quit);
        transfer.cmdOK_Click();
        loop.exec();
        // A fatal failure here leaves runTransfer but not the calling test, which goes on to its
        // own checks.
        ASSERT_TRUE(ended) << "the transfer did not end within the limit";
    }

    // Keeps the client's side of the transcript, without its three-character mark: "C: ENVOIUPDAT"
    // becomes "ENVOIUPDAT".
    QStringList clientMessages() const
    {
        QStringList sent;
        for (const QString &line : m_server->transcript())
            if (line.startsWith(QLatin1String("C: ")))
                sent << line.mid(3);
        return sent;
    }

    // Empty parts are skipped, so the newline at the end of the log does not count as a line. A
    // missing log gives an empty list.
    QStringList companionLog() const
    {
        return QString::fromLatin1(readAll(qdqd(QStringLiteral("COMPANION.LOG"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Declared first because the initialiser of m_host takes a path from it; members are built in
    // the order of declaration and destroyed in reverse.
    QTemporaryDir m_dir;
    QString m_storeRoot;
    QString m_programFolder;
    platform::DriveMap m_map;
    platform::ProgramRunner m_runner;
    RecordingPrompter m_prompter;
    startup::AppState m_state;
    transfer::UpdateKeyPair m_keys;
    std::unique_ptr<transferserver::TransferServer> m_server;
    WindowHost m_host { m_state, m_dir.filePath(QStringLiteral("program")) };
    transfer::TransferModel m_model;
    DownloadOptions m_options;
    Trees m_trees;
    // Column 0 of a row holds the code of a ticked list and is empty for one that is not ticked.
    std::vector<std::array<QString, 2>> m_gaListes;
    QStringList started;
    int programEnds = 0;
};

TEST_F(WholeTransfer, IndexListAndCatalogueArriveAndTheCompanionInstallsThem)
{
    const auto [listCode, listDesc] = tickFirstActivatedList();
    const auto [catalogueCode, catalogueDesc] = tickFirstActivatedCatalogue();
    m_options.setValue(DownloadOptions::indexArchive, 1);
    m_options.setValue(DownloadOptions::selectedLists, 1);
    // The answers are queued in the order in which the questions come up. Refusing the program
    // update first lets the run go on to the lists and catalogues.
    m_prompter.expect(Prompter::Answer::No); // the newer version of this program: not now
    m_prompter.expect(Prompter::Answer::Yes); // the ticked catalogue: fetch it

    runTransfer();

    // The conversation, in its order.
    const QStringList sent = clientMessages();
    // Each download is a pair, the announcement and then the same name after ENVOI. The kind fills
    // five characters, with blanks if need be, before the code: "LISTE", "CAT  ", "CATA ". The
    // catalogue takes two such pairs.
    const QStringList expected { QStringLiteral("QDINFQDNET"), QStringLiteral("ENVOIQDINF"),
        QStringLiteral("LISTE") + listCode, QStringLiteral("ENVOILISTE") + listCode,
        QStringLiteral("CAT  ") + catalogueCode, QStringLiteral("ENVOICAT  ") + catalogueCode,
        QStringLiteral("CATA ") + catalogueCode, QStringLiteral("ENVOICATA ") + catalogueCode };
    const qsizetype versions = sent.indexOf(QStringLiteral("VERSI2004.3.2"));
    ASSERT_GE(versions, 7) << sent.join(u'|').toStdString(); // after the three initial files
    // Compares exactly the eight messages after the version request, so an extra or missing
    // message among them shifts the rest and fails.
    EXPECT_EQ(sent.mid(versions + 1, expected.size()), expected) << sent.join(u'|').toStdString();
    // Two boxes for the two queued answers: no other question may have been asked on the way.
    EXPECT_EQ(m_prompter.boxes.size(), 2u) << m_prompter.texts().join(u'|').toStdString();

    // What the companion program was handed, and what it made of it.
    const QStringList log = companionLog();
    // One line for each installation, not for each file: the catalogue came in two downloads but
    // is installed once.
    ASSERT_EQ(log.size(), 3) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QLatin1String("\t8 2\tok: index archive installed (1 files)")));
    EXPECT_TRUE(log[1].contains(QStringLiteral("ok: price list %1 installed").arg(listCode)));
    EXPECT_TRUE(log[2].contains(QStringLiteral("ok: catalogue %1 installed").arg(catalogueCode)));
    // Byte for byte against the served files, so the companion's own "ok" is not taken as proof
    // that the right data was installed.
    EXPECT_EQ(readAll(qdqd(listCode + QStringLiteral(".DBF"))),
        readAll(served(QStringLiteral("lists/") + listCode)));
    EXPECT_EQ(readAll(qdqd(catalogueCode + QStringLiteral("_2.DBF"))),
        readAll(served(QStringLiteral("catalogues/%1.2").arg(catalogueCode))));
    EXPECT_TRUE(QFile::exists(m_storeRoot + QStringLiteral("/QDINFO/NOUVEAU.TXT")));

    // The options the steps did are unticked, and the report says what was done.
    EXPECT_FALSE(m_options.ticked(DownloadOptions::indexArchive));
    EXPECT_FALSE(m_options.ticked(DownloadOptions::selectedLists));
    ASSERT_EQ(m_host.reports.size(), 1);
    const QStringList lines = m_host.reports[0].split(QStringLiteral("\r\n"));
    // Fatal, because the first three lines are read by index below.
    ASSERT_GE(lines.size(), 3);
    // Only the end of the line is compared, which leaves open what the report writes ahead of the
    // text.
    EXPECT_TRUE(lines[0].endsWith(str(45))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("> ") + listDesc + QLatin1Char(' ') + str(52)))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("> ") + catalogueDesc + QLatin1Char(' ') + str(52)))
        << lines[2].toStdString();
    // The closing text is the last part after the split, so the report must not end with a line
    // break.
    EXPECT_EQ(lines.last(), str(68));

    // The window was locked for the transfer and given back before the report.
    EXPECT_EQ(m_host.calls,
        (QStringList { QStringLiteral("lock"), QStringLiteral("unlock"), QStringLiteral("enableChoices"),
            QStringLiteral("reload"), QStringLiteral("report") }));
    EXPECT_FALSE(m_model.transferRunning());
}

TEST_F(WholeTransfer, TheOfferedUpdateStartsOnlyWithThePublishersSignature)
{
    const QByteArray program = readAll(served(QStringLiteral("update/UPDATE.EXE")));
    // An empty array would mean that the served program could not be read, and the comparison
    // after stripping would say nothing.
    ASSERT_FALSE(program.isEmpty());
    const auto otherKeys = transfer::makeUpdateKeyPair();
    ASSERT_TRUE(otherKeys);
    struct Case
    {
        const char *name;
        QByteArray clientKey;
        bool starts;
    };
    const Case cases[] = {
        { "the publisher's key", m_keys.publicKey, true },
        { "another key", otherKeys->publicKey, false },
    };
    // Both cases share one store, server and model, so everything the checks read is cleared
    // before a run; otherwise the second case could pass or fail on what the first one left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_host.calls.clear();
        m_host.reports.clear();
        started.clear();
        m_prompter.boxes.clear();
        const QString updatePath = QDir(m_programFolder).filePath(QStringLiteral("UPDATE.EXE"));
        // The accepted update of the first case is still there. Left in place, it could be
        // mistaken for a rejected file that was not removed.
        QFile::remove(updatePath);
        m_prompter.expect(Prompter::Answer::Yes); // the newer version: install it

        // The client's key arrives as the text of the setting, in hexadecimal, and is parsed the
        // way a configured key is.
        runTransfer(QString::fromLatin1(c.clientKey.toHex()));

        // The update is downloaded in both cases, so what differs afterwards comes from the
        // signature check and not from the conversation.
        EXPECT_TRUE(clientMessages().contains(QStringLiteral("ENVOIUPDAT")));
        if (c.starts) {
            // Exactly one program was started, and by the path at which the checked file lies.
            EXPECT_EQ(started, QStringList { updatePath });
            EXPECT_EQ(readAll(updatePath), program); // the trailer is cut off
            // An update that starts ends the program, so no report is shown; one that is rejected
            // leaves the program running and is explained in the report.
            EXPECT_EQ(programEnds, 1);
            EXPECT_TRUE(m_host.reports.isEmpty());
        } else {
            EXPECT_TRUE(started.isEmpty());
            EXPECT_FALSE(QFile::exists(updatePath));
            EXPECT_EQ(programEnds, 0);
            ASSERT_EQ(m_host.reports.size(), 1);
            EXPECT_TRUE(m_host.reports[0].contains(str(54))) << m_host.reports[0].toStdString();
            EXPECT_FALSE(m_state.gbClosing);
        }
        EXPECT_EQ(m_host.calls.first(), QStringLiteral("lock"));
        EXPECT_TRUE(m_host.calls.contains(QStringLiteral("unlock")));
        // Otherwise the ENVOIUPDAT of this run would still satisfy the check in the next one.
        m_server->clearTranscript();
    }
}

} // namespace
