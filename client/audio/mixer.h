// The mixer's voices and the mix of one period: looping music with an optional
// fade, up to four one-shot effects and any number of looping named sounds,
// summed in integers and saturated to 16 bits. No device is involved here, so
// tests and benchmarks call it directly.
#pragma once

#include "client/audio/audio_command.h"
#include "client/audio/sound.h"
#include "client/core/clock.h"
#include "client/core/repeated_log_line.h"
#include "model/ints.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

inline constexpr std::size_t MIX_PERIOD_FRAMES = 200; // 25 ms at 8000 Hz
inline constexpr std::size_t MIX_PERIOD_BYTES = MIX_PERIOD_FRAMES * 2;
inline constexpr std::size_t SFX_SLOTS = 4;
// Gains as fractions of 32768.
inline constexpr i32 MUSIC_GAIN = 26214; // 0.8
inline constexpr i32 SFX_GAIN = 22938;   // 0.7
inline constexpr i32 NAMED_GAIN = 11469; // 0.35
// Room kept for named loops so that starting one does not allocate.
inline constexpr std::size_t NAMED_VOICES_RESERVED = 16;

struct EffectVoice {
    Sound sound;
    std::size_t position = 0; // byte offset
};

struct NamedVoice {
    std::string name;
    Sound sound;
    std::size_t position = 0; // byte offset
};

struct MixerVoices {
    MixerVoices()
    {
        effects.reserve(SFX_SLOTS);
        named.reserve(NAMED_VOICES_RESERVED);
    }

    std::optional<Sound> music;
    std::size_t music_position = 0; // byte offset
    u32 fade_counter = 0; // periods of fade left
    u32 fade_length = 0;  // the fade's total; 0 while not fading
    std::vector<EffectVoice> effects; // in the order they were added, at most SFX_SLOTS
    std::vector<NamedVoice> named;    // in the order they were added
    // Effects dropped for want of a slot: a flood of cues can drop some every
    // period, so the line is written at most once a second.
    RepeatedLogLine dropped_effects;
};

using MixPeriod = std::array<u8, MIX_PERIOD_BYTES>;

enum class MixerControl { Continue, Stop };

// Applies one command to the voices at `now` (the drain's reading of the
// mixer's clock). Stop means Shutdown arrived.
MixerControl apply_audio_command(MixerVoices& voices, AudioCommand&& command, Nanoseconds now);

// Mixes the next 200 frames into `out` as signed 16-bit little-endian samples,
// advancing every voice, stepping the fade and dropping finished effects.
// Allocates nothing.
void mix_period(MixerVoices& voices, std::span<u8, MIX_PERIOD_BYTES> out);

// Removes every named voice with this name, keeping the others in order.
void remove_named_voice(std::vector<NamedVoice>& named, std::string_view name);

// Removes every effect that has played its last sample, keeping the others in order.
void drop_finished_sfx(std::vector<EffectVoice>& effects);

} // namespace morva
