#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace parts {

// The fixed byte layout of a STOCK.DBF record, whatever the file's field descriptors say, and of
// the STOCK.NTX index on its part number (the classic 1024-byte-page B-tree index format).
namespace stock {

// Record bytes (byte 0 is the deletion flag, ' ' or '*').
inline constexpr int recordLength = 206;
inline constexpr int partNumberOffset = 3;
inline constexpr int partNumberLength = 15;
inline constexpr int descriptionOffset = 18;
inline constexpr int descriptionLength = 30;
inline constexpr int pricesOffset = 78; // four prices of 9 bytes, then the cost of 10
inline constexpr int priceLength = 9;
inline constexpr int costOffset = 114;
inline constexpr int costLength = 10;
inline constexpr int familyOffset = 201;
inline constexpr int familyLength = 5;

// Index header (1024 bytes).
inline constexpr int ntxPageSize = 1024;
inline constexpr int ntxHeaderSignature = 0; // 16-bit: 6
inline constexpr int ntxHeaderVersion = 2; // 16-bit
inline constexpr int ntxHeaderRoot = 4; // 32-bit: offset of the root page
inline constexpr int ntxHeaderNextFree = 8; // 32-bit: first free page, 0 for none
inline constexpr int ntxHeaderItemSize = 12; // 16-bit: key length + 8
inline constexpr int ntxHeaderKeySize = 14; // 16-bit
inline constexpr int ntxHeaderDecimals = 16; // 16-bit
inline constexpr int ntxHeaderMaxItems = 18; // 16-bit
inline constexpr int ntxHeaderHalfPage = 20; // 16-bit
inline constexpr int ntxHeaderExpression = 22; // 256 bytes, NUL-padded
inline constexpr int ntxHeaderUnique = 278; // 1 byte
inline constexpr int ntxSignature = 6;

// Index page: a 16-bit key count, 39 16-bit item offsets, then item slots of 23 bytes (32-bit
// child page offset, 32-bit record number, 15 key bytes).
inline constexpr int ntxMaxKeys = 38;
inline constexpr int ntxOffsetCount = ntxMaxKeys + 1;
inline constexpr int ntxFirstSlot = 2 + 2 * ntxOffsetCount; // 80
inline constexpr int ntxSlotSize = 8 + partNumberLength; // 23
inline constexpr int ntxReadSlots = 42; // slots the reader takes from a page
inline constexpr int ntxPageRead = ntxFirstSlot + ntxSlotSize * ntxReadSlots; // 1046

// Text of the parts file: one byte per character in the tables' code page. Encoding fails on a
// character the code page cannot hold.
QString decodeText(QByteArrayView bytes);
platform::Result<QByteArray> encodeText(const QString &text);

} // namespace stock

} // namespace parts
