/*
 * Implements the helpers the transfer tests share: a prompter that answers boxes from a queue, a
 * folder tree that plays drive C:, and a host that logs the calls made to it. FakeHost starts from
 * the Store's environment and puts its own mode, address, port and language on top. A box without
 * a queued answer fails the test through ADD_FAILURE but still returns a value, so the code being
 * tested can carry on.
 */
#include "transferfixture.h"

#include "resources/hiddenstrings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace transfertest {

platform::Prompter::Answer RecordingPrompter::message(
    const QString &text, const QString &, Buttons buttons, Icon icon)
{
    // Recorded before onBox runs, so the callback already finds this box in the list, and an
    // unexpected box is listed too.
    boxes.push_back({ text, buttons, icon });
    if (onBox)
        onBox();
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return Answer::Ok;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> RecordingPrompter::input(const QString &prompt, const QString &, const QString &)
{
    ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
    return std::nullopt;
}

QStringList RecordingPrompter::texts() const
{
    QStringList result;
    for (const Box &box : boxes)
        result << box.text;
    return result;
}

Store::Store()
{
    const QString c = dir.filePath(QStringLiteral("c"));
    for (const char *folder : { "PRG", "QDGL", "QDQD" })
        QDir().mkpath(c + QLatin1Char('/') + QLatin1StringView(folder));
    // Lies beside the folder that plays C:, so it is used as a real path and does not pass through
    // the drive map.
    programFolder = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(programFolder);
    map.setDrive(QLatin1Char('C'), c);
}

transfer::TransferEnvironment Store::environment() const
{
    transfer::TransferEnvironment environment;
    environment.folders.gvRepPrg = QStringLiteral("C:\\PRG\\");
    environment.folders.gvRepGL = QStringLiteral("C:\\QDGL\\");
    environment.folders.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    environment.folders.programFolder = programFolder;
    // A pointer to this Store's own map, so the Store must outlive every environment taken from
    // it.
    environment.driveMap = &map;
    environment.giLang = 2000;
    environment.gvContact = QStringLiteral("Call the help desk.");
    return environment;
}

QByteArray Store::read(const QString &programPath) const
{
    QFile file(native(programPath));
    // A file that cannot be opened reads as empty; use exists() to tell the two apart.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void Store::write(const QString &programPath, const QByteArray &bytes) const
{
    QFile file(native(programPath));
    // On failure this leaves write() only, with the test marked as failed but still running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << programPath.toStdString();
    file.write(bytes);
}

bool Store::exists(const QString &programPath) const
{
    return QFile::exists(native(programPath));
}

QStringList Store::files(const QString &programFolder) const
{
    // Folders are included so that leftovers of either kind show, and sorting by name keeps
    // comparisons stable.
    return QDir(native(programFolder)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

transfer::TransferEnvironment FakeHost::environment() const
{
    // Built anew on each call, so a test can change gbUpdateMode or giPort between transfers.
    transfer::TransferEnvironment environment = m_store.environment();
    environment.gbUpdateMode = gbUpdateMode;
    environment.gsIP = gsIP;
    environment.giPort = giPort;
    environment.giLang = giLang;
    return environment;
}

bool FakeHost::SauveChange()
{
    calls << QStringLiteral("SauveChange");
    // Only a successful save clears the pending edit; a declined one leaves it.
    if (saveAnswer)
        lngChange = 0;
    return saveAnswer;
}

void FakeHost::lockWindow(bool updateMode)
{
    calls << (updateMode ? QStringLiteral("lockWindow(update)") : QStringLiteral("lockWindow"));
}

void FakeHost::unlockWindow(bool updateMode)
{
    calls << (updateMode ? QStringLiteral("unlockWindow(update)") : QStringLiteral("unlockWindow"));
}

void FakeHost::showReport(const QString &strLog)
{
    calls << QStringLiteral("showReport");
    reports << strLog;
}

void FakeHost::waitForCompanion()
{
    calls << QStringLiteral("waitForCompanion");
    if (duringCompanionWait)
        duringCompanionWait();
}

void FakeHost::setBusyCursor(bool busy)
{
    calls << (busy ? QStringLiteral("busy") : QStringLiteral("normal"));
}

void loadHiddenStrings()
{
    // A local static is initialised once per process, so each SetUp can call this without loading
    // again.
    static const bool loaded = [] {
        resources::loadCustomIndex();
        resources::loadCustomData();
        return true;
    }();
    (void)loaded;
}

} // namespace transfertest
