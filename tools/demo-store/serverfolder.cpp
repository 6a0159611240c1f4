/*
 * Fills a server folder from what an existing store contains, so that the files offered match the
 * codes and request parameters the store holds. The codes are read from the store's tables through
 * codesOf, and each one becomes the name of a small generated table; the row's position serves as
 * its seed, which makes the output repeatable. Everything is written through writeBytes or
 * writeTable, which create missing folders on the way. The first error ends the work and is passed
 * up, leaving the files written so far in place.
 */
#include "demostore.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "dbase/table.h"
#include "resources/version.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

namespace demostore {

namespace {

using dbase::FieldInfo;
using dbase::Value;
using platform::Error;
using platform::Result;

// QSaveFile writes to a temporary file and puts it under the final name only on commit. If opening
// or writing fails, commit is not reached and no partial file appears at the path.
Result<void> writeBytes(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return platform::makeError(Error::Code::Io, QStringLiteral("cannot make the folder of %1").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return platform::makeError(Error::Code::Io, QStringLiteral("cannot write %1").arg(path));
    return {};
}

// Rows are gathered in the builder first and saved at the end, so a row that the builder refuses
// stops the work before the table is written.
Result<void> writeTable(
    const QString &path, std::vector<FieldInfo> fields, const std::vector<std::vector<Value>> &rows)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return platform::makeError(Error::Code::Io, QStringLiteral("cannot make the folder of %1").arg(path));
    auto builder = dbase::TableBuilder::create(std::move(fields));
    if (!builder)
        return builder.error();
    for (const auto &row : rows) {
        if (auto added = builder->addRow(row); !added)
            return added.error();
    }
    return builder->save(path, dbase::SaveOptions {});
}

// The codes of a table's rows, FICHIER trimmed, in table order.
Result<QStringList> codesOf(const QString &directory, const QString &table)
{
    auto connection = dbase::Connection::open(directory);
    if (!connection)
        return connection.error();
    auto rows = (*connection)
                    ->openRecordset(QStringLiteral("SELECT FICHIER FROM %1").arg(table),
                        dbase::CursorType::ForwardOnly, dbase::LockType::ReadOnly);
    if (!rows)
        return rows.error();
    QStringList codes;
    // A table without rows gives an empty list, not an error. Empty codes are kept so that
    // positions still match the rows; the callers skip them.
    for (; !(*rows)->eof(); (*rows)->moveNext())
        codes << (*rows)->value(0).toString().trimmed();
    return codes;
}

// A supplier's file as the server hands it out: a small table of parts and prices.
Result<void> writePartsTable(const QString &path, const QString &code, int parts, int seed)
{
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < parts; ++i) {
        // Gives a six-digit number from 100000 to 999999 that depends only on seed and row. Seed 0
        // and row 1 give 104729 + 100000 = 204729; the price is then 4729 / 100 + 1 = 48.29.
        // Prices run from 1.00 to 500.99, well within the ten-character PRIX field.
        const int number = (seed * 7919 + i * 104729) % 900000 + 100000;
        // Only the first three characters of the code go into the part number. Catalogue callers
        // put "CAT" before their code, so all their part numbers start with CAT.
        rows.push_back({ Value(code.left(3) + QString::number(number)),
            Value(QStringLiteral("Piece %1-%2").arg(code).arg(i + 1)),
            Value(double((number % 50000) / 100.0 + 1.0)) });
    }
    return writeTable(path,
        { { QStringLiteral("NOPIECE"), 'C', 20, 0 }, { QStringLiteral("DESC"), 'C', 40, 0 },
            { QStringLiteral("PRIX"), 'N', 10, 2 } },
        rows);
}

QByteArray indexArchive()
{
    const QByteArray notice = "Nouveaux bulletins et index des fournisseurs.\r\n"
                              "New bulletins and the suppliers' index.\r\n";
    // A format line, then the entry's name and its length in bytes, then the bytes themselves. The
    // length is taken from the text, line ends included, so the header reads "NOUVEAU.TXT 88" and
    // follows any change to the notice.
    return QByteArray("TBARC 1\n") + "NOUVEAU.TXT " + QByteArray::number(notice.size()) + '\n' + notice;
}

} // namespace

