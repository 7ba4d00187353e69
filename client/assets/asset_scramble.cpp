// The key table is generated from a fixed seed rather than stored, so it never
// appears as a block of bytes in the program or in any file.
#include "client/assets/asset_scramble.h"
#include "model/ints.h"

namespace morva {

namespace {

constexpr std::array<u8, SCRAMBLE_KEY_SIZE> make_key_table()
{
    std::array<u8, SCRAMBLE_KEY_SIZE> table{};
    u32 state = 0x4D4F5256u; // "MORV"
    for (auto& byte : table) {
        // xorshift32: any fixed sequence does, as long as the pack writer agrees.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<u8>(state >> 24);
    }
    return table;
}

constexpr auto KEY_TABLE = make_key_table();

} // namespace

const std::array<u8, SCRAMBLE_KEY_SIZE>& scramble_key_table() { return KEY_TABLE; }

void unscramble_asset(std::span<u8> bytes, std::string_view lookup_name)
{
    const auto length_key = static_cast<u8>(lookup_name.size() & 0xFF);
    std::array<u8, SCRAMBLE_KEY_SIZE> block_key;
    for (std::size_t i = 0; i < SCRAMBLE_KEY_SIZE; ++i)
        block_key[i] = static_cast<u8>(KEY_TABLE[i] ^ length_key);

    // Whole 64-byte blocks line up with the key, so the inner loop has a fixed
    // length the compiler turns into wide XORs; music files are megabytes.
    u8* data = bytes.data();
    const std::size_t whole = bytes.size() - bytes.size() % SCRAMBLE_KEY_SIZE;
    for (std::size_t block = 0; block < whole; block += SCRAMBLE_KEY_SIZE)
        for (std::size_t i = 0; i < SCRAMBLE_KEY_SIZE; ++i)
            data[block + i] ^= block_key[i];
    for (std::size_t i = whole; i < bytes.size(); ++i)
        data[i] ^= block_key[i - whole];
}

} // namespace morva
