/*
 * Builds small demonstration stores in temporary folders and runs the client's own start-up code
 * over them, to show that a store can be used as the builder lays it out. Client maps such a
 * folder as drive C: and holds the state that OpenData, Convert and Main work on and CloseData
 * releases. The tests open the tables, convert the price lists, go through a complete start,
 * search the parts index and run the companion program. Questions go to a scripted prompter, whose
 * record of texts shows what was asked.
 */
#include "demostore.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "parts/ntxsearch.h"
#include "parts/partssink.h"
#include "platform/drivemap.h"
#include "platform/programrunner.h"
#include "platform/settingsstore.h"
#include "printers.h"
#include "resources/hiddenstrings.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/convert.h"
#include "startup/cregsettings.h"
#include "startup/moddata.h"
#include "startup/pricetables.h"
#include "startup/startroutine.h"
#include "workspace/liststate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = platform::Prompter::Answer;

// Fixed, and given both to the builder and to listState, so the number of lists in each state does
// not shift with the day the tests run.
const QDate today(2026, 12, 19);

// The tests repeat these counts in their expectations (60 lists, 12 catalogues, 1 + 400 search
// lines), so both must change together. The resource tables are loaded first because the companion
// program's file name comes from them.
demostore::Options smallStore(int edition = 1)
{
    demostore::Options options;
    options.priceLists = 60;
    options.catalogues = 12;
    options.parts = 400;
    options.edition = edition;
    options.today = today;
    resources::loadCustomIndex();
    resources::loadCustomData();
    options.companionProgram
        = QStringLiteral(TOOLS_BIN_DIR) + QLatin1Char('/') + resources::CustomString(resources::hsCompanion);
    return options;
}

// The client's state over a store drive mapped as C:, as the start routine derives it.
struct Client
{
    // The state points at the drive map and the prompter beside it in the same object. They are
    // declared before it and so outlive it; a copied Client would still point into the first one.
    // With the drive set, C:\PRG\MENU.EXE resolves to PRG/MENU.EXE under root.
    explicit Client(const QString &root)
    {
        drives.setDrive(QLatin1Char('C'), root);
        state.driveMap = &drives;
        state.prompter = &prompter;
        state.gsDrive = QStringLiteral("C:");
        state.gvRepPrg = QStringLiteral("C:\\PRG\\");
        state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
        state.gvRepInfo = QStringLiteral("C:\\QDINFO\\");
        state.gvRepGL = QStringLiteral("C:\\QDGL\\");
    }
    platform::DriveMap drives;
    testsupport::ScriptedPrompter prompter;
    startup::AppState state;
};

