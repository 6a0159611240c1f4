#pragma once

#include "platform/result.h"

#include <QString>

namespace dbase {
class FileLock;
}

namespace parts {

// Builds the part-number index of a parts file: reads every record of stockDbfPath, those marked
// deleted too (the store system's indexes keep them, and its search lists them), sorts the part numbers (byte
// order, then record number) and bulk-loads a B-tree in the classic index file layout the store system's
// tools read and update: a 1024-byte header, 1024-byte pages of at most 38 keys, every page but the root at
// least half full. The index is written under a temporary name, then renamed over ntxPath. The data file is
// read under a shared lock.
platform::Result<void> buildStockIndex(const QString &stockDbfPath, const QString &ntxPath);

// The same for a caller that already holds the data file (under its exclusive lock, while it
// changes it).
platform::Result<void> buildStockIndex(const dbase::FileLock &stockDbf, const QString &ntxPath);

} // namespace parts