Result<ServerSummary> buildServerFolder(const QString &storeRoot, const QString &serverRoot)
{
    // Checked before anything is written. A folder that does not exist passes, since the write
    // helpers create it; one left partly filled by a failed run is refused the next time.
    if (QDir(serverRoot).exists() && !QDir(serverRoot).isEmpty())
        return platform::makeError(Error::Code::Invalid, QStringLiteral("%1 is not empty").arg(serverRoot));
    const QString qdqd = QDir(storeRoot).filePath(QStringLiteral("QDQD"));
    const QString prg = QDir(storeRoot).filePath(QStringLiteral("PRG"));
    const QDir server(serverRoot);
    ServerSummary summary;

    // Initial files 1 and 3 are plain text; file 2, written next, is a table with one row.
    for (const char *n : { "1", "3" }) {
        if (auto written = writeBytes(server.filePath(QStringLiteral("initial/") + QLatin1StringView(n)),
                QByteArray("Demo server, initial file ") + n + "\r\n");
            !written)
            return written.error();
    }
    if (auto written = writeTable(server.filePath(QStringLiteral("initial/2")),
            { { QStringLiteral("CODE"), 'C', 4, 0 }, { QStringLiteral("DESC"), 'C', 30, 0 } },
            { { Value(QStringLiteral("AL01")), Value(QStringLiteral("Demo")) } });
        !written)
        return written.error();

    // The catalogue and accounting programs one step past the store's (5.1 and 2.0), and this
    // program one revision past the running one: the clerk is offered the update.
    const QByteArray versions = "5.2;2.1;" + QByteArray::number(resources::programVersionMajor) + '.'
        + QByteArray::number(resources::programVersionMinor) + '.'
        + QByteArray::number(resources::programVersionRevision + 1);
    // The three versions are separated by semicolons with no line end. The 5.2 and 2.1 also open
    // the update files written further down, so the two places have to change together.
    if (auto written = writeBytes(server.filePath(QStringLiteral("VERSIONS")), versions); !written)
        return written.error();

    const auto lists = codesOf(qdqd, QStringLiteral("PRIXLIST"));
    if (!lists)
        return lists.error();
    for (int i = 0; i < lists->size(); ++i) {
        const QString &code = lists->at(i);
        // The code becomes a file name. An empty one would name the folder itself, and a slash or
        // backslash could lead into another folder, so such rows are passed over and not counted.
        if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\')))
            continue;
        if (auto written = writePartsTable(server.filePath(QStringLiteral("lists/") + code), code, 40, i);
            !written)
            return written.error();
        ++summary.lists;
    }
    const auto catalogues = codesOf(qdqd, QStringLiteral("CATALIST"));
    if (!catalogues)
        return catalogues.error();
    for (int i = 0; i < catalogues->size(); ++i) {
        const QString &code = catalogues->at(i);
        if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\')))
            continue;
        // The seed i * 2 + part differs for every part of every catalogue: row 0 uses 1 and 2, row
        // 1 uses 3 and 4. The two parts therefore hold different rows.
        for (int part : { 1, 2 }) {
            const QString path = server.filePath(QStringLiteral("catalogues/%1.%2").arg(code).arg(part));
            if (auto written = writePartsTable(path, QStringLiteral("CAT") + code, 30, i * 2 + part);
                !written)
                return written.error();
        }
        // Counted once for the pair, after both parts are written.
        ++summary.catalogues;
    }

    if (auto written = writeBytes(server.filePath(QStringLiteral("index/QDINFO.ARJ")), indexArchive());
        !written)
        return written.error();

    // The program updates, under the request parameters of QDAPPEL (both editions' columns); their
    // first line is the version the companion program records.
    auto connection = dbase::Connection::open(prg);
    if (!connection)
        return connection.error();
    auto appel = (*connection)
                     ->openRecordset(QStringLiteral("QDAPPEL"), dbase::CursorType::ForwardOnly,
                         dbase::LockType::ReadOnly);
    if (!appel)
        return appel.error();
    // The request parameters are taken from the first row only, so a table without rows leaves
    // nothing to name the updates by.
    if ((*appel)->eof())
        return platform::makeError(Error::Code::Corrupt, QStringLiteral("QDAPPEL has no row"));
    // Pairs each QDAPPEL column with the folder and content served for it. Two columns lead to
    // each folder with the same content, so if both hold the same parameter the second write
    // merely repeats the first.
    const struct
    {
        const char *field;
        const char *folder;
        QByteArray content;
    } updates[] = { { "P_2", "dexal", "5.2\r\nCatalogue program update of the demo server\r\n" },
        { "P_7", "dexal", "5.2\r\nCatalogue program update of the demo server\r\n" },
        { "P_3", "velmo", "2.1\r\nAccounting program update of the demo server\r\n" },
        { "P_8", "velmo", "2.1\r\nAccounting program update of the demo server\r\n" } };
    for (const auto &update : updates) {
        const QString parameter = (*appel)->value(QLatin1StringView(update.field)).toString().trimmed();
        // An empty parameter would leave only the folder as the path, so that column gets no file.
        if (parameter.isEmpty())
            continue;
        const QString path = server.filePath(QLatin1StringView(update.folder) + QLatin1Char('/') + parameter);
        if (auto written = writeBytes(path, update.content); !written)
            return written.error();
    }

    // This program's update: a script that changes nothing. The server signs it as it sends it.
    if (auto written = writeBytes(server.filePath(QStringLiteral("update/UPDATE.EXE")),
            "#!/bin/sh\n# The demo server's update program: it changes nothing.\nexit 0\n");
        !written)
        return written.error();
    return summary;
}

} // namespace demostore
