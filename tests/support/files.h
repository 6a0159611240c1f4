#pragma once

#include "dbase/value.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace testsupport {

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);
// Writes the file anew, its folder made if need be; a failure fails the test.
void writeFile(const QString &path, const QByteArray &bytes);
// Writes a dBASE table of these fields and rows through the data layer; a failure fails the test.
void writeTable(const QString &path, const std::vector<dbase::FieldInfo> &fields,
    const std::vector<std::vector<dbase::Value>> &rows);

// One bulletin of QDINDEX: its advertiser (field 1), subject (field 4) and text (memo field 10).
struct BulletinRow
{
    const char *advertiser;
    const char *subject;
    const char *text;
};
// Writes QDINDEX.DBF at `path` in the smallest layout the bulletins read: ten character fields and
// the memo, in this row order.
void writeBulletinIndex(const QString &path, const std::vector<BulletinRow> &bulletins);

} // namespace testsupport
