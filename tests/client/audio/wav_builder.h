// Builds small RIFF/WAVE files in memory for the sound tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morva::test {

struct WavChunk {
    std::string id;                          // four ASCII characters
    std::vector<std::uint8_t> body;
    std::optional<std::uint32_t> claimed_size; // written instead of the body's size when set
};

inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xff));
}

// "RIFF", size, "WAVE", then each chunk with its pad byte after an odd body.
inline std::vector<std::uint8_t> riff_file(const std::vector<WavChunk>& chunks)
{
    std::vector<std::uint8_t> body {'W', 'A', 'V', 'E'};
    for (const WavChunk& chunk : chunks) {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        put_u32(body, chunk.claimed_size.value_or(static_cast<std::uint32_t>(chunk.body.size())));
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2 == 1)
            body.push_back(0);
    }
    std::vector<std::uint8_t> file {'R', 'I', 'F', 'F'};
    put_u32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline WavChunk fmt_chunk(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    WavChunk chunk {"fmt ", {}, std::nullopt};
    put_u16(chunk.body, 1); // PCM
    put_u16(chunk.body, channels);
    put_u32(chunk.body, rate);
    put_u32(chunk.body, rate * channels * bits / 8);
    put_u16(chunk.body, static_cast<std::uint16_t>(channels * bits / 8));
    put_u16(chunk.body, bits);
    return chunk;
}

inline WavChunk data_chunk(const std::vector<std::int16_t>& samples)
{
    WavChunk chunk {"data", {}, std::nullopt};
    for (std::int16_t sample : samples)
        put_u16(chunk.body, static_cast<std::uint16_t>(sample));
    return chunk;
}

// A plain file: fmt then data, samples interleaved by channel.
inline std::vector<std::uint8_t> wav_file(std::uint16_t channels, std::uint32_t rate,
    const std::vector<std::int16_t>& samples)
{
    return riff_file({fmt_chunk(channels, rate, 16), data_chunk(samples)});
}

} // namespace morva::test
