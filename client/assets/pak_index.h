// The index at the start of a pack file: header, entry count and named entries.
#pragma once

#include "model/expected.h"
#include "model/ints.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

inline constexpr std::string_view PAK_MAGIC = "VNPK";
inline constexpr std::size_t PAK_HEADER_SIZE = 8;
// The smallest entry: u16 name length, an empty name, u64 offset, u64 size.
inline constexpr std::size_t PAK_MIN_ENTRY_SIZE = 18;

// Where one asset's scrambled bytes lie: in the pack at position pak_index of the store's list.
struct PakEntry {
    u64 offset = 0; // absolute position of the first byte in the pack file
    u32 pak_index = 0;
    u64 size = 0; // length in bytes
    bool operator==(const PakEntry&) const = default;
};

struct NamedPakEntry {
    std::string name;
    PakEntry entry;
    bool operator==(const NamedPakEntry&) const = default;
};

// A pack's index in file order. Entries whose bytes would lie past the end of
// the file are left out and their names listed in `refused`; entries whose
// names are not UTF-8 are left out and only counted.
struct PakIndex {
    std::vector<NamedPakEntry> entries;
    std::vector<std::string> refused;
    std::size_t invalid_names = 0;
};

enum class PakIndexFailure {
    BadHeader,       // fewer than 8 bytes, or not the magic "VNPK"
    BrokenEntryList, // the entry list ends early or a read fails
};

// Fills the whole span with the next bytes of the pack, or returns false.
using PakReadExact = std::function<bool(std::span<u8>)>;

// Reads the header and the entry list from the start of a pack of file_size bytes.
// The entry count only ever reserves what the file could actually hold.
Expected<PakIndex, PakIndexFailure> read_pak_index(const PakReadExact& read_exact, u64 file_size,
                                                   u32 pak_index);

// The same over a whole pack held in memory.
Expected<PakIndex, PakIndexFailure> read_pak_index(std::span<const u8> pack, u32 pak_index);

} // namespace morva