TEST(DemoStore, OpensThroughTheStartUpChecksAndShowsEveryListState)
{
    // Declared before the client, so the folder is removed after the client is gone.
    QTemporaryDir dir;
    const auto built = demostore::build(dir.path(), smallStore());
    ASSERT_TRUE(built) << built.error().message.toStdString();
    EXPECT_GT(built->notActivated, 0);
    EXPECT_GT(built->toCome, 0);
    EXPECT_GT(built->toUpdate, 0);
    EXPECT_GT(built->current, 0);
    EXPECT_EQ(built->notActivated + built->toCome + built->toUpdate + built->current, 60);

    Client client(dir.path());
    ASSERT_TRUE(QFile::exists(client.drives.resolve(QStringLiteral("C:\\PRG\\MENU.EXE"))));
    ASSERT_TRUE(startup::OpenData(client.state)) << client.prompter.texts().join(u'\n').toStdString();
    EXPECT_EQ(startup::MPDetectInstal(client.state), QStringLiteral("1"));
    EXPECT_TRUE(client.prompter.asked().empty()) << client.prompter.texts().join(u'\n').toStdString();

    // The delivered layout, so that the first start converts it; the states the trees will show.
    dbase::Recordset &lists = *client.state.grsPrixList;
    EXPECT_EQ(lists.fieldCount(), startup::prixlist::deliveredFieldCount);
    // Every list's department is one of those the program loads, or the question box shows none.
    QStringList loadedDepartments;
    dbase::Recordset &departmentsLoaded = *client.state.grsDepart;
    for (departmentsLoaded.moveFirst(); !departmentsLoaded.eof(); departmentsLoaded.moveNext())
        loadedDepartments << departmentsLoaded.value(QStringLiteral("CODEP")).toString().trimmed();
    // Indexed by the enumerator's number, so the four states must number 0 to 3. The builder's own
    // totals are checked against this second count, made from the table's fields.
    int counts[4] = {};
    QStringList codes;
    for (lists.moveFirst(); !lists.eof(); lists.moveNext()) {
        const QString department = lists.value(startup::prixlist::Departem).toString().trimmed();
        EXPECT_TRUE(loadedDepartments.contains(department))
            << lists.value(QStringLiteral("FICHIER")).toString().toStdString() << " department "
            << department.toStdString();
        const auto state = workspace::listState(lists.value(startup::prixlist::Utiliser).toBool(),
            lists.value(startup::prixlist::DateEff).toDate(),
            lists.value(startup::prixlist::DateStk).toDate(), today);
        ++counts[int(state)];
        codes << lists.value(QStringLiteral("FICHIER")).toString();
    }
    EXPECT_EQ(counts[int(workspace::ListState::NotActivated)], built->notActivated);
    EXPECT_EQ(counts[int(workspace::ListState::ToCome)], built->toCome);
    EXPECT_EQ(counts[int(workspace::ListState::ToUpdate)], built->toUpdate);
    EXPECT_EQ(counts[int(workspace::ListState::Current)], built->current);
    codes.removeDuplicates();
    EXPECT_EQ(codes.size(), 60) << "file codes repeat";

    EXPECT_EQ(client.state.grsCataList->recordCount(), 12);
    // The state loads 13 departments though the table holds 20, so the check above is stricter
    // than looking the code up in the table.
    EXPECT_EQ(client.state.grsDepart->recordCount(), 13);
    auto departments = client.state.gcnPrg->openRecordset(QStringLiteral("DEPART"));
    ASSERT_TRUE(departments);
    EXPECT_EQ((*departments)->recordCount(), 20);

    // The tables the main window and a transfer read.
    auto versions = client.state.gcnPrg->openRecordset(QStringLiteral("SELECT * FROM QDVERS"));
    ASSERT_TRUE(versions);
    EXPECT_EQ((*versions)->recordCount(), 2);
    auto appel = client.state.gcnPrg->openRecordset(
        QStringLiteral("QDAPPEL.DBF"), dbase::CursorType::ForwardOnly, dbase::LockType::ReadOnly);
    ASSERT_TRUE(appel);
    for (const char *field : { "P_2", "P_3", "P_7", "P_8" })
        EXPECT_FALSE((*appel)->value(QString::fromLatin1(field)).toString().isEmpty()) << field;

    auto info = dbase::Connection::open(client.drives.resolve(client.state.gvRepInfo));
    ASSERT_TRUE(info);
    auto bulletins = (*info)->openRecordset(QStringLiteral("SELECT * FROM QDINDEX ORDER BY ANNONCEUR+SUJET"));
    ASSERT_TRUE(bulletins) << bulletins.error().message.toStdString();
    EXPECT_EQ((*bulletins)->recordCount(), built->bulletins);
    // Fields 1 and 10 are read by position below, hence at least 11.
    ASSERT_GE((*bulletins)->fieldCount(), 11);
    QStringList advertisers;
    for ((*bulletins)->moveFirst(); !(*bulletins)->eof(); (*bulletins)->moveNext()) {
        EXPECT_FALSE((*bulletins)->value(10).toString().isEmpty());
        // A name is added when it differs from the one before. Sorted rows bring an advertiser's
        // bulletins together, so no name should come twice: A, A, B gives two entries and two
        // distinct ones, while A, B, A would give three against two.
        const QString advertiser = (*bulletins)->value(1).toString();
        if (advertisers.isEmpty() || advertisers.last() != advertiser)
            advertisers << advertiser;
    }
    EXPECT_GT(advertisers.size(), 1);
    EXPECT_EQ(advertisers.size(), QSet<QString>(advertisers.begin(), advertisers.end()).size());
    EXPECT_TRUE(QFileInfo(client.drives.resolve(QStringLiteral("C:\\QDGL\\"))).isDir());
    startup::CloseData(client.state);
}

