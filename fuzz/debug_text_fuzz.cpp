// Fuzzes the debug text: any bytes as a text, any f32 bit pattern, and whatever
// the record and message readers accept. The result must stay one line of valid UTF-8 with
// no raw control characters, and a float must read back as itself.
#include "model/debug_text.h"
#include "model/server_message.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace morva;

namespace {

// True when `text` is valid UTF-8 holding no C0 control or DEL byte.
bool is_clean_line(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<u8>(text[i]);
        if (lead < 0x20 || lead == 0x7f)
            return false;
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<u8>(text[i + k]) & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

void check_text(std::span<const u8> bytes)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out = debug_text(text);
    if (out.size() < 2 || out.front() != '"' || out.back() != '"' || !is_clean_line(out))
        __builtin_trap();
}

void check_float(std::span<const u8> bytes)
{
    if (bytes.size() < 4)
        return;
    u32 bits;
    std::memcpy(&bits, bytes.data(), 4);
    f32 value = std::bit_cast<f32>(bits);
    std::string out = debug_text(value);
    if (std::isnan(value)) {
        if (out != "NaN")
            __builtin_trap();
        return;
    }
    f32 back = std::strtof(out.c_str(), nullptr);
    if (std::memcmp(&back, &value, 4) != 0 || out.find_first_of(".en") == std::string::npos)
        __builtin_trap();
}

template <class T>
void check_record(std::span<const u8> bytes)
{
    auto decoded = decode_value<T>(bytes);
    if (!decoded)
        return;
    if (!is_clean_line(debug_text(*decoded)))
        __builtin_trap();
}

void check_server_message(std::span<const u8> bytes)
{
    auto decoded = decode_server_message(bytes);
    if (!decoded)
        return;
    std::string out;
    format_server_message(out, *decoded);
    if (!is_clean_line(out) || out.compare(0, decoded->name().size(), decoded->name()) != 0)
        __builtin_trap();
}

using Check = void (*)(std::span<const u8>);

constexpr std::array<Check, 7> CHECKS{
    &check_text,
    &check_float,
    &check_record<Item>,
    &check_record<std::vector<FriendEntry>>,
    &check_record<std::vector<BountyStatus>>,
    &check_record<DungeonMap>,
    &check_server_message,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    if (size == 0)
        return 0;
    CHECKS[data[0] % CHECKS.size()](std::span<const u8>(data + 1, size - 1));
    return 0;
}
