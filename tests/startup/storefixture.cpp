/*
 * Builds a throwaway store on disk and points a test's services at it. Store writes its folders
 * and tables while being constructed; a Harness then takes that Store, maps drive C: to its drive
 * folder and publishes the record file's path in the environment, where child processes inherit
 * it. The Store has to outlive its Harness, because these paths lie in a temporary folder that
 * QTemporaryDir removes.
 */
#include "storefixture.h"

#include "dbase/table.h"
#include "files.h"
#include "platform/filenames.h"
#include "platform/wait.h"
#include "resources/hiddenstrings.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace storefixture {

QString companionName()
{
    // Index and data are loaded before the lookup, so a test may call this without any setup of
    // its own.
    resources::loadCustomIndex();
    resources::loadCustomData();
    return resources::CustomString(resources::hsCompanion);
}

void writeTable(const QString &path, const std::vector<std::pair<const char *, int>> &fields,
    const std::vector<QStringList> &rows)
{
    std::vector<dbase::FieldInfo> layout;
    for (const auto &[name, length] : fields)
        layout.push_back({ QString::fromLatin1(name), 'C', length, 0 });
    auto builder = dbase::TableBuilder::create(layout);
    // A failed ASSERT returns from this function only; the caller carries on with the failure
    // recorded.
    ASSERT_TRUE(builder.ok());
    for (const QStringList &row : rows) {
        std::vector<dbase::Value> values;
        // An empty string is stored as a default-constructed Value, not as a Value holding empty
        // text.
        for (const QString &text : row)
            values.emplace_back(text.isEmpty() ? dbase::Value() : dbase::Value(text));
        ASSERT_TRUE(builder->addRow(values).ok());
    }
    // Drops the last path part to get the folder: "/t/c/prg/Depart.DBF" gives "/t/c/prg".
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    const auto saved = builder->save(path, { .replace = true });
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
}

Store::Store(const QStringList &paraprogRows)
{
    QDir().mkpath(programFolder());
    writeFile(prg() + QStringLiteral("/Menu.Exe"), "MZ");
    std::vector<QStringList> departments;
    // Numbers are zero-padded to two digits, so 1 gives "D01" and 20 gives "D20", each filling the
    // three characters of CODEP.
    for (int i = 1; i <= 20; ++i)
        departments.push_back(
            { QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Rayon %1").arg(i) });
    writeTable(prg() + QStringLiteral("/Depart.DBF"), { { "CODEP", 3 }, { "DESCR", 20 } }, departments);
    writeTable(qdqd() + QStringLiteral("/prixlist.DBF"),
        { { "FICHIER", 3 }, { "DESC", 30 }, { "CODEGRO", 4 } },
        { { QStringLiteral("001"), QStringLiteral("Zeta"), QStringLiteral("AB") },
            { QStringLiteral("002"), QStringLiteral("Alpha"), QStringLiteral("CD") } });
    writeTable(qdqd() + QStringLiteral("/CATALIST.dbf"), { { "FICHIER", 3 }, { "DESC", 30 } },
        { { QStringLiteral("C01"), QStringLiteral("Freins") } });
    std::vector<QStringList> parameters;
    for (const QString &program : paraprogRows)
        parameters.push_back({ program });
    writeTable(qdqd() + QStringLiteral("/paraprog.dbf"), { { "PROGRAM", 40 } }, parameters);
}

QString Store::table(const QString &fileName) const
{
    // The order matters: a name present in both folders resolves to the one in prg.
    for (const QString &folder : { prg(), qdqd() }) {
        const QString found = platform::findNoCase(folder, fileName);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void Store::putCompanion(const QString &folder) const
{
    const QString target = folder + QLatin1Char('/') + companionName();
    // QFile::copy refuses to overwrite, so a copy from an earlier call has to go first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ARGRECORDER_PATH), target));
}

QStringList Store::companionRuns() const
{
    // A missing record file reads as empty bytes, which gives an empty list. Skipping empty parts
    // also drops the piece after a final newline.
    return QString::fromUtf8(readFile(recordFile())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

Harness::Harness(const Store &store)
    : settingsStore(store.root() + QStringLiteral("/settings.ini"))
{
    driveMap.setDrive(QLatin1Char('C'), store.drive());
    // The state keeps pointers to this object's own members. It is declared last in Harness and so
    // destroyed before them.
    state.prompter = &prompter;
    state.driveMap = &driveMap;
    state.programRunner = &runner;
    state.goReg = &settings;
    qputenv("TB_RECORD_FILE", store.recordFile().toUtf8());
}

Harness::~Harness()
{
    // Environment variables belong to the whole process and would otherwise carry over into the
    // next test.
    qunsetenv("TB_RECORD_FILE");
    qunsetenv("TB_RECORD_SLEEP_MS");
}

LockHolder::LockHolder(const QString &tablePath)
    : m_process(new QProcess)
{
    platform::SignalWait said;
    // Both signals are connected before start(), so a child that answers or exits early is still
    // noticed.
    said.on(m_process, &QProcess::readyReadStandardOutput);
    said.on(m_process, &QProcess::finished);
    m_process->start(QStringLiteral(LOCKHOLDER_PATH), { tablePath });
    said.exec(10000);
    m_locked = m_process->readAllStandardOutput().startsWith("locked");
}

LockHolder::~LockHolder()
{
    // Closing the channel gives the child end-of-file on its standard input. It then has ten
    // seconds to exit before deleting the QProcess kills it.
    m_process->closeWriteChannel();
    m_process->waitForFinished(10000);
    delete m_process;
}

} // namespace storefixture
