// The WAV reader: walks the RIFF chunks honouring each size and pad byte, then
// picks the nearest earlier source frame for every 8000 Hz output sample.
#include "client/audio/wav.h"
#include "model/ints.h"

#include "client/core/escape.h"
#include "client/core/log.h"

#include <algorithm>
#include <cstring>

namespace morva {
namespace {

u16 read_u16(std::span<const u8> bytes, std::size_t at)
{
    return static_cast<u16>(bytes[at] | (bytes[at + 1] << 8));
}

u32 read_u32(std::span<const u8> bytes, std::size_t at)
{
    return static_cast<u32>(bytes[at]) | (static_cast<u32>(bytes[at + 1]) << 8)
        | (static_cast<u32>(bytes[at + 2]) << 16) | (static_cast<u32>(bytes[at + 3]) << 24);
}

i32 read_sample(std::span<const u8> bytes, std::size_t at)
{
    return static_cast<i16>(read_u16(bytes, at));
}

bool has_tag(std::span<const u8> bytes, std::size_t at, const char* tag)
{
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

struct WavFormat {
    u16 channels = 0;
    u32 rate = 0;
    u16 bits = 0;

    bool usable() const { return channels != 0 && rate != 0 && bits != 0; }
};

} // namespace

std::optional<Sound> decode_wav(std::span<const u8> bytes, const std::string& path)
{
    const std::size_t size = bytes.size();
    if (size < 44 || !has_tag(bytes, 0, "RIFF") || !has_tag(bytes, 8, "WAVE"))
        return std::nullopt;

    WavFormat format;
    std::size_t data_start = 0;
    std::size_t data_size = 0;
    // Positions are 64-bit so that a huge chunk size cannot wrap them on the
    // handheld's 32-bit build.
    u64 position = 12;
    for (;;) {
        if (position > size || size - position < 8)
            return std::nullopt;
        const auto chunk = static_cast<std::size_t>(position);
        const u32 chunk_size = read_u32(bytes, chunk + 4);
        const std::size_t body = chunk + 8;
        if (has_tag(bytes, chunk, "fmt ") && chunk_size >= 16) {
            if (size - body < 16)
                return std::nullopt; // a format chunk cut off by the end of the file
            format.channels = read_u16(bytes, body + 2);
            format.rate = read_u32(bytes, body + 4);
            format.bits = read_u16(bytes, body + 14);
        } else if (has_tag(bytes, chunk, "data") && format.usable()) {
            data_start = body;
            // A size claiming more than the file holds is cut at the file's end;
            // chunks after the data (LIST and the like) are never played.
            data_size = std::min<std::size_t>(chunk_size, size - body);
            break;
        }
        // Chunk bodies are padded to an even length.
        position = u64(body) + chunk_size + (chunk_size & 1u);
    }

    if (format.bits != 16) {
        log_line("[audio] " + escape_text(path) + ": need 16-bit WAV (got " + std::to_string(format.bits) + "-bit)");
        return std::nullopt;
    }
    if (format.rate < MIN_WAV_SAMPLE_RATE) {
        log_line("[audio] " + escape_text(path) + ": sample rate " + std::to_string(format.rate) + "Hz too low");
        return std::nullopt;
    }
    log_line("[audio] loading " + escape_text(path) + " (" + std::to_string(format.rate) + "Hz " + std::to_string(format.channels)
        + "ch) → " + std::to_string(OUTPUT_SAMPLE_RATE) + "Hz mono …");

    const std::size_t frame_bytes = 2 * static_cast<std::size_t>(format.channels);
    const u64 frames = data_size / frame_bytes;
    const u64 out = frames * OUTPUT_SAMPLE_RATE / format.rate;
    if (2 * out > MAX_DECODED_SOUND_BYTES) {
        log_line("[audio] " + escape_text(path) + ": too long to keep (" + std::to_string(2 * out / 1024) + "KB)");
        return std::nullopt;
    }
    std::vector<u8> samples(static_cast<std::size_t>(2 * out));
    const auto data = bytes.subspan(data_start, data_size);
    for (u64 i = 0; i < out; ++i) {
        const u64 source = std::min<u64>(i * format.rate / OUTPUT_SAMPLE_RATE, frames - 1);
        const std::size_t at = static_cast<std::size_t>(source) * frame_bytes;
        i32 value = read_sample(data, at);
        // With two or more channels the first two are averaged, rounding
        // towards minus infinity; further channels are not heard.
        if (format.channels >= 2)
            value = (value + read_sample(data, at + 2)) >> 1;
        auto word = static_cast<u16>(static_cast<i16>(value));
        samples[2 * i] = static_cast<u8>(word & 0xff);
        samples[2 * i + 1] = static_cast<u8>(word >> 8);
    }
    log_line("[audio] ready: " + std::to_string(samples.size() / 1024) + "KB");
    return Sound(std::move(samples));
}

std::optional<Sound> load_wav(const std::string& path, const AssetBytesReader& read)
{
    auto bytes = read(path);
    if (!bytes) {
        log_line("[audio] cannot read " + escape_text(path));
        return std::nullopt;
    }
    return decode_wav(*bytes, path);
}

} // namespace morva
