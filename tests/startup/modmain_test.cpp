/*
 * Checks how the companion program's command line is built, how it is started and waited for, and
 * what happens when it cannot start. A Store provides the directories and a companion that records
 * its working directory, its arguments and its end, so the tests read back what really ran.
 * ShellWait builds on the same command, stores the task number in glTaskId and returns once the
 * program has ended; WaitForTask waits on whatever number is stored there. The directories and
 * edition must therefore be in the state before a start.
 */
#include "startup/modmain.h"

#include "printers.h"
#include "storefixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace startup;
using storefixture::Harness;
using storefixture::Store;
using Answer = platform::Prompter::Answer;

// After start-up: the working and program directories of drive C, the current directory \PRG\.
void afterStartUp(AppState &state, qint16 edition = 1)
{
    state.gvRepPrg = QStringLiteral("C:\\PRG\\");
    state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    // The edition is passed to the companion as its second argument, right after the mode.
    state.giInstal = edition;
    state.driveMap->setCurrentDirectory(state.gvRepPrg);
}

TEST(CompanionCommand, ModeEditionAndRecordNumber)
{
    Store store;
    store.putCompanion(store.qdqd());
    Harness run(store);
    afterStartUp(run.state);
    struct Case
    {
        CompanionMode mode;
        qint16 param;
        QStringList arguments;
        bool hidden;
    };
    // The arguments are mode, edition and, for the two install modes only, the record number.
    // InstallPriceList with 12 gives 5, 1, 12, while Replacements with 7 gives 2, 1 and drops the
    // 7.
    const Case cases[] = {
        { CompanionMode::Check, 0, { "0", "1" }, true }, // start-up mode, hidden
        { CompanionMode::InstallPriceList, 12, { "5", "1", "12" }, false }, // its record number follows
        { CompanionMode::InstallCatalogue, 3, { "9", "1", "3" }, false },
        { CompanionMode::Replacements, 7, { "2", "1" }, false }, // the other modes take no number
        { CompanionMode::Deletions, 7, { "3", "1" }, false },
        { CompanionMode::CatalogueVersion, 7, { "6", "1" }, false },
        { CompanionMode::AccountingVersion, 7, { "7", "1" }, false },
        { CompanionMode::IndexArchive, 7, { "8", "1" }, false },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(int(test.mode));
        const platform::Command command = companionCommand(run.state, test.mode, test.param);
        EXPECT_EQ(command.program, store.qdqd() + QLatin1Char('/') + storefixture::companionName());
        EXPECT_EQ(command.arguments, test.arguments);
        EXPECT_EQ(command.workingDirectory, store.prg());
        EXPECT_EQ(command.hidden, test.hidden);
    }
    // Edition 2 changes only the second argument. The -1 is passed on as it is, so the mode alone
    // decides whether a number follows, not its value.
    run.state.giInstal = 2;
    EXPECT_EQ(companionCommand(run.state, CompanionMode::InstallCatalogue, -1).arguments,
        QStringList({ QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("-1") }));
}

TEST(ShellWait, ProgramThatEndsAtOnce)
{
    Store store;
    store.putCompanion(store.qdqd());
    Harness run(store);
    afterStartUp(run.state);
    bool eventsHandled = false;
    // Queued before the call, this runs only if ShellWait handles events while it waits.
    QTimer::singleShot(0, qApp, [&eventsHandled]() { eventsHandled = true; });

    QElapsedTimer clock;
    clock.start();
    const qint64 result = ShellWait(run.state, CompanionMode::InstallPriceList, 12);
    EXPECT_GE(clock.elapsed(), 500); // the 500 ms sleep comes first, whatever the program does
    EXPECT_GT(result, 0);
    EXPECT_EQ(run.state.glTaskId, result);
    // The companion writes one line at its start, with directory and arguments parted by bars, and
    // one at its end. Both being there shows that the call returned after the program was done.
    EXPECT_EQ(store.companionRuns(),
        QStringList(
            { QStringLiteral("start ") + store.prg() + QStringLiteral("|5|1|12"), QStringLiteral("end") }));
    EXPECT_TRUE(eventsHandled);
    EXPECT_TRUE(run.prompter.asked().empty());
}

