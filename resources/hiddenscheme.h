#pragma once

// The fixed numbers of the hidden string table's scrambling, shared by the decoder in this library
// and the build-time encoder (tools/hiddenenc). Changing one of them needs nothing else: the encoder
// rebuilds the table from its source at the next build.
namespace resources::hiddenscheme {

inline constexpr int amount = 0x2B; // taken off an entry's first and last bytes
inline constexpr int addend = 0x5D; // added to every character byte
inline constexpr int modulus = 256; // one byte
inline constexpr int entryCount = 28; // entries 0 to 27
inline constexpr int offsetCount = 30; // entry starts, then the key region's start and end
inline constexpr int indexSize = 2 * offsetCount;

} // namespace resources::hiddenscheme
