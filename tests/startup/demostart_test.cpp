/*
 * Calls Main on a store built in a temporary directory and follows it through the conversion and
 * the companion program to the main window. Hooks replace the windows, while the conversion hook
 * calls the real Convert with a host that just collects progress. The two answers are scripted in
 * advance, and the companion reports through a log file. Afterwards the test checks the messages,
 * the state, the working directory and that log.
 */
#include "startup/startroutine.h"

#include "dbase/connection.h"
#include "demostore.h"
#include "platform/filenames.h"
#include "printers.h"
#include "resources/strings.h"
#include "startup/convert.h"
#include "storefixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace startup;
using Answer = platform::Prompter::Answer;

// The first start on a store laid out by the demo store builder, with the real conversion and the
// real companion program: what a clerk sees at the first start after installation.
TEST(StartOnAStore, FirstStartConvertsRunsTheCompanionAndShowsTheMainWindow)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("store"));
    demostore::Options options;
    options.priceLists = 12;
    options.catalogues = 4;
    options.parts = 40;
    options.companionProgram = QStringLiteral(COMPANION_PATH);
    const auto built = demostore::build(root, options);
    ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
    const QString log = dir.filePath(QStringLiteral("companion.log"));
    // A child process inherits the environment as it stands when it is started, so this must come
    // before Main.
    qputenv("TORNBELLE_COMPANION_LOG", log.toUtf8());

    testsupport::ScriptedPrompter prompter;
    platform::DriveMap driveMap;
    // Paths on drive C now lead into the built store.
    driveMap.setDrive(QLatin1Char('C'), root);
    platform::SettingsStore settingsStore(dir.filePath(QStringLiteral("settings.ini")));
    CRegSettings settings(settingsStore);
    platform::ProgramRunner runner;
    AppState state;
    state.prompter = &prompter;
    state.driveMap = &driveMap;
    state.programRunner = &runner;
    state.goReg = &settings;
    prompter.expectMessage(Answer::Ok); // the question whether to convert the price-list table
    prompter.expectMessage(Answer::Ok); // the conversion's end

    QStringList progress;
    StartHooks hooks;
    hooks.convert = [&progress](AppState &s, ConvertMode mode) {
        ConvertHost host;
        host.setProgress = [&progress](const QString &text) { progress << text; };
        return Convert(s, host, mode);
    };
    int shown = 0;
    hooks.showSplash = storefixture::showRecordingSplash;
    hooks.showMainWindow = [&shown](AppState &s) {
        ++shown;
        EXPECT_TRUE(s.splashWindow);
    };

    const QString programFolder = platform::findNoCase(root, QStringLiteral("PRG"));
    EXPECT_EQ(Main(state, QString(), programFolder, hooks), StartOutcome::Started);
    // Removed again so that programs started by later tests do not get this log path.
    qunsetenv("TORNBELLE_COMPANION_LOG");

    // value(0) gives an empty text when no message was shown, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(prompter.texts().value(0), resources::loadString(1000, 80));
    EXPECT_TRUE(prompter.allAnswered());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(state.giInstal, 1);
    ASSERT_TRUE(state.grsPrixList);
    EXPECT_EQ(state.grsPrixList->recordCount(), 12);
    EXPECT_GE(state.grsPrixList->fieldIndex(QStringLiteral("CATNO")), 0); // converted
    // The master copy was brought into the working directory and run once in mode 0, edition 1.
    const QString working = platform::findNoCase(root, QStringLiteral("QDQD"));
    EXPECT_TRUE(QFileInfo(platform::findNoCase(working, storefixture::companionName())).isExecutable());
    const QStringList lines
        = QString::fromUtf8(storefixture::readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    // The line is split at tabs, counted from 0: field 1 holds mode and edition, and everything
    // from field 2 on is the outcome.
    EXPECT_EQ(lines[0].section(QLatin1Char('\t'), 1, 1), QStringLiteral("0 1"));
    EXPECT_TRUE(lines[0].section(QLatin1Char('\t'), 2).startsWith(QStringLiteral("ok")))
        << lines[0].toStdString();
}

} // namespace
