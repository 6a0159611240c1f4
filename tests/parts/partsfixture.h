#pragma once

#include "files.h"
#include "parts/partssink.h"
#include "parts/stockfile.h"
#include "platform/drivemap.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace partstest {

// Collects the lines a search adds.
class LineCollector final : public parts::PartsSink
{
public:
    void addLine(const QString &line) override { lines.append(line); }
    void clear() override { lines.clear(); }
    QStringList lines;
};

// The English string table entries the parts tools use.
QString englishString(int number);

// The hand-made parts of the one-page fixture "leaf".
std::vector<parts::StockPart> leafParts();

// One record of a STOCK.DBF as stored.
struct StoredRecord
{
    int recordNumber = 0;
    QByteArray bytes; // the whole record, deletion flag first
    QByteArray key() const { return bytes.mid(3, 15); }
};
std::vector<StoredRecord> readRecords(const QString &dbfPath);

// What a search must list, computed without the index: the records given, in part-number byte
// order (then record order), whose number begins with the upper-cased prefix; at most budget lines.
QStringList expectedLines(const std::vector<StoredRecord> &records, const QString &prefix, int budget);

// Copies STOCK.DBF and STOCK.NTX of a fixture folder under tests/parts/data into a directory.
void copyFixture(const QString &name, const QString &directory);
QString fixturePath(const QString &name, const QString &file);

// A store drive C: in a temporary folder, with its \PRG\ directory holding a copy of a fixture's
// parts file, and the program's state over it: English strings, a scripted prompter, the drive
// map and the connection gcnPrg over \PRG\.
struct StoreDrive
{
    explicit StoreDrive(const QString &fixture);
    QString prg() const { return root.filePath(QStringLiteral("PRG")); }

    QTemporaryDir root;
    platform::DriveMap driveMap;
    testsupport::ScriptedPrompter prompter;
    startup::AppState state;
};

// Writes STOCK.DBF and its index in a directory from the parts given.
void writeStock(const QString &directory, const std::vector<parts::StockPart> &parts);

using testsupport::readFile;
using testsupport::writeFile;

} // namespace partstest
