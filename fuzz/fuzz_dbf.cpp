// The table reader on any bytes, with a valid memo file beside it: a clear error or a table
// whose every field reads, never a crash, a hang or a read outside the input.
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray memo = fuzzing::sampleMemo();
    fuzzing::readEverything(fuzzing::bytes(data, size), memo);
    return 0;
}
