// The key table is generated from a fixed seed rather than stored, so it never
// appears as a block of bytes in the program or in any file.
#include "client/assets/asset_scramble.h"

namespace morva {

namespace {

constexpr std::array<std::uint8_t, SCRAMBLE_KEY_SIZE> make_key_table()
{
    std::array<std::uint8_t, SCRAMBLE_KEY_SIZE> table{};
    std::uint32_t state = 0x4D4F5256u; // "MORV"
    for (auto& byte : table) {
        // xorshift32: any fixed sequence does, as long as the pack writer agrees.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return table;
}

constexpr auto KEY_TABLE = make_key_table();

} // namespace

const std::array<std::uint8_t, SCRAMBLE_KEY_SIZE>& scramble_key_table() { return KEY_TABLE; }

void unscramble_asset(std::span<std::uint8_t> bytes, std::string_view lookup_name)
{
    const auto length_key = static_cast<std::uint8_t>(lookup_name.size() & 0xFF);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= static_cast<std::uint8_t>(KEY_TABLE[i % SCRAMBLE_KEY_SIZE] ^ length_key);
}

} // namespace morva
