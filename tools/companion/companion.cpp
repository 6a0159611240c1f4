/*
 * Performs one installation step per call and reports it as a line of text or an error. The entry
 * function checks the mode and edition, then hands the run to a single step: checking the
 * directories, changing parts, installing a price list or catalogue, recording a version, or
 * unpacking the bulletin index. The two installs share one order: find the table row and check its
 * file code, move the received files over the kept ones, and only then mark the row. Files are
 * replaced under exclusive locks, and no state is kept between calls: each step works from its Run
 * and the tables on disk.
 */
#include "companion.h"

#include "dbase/connection.h"
#include "dbase/filelock.h"
#include "dbase/recordset.h"
#include "platform/filenames.h"
#include "resources/hiddenstrings.h"

#include "parts/partchanges.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace companion {

namespace {

using platform::Error;
using platform::makeError;
using platform::Result;

// The returned Error converts to a Result of whatever type the caller gives back, so one helper
// serves functions returning text, numbers or nothing.
Error failure(Error::Code code, const QString &message)
{
    return makeError(code, message);
}

// A file or folder of `directory` found without regard to case; the name as given when there is none.
QString entryOf(const QString &directory, const QString &name)
{
    // Reusing the spelling on disk matters where file names are case-sensitive: "prixlist.dbf" is
    // then replaced instead of gaining a second file beside it. The path returned need not exist.
    const QString found = platform::findNoCase(directory, name);
    return found.isEmpty() ? QDir(directory).filePath(name) : found;
}

// A record number: 1 to the row count.
Result<int> recordNumber(const QStringList &arguments)
{
    // The number is the third argument, after the mode and the edition. Modes that take no record
    // number never come here, so perform asks for two arguments only.
    if (arguments.size() < 3)
        return failure(Error::Code::Invalid, QStringLiteral("no record number"));
    bool ok = false;
    const int number = arguments.at(2).toInt(&ok);
    // Refuses text such as "abc" as well as "0" and "-3". The upper limit needs the table, so it
    // is left to the functions that open it.
    if (!ok || number < 1)
        return failure(Error::Code::Invalid, QStringLiteral("bad record number %1").arg(arguments.at(2)));
    return number;
}

// A file code as a file name: letters, digits, '-' and '_' only, so no code can reach another folder.
Result<QString> codeAsFileName(const QString &code)
{
    // Accepts "ab-12" and returns "AB-12"; refuses an empty code, one over 32 characters, and
    // anything with a dot, slash, backslash or colon. The code comes from a table field and
    // becomes part of a path.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    if (!plain.match(code).hasMatch())
        return failure(Error::Code::Invalid, QStringLiteral("unusable file code '%1'").arg(code));
    return code.toUpper();
}

// Moves each `from` over its `to`, replacing it in one step. Every `to` that exists is first taken
// under the data layer's exclusive lock, all of them before anything moves, so a table another
// program holds, or is reading at this moment, is not replaced under it: the moves then fail as
// Locked and nothing changes.
Result<void> moveOver(const std::vector<std::pair<QString, QString>> &moves)
{
    // Keeps the locks until the function returns, so they cover the renames too. On an early
    // return the ones already taken are released with it.
    std::vector<std::unique_ptr<dbase::FileLock>> held;
    for (const auto &[from, to] : moves) {
        // A target that does not exist yet has nobody reading it and nothing to lock.
        if (!QFileInfo::exists(to))
            continue;
        auto locked = dbase::FileLock::acquire(to, dbase::FileLock::Mode::Exclusive);
        if (!locked)
            return locked.error();
        held.push_back(std::move(*locked));
    }
    for (const auto &[from, to] : moves) {
        // Where the platform is POSIX, rename replaces an existing target atomically, but it
        // cannot cross file systems. encodeName turns the path into the bytes the C function
        // expects.
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            return failure(
                Error::Code::Io, QStringLiteral("cannot put %1 in place").arg(QFileInfo(to).fileName()));
    }
    return {};
}

// Writes `bytes` as the file `to`, whole or not at all, under the same rule as moveOver.
Result<void> writeOver(const QString &to, const QByteArray &bytes)
{
    // Declared outside the block so that the lock lasts through commit(), where the replacement
    // happens.
    std::unique_ptr<dbase::FileLock> held;
    if (QFileInfo::exists(to)) {
        auto locked = dbase::FileLock::acquire(to, dbase::FileLock::Mode::Exclusive);
        if (!locked)
            return locked.error();
        held = std::move(*locked);
    }
    QSaveFile out(to);
    // QSaveFile writes to a temporary file and puts it in place at commit(). If opening, writing
    // or committing fails, it is dropped and the previous file stays as it was. Comparing sizes
    // catches a short write before the commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return failure(Error::Code::Io, QStringLiteral("cannot write %1").arg(QFileInfo(to).fileName()));
    return {};
}

// Row `number` (1-based, table order) of a table of the working directory, with DATESTK set to
// DATEEFF; its file code.
Result<QString> markInstalled(const QString &directory, const QString &table, int number)
{
    auto connection = dbase::Connection::open(directory);
    if (!connection)
        return connection.error();
    // Opened for writing, unlike in fileCode, because the row is updated below.
    auto rows = (*connection)->openRecordset(table, dbase::CursorType::Keyset, dbase::LockType::Optimistic);
    if (!rows)
        return rows.error();
    dbase::Recordset &recordset = **rows;
    // Repeated although fileCode has already checked it: the table is opened afresh here, and its
    // row count is read again.
    if (number > recordset.recordCount())
        return failure(Error::Code::Invalid,
            QStringLiteral("%1 has %2 rows, not %3").arg(table).arg(recordset.recordCount()).arg(number));
    // Positions count from 1, so the number from the arguments is used without an offset;
    // recordNumber has refused anything below 1.
    recordset.setAbsolutePosition(number);
    const QString code = recordset.value(QStringLiteral("FICHIER")).toString().trimmed();
    // Sets the field in the current row; update() below writes it to the table.
    if (auto set = recordset.setValue(QStringLiteral("DATESTK"), recordset.value(QStringLiteral("DATEEFF")));
        !set)
        return set.error();
    if (auto updated = recordset.update(); !updated)
        return updated.error();
    recordset.close();
    return code;
}

// Peeks at a table row's file code before anything is moved.
Result<QString> fileCode(const QString &directory, const QString &table, int number)
{
    auto connection = dbase::Connection::open(directory);
    if (!connection)
        return connection.error();
    // Read-only, since nothing changes yet. The recordset and connection end with this function,
    // before moveOver asks for its exclusive locks.
    auto rows = (*connection)->openRecordset(table, dbase::CursorType::Keyset, dbase::LockType::ReadOnly);
    if (!rows)
        return rows.error();
    if (number > (*rows)->recordCount())
        return failure(Error::Code::Invalid,
            QStringLiteral("%1 has %2 rows, not %3").arg(table).arg((*rows)->recordCount()).arg(number));
    (*rows)->setAbsolutePosition(number);
    // Trimmed because the padding blanks of the field would make codeAsFileName refuse the code.
    return (*rows)->value(QStringLiteral("FICHIER")).toString().trimmed();
}

// The row of `table` the arguments name: its record number, its file code and the file name the
// code gives, all checked before anything is moved.
struct InstalledRow
{
    int number = 0;
    // Kept as the table has it, for the messages; `name` is the same code in capitals, used to
    // build file names.
    QString code;
    QString name;
};

// Goes from the argument to the table to the name, each check needing the result of the one
// before. It only reads, so an error here leaves files and tables as they were.
Result<InstalledRow> rowToInstall(const Run &run, const QString &table)
{
    const auto number = recordNumber(run.arguments);
    if (!number)
        return number.error();
    const auto code = fileCode(run.workingDirectory, table, *number);
    if (!code)
        return code.error();
    const auto name = codeAsFileName(*code);
    if (!name)
        return name.error();
    return InstalledRow { *number, *code, *name };
}

Result<QString> installPriceList(const Run &run)
{
    const auto row = rowToInstall(run, QStringLiteral("PRIXLIST.DBF"));
    if (!row)
        return row.error();
    // The received file lies in the program directory and the kept one in the working directory,
    // so the move goes from one to the other.
    const QString received
        = platform::findNoCase(run.programDirectory, resources::CustomString(resources::hsFilePriceList));
    if (received.isEmpty())
        return failure(
            Error::Code::NotFound, QStringLiteral("no received price list in the program directory"));
    // Code "fa12" gives FA12.DBF, or the spelling already on disk if that file exists in another
    // case.
    const QString kept = entryOf(run.workingDirectory, row->name + QStringLiteral(".DBF"));
    if (auto moved = moveOver({ { received, kept } }); !moved)
        return moved.error();
    // Comes after the move, so a locked or missing file leaves the row's DATESTK untouched.
    const auto marked = markInstalled(run.workingDirectory, QStringLiteral("PRIXLIST.DBF"), row->number);
    if (!marked)
        return marked.error();
    return QStringLiteral("price list %1 installed as %2").arg(row->code, QFileInfo(kept).fileName());
}

Result<QString> installCatalogue(const Run &run)
{
    const auto row = rowToInstall(run, QStringLiteral("CATALIST.DBF"));
    if (!row)
        return row.error();
    const QString part1
        = platform::findNoCase(run.programDirectory, resources::CustomString(resources::hsFileCatalogue1));
    const QString part2
        = platform::findNoCase(run.programDirectory, resources::CustomString(resources::hsFileCatalogue2));
    // Both parts are required before either is moved, so a catalogue is not started with one half
    // absent.
    if (part1.isEmpty() || part2.isEmpty())
        return failure(Error::Code::NotFound, QStringLiteral("a received catalogue part is missing"));
    const QString kept1 = entryOf(run.workingDirectory, row->name + QStringLiteral("_1.DBF"));
    const QString kept2 = entryOf(run.workingDirectory, row->name + QStringLiteral("_2.DBF"));
    // One call for the two files: moveOver locks both existing targets before the first rename, so
    // a lock on the second leaves the first in place as well.
    if (auto moved = moveOver({ { part1, kept1 }, { part2, kept2 } }); !moved)
        return moved.error();
    const auto marked = markInstalled(run.workingDirectory, QStringLiteral("CATALIST.DBF"), row->number);
    if (!marked)
        return marked.error();
    return QStringLiteral("catalogue %1 installed").arg(row->code);
}

// The installed version with its last number raised by one ("5.1" gives "5.2"; "" gives "1.0").
QString nextVersion(const QString &installed)
{
    // Captures the last run of digits and whatever follows it. "5.9" gives "5.10", because the
    // number is raised as a whole, and "5.1b" gives "5.2b" with its ending kept.
    static const QRegularExpression lastNumber(QStringLiteral("(\\d+)(\\D*)$"));
    const QRegularExpressionMatch match = lastNumber.match(installed);
    if (!match.hasMatch())
        return QStringLiteral("1.0");
    return installed.left(match.capturedStart(1)) + QString::number(match.captured(1).toLongLong() + 1)
        + match.captured(2);
}

Result<QString> recordVersion(const Run &run, const QString &receivedName, int row)
{
    // The received file is only read for a version and must exist; it is neither moved nor deleted
    // here.
    const QString received = platform::findNoCase(run.workingDirectory, receivedName);
    if (received.isEmpty())
        return failure(
            Error::Code::NotFound, QStringLiteral("no received update for QDVERS row %1").arg(row));
    QString announced;
    QFile file(received);
    // A file that cannot be opened is no error: `announced` stays empty and the installed version
    // is raised instead.
    if (file.open(QIODevice::ReadOnly)) {
        // The limit of 64 keeps a binary file without line breaks from being read in whole.
        const QString firstLine = QString::fromLatin1(file.readLine(64)).trimmed();
        static const QRegularExpression version(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
        if (version.match(firstLine).hasMatch())
            announced = firstLine;
    }

    auto connection = dbase::Connection::open(run.programDirectory);
    if (!connection)
        return connection.error();
    auto rows = (*connection)
                    ->openRecordset(
                        QStringLiteral("QDVERS"), dbase::CursorType::Keyset, dbase::LockType::Optimistic);
    if (!rows)
        return rows.error();
    dbase::Recordset &versions = **rows;
    // The row is fixed by the mode, 1 or 2, so a short table is reported as Corrupt and not as a
    // bad argument.
    if (versions.recordCount() < row)
        return failure(Error::Code::Corrupt, QStringLiteral("QDVERS has fewer than %1 rows").arg(row));
    versions.setAbsolutePosition(row);
    const QString installed = versions.value(QStringLiteral("QDVERSION")).toString().trimmed();
    // An announced version wins even when it is lower than the installed one; the two are not
    // compared.
    const QString next = announced.isEmpty() ? nextVersion(installed) : announced;
    if (auto set = versions.setValue(QStringLiteral("QDVERSION"), next); !set)
        return set.error();
    if (auto updated = versions.update(); !updated)
        return updated.error();
    return QStringLiteral("version %1 recorded in QDVERS row %2").arg(next).arg(row);
}

// The log names what is missing, but never a hidden file name: the marker file goes by its role.
Result<QString> checkWorkingDirectory(const Run &run)
{
    // Gathers the missing names instead of stopping at the first, so one log line tells the whole
    // story.
    QStringList missing;
    for (const QString &name : { QStringLiteral("PRIXLIST.DBF"), QStringLiteral("CATALIST.DBF") }) {
        if (platform::findNoCase(run.workingDirectory, name).isEmpty())
            missing << name;
    }
    if (platform::findNoCase(run.workingDirectory, resources::CustomString(resources::hsMarkerFile))
            .isEmpty())
        missing << QStringLiteral("the marker file");
    // Looked for in the program directory, unlike the tables and the marker file, which belong to
    // the working directory.
    if (platform::findNoCase(run.programDirectory, QStringLiteral("MENU.EXE")).isEmpty())
        missing << QStringLiteral("MENU.EXE");
    if (!missing.isEmpty())
        return failure(
            Error::Code::NotFound, QStringLiteral("missing: %1").arg(missing.join(QStringLiteral(", "))));
    return QStringLiteral("working directory checked");
}

Result<QString> applyPartChanges(const Run &run, bool replacements)
{
    // Both calls give a number of parts or an error. Zero counts as success and reads "0 parts
    // deleted".
    const auto applied = replacements ? parts::applyReplacements(run.programDirectory)
                                      : parts::applyDeletions(run.programDirectory);
    if (!applied)
        return applied.error();
    return (replacements ? QStringLiteral("%1 part numbers replaced") : QStringLiteral("%1 parts deleted"))
        .arg(*applied);
}

} // namespace

Result<QString> installIndexArchive(const QString &archivePath, const QString &infoDirectory)
{
    QFile archive(archivePath);
    // The archive and the directory are both checked before anything is written.
    if (!archive.open(QIODevice::ReadOnly))
        return failure(Error::Code::NotFound, QStringLiteral("no index archive"));
    if (!QFileInfo(infoDirectory).isDir())
        return failure(Error::Code::NotFound, QStringLiteral("no bulletin directory"));

    const QByteArray magic = "TBARC 1\n";
    // peek() leaves the position at the start, so an archive of another kind is then read from its
    // first byte and stored unchanged under its usual name.
    if (archive.peek(magic.size()) != magic) {
        const QByteArray whole = archive.readAll();
        archive.close();
        if (auto written = writeOver(entryOf(infoDirectory, QStringLiteral("QDINFO.ARJ")), whole); !written)
            return written.error();
        return QStringLiteral("index archive kept whole");
    }
    archive.read(magic.size());
    // A member is a line with name and size, then that many bytes: "QDINDEX.DBF 1200" is followed
    // by 1200 bytes. The name can hold no separator, so members stay in infoDirectory, and ten
    // digits fit easily in a qint64.
    static const QRegularExpression header(QStringLiteral("^([A-Za-z0-9_.-]{1,64}) (\\d{1,10})$"));
    int members = 0;
    while (!archive.atEnd()) {
        // The longest valid line is 64 + 1 + 10 characters, so 128 leaves room for the line ending
        // and stops a damaged file from yielding a huge line.
        const QString line = QString::fromLatin1(archive.readLine(128)).trimmed();
        // Lets a line break follow a member's bytes, or stand at the end of the archive.
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = header.match(line);
        // The pattern allows dots, so a leading one is refused separately; this excludes "." and
        // ".." as names.
        if (!match.hasMatch() || match.captured(1).startsWith(QLatin1Char('.')))
            return failure(Error::Code::Corrupt, QStringLiteral("bad member line in the index archive"));
        const qint64 size = match.captured(2).toLongLong();
        // Compared with what is left before reading, so a false size such as 9999999999 is refused
        // without trying to read that much.
        if (size > archive.size() - archive.pos())
            return failure(Error::Code::Corrupt, QStringLiteral("index archive cut short"));
        const QByteArray bytes = archive.read(size);
        if (bytes.size() != size)
            return failure(Error::Code::Corrupt, QStringLiteral("index archive cut short"));
        // Members are written as they are met, each whole; those before a bad line are already in
        // place when the error is returned.
        if (auto written = writeOver(entryOf(infoDirectory, match.captured(1)), bytes); !written)
            return written.error();
        ++members;
    }
    return QStringLiteral("index archive installed (%1 files)").arg(members);
}

Result<QString> perform(const Run &run)
{
    // Guards the two at() calls below, which need both entries to exist.
    if (run.arguments.size() < 2)
        return failure(Error::Code::Invalid, QStringLiteral("expected a mode and an edition code"));
    const QString &mode = run.arguments.at(0);
    const QString &edition = run.arguments.at(1);
    // Checked for every mode, before any of them runs.
    if (edition != QLatin1String("1") && edition != QLatin1String("2"))
        return failure(Error::Code::Invalid, QStringLiteral("unknown edition %1").arg(edition));

    // Modes are compared as text, so "05" or " 5" is unknown and ends in the last error.
    if (mode == QLatin1String("0"))
        return checkWorkingDirectory(run);
    if (mode == QLatin1String("2"))
        return applyPartChanges(run, true);
    if (mode == QLatin1String("3"))
        return applyPartChanges(run, false);
    if (mode == QLatin1String("5"))
        return installPriceList(run);
    if (mode == QLatin1String("9"))
        return installCatalogue(run);
    // Modes 6 and 7 differ only in the received file and the row of QDVERS they write.
    if (mode == QLatin1String("6"))
        return recordVersion(run, resources::CustomString(resources::hsFileCatProgram), 1);
    if (mode == QLatin1String("7"))
        return recordVersion(run, QStringLiteral("VELMVERS.ARJ"), 2);
    if (mode == QLatin1String("8")) {
        const QString archive = platform::findNoCase(run.workingDirectory, QStringLiteral("QDINFO.ARJ"));
        if (archive.isEmpty())
            return failure(Error::Code::NotFound, QStringLiteral("no index archive QDINFO.ARJ"));
        // The bulletins lie beside the program directory: for C:/PROG the target is C:/QDINFO. If
        // it does not exist, entryOf still returns that path and installIndexArchive reports the
        // missing directory.
        QDir driveRoot(run.programDirectory);
        driveRoot.cdUp();
        return installIndexArchive(archive, entryOf(driveRoot.path(), QStringLiteral("QDINFO")));
    }
    return failure(Error::Code::Invalid, QStringLiteral("unknown mode %1").arg(mode));
}

QString logLine(const QStringList &arguments, const Result<QString> &outcome)
{
    // The error is read only when there is no value, so success and failure each give one text.
    const QString result
        = outcome ? QStringLiteral("ok: ") + *outcome : QStringLiteral("failed: ") + outcome.error().message;
    // One line whatever the arguments hold: control characters become blanks.
    QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char('\t')
        + arguments.join(QLatin1Char(' ')) + QLatin1Char('\t') + result;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // Tabs are control characters too, but they part the time, the arguments and the result,
        // so they are kept. A line break in an argument, "a\nb", is logged as "a b".
        if (line.at(i).category() == QChar::Other_Control && line.at(i) != QLatin1Char('\t'))
            line[i] = QLatin1Char(' ');
    }
    return line;
}

QString logFilePath(const QString &workingDirectory)
{
    // A variable set to nothing counts as not set. Otherwise its value is the full path, used as
    // it stands and not joined to the working directory.
    const QString fromEnvironment = qEnvironmentVariable("TORNBELLE_COMPANION_LOG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(workingDirectory).filePath(QStringLiteral("COMPANION.LOG"));
}

} // namespace companion
