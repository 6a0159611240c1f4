#pragma once

#include "files.h"
#include "platform/drivemap.h"
#include "platform/programrunner.h"
#include "platform/settingsstore.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/cregsettings.h"
#include "startup/statusdisplay.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QProcess;

namespace storefixture {

// The companion program's file name, as the hidden string table holds it.
QString companionName();

// A store drive in a temporary folder, spelt the way other tools leave it (mixed case):
//   prg\Menu.Exe, prg\Depart.DBF (20 departments D01..D20)
//   QdQd\prixlist.DBF (FICHIER, DESC, CODEGRO: 001 "Zeta", 002 "Alpha"), QdQd\CATALIST.dbf,
//   QdQd\paraprog.dbf (PROGRAM: the rows given)
// and beside it the program's own folder (empty). Nothing of the companion program is in place
// until putCompanion().
class Store final
{
public:
    explicit Store(
        const QStringList &paraprogRows = { QStringLiteral("QUELVARIS"), QStringLiteral("Tornbelle 2004") });

    QString root() const { return m_dir.path(); }
    QString drive() const { return m_dir.filePath(QStringLiteral("c")); }
    QString prg() const { return drive() + QStringLiteral("/prg"); }
    QString qdqd() const { return drive() + QStringLiteral("/QdQd"); }
    QString programFolder() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString table(const QString &fileName) const; // the file of a table, found without case

    // Puts the test's stand-in program under the companion's name into `folder`.
    void putCompanion(const QString &folder) const;
    // What the stand-in wrote: one "start <folder>|<arg>|..." line per run, then "end".
    QStringList companionRuns() const;
    QString recordFile() const { return m_dir.filePath(QStringLiteral("record.txt")); }

private:
    QTemporaryDir m_dir;
};

// The services of a test run on a store: a scripted prompter, drive C: mapped to the store, a
// program runner and a settings file in the store's temporary folder.
struct Harness
{
    explicit Harness(const Store &store);
    ~Harness();

    testsupport::ScriptedPrompter prompter;
    platform::DriveMap driveMap;
    platform::SettingsStore settingsStore;
    startup::CRegSettings settings { settingsStore };
    platform::ProgramRunner runner;
    startup::AppState state;
};

// A splash that keeps the last progress line it was given, for the start routine's showSplash.
class RecordingSplash final : public startup::StatusDisplay
{
public:
    void setStatus(const QString &text) override { status = text; }
    QString status;
};
inline std::unique_ptr<startup::StatusDisplay> showRecordingSplash(startup::AppState &)
{
    return std::make_unique<RecordingSplash>();
}

using testsupport::readFile;
using testsupport::writeFile;

// A table of text fields, written by the data layer.
void writeTable(const QString &path, const std::vector<std::pair<const char *, int>> &fields,
    const std::vector<QStringList> &rows);

// Holds a table under another program's exclusive lock for the life of the object.
class LockHolder final
{
public:
    explicit LockHolder(const QString &tablePath);
    ~LockHolder();
    bool locked() const { return m_locked; }

private:
    QProcess *m_process;
    bool m_locked = false;
};

} // namespace storefixture
