// Builds small pack files in memory for the asset tests and the fuzz seeds.
#pragma once

#include "client/assets/asset_scramble.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morva::test {

// One name and its plain content, to be placed in a pack.
struct FixtureAsset {
    std::string name;
    std::string content;
};

// Writes little-endian, low byte first, so 0x1234 becomes 0x34 then 0x12. put_u32 and put_u64
// follow the same order.
inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An index entry is a 2-byte name length, the name bytes, an 8-byte offset and an 8-byte size: the
// name's length plus 18 bytes. Names longer than 65535 bytes have their length truncated to 16
// bits.
inline void put_entry(std::vector<std::uint8_t>& out, const std::string& name, std::uint64_t offset,
                      std::uint64_t size)
{
    put_u16(out, static_cast<std::uint16_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    put_u64(out, offset);
    put_u64(out, size);
}

// The header is the four magic bytes followed by the u32 entry count, 8 bytes in all.
inline std::vector<std::uint8_t> pak_header(std::uint32_t count)
{
    std::vector<std::uint8_t> out{'V', 'N', 'P', 'K'};
    put_u32(out, count);
    return out;
}

// A well-formed pack: header, index, then each asset's scrambled bytes in order.
inline std::vector<std::uint8_t> build_pak(const std::vector<FixtureAsset>& assets)
{
    // Data starts after the header and every entry. For one asset named "a.txt" that is 8 + 2 + 5
    // + 16 = 31.
    std::uint64_t data_start = 8;
    for (const auto& a : assets)
        data_start += 2 + a.name.size() + 16;
    std::vector<std::uint8_t> out = pak_header(static_cast<std::uint32_t>(assets.size()));
    std::uint64_t offset = data_start;
    // Offsets are absolute from the start of the file, and each asset's data follows the previous
    // one's.
    for (const auto& a : assets) {
        put_entry(out, a.name, offset, a.content.size());
        offset += a.content.size();
    }
    // Each content is passed through unscramble_asset with its own name before it is appended, so
    // the pack holds transformed bytes rather than the plain content.
    for (const auto& a : assets) {
        std::vector<std::uint8_t> bytes(a.content.begin(), a.content.end());
        unscramble_asset(bytes, a.name);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // Missing parent directories are created and an existing file is truncated. Write errors are
    // not reported.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void write_text(const std::filesystem::path& path, const std::string& text)
{
    write_bytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace morva::test
