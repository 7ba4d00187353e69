// Feeds arbitrary bytes to the pack index reader: it must never crash, never
// reserve more than the input could describe, and never accept an entry that
// reaches past the end of the pack.
#include "client/assets/asset_scramble.h"
#include "client/assets/pak_index.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> pack(data, size);
    auto index = morva::read_pak_index(pack, 0);
    if (!index)
        return 0;
    if (index->entries.size() > size / morva::PAK_MIN_ENTRY_SIZE)
        std::abort();
    for (const auto& named : index->entries) {
        const auto& entry = named.entry;
        if (entry.offset > size || entry.size > size - entry.offset)
            std::abort();
        // What the store does with an accepted entry: copy its area and unscramble it.
        std::vector<std::uint8_t> bytes(pack.begin() + static_cast<std::ptrdiff_t>(entry.offset),
                                        pack.begin() + static_cast<std::ptrdiff_t>(entry.offset + entry.size));
        morva::unscramble_asset(bytes, named.name);
    }
    return 0;
}
