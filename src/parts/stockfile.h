#pragma once

#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QSaveFile;

namespace parts {

// One part of STOCK.DBF as the parts file tools write it.
struct StockPart
{
    QString partNumber; // at most 15 characters
    QString description; // at most 30
    std::array<double, 4> prices {};
    double cost = 0.0;
    QString family; // at most 5
    bool deleted = false;
};

// Writes a STOCK.DBF in the store system's fixed record layout (206 bytes a record): for the demo
// store, the benchmark and tests. Parts are appended one by one, so a large file never sits in
// memory; the file appears under its name only when finish() succeeds.
class StockFileWriter final
{
public:
    StockFileWriter();
    ~StockFileWriter();
    StockFileWriter(const StockFileWriter &) = delete;
    StockFileWriter &operator=(const StockFileWriter &) = delete;

    platform::Result<void> open(const QString &path);
    // A text longer than its field, or a number too wide for it, is refused, never cut.
    platform::Result<void> append(const StockPart &part);
    // Writes the header with the record count and renames the file into place.
    platform::Result<void> finish();

    static platform::Result<void> write(const QString &path, const std::vector<StockPart> &parts);

private:
    std::unique_ptr<QSaveFile> m_file;
    quint32 m_count = 0;
};

// Lays out a STOCK.DBF of count invented but realistic parts (brand prefixes, family codes,
// descriptions, prices), the same for the same seed, with unique part numbers. With groupCodes,
// every number starts with one of them instead of a brand prefix, as in a store whose suppliers'
// group codes lead their part numbers.
platform::Result<void> generateStockFile(
    const QString &path, int count, quint32 seed, const QStringList &groupCodes = {});

// The part number generateStockFile gives part i (0-based) for a seed; for tests and benchmarks.
QString generatedPartNumber(int index, quint32 seed, const QStringList &groupCodes = {});

} // namespace parts
