// The memo reader on any bytes, beside a valid table whose memo field points at blocks 1 to 3.
// The first byte picks the table's layout: odd for dBASE IV (0x8B), even for dBASE III (0x83).
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QByteArray tableThree = fuzzing::sampleTableWithMemo(0x83);
    static const QByteArray tableFour = fuzzing::sampleTableWithMemo(0x8B);
    fuzzing::readEverything((data[0] & 1) ? tableFour : tableThree, fuzzing::bytes(data + 1, size - 1));
    return 0;
}
