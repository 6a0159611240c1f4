#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace dbase {
class FileLock;
}

namespace parts {

class PartsSink;

// The prefix search of the parts file: walks the B-tree index STOCK.NTX of a directory in key
// order and adds, after a column-header line, one line per part whose number begins with the
// prefix to a sink, reading each part's record from STOCK.DBF. Both files are opened with handles
// of their own for one search and closed at its end.
//
// Any error (a missing file, a file another program holds, a damaged index or data file) ends the search with
// an Error; the lines already added stay in the sink, and the caller shows the clerk's message. A damaged
// index never makes the walk read a page twice, recurse without bound, or list a line built from bytes that
// are not a record.
class NtxSearch final
{
public:
    // Texts by string number (55 "NUMBER", 56 "PRICE", 57 "COST") for the column-header line.
    using StringLookup = std::function<QString(int)>;

    struct Statistics
    {
        int pagesRead = 0;
        int recordsRead = 0;
    };

    NtxSearch(QString prgDirectory, PartsSink &sink, StringLookup strings);
    ~NtxSearch();
    NtxSearch(const NtxSearch &) = delete;
    NtxSearch &operator=(const NtxSearch &) = delete;

    // Adds the column-header line, then at most lngMax part lines; lngMax is lowered by one for
    // each part line. strNumero is upper-cased for the search.
    platform::Result<void> RechercheNTX(const QString &strNumero, qint32 &lngMax);

    // Pages and records read by the last search.
    const Statistics &statistics() const { return m_statistics; }

    static QString columnHeaderLine(const StringLookup &strings);
    // The line of one record, from the 205 bytes that follow its deletion flag.
    static QString partLine(const QByteArray &recordAfterFlag);

private:
    platform::Result<void> LitPageNTX(qint32 lngPage, qint32 &lngMax, int depth);
    platform::Result<void> addPartLine(qint32 recordNumber);

    QString m_prgDirectory;
    PartsSink &m_sink;
    StringLookup m_strings;

    // State of the search in progress.
    QByteArray gsNtxKey;
    int glNtxItem = 0;
    QByteArray gsNtxPrefix;
    qint64 glNtxRecPos = 0;
    QByteArray gStockRec;

    // Both files are held under a shared lock for the time of one search, so a program that has
    // the parts file to itself makes the search fail at once rather than read it half-changed.
    std::unique_ptr<dbase::FileLock> m_ntx;
    std::unique_ptr<dbase::FileLock> m_dbf;
    qint64 m_ntxSize = 0;
    qint64 m_dbfSize = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    QSet<qint32> m_visited;
    Statistics m_statistics;
};

} // namespace parts
