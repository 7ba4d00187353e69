// A decoded sound: mono signed 16-bit little-endian samples at 8000 Hz, shared
// read-only between the cue table, loader threads and the mixer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace morva {

inline constexpr std::uint32_t OUTPUT_SAMPLE_RATE = 8000;

// Copying a Sound adds a reference to the same buffer; the last holder frees it.
// Positions into a sound are byte offsets advancing by 2.
class Sound {
public:
    Sound() = default;
    explicit Sound(std::vector<std::uint8_t> bytes)
        : m_bytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)))
    {
    }

    std::size_t size_bytes() const { return m_bytes ? m_bytes->size() : 0; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes ? *m_bytes : empty_bytes(); }

    // The sample at a byte offset; the caller has checked offset + 2 <= size_bytes().
    std::int16_t sample_at(std::size_t offset) const
    {
        const std::uint8_t* data = m_bytes->data() + offset;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(data[0] | (data[1] << 8)));
    }

    bool shares_buffer_with(const Sound& other) const { return m_bytes == other.m_bytes; }
    long use_count() const { return m_bytes.use_count(); }

private:
    static const std::vector<std::uint8_t>& empty_bytes()
    {
        static const std::vector<std::uint8_t> empty;
        return empty;
    }

    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
};

// Builds a sound from host samples, writing them little-endian.
inline Sound sound_from_samples(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        auto value = static_cast<std::uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(value & 0xff);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return Sound(std::move(bytes));
}

} // namespace morva
