/*
 * Builds a throwaway store drive, runs the companion program in it as a separate process, and
 * reads back what that program left behind. The constructor does all the preparation: it loads the
 * string resources, makes the folders, writes the tables and copies in the executable. After that,
 * `run` starts the copy with given arguments, and `logLines` and `value` read its log and tables
 * from disk. The temporary directory is the state they share, so changes made by one run are still
 * there for the next.
 */
#include "storefixture.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "dbase/table.h"
#include "files.h"
#include "resources/hiddenstrings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace toolstest {

StoreFixture::StoreFixture()
{
    // Both loads come before the first CustomString call, because the marker file and the
    // companion program get their names from it.
    resources::loadCustomIndex();
    resources::loadCustomData();
    const QDir root(m_dir.path());
    for (const char *folder : { "PRG", "QDQD", "QDINFO" })
        root.mkdir(QString::fromLatin1(folder));
    writeFile(inPrg(QStringLiteral("MENU.EXE")), "menu");
    writeFile(inQdqd(resources::CustomString(resources::hsMarkerFile)), "store");

    // Two rows in a single column: row 1 holds "5.1" and row 2 holds "2.0", so a version is told
    // by its row number.
    writeTable(inPrg(QStringLiteral("QDVERS.DBF")), { { QStringLiteral("QDVERSION"), 'C', 10, 0 } },
        { { dbase::Value(QStringLiteral("5.1")) }, { dbase::Value(QStringLiteral("2.0")) } });

    const std::vector<dbase::FieldInfo> listFields = {
        { QStringLiteral("UTILISER"), 'L', 1, 0 },
        { QStringLiteral("DESC"), 'C', 30, 0 },
        { QStringLiteral("FICHIER"), 'C', 8, 0 },
        { QStringLiteral("DATEEFF"), 'D', 8, 0 },
        { QStringLiteral("DATESTK"), 'D', 8, 0 },
        { QStringLiteral("CODEGRO"), 'C', 4, 0 },
    };
    // The values must stand in the order of listFields. An invalid QDate, such as the default
    // QDate(), becomes an empty DATESTK, and CODEGRO is left empty in each row.
    const auto list = [](const char *desc, const char *code, QDate eff, QDate stk) {
        return std::vector<dbase::Value> { dbase::Value(true), dbase::Value(QString::fromLatin1(desc)),
            dbase::Value(QString::fromLatin1(code)), dbase::Value(eff),
            stk.isValid() ? dbase::Value(stk) : dbase::Value(), dbase::Value() };
    };
    // The rows cover a DATESTK a year before DATEEFF, one that is missing and one equal to it.
    // Their descriptions are deliberately out of alphabetical order, so table order and sorted
    // order differ.
    writeTable(inQdqd(QStringLiteral("PRIXLIST.DBF")), listFields,
        { list("Zeta freins", "ZET01", QDate(2026, 3, 1), QDate(2025, 3, 1)),
            list("Alpha filtres", "ALP02", QDate(2026, 4, 1), QDate()),
            list("Mu batteries", "MUB03", QDate(2026, 5, 1), QDate(2026, 5, 1)) });

    const std::vector<dbase::FieldInfo> catalogueFields = {
        { QStringLiteral("FICHIER"), 'C', 3, 0 },
        { QStringLiteral("DESC"), 'C', 30, 0 },
        { QStringLiteral("UTILISER"), 'L', 1, 0 },
        { QStringLiteral("DATEEFF"), 'D', 8, 0 },
        { QStringLiteral("DATESTK"), 'D', 8, 0 },
    };
    // FICHIER is text here, so "12" sorts before "7" although the number is larger. The first row
    // has no DATESTK; the second has one older than its DATEEFF.
    writeTable(inQdqd(QStringLiteral("CATALIST.DBF")), catalogueFields,
        { { dbase::Value(QStringLiteral("12")), dbase::Value(QStringLiteral("Freinage")), dbase::Value(true),
              dbase::Value(QDate(2026, 6, 1)), dbase::Value() },
            { dbase::Value(QStringLiteral("7")), dbase::Value(QStringLiteral("Filtration")),
                dbase::Value(true), dbase::Value(QDate(2026, 7, 1)), dbase::Value(QDate(2026, 1, 1)) } });

    const QString built
        = QStringLiteral(TOOLS_BIN_DIR) + QLatin1Char('/') + resources::CustomString(resources::hsCompanion);
    // A missing program is reported without leaving the constructor, since the ASSERT macros
    // cannot be used in one.
    EXPECT_TRUE(QFile::copy(built, companionPath()))
        << "the companion program is not built: " << built.toStdString();
}

QString StoreFixture::companionPath() const
{
    return inQdqd(resources::CustomString(resources::hsCompanion));
}

StoreFixture::Run StoreFixture::run(const QStringList &arguments, const QString &logFile) const
{
    QProcess process;
    process.setProgram(companionPath());
    process.setArguments(arguments);
    process.setWorkingDirectory(prg());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value inherited from the shell that runs the tests would redirect the log, so it is
    // removed first and set again only on request.
    environment.remove(QStringLiteral("TORNBELLE_COMPANION_LOG"));
    if (!logFile.isEmpty())
        environment.insert(QStringLiteral("TORNBELLE_COMPANION_LOG"), logFile);
    process.setProcessEnvironment(environment);
    process.start();
    Run run;
    // A false answer means the program did not start or is still running after 60 seconds. The
    // caller then gets the default Run: exit code -1 and no error text. QProcess kills a program
    // that is still running when it is destroyed.
    if (!process.waitForFinished(60000))
        return run;
    // exitCode() has a meaning only after a normal exit, so a crash gives -1 as well.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QStringList StoreFixture::logLines() const
{
    const QString text = QString::fromUtf8(readFile(inQdqd(QStringLiteral("COMPANION.LOG"))));
    // Empty parts are skipped, so the line feed that ends the log adds no empty last entry.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

dbase::Value StoreFixture::value(
    const QString &directory, const QString &table, int row, const QString &field) const
{
    // Each call opens its own connection. A folder or table that does not open, or a row past the
    // last one, gives an empty Value, which looks the same as an empty field.
    auto connection = dbase::Connection::open(directory);
    if (!connection)
        return {};
    auto rows = (*connection)->openRecordset(table, dbase::CursorType::Keyset, dbase::LockType::ReadOnly);
    if (!rows || (*rows)->recordCount() < row)
        return {};
    (*rows)->setAbsolutePosition(row);
    return (*rows)->value(field);
}

} // namespace toolstest