TEST(DemoStore, FirstStartConvertsThePriceListsAndFilesThemUnderCatalogues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(demostore::build(dir.path(), smallStore()));
    Client client(dir.path());
    ASSERT_TRUE(startup::OpenData(client.state));
    client.prompter.expectMessage(Answer::Ok); // begin the conversion
    client.prompter.expectMessage(Answer::Ok); // conversion complete
    startup::ConvertHost host;
    ASSERT_TRUE(startup::Convert(client.state, host, startup::ConvertMode::Normal));
    // Both scripted messages must have been shown, in this order, and nothing else.
    EXPECT_EQ(client.prompter.texts(), QStringList({ client.state.str(80), client.state.str(81) }));

    // Fetched after Convert, so it is the recordset the state holds now, with the converted field
    // count in place of the delivered one.
    dbase::Recordset &lists = *client.state.grsPrixList;
    ASSERT_EQ(lists.fieldCount(), startup::prixlist::fieldCount);
    int filed = 0;
    for (lists.moveFirst(); !lists.eof(); lists.moveNext())
        filed += startup::catnoCodes(lists.value(startup::prixlist::Catno).toString()).isEmpty() ? 0 : 1;
    EXPECT_GT(filed, 0) << "no list is filed under a catalogue";
    startup::CloseData(client.state);
}

TEST(DemoStore, StartsAsTheClerkSeesItStart)
{
    // As laid out, the first start asks to convert the price-list table; a store the builder has
    // converted (the demo's screenshot) starts without a question.
    for (const bool converted : { false, true }) {
        SCOPED_TRACE(converted ? "converted by the builder" : "as laid out");
        // The settings file lives in a folder of its own, away from the store being tested.
        QTemporaryDir dir, config;
        ASSERT_TRUE(demostore::build(dir.path(), smallStore()));
        if (converted) {
            const auto done = demostore::convert(dir.path());
            ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
        }
        Client client(dir.path());
        platform::SettingsStore store(config.filePath(QStringLiteral("settings.ini")));
        startup::CRegSettings settings(store);
        platform::ProgramRunner runner;
        client.state.goReg = &settings;
        client.state.programRunner = &runner;
        // The drive that the Client constructor filled in is taken back, so Main begins without
        // one.
        client.state.gsDrive.clear();

        int mainWindows = 0;
        // The hooks supply what the start hands over to its caller: conversion runs directly with
        // a host of its own, and the main window is a mere counter that must end at 1.
        startup::StartHooks hooks;
        hooks.convert = [](startup::AppState &state, startup::ConvertMode mode) {
            startup::ConvertHost host;
            return startup::Convert(state, host, mode);
        };
        hooks.showMainWindow = [&mainWindows](startup::AppState &) { ++mainWindows; };
        // A converted store gets no scripted answers, and the list of texts must then stay empty.
        if (!converted) {
            client.prompter.expectMessage(Answer::Ok); // begin the conversion
            client.prompter.expectMessage(Answer::Ok); // conversion complete
        }

        // The program folder holds the companion program's master copy; the working directory has
        // none yet.
        const auto outcome
            = startup::Main(client.state, QString(), dir.filePath(QStringLiteral("PRG")), hooks);
        EXPECT_EQ(outcome, startup::StartOutcome::Started)
            << client.prompter.texts().join(u'\n').toStdString();
        EXPECT_EQ(client.prompter.texts(),
            converted ? QStringList() : QStringList({ client.state.str(80), client.state.str(81) }));
        EXPECT_EQ(mainWindows, 1);
        EXPECT_EQ(client.state.giInstal, 1);
        ASSERT_TRUE(client.state.grsPrixList);
        int filed = 0;
        dbase::Recordset &lists = *client.state.grsPrixList;
        for (lists.moveFirst(); !lists.eof(); lists.moveNext())
            filed += startup::catnoCodes(lists.value(startup::prixlist::Catno).toString()).isEmpty() ? 0 : 1;
        EXPECT_GT(filed, 0) << "no list is filed under a catalogue";

        // The start is expected to run the companion program once, with mode 0 and edition 1. The
        // log in the working directory is the evidence; its first column is skipped because it
        // changes with the time of the run.
        QFile log(dir.filePath(QStringLiteral("QDQD/COMPANION.LOG")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].section(u'\t', 1), QStringLiteral("0 1\tok: working directory checked"));
        startup::CloseData(client.state);
    }
}

