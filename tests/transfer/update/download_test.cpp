/*
 * Drives the update phase of a transfer through Download for single steps and VerifMAJ for the
 * whole sequence, with a fake on every side the phase talks to. The fixture writes small DBF
 * tables into a temporary folder, opens them as recordsets and hands them to a fresh phase
 * together with references to its own options, log, ticks and version table. A request goes to the
 * fake requester, a finished file to the recorded companion call, and the outcome into the log
 * text; the tests then compare these records. Failures travel by flag rather than by return value,
 * so the order in which flags are set and cleared is much of what is tested. Tables must be
 * written before a phase is made, because making one opens them.
 */
#include "transfer/download.h"

#include "dbase/connection.h"
#include "platform/drivemap.h"
#include "platform/programrunner.h"
#include "resources/hiddenstrings.h"
#include "startup/appstate.h"
#include "startup/modmain.h"
#include "transfer/downloadoptions.h"
#include "transfer/updatesignature.h"

#include "files.h"
#include "printers.h"
#include "scriptedprompter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using dbase::FieldInfo;
using dbase::Value;
using platform::Prompter;
using transfer::DownloadOptions;
using transfer::FileRequest;

namespace {

// Passed to the phase as gvContact; the group code test checks that an error box ends with it.
const QString contact = QStringLiteral("Call the help desk.");
// Returned by the injected timeText, so that log lines can be compared as whole strings, for
// example "12:00:00> Axles successful".
const QString T = QStringLiteral("12:00:00");

// The conversation as the update steps see it: every request is recorded; a request fails when the
// test says so (the receiver's refusal or size mismatch sets blnEchec), a stop can be pressed while
// one waits, and the update program is delivered into the program folder as the server sent it.
class FakeRequester final : public transfer::FileRequester
{
public:
    // Keeps a reference to the version table, so the table must be constructed before the
    // requester and outlive it.
    explicit FakeRequester(transfer::VersionTable &versions)
        : m_versions(versions)
    {
    }

    // Success is returned even for a file that failed, because a failed file is reported through
    // blnEchec; an error result stands for a request that could not be sent. The fake does not
    // clear blnEchec here, so a phase that forgot to clear it before the next request would see
    // the old failure again.
    platform::Result<void> requestFile(const FileRequest &request) override
    {
        requests.push_back(request);
        // Leaves before any flag is touched. When a test then finds blnEchec set, it was the
        // phase's own error handling that set it.
        if (unsent.count(request.message))
            return platform::makeError(platform::Error::Code::Failed, QStringLiteral("not connected"));
        // A stop raises both flags: the file did not arrive, and the steps that follow must see
        // the cancel. A plain failure raises blnEchec alone, which lets a loop over lists go on.
        if (stopAt == request.message) {
            m_echec = true;
            m_cancel = true;
        }
        if (failing.count(request.message))
            m_echec = true;
        // Written even when the request is marked as failing, since a file cut short does reach
        // the disk before the receiver notices its size.
        if (request.strRequete == QLatin1String("UPDATE") && updateBytes)
            testsupport::writeFile(updatePath, *updateBytes);
        // A file that failed is not filed, so the companion program would find nothing new for it.
        if (deliver && !m_echec)
            deliver(request);
        return {};
    }
    // Fills column 0, the server's side of the table, in the row order catalogue program,
    // accounting program, running program. Column 1 is for the installed versions and is left
    // alone. Without serverVersions the exchange counts as failed: blnEchec is set and the table
    // keeps what it held.
    platform::Result<void> requestVersions(const QString &runningVersion) override
    {
        sentVersion = runningVersion;
        if (serverVersions) {
            for (int row = 0; row < 3; ++row)
                m_versions[size_t(row)][0] = (*serverVersions)[size_t(row)];
        } else {
            m_echec = true;
        }
        return {};
    }
    bool blnEchec() const override { return m_echec; }
    void setBlnEchec(bool failed) override { m_echec = failed; }
    bool blnCancel() const override { return m_cancel; }
    void setBlnCancel(bool cancel) override { m_cancel = cancel; }
    void endRequest() override { ++ends; }
    void showItem(const QString &text) override { items << text; }

    // A fresh conversation for the next case; the update program's place stays.
    void reset()
    {
        // The deliver function and the version table are kept as well. The expected answers in the
        // prompter, the log and the companion record belong to the fixture, so a loop over cases
        // clears those itself.
        requests.clear();
        failing.clear();
        unsent.clear();
        stopAt.clear();
        serverVersions.reset();
        updateBytes.reset();
        sentVersion.clear();
        items.clear();
        ends = 0;
        m_echec = m_cancel = false;
    }

    // The message text of each request in the order sent, which is what most tests compare; the
    // other fields are checked on single requests.
    QStringList messages() const
    {
        QStringList sent;
        for (const FileRequest &r : requests)
            sent << r.message;
        return sent;
    }

    std::vector<FileRequest> requests;
    // Both hold whole message texts such as "LISTEB20". A message in failing is sent and then sets
    // blnEchec; one in unsent makes requestFile return an error.
    std::set<QString> failing, unsent;
    QString stopAt;
    std::optional<std::array<QString, 3>> serverVersions;
    std::optional<QByteArray> updateBytes;
    QString updatePath;
    std::function<void(const FileRequest &)> deliver; // writes what the receiver would file
    QString sentVersion;
    QStringList items;
    int ends = 0;

private:
    transfer::VersionTable &m_versions;
    bool m_echec = false;
    bool m_cancel = false;
};

// The tree of lists and catalogues reduced to a count and a map from catalogue code to its tick.
class FakeTrees final : public transfer::TreeSelection
{
public:
    qint32 glListCount() const override { return lists; }
    // Counts ticked entries whether or not the catalogue is activated in the table. The question
    // to the clerk shows this number: with 7 ticked and 12 unticked it reads "Number of catalogues
    // to update: 1".
    qint32 lngCatChecked() const override
    {
        qint32 count = 0;
        for (const auto &[code, ticked] : catalogues)
            count += ticked ? 1 : 0;
        return count;
    }
    // Tells an unticked catalogue (false) from one the tree does not show (nullopt). The phase
    // skips the first and treats the second as an error of the step.
    std::optional<bool> catalogueTicked(const QString &code) const override
    {
        const auto found = catalogues.find(code);
        if (found == catalogues.end())
            return std::nullopt;
        return found->second;
    }

    qint32 lists = 0;
    std::map<QString, bool> catalogues;
};

// Records how the phase ends a transfer or the program. Its calls return, unlike a real end of the
// program, so a test can also see whether the phase goes on to do something afterwards.
class FakeHost final : public transfer::UpdatePhaseHost
{
public:
    void Deconnecte(bool blnSansRapport) override { ends.push_back(blnSansRapport); }
    void endProgram() override { ++programEnds; }
    void unloadMainWindow() override { ++unloads; }

