// A decoded sound: mono signed 16-bit little-endian samples at 8000 Hz, shared
// read-only between the cue table, loader threads and the mixer.
#pragma once

#include "model/ints.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace morva {

inline constexpr u32 OUTPUT_SAMPLE_RATE = 8000;

// Copying a Sound adds a reference to the same buffer; the last holder frees it.
// Positions into a sound are byte offsets advancing by 2.
class Sound {
public:
    Sound() = default;
    explicit Sound(std::vector<u8> bytes)
        : m_bytes(std::make_shared<const std::vector<u8>>(std::move(bytes)))
    {
    }

    std::size_t size_bytes() const { return m_bytes ? m_bytes->size() : 0; }
    const std::vector<u8>& bytes() const { return m_bytes ? *m_bytes : empty_bytes(); }

    // The sample at a byte offset; the caller has checked offset + 2 <= size_bytes().
    i16 sample_at(std::size_t offset) const
    {
        const u8* data = m_bytes->data() + offset;
        return static_cast<i16>(static_cast<u16>(data[0] | (data[1] << 8)));
    }

    bool shares_buffer_with(const Sound& other) const { return m_bytes == other.m_bytes; }
    long use_count() const { return m_bytes.use_count(); }

private:
    static const std::vector<u8>& empty_bytes()
    {
        static const std::vector<u8> empty;
        return empty;
    }

    std::shared_ptr<const std::vector<u8>> m_bytes;
};

// Builds a sound from host samples, writing them little-endian.
inline Sound sound_from_samples(const std::vector<i16>& samples)
{
    std::vector<u8> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        auto value = static_cast<u16>(samples[i]);
        bytes[2 * i] = static_cast<u8>(value & 0xff);
        bytes[2 * i + 1] = static_cast<u8>(value >> 8);
    }
    return Sound(std::move(bytes));
}

} // namespace morva