// Collects the search output: one header line, then a line for each part.
class Lines final : public parts::PartsSink
{
public:
    void addLine(const QString &line) override { lines << line; }
    void clear() override { lines.clear(); }
    QStringList lines;
};

TEST(DemoStore, PartsFileIsIndexedAndTheCompanionProgramStartsOnTheStore)
{
    QTemporaryDir dir;
    const auto built = demostore::build(dir.path(), smallStore(2));
    ASSERT_TRUE(built);
    const QString prg = dir.filePath(QStringLiteral("PRG"));

    Lines sink;
    parts::NtxSearch search(prg, sink, [](int n) { return QString::number(n); });
    qint32 budget = 1000;
    ASSERT_TRUE(search.RechercheNTX(QString(), budget));
    ASSERT_EQ(sink.lines.size(), 1 + 400);
    // The numbers are cut at 15 characters and keep their padding. Their order is checked against
    // a sorted copy; removeDuplicates returns how many entries it took out, so 0 means that no
    // number repeats.
    QStringList numbers;
    for (qsizetype i = 1; i < sink.lines.size(); ++i)
        numbers << sink.lines[i].left(15);
    QStringList sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(numbers, sorted);
    EXPECT_EQ(sorted.removeDuplicates(), 0);

    // The English edition, and the master copy that the client copies into the working directory.
    Client client(dir.path());
    ASSERT_TRUE(startup::OpenData(client.state));
    EXPECT_EQ(startup::MPDetectInstal(client.state), QStringLiteral("2"));
    // Closed before the companion program starts, so it meets no table that the client still has
    // open.
    startup::CloseData(client.state);

    const QString name = resources::CustomString(resources::hsCompanion);
    const QString working = dir.filePath(QStringLiteral("QDQD/") + name);
    // QFile::copy refuses to overwrite, so this also requires that the builder left no copy in the
    // working directory.
    ASSERT_TRUE(QFile::copy(prg + QLatin1Char('/') + name, working));
    QProcess companion;
    companion.setWorkingDirectory(prg);
    companion.start(working, { QStringLiteral("0"), QStringLiteral("2") });
    // The exit code means something only once the process has ended, so a run beyond 60 seconds
    // fails here.
    ASSERT_TRUE(companion.waitForFinished(60000));
    EXPECT_EQ(companion.exitCode(), 0) << companion.readAllStandardError().toStdString();
}

TEST(DemoStore, SameSeedGivesTheSameStoreAndNothingIsOverwritten)
{
    QTemporaryDir first, second;
    demostore::Options options = smallStore();
    options.companionProgram.clear();
    ASSERT_TRUE(demostore::build(first.path(), options));
    ASSERT_TRUE(demostore::build(second.path(), options));
    // Relative paths let the same name be opened in both folders. The minimum of 12 keeps the
    // comparison from passing on an empty list.
    QStringList files;
    QDirIterator it(first.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(first.path()).relativeFilePath(it.next());
    EXPECT_GE(files.size(), 12);
    for (const QString &file : files) {
        QFile a(first.filePath(file)), b(second.filePath(file));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(a.readAll(), b.readAll()) << file.toStdString();
    }

    // Read inside a lambda, so that the file is closed again before the second build is tried on
    // the same folder.
    const QByteArray before = [&] {
        QFile f(first.filePath(QStringLiteral("QDQD/PRIXLIST.DBF")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Another seed asks for a different store, so if the build did write, the comparison of bytes
    // below could show it as well as the returned result.
    options.seed += 1;
    EXPECT_FALSE(demostore::build(first.path(), options));
    QFile f(first.filePath(QStringLiteral("QDQD/PRIXLIST.DBF")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