    // One entry per Deconnecte call holding its argument: false ends with the report, true
    // without. The sequence true, false thus means a silent end followed by a second one that
    // shows the report.
    std::vector<bool> ends;
    int programEnds = 0;
    int unloads = 0;
};

// One row of PRIXLIST. The defaults give a list a group code, so a case names the last two members
// only when it is about that code; a null codegro is written as an empty field value.
struct PriceList
{
    const char *fichier, *desc;
    bool utiliser;
    const char *codegro = "GRP";
    bool pasObliger = false;
};

// One row of CATALIST; utiliser marks it as activated, which is separate from its tick in the
// tree.
struct Catalogue
{
    const char *fichier, *desc;
    bool utiliser;
};

// Holds the tables, the fakes and the state the phase writes to. That state lives here rather than
// in the phase, so options, ticks and log carry over from one phase to the next within a test and
// have to be reset by hand between cases. The phases made here refer back to the fixture and must
// not outlive it.
class UpdateSteps : public testing::Test
{
protected:
    void SetUp() override
    {
        resources::loadCustomIndex();
        resources::loadCustomData();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("QDQD")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("PRG")));
        m_requester.updatePath = m_dir.filePath(QStringLiteral("program/UPDATE.EXE"));
        m_options.setCaptions(2000);
        // Table order differs from description order, so a list's number differs from its place.
        writeLists({ { "C30", "Cranks", true }, { "A10", "Axles", true }, { "B20", "Bolts", true } });
        // Here too the two orders differ: Axle parts (12) comes first by description but is row 2
        // of the table.
        writeCatalogues({ { "7", "Brakes", true }, { "12", "Axle parts", true } });
        writeParameters("DXN-P", "VXM-P");
        writeInstalledVersions("5.2", "2.1");
    }

    QString prg(const char *name) const
    {
        return m_dir.filePath(QStringLiteral("PRG/") + QString::fromLatin1(name));
    }
    QString qdqd(const char *name) const
    {
        return m_dir.filePath(QStringLiteral("QDQD/") + QString::fromLatin1(name));
    }

    // Writes the rows in the order given, and that order sets the number, counted from 1, that the
    // companion program gets. It also blanks m_gaListes to one row more than there are lists, so
    // ticks and flags must be set after this call or they are lost.
    void writeLists(const std::vector<PriceList> &lists)
    {
        std::vector<std::vector<Value>> rows;
        for (const PriceList &l : lists)
            rows.push_back(
                { Value(l.utiliser), Value(l.desc), Value(l.fichier), l.codegro ? Value(l.codegro) : Value(),
                    Value(l.pasObliger), Value(QDate(2026, 12, 1)), Value() });
        // DATEEFF is filled and DATESTK left empty, the state of a list not yet installed. The
        // test with the real companion program later finds the DATEEFF date in DATESTK.
        testsupport::writeTable(qdqd("PRIXLIST.DBF"),
            { { QStringLiteral("UTILISER"), 'L', 1, 0 }, { QStringLiteral("DESC"), 'C', 40, 0 },
                { QStringLiteral("FICHIER"), 'C', 8, 0 }, { QStringLiteral("CODEGRO"), 'C', 4, 0 },
                { QStringLiteral("PASOBLIGER"), 'L', 1, 0 }, { QStringLiteral("DATEEFF"), 'D', 8, 0 },
                { QStringLiteral("DATESTK"), 'D', 8, 0 } },
            rows);
        m_trees.lists = int(lists.size());
        m_gaListes.assign(lists.size() + 1, {});
    }
    // Touches the table and not the tree: a test that wants catalogues fetched must also fill
    // m_trees.catalogues with the same codes.
    void writeCatalogues(const std::vector<Catalogue> &catalogues)
    {
        std::vector<std::vector<Value>> rows;
        for (const Catalogue &c : catalogues)
            rows.push_back(
                { Value(c.fichier), Value(c.desc), Value(c.utiliser), Value(QDate(2026, 12, 1)), Value() });
        testsupport::writeTable(qdqd("CATALIST.DBF"),
            { { QStringLiteral("FICHIER"), 'C', 3, 0 }, { QStringLiteral("DESC"), 'C', 40, 0 },
                { QStringLiteral("UTILISER"), 'L', 1, 0 }, { QStringLiteral("DATEEFF"), 'D', 8, 0 },
                { QStringLiteral("DATESTK"), 'D', 8, 0 } },
            rows);
    }
    // Writes a single row with the fields P_1 to P_8, of which P_2 names the catalogue program's
    // file and P_3 the accounting program's; the others stay empty. The step appends the name to
    // its request code. Passing "" gives a parameter that is present but empty, which the phase
    // treats differently from a missing table.
    void writeParameters(const char *catalogueProgram, const char *accountingProgram)
    {
        std::vector<FieldInfo> fields;
        std::vector<Value> row;
        for (int n = 1; n <= 8; ++n) {
            fields.push_back({ QStringLiteral("P_%1").arg(n), 'C', 10, 0 });
            row.push_back(n == 2 ? Value(catalogueProgram) : n == 3 ? Value(accountingProgram) : Value());
        }
        testsupport::writeTable(prg("QDAPPEL.DBF"), fields, { row });
    }
    // The table has no column that says which program a row belongs to, so the order counts:
    // catalogue program first, accounting program second.
    void writeInstalledVersions(const char *catalogueProgram, const char *accountingProgram)
    {
        testsupport::writeTable(prg("QDVERS.DBF"), { { QStringLiteral("QDVERSION"), 'C', 10, 0 } },
            { { Value(catalogueProgram) }, { Value(accountingProgram) } });
    }

    // The data as the start routine opens it.
    void openData()
    {
        // Opens the two folders as connections of their own. Failures are reported with EXPECT,
        // which does not stop the test.
        auto listes = dbase::Connection::open(m_dir.filePath(QStringLiteral("QDQD")));
        auto programs = dbase::Connection::open(m_dir.filePath(QStringLiteral("PRG")));
        EXPECT_TRUE(listes.ok() && programs.ok());
        m_gcnListes = std::move(*listes);
        m_gcnPrg = std::move(*programs);
        // A query that fails is reported with its text and yields a null recordset.
        const auto open = [this](const char *query) {
            auto rs = m_gcnListes->openRecordset(QString::fromLatin1(query));
            EXPECT_TRUE(rs.ok()) << query;
            return rs ? std::move(*rs) : nullptr;
        };
        // Lists and catalogues are opened twice: sorted by description for the order of fetching,
        // and unsorted for the place in the table. Axles comes first in the sorted one and is row
        // 2 in the other, hence the companion call "5 2" for the first list fetched.
        m_grsPrixList = open("SELECT * FROM PRIXLIST ORDER BY [DESC]");
        m_grsPrixCodes = open("SELECT FICHIER, CODEGRO FROM PRIXLIST");
        m_grsCataList = open("SELECT * FROM CATALIST ORDER BY [DESC]");
        m_grsCataFichiers = open("SELECT FICHIER FROM CATALIST");
    }

    // The data opened, its recordsets and the connection to \\PRG\\ handed to the phase.
    transfer::UpdatePhaseData openedData()
    {
        // Opens everything anew and replaces what the fixture held, while the phase gets plain
        // pointers to it. A phase made earlier is left with pointers to objects that are gone, so
        // do not keep one across a second call.
        openData();
        transfer::UpdatePhaseData data;
        data.grsPrixList = m_grsPrixList.get();
        data.grsPrixCodes = m_grsPrixCodes.get();
        data.grsCataList = m_grsCataList.get();
        data.grsCataFichiers = m_grsCataFichiers.get();
        data.gcnPrg = m_gcnPrg.get();
        return data;
    }

    // The update phase over the data, with the fakes.
    std::unique_ptr<transfer::UpdatePhase> phase()
    {
        // The opened data plus settings and recorders in place of real processes. Settings are
        // read from the members at this moment, so a test sets m_clearSel, m_updateMode or
        // m_keySetting before calling this.
        transfer::UpdatePhaseData data = openedData();
        data.gbUpdateMode = m_updateMode;
        data.giInstal = 1;
        data.giClearSel = m_clearSel;
        data.giLang = 2000;
        data.gvContact = contact;
        data.ShellWait = [this](startup::CompanionMode companionMode, qint16 number) {
            // Recorded as the mode's number, as the companion program's command line has it.
            const QString mode = QString::number(int(companionMode));
            // Recorded as mode, space, number. The modes seen in the tests are 5 for a price list,
            // 6 for the catalogue program, 7 for the accounting program, 8 for the index and 9 for
            // a catalogue. The number is the table row for lists and catalogues and 0 for the
            // rest.
            m_companion.push_back(mode + QLatin1Char(' ') + QString::number(number));
            // A result of -1 means the program did not run and makes the step unsuccessful; 4242
            // merely stands for some process. The failure is chosen by mode alone, so it hits
            // every list of a run.
            return m_companionFails.count(mode) ? qint64(-1) : qint64(4242);
        };
        // The same path the fake requester writes to, so the phase checks and starts exactly the
        // bytes a test delivered.
        data.updateProgramPath = m_requester.updatePath;
        data.updateKeySetting = m_keySetting;
        // Notes the program and reports a process number without starting anything, so the
        // delivered update script is not run.
        data.startDetached = [this](const platform::Command &command) -> platform::Result<qint64> {
            m_started.push_back(command.program);
            return qint64(99);
        };
        data.timeText = [] { return T; };
        return std::make_unique<transfer::UpdatePhase>(links(), std::move(data));
    }

    // Separate from phase() so that a test can combine the fixture's fakes with data of its own,
    // as the update mode and companion program tests do. The values must follow the member order
    // of UpdatePhaseLinks.
    transfer::UpdatePhaseLinks links()
    {
        return { m_requester, m_trees, m_host, m_options, m_prompter, m_versions, m_strLog, m_gaListes,
            m_gbClosing };
    }

    QStringList logLines() const
    {
        // Splitting text whose lines all end in CR LF leaves one empty part at the end: two lines
        // give three parts, and an empty log gives one part and so no lines. Removing that part
        // without the check would hide a last line that lacks its ending.
        QStringList lines = m_strLog.split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
        lines.removeLast();
        return lines;
    }

    // Declared first and so destroyed last: the recordsets and connections below are gone before
    // the folder is deleted.
    QTemporaryDir m_dir;
    // Must stay above m_requester, which is initialised with a reference to it.
    transfer::VersionTable m_versions;
    FakeRequester m_requester { m_versions };
    FakeTrees m_trees;
    FakeHost m_host;
    DownloadOptions m_options;
    testsupport::ScriptedPrompter m_prompter;
    QString m_strLog;
    // One row per list in description order. Column 0 holds the list's file code when the clerk
    // ticked it, such as "A10"; column 1 holds "1" when the list is flagged for an update. The two
    // are independent, and the bits of the LST code choose which one counts.
    std::vector<std::array<QString, 2>> m_gaListes;
    bool m_gbClosing = false;
    bool m_updateMode = false;
    bool m_clearSel = false;
    QString m_keySetting;
    QStringList m_companion;
    // Mode numbers without the list number: "5" makes the companion program fail for price lists.
    std::set<QString> m_companionFails;
    QStringList m_started;

    // The connections are declared before the recordsets so that, on destruction, the recordsets
    // go first.
    std::unique_ptr<dbase::Connection> m_gcnListes, m_gcnPrg;
    std::unique_ptr<dbase::Recordset> m_grsPrixList, m_grsPrixCodes, m_grsCataList, m_grsCataFichiers;
};

