#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace fuzzing {

// The fuzzer's bytes as a QByteArray (copied, so a read past the end is caught by ASan).
QByteArray bytes(const uint8_t *data, size_t size);

// A small memo file whose blocks 1 to 3 read in both layouts: a dBASE IV block (FF FF 08 00,
// length), a dBASE III text ended by 1A 1A, and a block of zeros.
QByteArray sampleMemo();

// A table of two fields, NAME C(8) and NOTES M(10), with three records pointing at memo
// blocks 1, 2 and 3, under the given version byte.
QByteArray sampleTableWithMemo(uint8_t version);

// Reads every field of every record, the memo texts included, as the program's readers do.
void readEverything(const QByteArray &dbf, const QByteArray &memo);

} // namespace fuzzing
