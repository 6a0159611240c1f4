/*
 * Starts real processes and checks that arguments arrive unchanged, that waiting keeps events
 * flowing, and that a failed start tells why. The started program appends its folder and arguments
 * to a record file, then "end" as its last act, and the tests read that file after waitForEnd. It
 * is steered by environment variables that it inherits, so these must be set before start.
 */
#include "platform/programrunner.h"

#include "printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Skipping empty parts drops the piece after the last line feed, so "start ...\nend\n" gives two
// entries. A missing file gives an empty list.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class ProgramRunnerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("TB_RECORD_FILE", record.toUtf8());
    }
    // The variables belong to the test process and would otherwise reach programs started by later
    // tests.
    void TearDown() override
    {
        qunsetenv("TB_RECORD_FILE");
        qunsetenv("TB_RECORD_SLEEP_MS");
    }

    QTemporaryDir dir;
    // Must stay below dir: members are initialized in the order of declaration, and this one uses
    // it.
    QString record = dir.filePath(QStringLiteral("record.txt"));
    platform::ProgramRunner runner;
};

TEST_F(ProgramRunnerTest, PassesEachArgumentAsItIs)
{
    // A shell would run the third argument and create "x" in the working folder; the last check of
    // this test looks for that file.
    platform::Command command { QStringLiteral(ARGRECORDER_PATH),
        { QStringLiteral("5"), QStringLiteral("a b"), QStringLiteral("$(touch x);|&") }, dir.path() };
    const auto started = runner.start(command);
    ASSERT_TRUE(started.ok()) << started.error().message.toStdString();
    EXPECT_TRUE(runner.waitForEnd(*started));
    EXPECT_EQ(linesOf(record),
        QStringList({ QStringLiteral("start ") + dir.path() + QStringLiteral("|5|a b|$(touch x);|&"),
            QStringLiteral("end") }));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
}

TEST_F(ProgramRunnerTest, WaitsInTheEventLoopUntilTheProgramEnds)
{
    // The sleep keeps the program alive for the isRunning check and leaves room for about 40 ticks
    // of the 20 ms timer. One tick is enough to pass, so a slow machine does no harm.
    qputenv("TB_RECORD_SLEEP_MS", "800");
    const auto started = runner.start({ QStringLiteral(ARGRECORDER_PATH), {}, dir.path() });
    ASSERT_TRUE(started.ok());
    EXPECT_TRUE(runner.isRunning(*started));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&ticks]() { ++ticks; });
    timer.start(20);
    EXPECT_TRUE(runner.waitForEnd(*started));
    EXPECT_FALSE(runner.isRunning(*started));
    // value(1) gives an empty string when the line is missing, where an index would be out of
    // range.
    EXPECT_EQ(linesOf(record).value(1), QStringLiteral("end"));
    EXPECT_GT(ticks, 0); // events were handled meanwhile

    // The last program is kept after its end: a later wait on it returns at once.
    EXPECT_TRUE(runner.waitForEnd(*started));
}

TEST_F(ProgramRunnerTest, TellsWhyAProgramCannotStart)
{
    const QString notRunnable = dir.filePath(QStringLiteral("TEXT.EXE"));
    QFile file(notRunnable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no program");
    file.close();
    // The file exists but has no execute right, so it gets past the NotFound check and fails at
    // the start itself.
    QFile::setPermissions(notRunnable, QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_EQ(runner.start({ dir.filePath(QStringLiteral("NONE.EXE")), {}, {} }).error().code,
        platform::Error::Code::NotFound);
    EXPECT_EQ(runner.start({ dir.path(), {}, {} }).error().code, platform::Error::Code::NotFound); // a folder
    EXPECT_EQ(runner.start({ QString(), {}, {} }).error().code, platform::Error::Code::Invalid);
    EXPECT_EQ(runner.start({ notRunnable, {}, {} }).error().code, platform::Error::Code::Failed);
    EXPECT_TRUE(runner.waitForEnd(4242)); // nothing started under that id: nothing to wait for
}

} // namespace