// The digit after LST is a sum of bits: 1 takes lists flagged in column 1, 2 those ticked in
// column 0, 4 those found by the search text. A list must also be activated, and one that matches
// twice is fetched once.
TEST_F(UpdateSteps, ListMaskTakesTheListsOfItsBits)
{
    // Description order: Axles (A10, table row 2), Bolts (B20, row 3), Cranks (C30, row 1).
    struct Case
    {
        const char *why;
        int mask;
        std::vector<PriceList> lists;
        std::vector<std::array<const char *, 2>> selection; // gaListes rows in description order
        const char *search;
        bool clearSel;
        QStringList requested; // in order
        QStringList companion;
        std::vector<const char *> ticksAfter; // column 0 afterwards
    };
    const std::vector<PriceList> three
        = { { "C30", "Cranks", true }, { "A10", "Axles", true }, { "B20", "Bolts", true } };
    // In the first bit 4 case "  Parts " is trimmed to "Parts", which all three descriptions
    // contain; Bolt Parts is not activated, so A10 and C30 remain, sent in description order with
    // the table rows 2 and 1. Clearing the selection acts on column 0 and needs bit 2: the case
    // with bit 1 alone keeps A10 and B20 ticked.
    const Case cases[] = {
        { "bit 1: the two lists flagged for an update, in description order, numbered in table order", 1,
            three, { { "", "1" }, { "", "" }, { "", "1" } }, "", false, { "LISTEA10", "LISTEC30" },
            { "5 2", "5 1" }, { "", "", "" } },
        { "bit 2: a ticked list that is not activated is not fetched", 2,
            { { "C30", "Cranks", true }, { "A10", "Axles", false }, { "B20", "Bolts", true } },
            { { "A10", "" }, { "B20", "" }, { "", "" } }, "", false, { "LISTEB20" }, { "5 3" },
            { "A10", "B20", "" } },
        { "bit 2 with the selection cleared: every tick goes, taken or not", 2,
            { { "C30", "Cranks", true }, { "A10", "Axles", false }, { "B20", "Bolts", true } },
            { { "A10", "" }, { "B20", "" }, { "C30", "1" } }, "", true, { "LISTEB20", "LISTEC30" },
            { "5 3", "5 1" }, { "", "", "" } },
        { "bit 1 with the selection cleared: the ticks stay", 1, three,
            { { "A10", "1" }, { "B20", "" }, { "", "" } }, "", true, { "LISTEA10" }, { "5 2" },
            { "A10", "B20", "" } },
        { "bit 4: the activated lists whose description holds the trimmed text", 4,
            { { "C30", "Crank Parts", true }, { "A10", "Axle Parts", true }, { "B20", "Bolt Parts", false } },
            { { "", "" }, { "", "" }, { "", "" } }, "  Parts ", false, { "LISTEA10", "LISTEC30" },
            { "5 2", "5 1" }, { "", "", "" } },
        { "bit 4 is case-sensitive: ABC does not find Abc Parts", 4,
            { { "C30", "Abc Parts", true }, { "A10", "Axles", true }, { "B20", "Bolts", true } },
            { { "", "" }, { "", "" }, { "", "" } }, "ABC", false, {}, {}, { "", "", "" } },
        { "bit 4 with an empty text takes nothing", 4, three, { { "", "" }, { "", "" }, { "", "" } }, "   ",
            false, {}, {}, { "", "" } },
        { "bits 1 and 2: a list flagged and ticked is fetched once", 3, three,
            { { "A10", "1" }, { "", "" }, { "C30", "" } }, "", false, { "LISTEA10", "LISTEC30" },
            { "5 2", "5 1" }, { "A10", "", "C30" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Comes before the selection is filled in, because it blanks m_gaListes.
        writeLists(c.lists);
        m_clearSel = c.clearSel;
        for (size_t i = 0; i < c.selection.size(); ++i)
            m_gaListes[i]
                = { QString::fromLatin1(c.selection[i][0]), QString::fromLatin1(c.selection[i][1]) };
        m_options.setSearchText(QString::fromLatin1(c.search));
        m_requester.requests.clear();
        m_companion.clear();
        m_strLog.clear();

        // No catalogue is ticked in the tree here, so no answer to the catalogue question is
        // queued.
        phase()->Download(QStringLiteral("LST") + QString::number(c.mask));
        EXPECT_EQ(m_requester.messages(), c.requested);
        EXPECT_EQ(m_companion, c.companion);
        EXPECT_EQ(logLines().size(), c.requested.size());
        // Goes by the length of ticksAfter, so a case may leave later rows unchecked, as the empty
        // search text does with its two entries.
        for (size_t i = 0; i < c.ticksAfter.size(); ++i)
            EXPECT_EQ(m_gaListes[i][0], QString::fromLatin1(c.ticksAfter[i])) << i;
    }
}

TEST_F(UpdateSteps, EachListReportsItsOutcomeAndTheOptionsAreUnticked)
{
    // Flags the three lists, so that Bolts fails between two that succeed. Cranks can be
    // successful after it only if the phase clears blnEchec between lists.
    m_gaListes[0][1] = m_gaListes[1][1] = m_gaListes[2][1] = QStringLiteral("1");
    m_requester.failing = { QStringLiteral("LISTEB20") };
    m_options.setValue(DownloadOptions::listsToUpdate, 1);
    phase()->Download(QStringLiteral("LST1"));

    EXPECT_EQ(logLines(),
        QStringList({ T + QStringLiteral("> Axles successful"), T + QStringLiteral("> Bolts unsuccessful"),
            T + QStringLiteral("> Cranks successful") }));
    // The failed list's companion program is not run; the loop goes on.
    EXPECT_EQ(m_companion, QStringList({ QStringLiteral("5 2"), QStringLiteral("5 1") }));
    EXPECT_EQ(m_requester.requests[0],
        (FileRequest {
            QStringLiteral("LISTE"), QStringLiteral("LISTEA10"), QStringLiteral("A10"), QString() }));
    EXPECT_EQ(m_requester.items,
        QStringList({ QStringLiteral("Axles"), QStringLiteral("Bolts"), QStringLiteral("Cranks") }));
    EXPECT_FALSE(m_options.ticked(DownloadOptions::listsToUpdate));
    EXPECT_TRUE(m_options.enabled(DownloadOptions::indexArchive));
    EXPECT_FALSE(m_requester.blnEchec());

    // A companion program that did not run fails its list, too.
    m_strLog.clear();
    // The flags in column 1 survived the first run, so the same three lists are taken again. Axles
    // and Cranks now fail through the companion program, Bolts still through its file.
    m_companionFails = { QStringLiteral("5") };
    phase()->Download(QStringLiteral("LST1"));
    EXPECT_EQ(logLines().filter(QStringLiteral("unsuccessful")).size(), 3);
}

// A stop differs from a failed list: the loop ends after the list being fetched, which is still
// logged as unsuccessful. The catalogue question is answered with Yes, yet no catalogue is
// requested, because the cancel flag holds for the catalogues too.
TEST_F(UpdateSteps, StopDuringTheFirstListEndsTheLoopAfterTheQuestion)
{
    m_gaListes[0][1] = m_gaListes[1][1] = m_gaListes[2][1] = QStringLiteral("1");
    m_trees.catalogues = { { QStringLiteral("7"), true }, { QStringLiteral("12"), false } };
    m_requester.stopAt = QStringLiteral("LISTEA10");
    m_prompter.expectMessage(Prompter::Answer::Yes);
    phase()->Download(QStringLiteral("LST1"));

    ASSERT_EQ(m_prompter.asked().size(), 1u);
    EXPECT_EQ(m_prompter.asked()[0].text,
        QStringLiteral("Number of catalogues to update: 1\nDo you want to download them now?"));
    EXPECT_EQ(m_requester.messages(), QStringList({ QStringLiteral("LISTEA10") }));
    EXPECT_EQ(logLines(), QStringList({ T + QStringLiteral("> Axles unsuccessful") }));
    EXPECT_TRUE(m_companion.isEmpty());
}

// The code is looked at after the file has arrived and before the companion program runs: in the
// abandoned case LISTEA10 has been requested but no companion call is recorded.
TEST_F(UpdateSteps, GroupCodeTestAbandonsTheStepForAListWithoutOne)
{
    struct Case
    {
        const char *why;
        const char *codegro;
        bool pasObliger;
        bool abandoned;
    };
    const Case cases[] = {
        { "no group code, not optional: abandoned as by an error", nullptr, false, true },
        { "no group code, optional", nullptr, true, false },
        { "a group code", "GRP", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        writeLists({ { "C30", "Cranks", true }, { "A10", "Axles", true, c.codegro, c.pasObliger },
            { "B20", "Bolts", true } });
        m_gaListes[0][1] = m_gaListes[1][1] = QStringLiteral("1");
        m_options.setValue(DownloadOptions::listsToUpdate, 1);
        // The requester's blnEchec is deliberately not reset here. The abandoned case leaves it
        // set, so the next case succeeds only because the phase clears it itself.
        m_requester.requests.clear();
        m_companion.clear();
        m_prompter.clear();
        if (c.abandoned)
            m_prompter.expectMessage(Prompter::Answer::Ok);

        phase()->Download(QStringLiteral("LST1"));
        if (c.abandoned) {
            ASSERT_EQ(m_prompter.asked().size(), 1u);
            EXPECT_TRUE(m_prompter.asked()[0].text.startsWith(QStringLiteral("errDownload: 94\n")));
            EXPECT_TRUE(m_prompter.asked()[0].text.endsWith(contact));
            // The remaining lists are not fetched, the options stay as they were, blnEchec stays.
            EXPECT_EQ(m_requester.messages(), QStringList({ QStringLiteral("LISTEA10") }));
            EXPECT_TRUE(m_companion.isEmpty());
            EXPECT_TRUE(m_options.ticked(DownloadOptions::listsToUpdate));
            EXPECT_TRUE(m_requester.blnEchec());
        } else {
            EXPECT_EQ(m_companion, QStringList({ QStringLiteral("5 2"), QStringLiteral("5 3") }));
            EXPECT_FALSE(m_options.ticked(DownloadOptions::listsToUpdate));
        }
    }
}

// A catalogue comes in two parts, requested as "CAT  12" and "CATA 12"; the request name is padded
// to five characters so that the code starts at the same place. The companion program runs once,
// after both parts. Unlike a failed list, a failed catalogue ends its loop, and its line names the
// code instead of the description.
TEST_F(UpdateSteps, CataloguesAfterTheListsWithTheClerksConsent)
{
    // Description order: Axle parts (12, table row 2), Brakes (7, row 1).
    struct Case
    {
        const char *why;
        Prompter::Answer answer;
        std::set<QString> failing;
        QString stopAt;
        QStringList requested;
        QStringList companion;
        QStringList lines;
    };
    const Case cases[] = {
        { "both fetched in description order, numbered in table order", Prompter::Answer::Yes, {}, QString(),
            { "CAT  12", "CATA 12", "CAT  7", "CATA 7" }, { "9 2", "9 1" },
            { T + "> Axle parts successful", T + "> Brakes successful" } },
        { "the clerk says no", Prompter::Answer::No, {}, QString(), {}, {}, {} },
        { "the first fails on its first part: the second is not fetched", Prompter::Answer::Yes,
            { "CAT  12" }, QString(), { "CAT  12" }, {}, { T + "> Catalogue 12 unsuccessful" } },
        { "the first's second part fails: the loop ends", Prompter::Answer::Yes, { "CATA 12" }, QString(),
            { "CAT  12", "CATA 12" }, {}, { T + "> Catalogue 12 unsuccessful" } },
        { "a stop during the first part: no line", Prompter::Answer::Yes, {}, QStringLiteral("CAT  12"),
            { "CAT  12" }, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        m_trees.catalogues = { { QStringLiteral("7"), true }, { QStringLiteral("12"), true } };
        // Needed before each case, since a failure or stop left from the one before would change
        // its outcome.
        m_requester.reset();
        m_requester.failing = c.failing;
        m_requester.stopAt = c.stopAt;
        m_prompter.clear();
        m_prompter.expectMessage(c.answer);
        m_companion.clear();
        m_strLog.clear();

        // No list is flagged, so LST1 goes straight to the catalogues and the requests hold
        // nothing else.
        phase()->Download(QStringLiteral("LST1"));
        EXPECT_EQ(m_prompter.asked().size(), 1u);
        EXPECT_EQ(m_requester.messages(), c.requested);
        EXPECT_EQ(m_companion, c.companion);
        EXPECT_EQ(logLines(), c.lines);
    }
    // The two parts name the catalogue for their acknowledgements.
    EXPECT_EQ(m_requester.requests[0].strRequete, QStringLiteral("CAT"));
    EXPECT_EQ(m_requester.requests[0].strCatalogue, QStringLiteral("12"));
}

TEST_F(UpdateSteps, OnlyTickedActivatedCataloguesAreFetched)
{
    // Each catalogue covers one combination: 7 is activated but not ticked, 12 is ticked but not
    // activated, 3 is both. Only 3 is fetched, and as row 3 of the table it gives the companion
    // call "9 3".
    writeCatalogues({ { "7", "Brakes", true }, { "12", "Axle parts", false }, { "3", "Clutches", true } });
    m_trees.catalogues
        = { { QStringLiteral("7"), false }, { QStringLiteral("12"), true }, { QStringLiteral("3"), true } };
    m_prompter.expectMessage(Prompter::Answer::Yes);
    phase()->Download(QStringLiteral("LST2"));
    EXPECT_EQ(m_requester.messages(), QStringList({ QStringLiteral("CAT  3"), QStringLiteral("CATA 3") }));
    EXPECT_EQ(m_companion, QStringList({ QStringLiteral("9 3") }));

    // An activated catalogue the tree does not show is an error of the step.
    m_trees.catalogues.erase(QStringLiteral("3"));
    m_prompter.expectMessage(Prompter::Answer::Yes);
    m_prompter.expectMessage(Prompter::Answer::Ok);
    phase()->Download(QStringLiteral("LST2"));
    EXPECT_TRUE(m_prompter.texts().last().startsWith(QStringLiteral("errDownload: 35601\n")));
}

// The option is unticked only after both the file and the companion program succeeded, so the
// clerk can try again without choosing it anew. The program steps behave differently and untick
// theirs after a failure as well.
TEST_F(UpdateSteps, IndexArchiveKeepsItsOptionTickedWhenItFails)
{
    struct Case
    {
        const char *why;
        bool fileFails, companionFails;
        const char *line;
        bool stillTicked;
    };
    const Case cases[] = {
        { "done", false, false, ": Index update successful", false },
        { "the file failed", true, false, ": Index update unsuccessful", true },
        { "the companion program did not run", false, true, ": Index update unsuccessful", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        m_requester.reset();
        if (c.fileFails)
            m_requester.failing = { QStringLiteral("QDINFQDNET") };
        m_companionFails.clear();
        if (c.companionFails)
            m_companionFails = { QStringLiteral("8") };
        m_options.setValue(DownloadOptions::indexArchive, 1);
        m_strLog.clear();
        m_companion.clear();

        phase()->Download(QStringLiteral("REP"));
        EXPECT_EQ(m_requester.requests.at(0),
            (FileRequest { QStringLiteral("QDINF"), QStringLiteral("QDINFQDNET"), QString(), QString() }));
        EXPECT_EQ(m_requester.items, QStringList({ QStringLiteral("Index") }));
        // The companion program is called only for a file that arrived. When it was called and
        // failed, the call is still in the record.
        EXPECT_EQ(m_companion, c.fileFails ? QStringList() : QStringList({ QStringLiteral("8 0") }));
        EXPECT_EQ(logLines(), QStringList({ T + QString::fromLatin1(c.line) }));
        EXPECT_EQ(m_options.ticked(DownloadOptions::indexArchive), c.stillTicked);
        // The step clears its own failure, so the steps after it do not start with blnEchec set.
        EXPECT_FALSE(m_requester.blnEchec());
        // One endRequest per step, after success and failure alike.
        EXPECT_EQ(m_requester.ends, 1);
    }
}

// The request is the code from the hidden string table followed by the parameter from QDAPPEL, so
// the message ends in DXN-P or VXM-P. Success of the catalogue program has a test of its own
// because it also reads the version table again.
TEST_F(UpdateSteps, StoreProgramUpdates)
{
    const QString dexal = resources::CustomString(resources::hsReqCatProgram);
    const QString velmo = resources::CustomString(resources::hsReqAccountingUpdate);
    // Checks that the string table was loaded before expected requests are built from it.
    ASSERT_FALSE(dexal.isEmpty());
    struct Case
    {
        const char *why;
        const char *code;
        int option;
        bool fileFails;
        QString request;
        const char *companion;
        const char *line;
    };
    const Case cases[] = {
        { "catalogue program fails", "DXN", 4, true, dexal + "DXN-P", nullptr,
            ": Dexalon update unsuccessful" },
        { "accounting program fails", "VXM", 5, true, velmo + "VXM-P", nullptr,
            ": Brisquelton update unsuccessful" },
        { "accounting program done", "VXM", 5, false, velmo + "VXM-P", "7 0",
            ": Brisquelton update successful" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        m_requester.reset();
        if (c.fileFails)
            m_requester.failing = { c.request };
        m_options.setValue(c.option, 1);
        m_strLog.clear();
        m_companion.clear();

        phase()->Download(QString::fromLatin1(c.code));
        ASSERT_EQ(m_requester.requests.size(), 1u);
        EXPECT_EQ(m_requester.requests[0].message, c.request);
        EXPECT_EQ(m_requester.requests[0].strRequete, c.option == 4 ? dexal : velmo);
        EXPECT_EQ(m_requester.requests[0].strFichier,
            c.option == 4 ? QStringLiteral("DXN-P") : QStringLiteral("VXM-P"));
        EXPECT_EQ(
            m_companion, c.companion ? QStringList({ QString::fromLatin1(c.companion) }) : QStringList());
        EXPECT_EQ(logLines(), QStringList({ T + QString::fromLatin1(c.line) }));
        EXPECT_FALSE(m_options.ticked(c.option)) << "unticked whatever the outcome";
    }
}

// Both captions start as "available" and both are rewritten from the installed versions, but only
// label 4 loses its bold type, because only that program was updated.
TEST_F(UpdateSteps, SuccessfulCatalogueProgramUpdateReadsBothVersionsAgain)
{
    m_options.setCaption(4, QStringLiteral("Dexalon 5.3 available"));
    m_options.setBold(4, true);
    m_options.setCaption(5, QStringLiteral("Brisquelton 2.2 available"));
    m_options.setBold(5, true);
    m_options.setValue(DownloadOptions::catalogueProgram, 1);
    // What the companion program installed.
    writeInstalledVersions("5.3", "2.1");

    phase()->Download(QStringLiteral("DXN"));
    EXPECT_EQ(m_companion, QStringList({ QStringLiteral("6 0") }));
    EXPECT_EQ(logLines(), QStringList({ T + QStringLiteral(": Dexalon update successful") }));
    EXPECT_FALSE(m_options.bold(4));
    EXPECT_TRUE(m_options.bold(5)) << "only its own label's weight";
    EXPECT_EQ(m_options.caption(4), QStringLiteral("Dexalon  5.3"));
    EXPECT_EQ(m_options.caption(5), QStringLiteral("Brisquelton 2.1"));
    EXPECT_EQ(m_versions[0][1], QStringLiteral("5.3"));
}

TEST_F(UpdateSteps, EmptyParameterOrStopSkipsAProgramStepSilently)
{
    // A parameter that is present but empty means the store does not have that program: no
    // request, no log line, no box, and the option stays ticked.
    writeParameters("", "");
    m_options.setValue(DownloadOptions::catalogueProgram, 1);
    phase()->Download(QStringLiteral("DXN"));
    phase()->Download(QStringLiteral("VXM"));
    EXPECT_TRUE(m_requester.requests.empty());
    EXPECT_TRUE(m_strLog.isEmpty());
    EXPECT_TRUE(m_options.ticked(DownloadOptions::catalogueProgram));
    EXPECT_EQ(m_requester.ends, 0) << "not even the common end";

    writeParameters("DXN-P", "VXM-P");
    // With the cancel flag set the step returns before its request, even though the parameter is
    // filled again.
    m_requester.setBlnCancel(true);
    phase()->Download(QStringLiteral("DXN"));
    EXPECT_TRUE(m_requester.requests.empty());

    // A parameter that is absent altogether is an error of the step.
    m_requester.setBlnCancel(false);
    // The folder still opens as a connection without this table; the error appears when the step
    // reads its parameter.
    QFile::remove(prg("QDAPPEL.DBF"));
    m_prompter.expectMessage(Prompter::Answer::Ok);
    phase()->Download(QStringLiteral("DXN"));
    EXPECT_TRUE(m_prompter.texts().value(0).startsWith(QStringLiteral("errDownload: ")));
    EXPECT_TRUE(m_requester.blnEchec());
}

// One phase serves both steps, and the requester is not reset between them. The second step
// succeeds only because it clears the blnEchec left by the first; otherwise it would take the old
// failure for its own.
TEST_F(UpdateSteps, AStepAfterAFailedOneWaitsForItsOwnFile)
{
    // The index request cannot be sent: its box, blnEchec set; the next step still fetches its file.
    m_requester.unsent = { QStringLiteral("QDINFQDNET") };
    m_options.setValue(DownloadOptions::indexArchive, 1);
    m_prompter.expectMessage(Prompter::Answer::Ok);
    auto update = phase();
    update->Download(QStringLiteral("REP"));
    EXPECT_TRUE(m_prompter.texts().value(0).startsWith(QStringLiteral("errDownload: 40006\n")));
    EXPECT_TRUE(m_requester.blnEchec());
    EXPECT_TRUE(m_options.ticked(DownloadOptions::indexArchive));

    update->Download(QStringLiteral("VXM"));
    EXPECT_EQ(m_companion, QStringList({ QStringLiteral("7 0") }));
    EXPECT_EQ(logLines(), QStringList({ T + QStringLiteral(": Brisquelton update successful") }));
}

TEST_F(UpdateSteps, UpdateModeRunsStepsWithoutData)
{
    // No recordset and no connection: update mode opens no data.
    transfer::UpdatePhaseData data;
    // ShellWait and timeText are still supplied, because the index step calls both after its file
    // has arrived. No table is read on the way.
    data.gbUpdateMode = true;
    data.giLang = 2000;
    data.ShellWait = [](startup::CompanionMode, qint16) { return qint64(1); };
    data.timeText = [] { return T; };
    transfer::UpdatePhase bare(links(), std::move(data));
    bare.Download(QStringLiteral("REP"));
    EXPECT_EQ(logLines(), QStringList({ T + QStringLiteral(": Index update successful") }));
    EXPECT_TRUE(m_prompter.asked().empty());
}

// Replaces the recorded companion call with the real program and follows the files from their
// arrival in PRG to their final names in QDQD. This shows that the number passed to the program
// picks the right table row.
TEST_F(UpdateSteps, CompanionProgramInstallsEachFileUnderItsOwnRow)
{
    // The companion program in the working directory, started by ShellWait as the program does.
    ASSERT_TRUE(QFile::copy(QStringLiteral(COMPANION_PATH), qdqd("QDCOMPAG.EXE")));
    platform::DriveMap drives;
    drives.setDrive(QLatin1Char('C'), m_dir.path());
    drives.setCurrentDirectory(QStringLiteral("C:\\PRG\\"));
    platform::ProgramRunner runner;
    startup::AppState state;
    state.driveMap = &drives;
    state.programRunner = &runner;
    state.prompter = &m_prompter;
    state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    state.giInstal = 1;

    // Every price list arrives under one and the same name, so the companion program has to take
    // it away before the next request overwrites it. The two parts of a catalogue have different
    // names and can wait for each other.
    const auto receivedAs = [](const FileRequest &r) {
        if (r.strRequete == QLatin1String("LISTE"))
            return resources::CustomString(resources::hsFilePriceList);
        return resources::CustomString(
            r.strRequete == QLatin1String("CAT") ? resources::hsFileCatalogue1 : resources::hsFileCatalogue2);
    };
    // The message itself serves as file content, so an installed file tells which request it came
    // from: A10.DBF must hold "LISTEA10". The function refers to locals of this test and must not
    // be called after it ends.
    m_requester.deliver = [&](const FileRequest &r) {
        testsupport::writeFile(m_dir.filePath(QStringLiteral("PRG/") + receivedAs(r)), r.message.toLatin1());
    };
    m_gaListes[0][1] = m_gaListes[2][1] = QStringLiteral("1"); // Axles and Cranks
    m_trees.catalogues = { { QStringLiteral("7"), true }, { QStringLiteral("12"), false } };
    m_prompter.expectMessage(Prompter::Answer::Yes);

    // Built from openedData() instead of phase(), whose ShellWait would only record the call.
    transfer::UpdatePhaseData data = openedData();
    data.giInstal = 1;
    data.giLang = 2000;
    data.ShellWait = [&state](startup::CompanionMode mode, qint16 number) {
        return startup::ShellWait(state, mode, number);
    };
    data.timeText = [] { return T; };
    transfer::UpdatePhase withCompanion(links(), std::move(data));
    withCompanion.Download(QStringLiteral("LST1"));

    EXPECT_EQ(testsupport::readFile(qdqd("A10.DBF")), QByteArray("LISTEA10"));
    EXPECT_EQ(testsupport::readFile(qdqd("C30.DBF")), QByteArray("LISTEC30"));
    EXPECT_FALSE(QFile::exists(qdqd("B20.DBF")));
    EXPECT_EQ(testsupport::readFile(qdqd("7_1.DBF")), QByteArray("CAT  7"));
    EXPECT_EQ(testsupport::readFile(qdqd("7_2.DBF")), QByteArray("CATA 7"));
    EXPECT_EQ(logLines(),
        QStringList({ T + QStringLiteral("> Axles successful"), T + QStringLiteral("> Cranks successful"),
            T + QStringLiteral("> Brakes successful") }));
    // The common end read the tables again: the lists show as installed.
    m_grsPrixList->moveFirst();
    EXPECT_EQ(m_grsPrixList->value(QStringLiteral("DATESTK")).toDate(), QDate(2026, 12, 1));
}

// Adds what the full sequence needs: a fresh key pair whose public half is given to the phase as a
// hex setting, and installed versions already in column 1. Row 2 of that column is left empty,
// since VerifMAJ fills in the running version itself.
class VerifMAJ : public UpdateSteps
{
protected:
    void SetUp() override
    {
        UpdateSteps::SetUp();
        auto keys = transfer::makeUpdateKeyPair();
        ASSERT_TRUE(keys.ok());
        m_keys = *keys;
        m_keySetting = QString::fromLatin1(m_keys.publicKey.toHex());
        m_versions[0][1] = QStringLiteral("5.2");
        m_versions[1][1] = QStringLiteral("2.1");
    }

    // Sets the answer to the version exchange. A test that does not call this after a reset gets a
    // failed exchange.
    void serverHas(const char *catalogue, const char *accounting, const char *program)
    {
        m_requester.serverVersions = std::array<QString, 3> { QString::fromLatin1(catalogue),
            QString::fromLatin1(accounting), QString::fromLatin1(program) };
    }

    // signUpdate works on a file in place, so the payload is written out, signed and read back.
    // The result is the payload with a trailer, which must be gone again when the update is
    // started.
    QByteArray signedUpdate(const QByteArray &payload, const QByteArray &secretKey)
    {
        const QString file = m_dir.filePath(QStringLiteral("signing.bin"));
        testsupport::writeFile(file, payload);
        EXPECT_TRUE(transfer::signUpdate(file, secretKey).ok());
        return testsupport::readFile(file);
    }

    transfer::UpdateKeyPair m_keys;
};

// The options are ticked in another order than the expected one, so the requests show the sequence
// of VerifMAJ: index, accounting program, lists. A10 is fetched through its tick in column 0, as
// the selectedLists option asks.
TEST_F(VerifMAJ, RunsTheTickedStepsInTheirFixedOrder)
{
    serverHas("5.2", "2.1", "2004.3.2");
    m_options.setValue(DownloadOptions::selectedLists, 1);
    m_options.setValue(DownloadOptions::accountingProgram, 1);
    m_options.setValue(DownloadOptions::indexArchive, 1);
    m_gaListes[0][0] = QStringLiteral("A10");
    m_requester.setBlnCancel(true); // left from the initial files: cleared before the steps
    phase()->VerifMAJ();

    EXPECT_EQ(m_requester.sentVersion, QStringLiteral("2004.3.2"));
    EXPECT_EQ(m_versions[2][1], QStringLiteral("2004.3.2"));
    EXPECT_EQ(m_requester.messages(),
        QStringList({ QStringLiteral("QDINFQDNET"),
            resources::CustomString(resources::hsReqAccountingUpdate) + "VXM-P",
            QStringLiteral("LISTEA10") }));
    EXPECT_EQ(m_host.ends, std::vector<bool>({ false }));
    EXPECT_TRUE(m_prompter.asked().empty()) << "an equal version is not offered";
    for (int i = 0; i < DownloadOptions::count; ++i)
        EXPECT_FALSE(m_options.ticked(i)) << i;
}

// The cancel flag is cleared once before the first step and not between steps, so a stop in the
// index reaches the ones after it. The index option stays ticked because its step failed, the
// catalogue program's because its step did nothing.
TEST_F(VerifMAJ, AStopDuringTheIndexLeavesTheLaterStepsNothingToDo)
{
    serverHas("5.2", "2.1", "2004.3.2");
    m_options.setValue(DownloadOptions::indexArchive, 1);
    m_options.setValue(DownloadOptions::catalogueProgram, 1);
    m_options.setValue(DownloadOptions::listsToUpdate, 1);
    m_gaListes[0][1] = QStringLiteral("1");
    m_trees.catalogues = { { QStringLiteral("7"), true } };
    m_requester.stopAt = QStringLiteral("QDINFQDNET");
    m_prompter.expectMessage(Prompter::Answer::Yes); // the catalogue question is still asked
    phase()->VerifMAJ();

    EXPECT_EQ(m_requester.messages(), QStringList({ QStringLiteral("QDINFQDNET") }));
    EXPECT_EQ(logLines(), QStringList({ T + QStringLiteral(": Index update unsuccessful") }));
    EXPECT_TRUE(m_prompter.allAnswered());
    EXPECT_TRUE(m_options.ticked(DownloadOptions::indexArchive));
    EXPECT_TRUE(m_options.ticked(DownloadOptions::catalogueProgram)) << "its step returned at once";
    EXPECT_EQ(m_host.ends, std::vector<bool>({ false }));
}

TEST_F(VerifMAJ, MarksTheLabelsOfProgramsTheServerHasInAnotherVersion)
{
    // As numbers 5.10 and 5.1 would be equal; the label is marked all the same, so the versions
    // must not be compared as decimals. Label 5 starts bold and has equal versions, which shows
    // that an old mark is removed too.
    m_versions[0][1] = QStringLiteral("5.10");
    serverHas("5.1", "2.1", "2004.3.2");
    m_options.setCaption(5, QStringLiteral("Brisquelton 2.1"));
    m_options.setBold(5, true);
    phase()->VerifMAJ();
    EXPECT_TRUE(m_options.bold(4));
    EXPECT_EQ(m_options.caption(4), QStringLiteral("Dexalon 5.1 available"));
    EXPECT_FALSE(m_options.bold(5));
    EXPECT_EQ(m_options.caption(5), QStringLiteral("Brisquelton 2.1"));
    EXPECT_TRUE(m_requester.requests.empty()) << "no option ticked: only the version exchange";
    EXPECT_EQ(m_host.ends, std::vector<bool>({ false }));
}

TEST_F(VerifMAJ, ServerVersionWithoutANumberEndsTheTransferSilently)
{
    // The third entry holds no value: serverHas is not called, and the exchange itself fails.
    for (const auto &program : { std::optional<const char *>("1.2"), std::optional<const char *>(""),
             std::optional<const char *>() }) {
        SCOPED_TRACE(program.value_or("(exchange failed)"));
        m_requester.reset();
        if (program)
            serverHas("5.3", "2.1", *program);
        // The host is not part of the requester's reset, so its record is emptied here.
        m_host.ends.clear();
        m_options.setValue(DownloadOptions::indexArchive, 1);
        phase()->VerifMAJ();
        EXPECT_TRUE(m_requester.requests.empty()) << "no update step";
        EXPECT_EQ(m_host.ends, std::vector<bool>({ false }));
        // The server's 5.3 differs from the installed 5.2 and would mark label 4 if the labels
        // were reached. The test fails only when the label is both bold and shows 5.3.
        EXPECT_FALSE(m_options.bold(4) && m_options.caption(4).contains(QStringLiteral("5.3")));
        EXPECT_TRUE(m_prompter.asked().empty());
    }
}

// After No the transfer runs on as with equal versions: the ticked index step is fetched, the
// report is shown at the end and the program stays open.
TEST_F(VerifMAJ, RefusedOfferGoesOnAsIfThereWereNone)
{
    serverHas("5.2", "2.1", "2004.3.3");
    m_options.setValue(DownloadOptions::indexArchive, 1);
    m_prompter.expectMessage(Prompter::Answer::No);
    phase()->VerifMAJ();
    ASSERT_EQ(m_prompter.asked().size(), 1u);
    EXPECT_EQ(m_prompter.asked()[0].text,
        QStringLiteral("A new version of Tornbelle is now available. Download now?\nVersion: 2004.3.2\n\n"
                       "ATTENTION: If you choose to download, Tornbelle will close immediately."));
    EXPECT_EQ(m_requester.messages(), QStringList({ QStringLiteral("QDINFQDNET") }));
    EXPECT_EQ(m_host.ends, std::vector<bool>({ false }));
    EXPECT_FALSE(m_gbClosing);
}

// Accepting ends the transfer without a report, and what follows depends on the file. A sound one
// is stripped of its trailer and started, and the program closes; otherwise the file is removed
// and the transfer is ended a second time, with a report line giving the reason.
TEST_F(VerifMAJ, AcceptedOfferStartsOnlyAWholeUpdateFromThePublisher)
{
    const QByteArray program = QByteArrayLiteral("#!/bin/sh\necho updating\n");
    auto stranger = transfer::makeUpdateKeyPair();
    ASSERT_TRUE(stranger.ok());
    struct Case
    {
        const char *why;
        std::optional<QByteArray> delivered; // nullopt: no file arrives
        bool fileFails; // the receiver set blnEchec (size mismatch, closed connection)
        QString keySetting;
        bool started;
        const char *line; // the report line when it was not started
    };
    const QByteArray sound = signedUpdate(program, m_keys.secretKey);
    // The two short files separate the checks. Half a file with blnEchec set is reported as
    // unsuccessful, while one that lacks ten bytes without the receiver noticing is caught by its
    // signature and refused. The key settings are copied into the table here, before the loop
    // overwrites m_keySetting.
    const Case cases[] = {
        { "a sound file", sound, false, m_keySetting, true, nullptr },
        { "signed by someone else", signedUpdate(program, stranger->secretKey), false, m_keySetting, false,
            ": Tornbelle update refused: the file received does not come from its publisher" },
        { "cut short, the receiver saw it", sound.left(sound.size() / 2), true, m_keySetting, false,
            ": Tornbelle update unsuccessful" },
        { "cut short where the announced size was short too", sound.left(sound.size() - 10), false,
            m_keySetting, false,
            ": Tornbelle update refused: the file received does not come from its publisher" },
        { "no file at all", std::nullopt, false, m_keySetting, false, ": Tornbelle update unsuccessful" },
        { "the built-in key does not know the test's key", sound, false, QString(), false,
            ": Tornbelle update refused: the file received does not come from its publisher" },
        { "an unreadable key setting refuses", sound, false, QStringLiteral("not a key"), false,
            ": Tornbelle update refused: the file received does not come from its publisher" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The started case leaves its file in place; a leftover would otherwise pass for a
        // delivery in the case where no file arrives.
        QFile::remove(m_requester.updatePath);
        m_requester.reset();
        // Has to follow the reset, which also drops the server's versions.
        serverHas("5.2", "2.1", "2004.4.0");
        m_requester.updateBytes = c.delivered;
        if (c.fileFails)
            m_requester.failing = { QStringLiteral("UPDA2") };
        m_keySetting = c.keySetting;
        // Ticked so that the count of one request means something: without the offer, this step
        // would have sent a second one.
        m_options.setValue(DownloadOptions::indexArchive, 1);
        m_prompter.clear();
        m_prompter.expectMessage(Prompter::Answer::Yes);
        m_host = FakeHost();
        m_started.clear();
        m_strLog.clear();
        m_gbClosing = false;

        phase()->VerifMAJ();
        EXPECT_EQ(m_requester.requests.at(0),
            (FileRequest { QStringLiteral("UPDATE"), QStringLiteral("UPDA2"), QString(), QString() }));
        if (c.started) {
            EXPECT_EQ(m_started, QStringList({ m_requester.updatePath }));
            EXPECT_EQ(testsupport::readFile(m_requester.updatePath), program)
                << "started without its trailer";
            EXPECT_EQ(m_host.ends, std::vector<bool>({ true }));
            // The fake returns from endProgram, so the single request checked below shows that the
            // phase itself stops there.
            EXPECT_EQ(m_host.programEnds, 1);
            EXPECT_TRUE(m_gbClosing);
            EXPECT_EQ(m_requester.requests.size(), 1u) << "no step after the update";
        } else {
            EXPECT_TRUE(m_started.isEmpty());
            EXPECT_FALSE(QFile::exists(m_requester.updatePath)) << "never left as UPDATE.EXE";
            EXPECT_EQ(m_host.ends, std::vector<bool>({ true, false })) << "ended again, with the report";
            EXPECT_EQ(m_host.programEnds, 0);
            EXPECT_FALSE(m_gbClosing);
            EXPECT_EQ(logLines(), QStringList({ T + QString::fromLatin1(c.line) }));
            EXPECT_EQ(m_requester.requests.size(), 1u) << "the chosen steps do not run after the offer";
        }
    }
}

} // namespace
