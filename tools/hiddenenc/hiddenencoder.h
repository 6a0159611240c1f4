#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Builds the hidden string table's two resources from its plain source: 101 holds the scrambled
// entries, then the key region; 102 holds 30 little-endian 16-bit offsets into 101 (entry starts,
// then the key region's start and end). Run at build time by hiddenenc; tests use it to check that
// every table it builds reads back through resources::HiddenStringTable.
namespace hiddenenc {

using Bytes = std::vector<std::uint8_t>;

struct Resources
{
    Bytes data; // resource 101
    Bytes index; // resource 102
};

// Reads "entry<TAB>"text"" lines (entries 0 to 27, each once; '#' lines and blank lines skipped) and
// returns each entry's text in Windows-1252. On a fault, nullopt and a message naming the line.
std::optional<std::vector<std::string>> parseSource(std::string_view utf8, std::string *error);

// The key region the program ships with: a fixed pseudo-random sequence of the given length.
Bytes defaultKeyRegion(std::size_t length);

// Scrambles the entries (Windows-1252 texts) over the key region, which must hold at least one byte
// more than the longest text. Each entry's key material comes from a fixed seed, so a build is
// reproducible. nullopt and a message when the table cannot be built.
std::optional<Resources> encode(
    const std::vector<std::string> &entries, const Bytes &keyRegion, std::string *error);

// The same with the shipped key region, sized for the entries.
std::optional<Resources> encode(const std::vector<std::string> &entries, std::string *error);

// C++ source defining both resources as byte arrays for the resources library.
std::string generateSource(const Resources &resources);

} // namespace hiddenenc
