/*
 * Drives Main, the start routine, from the command line to its outcome and exit status, with the
 * outside world replaced by a Store of files on disk, a scripted prompter and recording hooks. The
 * tests together fix the order of the steps: the hand-over to a delivered program comes first,
 * then the settings, the drive question, opening the data, the conversion, the companion program
 * and at last the main window. A step that fails ends the run with its own exit status, and the
 * later steps must leave no trace. "UPDATE" skips data, conversion and companion, which is why
 * tests of the early steps use it.
 */
#include "startup/startroutine.h"

#include "printers.h"
#include "resources/strings.h"
#include "storefixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace startup;
using storefixture::Harness;
using storefixture::Store;
using Answer = platform::Prompter::Answer;

// Loads a text for language base 1000, the one in force when no settings file says otherwise, so
// expected messages come from the same string table as the real ones.
QString fr(int n)
{
    return resources::loadString(1000, n);
}

// What the start routine called on, and what it had done by then.
struct Calls
{
    std::vector<bool> convert; // blnConvert of each call
    int mainWindowShown = 0;
    bool splashUpWhenShown = false; // the splash goes only after the main window is shown
    std::vector<platform::Command> started; // the hand-over's start of MAIN.EXE

    // The hooks capture this object by address, so a Calls must stay in place and outlive each
    // Main call that uses its hooks.
    StartHooks hooks()
    {
        StartHooks hooks;
        hooks.convert = [this](AppState &state, ConvertMode mode) {
            convert.push_back(mode == ConvertMode::Full);
            // A full conversion returns false whether it worked or not, and this flag is what
            // tells the two apart: with it set, the "Convert" run ends with status Normal; without
            // it, the same false ends in ConversionStopped.
            if (mode == ConvertMode::Full)
                state.gbClosing = true; // the rewrite went through
            return mode == ConvertMode::Normal;
        };
        hooks.showSplash = storefixture::showRecordingSplash;
        hooks.showMainWindow = [this](AppState &state) {
            ++mainWindowShown;
            // Read at the moment the main window appears, since the splash is gone again by the
            // time Main returns and a later check could not tell the order.
            splashUpWhenShown = state.splashWindow != nullptr;
        };
        hooks.startProgram = [this](const platform::Command &command) { started.push_back(command); };
        return hooks;
    }
};

