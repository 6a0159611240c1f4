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

} // namespace testsupport