TEST(ShellWait, ProgramThatRunsAWhile)
{
    Store store;
    store.putCompanion(store.qdqd());
    Harness run(store);
    afterStartUp(run.state);
    // Keeps the companion running for 1500 ms, well beyond the first 500 ms sleep, so the call has
    // to wait on the task itself.
    qputenv("TB_RECORD_SLEEP_MS", "1500");
    int ticks = 0;
    QTimer timer;
    // One recorded line means started but not ended. Ticks are counted only in that span, so
    // events handled before or after the run do not count.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&]() {
        // The user interface stays live while the program runs.
        if (store.companionRuns().size() == 1)
            ++ticks;
    });
    timer.start(50);

    const qint64 result = ShellWait(run.state, CompanionMode::Check, 0);
    EXPECT_GT(result, 0);
    EXPECT_EQ(store.companionRuns().value(1), QStringLiteral("end")); // returned only after the end
    EXPECT_FALSE(run.runner.isRunning(result));
    EXPECT_GT(ticks, 0);

    // The end of a transfer waits on the same task again: it has ended, so that returns at once.
    WaitForTask(run.state);
    EXPECT_EQ(run.state.glTaskId, result);
}

TEST(ShellWait, WaitForTaskWaitsUntilTheLastTaskEnds)
{
    Store store;
    Harness run(store);
    qputenv("TB_RECORD_SLEEP_MS", "700");
    // Started through the runner directly and not by ShellWait, so the 700 ms run is waited for by
    // WaitForTask alone, which knows the task only from glTaskId.
    const auto started = run.runner.start({ QStringLiteral(ARGRECORDER_PATH), {}, store.root() });
    ASSERT_TRUE(started.ok());
    run.state.glTaskId = *started;
    WaitForTask(run.state);
    EXPECT_EQ(store.companionRuns().value(1), QStringLiteral("end"));
}

TEST(ShellWait, ProgramThatCannotStart)
{
    struct Case
    {
        bool present;
        const char *number;
        const char *why;
    };
    const Case cases[] = {
        { false, "53 ", "missing from the working directory" },
        { true, "51 ", "not a program that can run" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        Store store;
        if (test.present) {
            storefixture::writeFile(store.qdqd() + QLatin1Char('/') + storefixture::companionName(), "text");
            // Leaves the owner read and write but no right to execute, so the file is found and
            // yet cannot be started.
            QFile::setPermissions(store.qdqd() + QLatin1Char('/') + storefixture::companionName(),
                QFile::ReadOwner | QFile::WriteOwner);
        }
        Harness run(store);
        afterStartUp(run.state);
        // Any recognisable number will do: a failed start must leave the previous task number in
        // place, and 77 is checked again at the end.
        run.state.glTaskId = 77;
        run.prompter.expectMessage(Answer::Ok);

        EXPECT_EQ(ShellWait(run.state, CompanionMode::IndexArchive, 0), -1);
        ASSERT_EQ(run.prompter.texts().size(), 1);
        // The expected number includes its blank, so "53 " does not match a longer number that
        // begins with 53.
        EXPECT_TRUE(run.prompter.texts().front().startsWith(QString::fromLatin1(test.number)));
        EXPECT_FALSE(run.prompter.texts().front().contains(storefixture::companionName())); // a hidden name
        EXPECT_EQ(run.state.glTaskId, 77);
    }
}

TEST(ShellWait, WorkingDirectoryTextNeverBecomesACommand)
{
    // The working directory comes from the clerk (the options dialog, the drive prompt): a folder
    // whose name a command interpreter would read as commands still only runs the companion program.
    Store store;
    // The name holds a separator, two forms of command substitution and both kinds of quote. Were
    // it read by a shell, a touch would leave a file whose name begins with INJECTED.
    const QString oddName = QStringLiteral("W & touch INJECTED; $(touch INJECTED2) `touch INJECTED3` \"q'");
    const QString odd = store.drive() + QLatin1Char('/') + oddName;
    QDir().mkpath(odd);
    store.putCompanion(odd);
    Harness run(store);
    afterStartUp(run.state);
    run.state.gvRepTravail = QStringLiteral("C:\\") + oddName + QLatin1Char('\\');

    EXPECT_GT(ShellWait(run.state, CompanionMode::Check, 0), 0);
    // The program ran from the odd folder with its working directory and arguments intact, so the
    // name was taken as a plain path.
    EXPECT_EQ(
        store.companionRuns().value(0), QStringLiteral("start ") + store.prg() + QStringLiteral("|0|1"));
    // Searches the whole store tree by prefix, which covers the names ending in 2 and 3 as well.
    QDirIterator files(store.root(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        EXPECT_FALSE(QFileInfo(files.next()).fileName().startsWith(QStringLiteral("INJECTED")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("INJECTED"))); // nor where the tests run
}

} // namespace
