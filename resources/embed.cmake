# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAME=<array> -P embed.cmake
# Writes a C++ source that holds INPUT's bytes as resources::detail::<NAME>[] and <NAME>Size.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${INPUT}. Do not edit.
#include <cstddef>

namespace resources::detail {

extern const unsigned char ${NAME}[];
extern const std::size_t ${NAME}Size;

const unsigned char ${NAME}[] = {
    ${bytes}0x00
};
const std::size_t ${NAME}Size = sizeof(${NAME}) - 1;

} // namespace resources::detail
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
