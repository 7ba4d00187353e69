// The reader's checked reads and their failure texts.
#include "model/wire.h"

#include <string>
#include <string_view>

namespace morva {

namespace {

bool is_continuation(u8 b) { return (b & 0xC0) == 0x80; }

// Validates UTF-8 the way the server's text type does, and describes the first fault.
std::optional<std::string> utf8_fault(const u8* s, std::size_t n)
{
    // i always rests on the first byte of a sequence, and ASCII bytes advance it by one.
    std::size_t i = 0;
    while (i < n) {
        u8 b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t width;
        // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a sequence and fall to the one-byte
        // fault at index i.
        if (b >= 0xC2 && b <= 0xDF)
            width = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            width = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            width = 4;
        else
            return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);

        auto incomplete = [&] { return "incomplete utf-8 byte sequence from index " + std::to_string(i); };
        auto invalid = [&](std::size_t len) {
            return "invalid utf-8 sequence of " + std::to_string(len) + " bytes from index " + std::to_string(i);
        };

        // A lead byte at the very end, such as a lone 0xC3, is reported as incomplete, not
        // invalid.
        if (i + 1 >= n)
            return incomplete();
        u8 second = s[i + 1];
        bool second_ok;
        // The narrowed ranges refuse overlong forms after E0 and F0, surrogates after ED (A0 and
        // above), and values past U+10FFFF after F4 (90 and above), so a bad second byte reports a
        // sequence of 1 byte.
        switch (b) {
        case 0xE0: second_ok = second >= 0xA0 && second <= 0xBF; break;
        case 0xED: second_ok = second >= 0x80 && second <= 0x9F; break;
        case 0xF0: second_ok = second >= 0x90 && second <= 0xBF; break;
        case 0xF4: second_ok = second >= 0x80 && second <= 0x8F; break;
        default: second_ok = is_continuation(second); break;
        }
        if (!second_ok)
            return invalid(1);
        // invalid(k) reports the k bytes before the bad one, which were all well formed.
        for (std::size_t k = 2; k < width; ++k) {
            if (i + k >= n)
                return incomplete();
            if (!is_continuation(s[i + k]))
                return invalid(k);
        }
        i += width;
    }
    return std::nullopt;
}

} // namespace

void WireReader::fail(std::string text)
{
    // Only the first failure is kept, so the text names the fault that stopped the decode.
    if (!m_error)
        m_error = WireError{std::move(text)};
}

void WireReader::fail_not_zero_or_one(ZeroOrOne what, u8 value)
{
    const std::string_view invalid = what == ZeroOrOne::Bool
                                         ? "invalid u8 while decoding bool, expected 0 or 1, found "
                                         : "tag for enum is not valid, found ";
    fail(std::string(invalid) + std::to_string(value));
}

void WireReader::fail_count(u64 count)
{
    fail("Invalid size " + std::to_string(count) + ": sizes must fit in a usize (0 to " + std::to_string(MAX_COUNT) +
         ")");
}

void WireReader::fail_variant_index(u32 index, u32 count)
{
    fail("invalid value: integer `" + std::to_string(index) + "`, expected variant index 0 <= i < " +
         std::to_string(count));
}

void WireReader::fail_budget(u64 bytes)
{
    fail("decode budget exceeded: a block of " + std::to_string(bytes) + " bytes would take the value past " +
         std::to_string(m_budget) + " bytes in memory (" + std::to_string(m_charged) + " held already)");
}

std::string WireReader::read_string()
{
    // read_count has already refused counts past 32 bits; after any failure the string is empty.
    u64 count = read_count();
    if (!ok())
        return {};
    // A length the buffer cannot hold fails before validation or any allocation.
    if (count > remaining()) {
        fail("io error: ");
        return {};
    }
    auto n = static_cast<std::size_t>(count);
    // Validation reads the n bytes at the cursor without consuming them, so a failed string leaves
    // the position unchanged.
    if (auto fault = utf8_fault(m_data, n)) {
        fail("string is not valid utf8: " + *fault);
        return {};
    }
    // A short text lives inside the string itself; a longer one takes a
    // block of its length and a terminator.
    if (n > std::string().capacity() && !charge_block(u64{n} + 1))
        return {};
    // The copy comes only after the block is charged, and the cursor moves only once the text is
    // built.
    std::string text(reinterpret_cast<const char*>(m_data), n);
    advance(n);
    return text;
}

} // namespace morva