TEST(StartRoutine, CommandLineModes)
{
    struct Case
    {
        const char *commandLine;
        StartOutcome outcome;
        bool updateMode;
        // Holds three states: nullopt when the conversion must not be called, false for a normal
        // call and true for the full rewrite.
        std::optional<bool> convert; // the conversion's call, nullopt when it is not called
        bool companionRun;
        qint16 edition;
        const char *why;
    };
    const Case cases[] = {
        { "", StartOutcome::Started, false, false, true, 2, "an ordinary start runs every step" },
        { "UPDATE", StartOutcome::Started, true, std::nullopt, false, 1,
            "update mode: no data, no companion" },
        { "update", StartOutcome::Started, true, std::nullopt, false, 1, "in any case" },
        { "uPdAtE", StartOutcome::Started, true, std::nullopt, false, 1, "in any mix of cases" },
        { " UPDATE", StartOutcome::Started, false, false, true, 2,
            "after a leading blank: an ordinary start" },
        { "Convert", StartOutcome::Ended, false, true, false, 2, "the rewrite, then the end" },
        { "convert", StartOutcome::Started, false, false, true, 2, "in lower case: an ordinary start" },
        { "Convert now", StartOutcome::Started, false, false, true, 2, "anything else: an ordinary start" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        Store store;
        // Puts the companion in the working directory, so an ordinary start can run it and a mode
        // that must not run it is tested with the program there.
        store.putCompanion(store.qdqd());
        Harness run(store);
        Calls calls;

        // Starts from a failure value, so the check for Normal below passes only if Main really
        // writes the status.
        ExitStatus status = ExitStatus::CompanionFailed;
        EXPECT_EQ(Main(run.state, QString::fromLatin1(test.commandLine), store.programFolder(), calls.hooks(),
                      &status),
            test.outcome);
        EXPECT_EQ(status, ExitStatus::Normal); // the "Convert" run's rewrite went through
        EXPECT_EQ(run.state.gbUpdateMode, test.updateMode);
        // The first call is read only when there is one; together with the limit of one call
        // below, this pins down the whole record.
        EXPECT_EQ(
            calls.convert.empty() ? std::nullopt : std::optional<bool>(calls.convert.front()), test.convert);
        EXPECT_LE(calls.convert.size(), 1u);
        // The "Convert" run opens the data too, although it ends before the companion and the main
        // window: the rewrite works on the tables.
        EXPECT_EQ(run.state.gcnListes != nullptr, !test.updateMode); // update mode opens no data
        EXPECT_EQ(run.state.grsDepart != nullptr, !test.updateMode);
        const QStringList runs = store.companionRuns();
        if (test.companionRun) {
            // The companion logs a line when it starts and another at its end. Finding both as
            // soon as Main returns shows that Main waited for it to finish.
            EXPECT_EQ(runs,
                QStringList({ QStringLiteral("start ") + store.prg() + QStringLiteral("|0|2"),
                    QStringLiteral("end") }));
        } else {
            EXPECT_TRUE(runs.isEmpty());
        }
        EXPECT_EQ(run.state.giInstal, test.edition);
        EXPECT_EQ(calls.mainWindowShown, test.outcome == StartOutcome::Started ? 1 : 0);
        if (calls.mainWindowShown) {
            EXPECT_TRUE(calls.splashUpWhenShown);
        }
        EXPECT_EQ(run.state.splashWindow, nullptr);
        EXPECT_TRUE(run.prompter.asked().empty());
        EXPECT_TRUE(calls.started.empty());
        // The directories, each with its trailing backslash; the companion runs in the program directory.
        EXPECT_EQ(run.state.gvRepPrg, QStringLiteral("C:\\PRG\\"));
        EXPECT_EQ(run.state.gvRepTravail, QStringLiteral("C:\\QDQD\\"));
        EXPECT_EQ(run.state.gvRepGL, QStringLiteral("C:\\QDGL\\"));
        EXPECT_EQ(run.state.gvRepInfo, QStringLiteral("C:\\QDINFO\\"));
        EXPECT_EQ(run.state.gvContact, fr(34));
    }
}

TEST(StartRoutine, UpdateModeNeedsNoTables)
{
    Store store;
    // With these tables gone an ordinary start could not open its data. Update mode must not even
    // notice: no message appears and the main window is reached.
    QFile::remove(store.table(QStringLiteral("PRIXLIST.DBF")));
    QFile::remove(store.table(QStringLiteral("PARAPROG.DBF")));
    Harness run(store);
    Calls calls;
    EXPECT_EQ(Main(run.state, QStringLiteral("UPDATE"), store.programFolder(), calls.hooks()),
        StartOutcome::Started);
    EXPECT_TRUE(run.prompter.asked().empty());
    EXPECT_EQ(run.state.giInstal, 1);
}

TEST(StartRoutine, HandOverOfADeliveredProgram)
{
    struct Case
    {
        const char *newName; // the delivered file as it lies in the program folder
        const char *oldExe; // a MAIN.EXE already in place, or nullptr
        const char *commandLine;
        const char *startedBytes; // what MAIN.EXE holds when it is started
        bool newKept; // MAIN.NEW still there (the move failed)
        const char *why;
    };
    // The move happens only when no MAIN.EXE is in the way. In the last case the old one stays, is
    // started with its old bytes, and MAIN.NEW remains beside it. The command line plays no part,
    // as the hand-over comes before any mode is considered.
    const Case cases[] = {
        { "MAIN.NEW", nullptr, "", "new", false, "moved to MAIN.EXE and started" },
        { "main.new", nullptr, "UPDATE", "new", false, "in every mode, found without regard to case" },
        { "MAIN.NEW", "old", "Convert", "old", true, "a MAIN.EXE still in place: it is started as it is" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        Store store;
        storefixture::writeFile(
            store.programFolder() + QLatin1Char('/') + QString::fromLatin1(test.newName), "new");
        if (test.oldExe)
            storefixture::writeFile(store.programFolder() + QStringLiteral("/MAIN.EXE"), test.oldExe);
        // Makes the check on giLang below meaningful: reading this file would give 2000, and
        // reading none would still give the default 1000, so 0 proves that the settings were not
        // touched.
        storefixture::writeFile(
            store.root() + QStringLiteral("/settings.ini"), "[Software\\Ferrowick]\nNation=2000\n");
        Harness run(store);
        Calls calls;

        EXPECT_EQ(
            Main(run.state, QString::fromLatin1(test.commandLine), store.programFolder(), calls.hooks()),
            StartOutcome::HandedOver);
        // Fatal because the next lines index the first start, which would be out of range if none
        // was recorded.
        ASSERT_EQ(calls.started.size(), 1u);
        // The bytes and not just the name are compared, since both the moved and the old program
        // are called MAIN.EXE.
        EXPECT_EQ(storefixture::readFile(calls.started[0].program), QByteArray(test.startedBytes));
        EXPECT_EQ(QFileInfo(calls.started[0].program).fileName(), QStringLiteral("MAIN.EXE"));
        EXPECT_EQ(
            QFileInfo::exists(store.programFolder() + QLatin1Char('/') + QString::fromLatin1(test.newName)),
            test.newKept);
        // Nothing else ran: no settings read, no contact line, no prompt, no data, no companion.
        EXPECT_EQ(run.state.giLang, 0);
        EXPECT_TRUE(run.state.gvContact.isEmpty());
        EXPECT_TRUE(run.prompter.asked().empty());
        EXPECT_EQ(run.state.gcnListes, nullptr);
        EXPECT_TRUE(calls.convert.empty());
        EXPECT_EQ(calls.mainWindowShown, 0);
        EXPECT_TRUE(store.companionRuns().isEmpty());
    }
}

// Without a MAIN.NEW beside it, a MAIN.EXE is a remnant of an earlier hand-over: it is deleted,
// whatever the case of its name, and the start goes on instead of starting it.
TEST(StartRoutine, LeftoverMainExeIsDeleted)
{
    Store store;
    storefixture::writeFile(store.programFolder() + QStringLiteral("/Main.Exe"), "old");
    Harness run(store);
    Calls calls;
    EXPECT_EQ(Main(run.state, QStringLiteral("UPDATE"), store.programFolder(), calls.hooks()),
        StartOutcome::Started);
    EXPECT_FALSE(QFileInfo::exists(store.programFolder() + QStringLiteral("/Main.Exe")));
    EXPECT_TRUE(calls.started.empty());
}

// Records the default text of every input box besides answering from the script.
class DrivePrompter final : public platform::Prompter
{
public:
    // Keeps only a reference, so the scripted prompter must outlive this object. In the test below
    // it belongs to the harness, which is declared first and therefore destroyed last.
    explicit DrivePrompter(testsupport::ScriptedPrompter &script)
        : m_script(script)
    {
    }
    Answer message(const QString &text, const QString &title, Buttons buttons, Icon icon) override
    {
        return m_script.message(text, title, buttons, icon);
    }
    std::optional<QString> input(
        const QString &prompt, const QString &title, const QString &defaultText) override
    {
        defaults << defaultText;
        return m_script.input(prompt, title, defaultText);
    }
    QStringList defaults;

private:
    testsupport::ScriptedPrompter &m_script;
};

TEST(StartRoutine, DrivePrompt)
{
    // Drive C is mapped to an empty folder, drive D to the store. An answer that is no drive of the
    // map is refused with a message and counts as one of the four.
    const QString storeFolder = QStringLiteral("<the store's folder>");
    struct Case
    {
        std::vector<std::optional<QString>> answers; // nullopt: cancelled
        // Must be as long as answers, because the loop reads it with the same index.
        const char *refused; // one character an answer: x refused, . taken
        StartOutcome outcome;
        const char *drive; // gsDrive at the end
        const char *why;
    };
    // Three kinds of answer use up a turn. A cancel or an empty text brings no message and a
    // cancel leaves gsDrive empty; a mapped drive without the store, such as C:, is taken and then
    // asked about again; an answer not in the map is refused with a message and leaves gsDrive as
    // it was. So C:, C:, Z:, E: ends with "C:".
    const Case cases[] = {
        { { QStringLiteral("D:") }, ".", StartOutcome::Started, "D:", "found at the first answer" },
        { { std::nullopt, QStringLiteral("E:"), QStringLiteral(""), QStringLiteral("d:") }, ".x..",
            StartOutcome::Started, "d:", "found at the fourth answer" },
        { { std::nullopt, std::nullopt, std::nullopt, std::nullopt }, "....", StartOutcome::Ended, "",
            "four cancels: string 76 and the end" },
        { { QStringLiteral("C:"), QStringLiteral("C:"), QStringLiteral("Z:"), QStringLiteral("E:") }, "..xx",
            StartOutcome::Ended, "C:", "four wrong drives, two of them not in the map" },
        { { storeFolder, QStringLiteral("D:\\QDQD"), QStringLiteral("D:") }, "xx.", StartOutcome::Started,
            "D:", "a folder, even the store's own, and a path on a drive are refused; then the drive" },
        { { storeFolder, storeFolder, storeFolder, storeFolder }, "xxxx", StartOutcome::Ended,
            "C:", "four folders: never taken as the drive" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        Store store;
        Harness run(store);
        run.driveMap.setDrive(QLatin1Char('C'), store.root() + QStringLiteral("/empty"));
        run.driveMap.setDrive(QLatin1Char('D'), store.drive());
        DrivePrompter prompter(run.prompter);
        run.state.prompter = &prompter;
        QStringList expected;
        for (std::size_t i = 0; i < test.answers.size(); ++i) {
            std::optional<QString> answer = test.answers[i];
            if (answer == storeFolder)
                answer = store.drive();
            run.prompter.expectInput(answer);
            // Expectations are queued for the prompter and collected as text in the same pass, so
            // the comparison after the run covers every box in its order: the question, then the
            // refusal if there is one, and at the end string 76 if the run fails.
            expected << fr(75);
            if (test.refused[i] == 'x') {
                run.prompter.expectMessage(Answer::Ok);
                expected << QStringLiteral(
                    "« %1 » n'est pas un lecteur. Tapez la lettre d'un lecteur suivie de "
                    "deux-points, par exemple C:.\nLecteurs de la table des lecteurs : "
                    "C:, D:.")
                                .arg(*answer);
            }
        }
        if (test.outcome == StartOutcome::Ended) {
            run.prompter.expectMessage(Answer::Ok);
            expected << fr(76);
        }
        Calls calls;

        ExitStatus status = ExitStatus::Normal;
        EXPECT_EQ(Main(run.state, QStringLiteral("UPDATE"), store.programFolder(), calls.hooks(), &status),
            test.outcome);
        EXPECT_EQ(
            status, test.outcome == StartOutcome::Ended ? ExitStatus::NoStoreDrive : ExitStatus::Normal);
        EXPECT_EQ(run.prompter.texts(), expected);
        // The box offers "C:" each time, even after a cancel has emptied gsDrive or another drive
        // has been typed.
        EXPECT_EQ(prompter.defaults, QStringList(int(test.answers.size()), QStringLiteral("C:")));
        EXPECT_EQ(run.state.gsDrive, QString::fromLatin1(test.drive));
        EXPECT_EQ(calls.mainWindowShown, test.outcome == StartOutcome::Started ? 1 : 0);
        EXPECT_EQ(run.state.splashWindow, nullptr);
        if (test.outcome == StartOutcome::Started) {
            const QString drive = QString::fromLatin1(test.drive);
            // The drive goes into the directories as it was typed, so the answer "d:" gives
            // "d:\PRG\" in lower case.
            EXPECT_EQ(run.state.gvRepPrg, drive + QStringLiteral("\\PRG\\"));
            EXPECT_EQ(run.state.gvRepTravail, drive + QStringLiteral("\\QDQD\\"));
            EXPECT_EQ(run.state.gvRepInfo, drive + QStringLiteral("\\QDINFO\\"));
        }
    }
}

TEST(StartRoutine, DriveQuestionWithoutADriveMapSaysWhereTheMapIs)
{
    // No drive mapped: every answer is refused, in the store's language, naming the map's file.
    Store store;
    Harness run(store);
    // Replaces the harness's map with an empty one, so even the folder that really holds the store
    // is refused.
    run.driveMap = platform::DriveMap();
    storefixture::writeFile(
        store.root() + QStringLiteral("/settings.ini"), "[Software\\Ferrowick]\nNation=2000\n");
    for (int i = 0; i < 4; ++i) {
        run.prompter.expectInput(store.drive());
        run.prompter.expectMessage(Answer::Ok);
    }
    run.prompter.expectMessage(Answer::Ok);
    Calls calls;
    EXPECT_EQ(
        Main(run.state, QStringLiteral("UPDATE"), store.programFolder(), calls.hooks()), StartOutcome::Ended);
    const QStringList texts = run.prompter.texts();
    // Four rounds of a question and a refusal make 8 texts, and the closing message is the ninth.
    // The first refusal is therefore at index 1 and the last text at index 8.
    ASSERT_EQ(texts.size(), 9);
    EXPECT_EQ(texts[1],
        QStringLiteral("“%1” is not a drive. Type a drive letter and a colon, for instance C:.\n"
                       "The drive map (%2) holds no drive.")
            .arg(store.drive(), platform::DriveMap::defaultFilePath()));
    // Language base 2000 comes from the settings file, which shows that the settings are read
    // before the drive is asked for.
    EXPECT_EQ(texts[8], resources::loadString(2000, 76));
}

TEST(StartRoutine, DriveFromTheSettingsNeedsNoPrompt)
{
    Store store;
    Harness run(store);
    // Adds D: to the harness's map, so the D: in the resulting path can only come from the
    // settings file and not from the default C:.
    run.driveMap.setDrive(QLatin1Char('D'), store.drive());
    storefixture::writeFile(
        store.root() + QStringLiteral("/settings.ini"), "[Software\\Ferrowick]\nDrive=D:\n");
    Calls calls;
    EXPECT_EQ(Main(run.state, QStringLiteral("UPDATE"), store.programFolder(), calls.hooks()),
        StartOutcome::Started);
    EXPECT_TRUE(run.prompter.asked().empty());
    EXPECT_EQ(run.state.gvRepTravail, QStringLiteral("D:\\QDQD\\"));
}

TEST(StartRoutine, CompanionProgramInPlace)
{
    struct Case
    {
        bool inWorkingDirectory;
        bool inProgramFolder;
        bool runnable;
        StartOutcome outcome;
        QStringList messages; // a leading "*" matches any text that starts with the rest
        const char *why;
    };
    const Case cases[] = {
        { true, false, true, StartOutcome::Started, {}, "in the working directory: run in mode 0" },
        { false, true, true, StartOutcome::Started, {}, "only the master copy: copied, then run" },
        { false, false, true, StartOutcome::Ended, { fr(77) }, "missing from both folders: string 77" },
        { true, false, false, StartOutcome::Ended, { QStringLiteral("*51 "), fr(78) },
            "cannot be started: ShellWait's box, then string 78" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        Store store;
        if (test.inWorkingDirectory)
            store.putCompanion(store.qdqd());
        if (test.inProgramFolder)
            store.putCompanion(store.programFolder());
        // The path of the copy in the working directory, which is the one the start routine runs;
        // a master copy in the program folder is copied there first.
        const QString installed = store.qdqd() + QLatin1Char('/') + storefixture::companionName();
        // Takes away the right to execute but leaves the file readable, so it is found in its
        // place and the failure comes from starting it.
        if (!test.runnable)
            QFile::setPermissions(installed, QFile::ReadOwner | QFile::WriteOwner);
        Harness run(store);
        for (int i = 0; i < test.messages.size(); ++i)
            run.prompter.expectMessage(Answer::Ok);
        Calls calls;

        ExitStatus status = ExitStatus::Normal;
        EXPECT_EQ(Main(run.state, QString(), store.programFolder(), calls.hooks(), &status), test.outcome);
        EXPECT_EQ(
            status, test.outcome == StartOutcome::Ended ? ExitStatus::CompanionFailed : ExitStatus::Normal);
        const QStringList texts = run.prompter.texts();
        // Fatal since the loop below indexes both lists by the same number.
        ASSERT_EQ(texts.size(), test.messages.size());
        for (int i = 0; i < texts.size(); ++i) {
            if (test.messages[i].startsWith(QLatin1Char('*'))) {
                EXPECT_TRUE(texts[i].startsWith(test.messages[i].mid(1))) << texts[i].toStdString();
            } else {
                EXPECT_EQ(texts[i], test.messages[i]);
            }
        }
        EXPECT_EQ(!store.companionRuns().isEmpty(), test.outcome == StartOutcome::Started);
        if (test.outcome == StartOutcome::Started) {
            // The log must be the same whether the companion was already installed or had to be
            // copied from the program folder first.
            EXPECT_EQ(store.companionRuns().value(0),
                QStringLiteral("start ") + store.prg() + QStringLiteral("|0|2"));
        }
        EXPECT_EQ(calls.mainWindowShown, test.outcome == StartOutcome::Started ? 1 : 0);
        EXPECT_EQ(run.state.splashWindow, nullptr);
    }
}

TEST(StartRoutine, FailuresEndTheRunAfterTheirMessage)
{
    struct Case
    {
        const char *broken; // the table removed or locked
        bool lock;
        bool conversionRefuses;
        // Null in two situations: for the locked table, where the exact text is compared instead,
        // and for a conversion that stops, where no message from Main is expected.
        const char *messageStart;
        ExitStatus status;
        const char *commandLine;
        const char *why;
    };
    const Case cases[] = {
        { "CATALIST.DBF", false, false, "errOpenData: ", ExitStatus::DataNotOpened, "", "a table missing" },
        { "Depart.DBF", true, false, nullptr, ExitStatus::DataNotOpened, "",
            "a table locked by another workstation: string 79" },
        { nullptr, false, true, nullptr, ExitStatus::ConversionStopped, "",
            "the conversion refused or failed" },
        { nullptr, false, true, nullptr, ExitStatus::ConversionStopped, "Convert",
            "the \"Convert\" run's rewrite failed" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        Store store;
        store.putCompanion(store.qdqd());
        // Declared outside the branch so that the lock is held until the end of the case, through
        // the whole run of Main.
        std::unique_ptr<storefixture::LockHolder> lock;
        if (test.broken && test.lock) {
            lock = std::make_unique<storefixture::LockHolder>(store.table(QString::fromLatin1(test.broken)));
            // Without a lock really held the table would open normally and the case would test
            // nothing.
            ASSERT_TRUE(lock->locked());
        } else if (test.broken) {
            QFile::remove(store.table(QString::fromLatin1(test.broken)));
        }
        Harness run(store);
        // Only the data failures bring up a box here; for a conversion that stops, the script
        // holds no answer.
        if (test.broken)
            run.prompter.expectMessage(Answer::Ok);
        Calls calls;
        StartHooks hooks = calls.hooks();
        // Replaces only the conversion, so the other hooks still record. It returns false without
        // setting gbClosing, which is how a failed rewrite differs from a completed one in the
        // "Convert" case.
        if (test.conversionRefuses)
            hooks.convert = [&calls](AppState &, ConvertMode mode) {
                calls.convert.push_back(mode == ConvertMode::Full);
                return false;
            };

        ExitStatus status = ExitStatus::Normal;
        EXPECT_EQ(
            Main(run.state, QString::fromLatin1(test.commandLine), store.programFolder(), hooks, &status),
            StartOutcome::Ended);
        EXPECT_EQ(status, test.status);
        if (test.messageStart) {
            // value(0) gives an empty text if no box was shown, so a missing message fails the
            // check and does not read past the list.
            EXPECT_TRUE(run.prompter.texts().value(0).startsWith(QString::fromLatin1(test.messageStart)));
        } else if (test.lock) {
            EXPECT_EQ(run.prompter.texts(), QStringList { fr(79) });
        }
        EXPECT_EQ(calls.convert.size(), test.conversionRefuses ? 1u : 0u); // the data failed first
        // The companion is in place and could run, so an empty log shows that both opening the
        // data and the conversion come before it.
        EXPECT_TRUE(store.companionRuns().isEmpty());
        EXPECT_EQ(calls.mainWindowShown, 0);
        EXPECT_EQ(run.state.splashWindow, nullptr);
    }
}

} // namespace
