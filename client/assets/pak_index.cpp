// Reading a pack's index without trusting any number in it: counts are checked
// against the file's size before anything is reserved, and every entry must lie
// inside the file.
#include "client/assets/pak_index.h"
#include "model/ints.h"

#include "client/assets/utf8.h"

#include <algorithm>
#include <cstring>

namespace morva {

namespace {

u16 load_u16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

u32 load_u32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) |
           (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[3]) << 24);
}

u64 load_u64(const u8* p)
{
    return static_cast<u64>(load_u32(p)) | (static_cast<u64>(load_u32(p + 4)) << 32);
}

} // namespace

Expected<PakIndex, PakIndexFailure> read_pak_index(const PakReadExact& read_exact, u64 file_size,
                                                   u32 pak_index)
{
    u8 header[PAK_HEADER_SIZE];
    if (file_size < PAK_HEADER_SIZE || !read_exact(header) ||
        std::memcmp(header, PAK_MAGIC.data(), PAK_MAGIC.size()) != 0)
        return unexpected(PakIndexFailure::BadHeader);

    const u64 count = load_u32(header + 4);
    // Every entry takes at least 18 bytes; a count the file cannot hold means
    // the list ends early, which is known before reading a single entry.
    const u64 room = (file_size - PAK_HEADER_SIZE) / PAK_MIN_ENTRY_SIZE;
    if (count > room)
        return unexpected(PakIndexFailure::BrokenEntryList);

    PakIndex index;
    index.entries.reserve(static_cast<std::size_t>(count));
    std::string name;
    for (u64 i = 0; i < count; ++i) {
        u8 length_bytes[2];
        if (!read_exact(length_bytes))
            return unexpected(PakIndexFailure::BrokenEntryList);
        const u16 name_length = load_u16(length_bytes);
        name.assign(name_length, '\0');
        u8 place[16];
        if (!read_exact(std::span(reinterpret_cast<u8*>(name.data()), name.size())) ||
            !read_exact(place))
            return unexpected(PakIndexFailure::BrokenEntryList);
        const PakEntry entry{load_u64(place), pak_index, load_u64(place + 8)};

        if (!is_valid_utf8(name)) {
            ++index.invalid_names;
            continue;
        }
        // Written so that it cannot overflow: offset + size <= file_size.
        if (entry.offset > file_size || entry.size > file_size - entry.offset) {
            index.refused.push_back(name);
            continue;
        }
        index.entries.push_back({name, entry});
    }
    return index;
}

Expected<PakIndex, PakIndexFailure> read_pak_index(std::span<const u8> pack, u32 pak_index)
{
    std::size_t cursor = 0;
    auto read_exact = [&](std::span<u8> out) {
        if (out.size() > pack.size() - cursor)
            return false;
        std::copy_n(pack.begin() + static_cast<std::ptrdiff_t>(cursor), out.size(), out.begin());
        cursor += out.size();
        return true;
    };
    return read_pak_index(read_exact, pack.size(), pak_index);
}

} // namespace morva
