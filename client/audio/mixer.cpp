// Applying mixer commands and mixing one period of the voices.
#include "client/audio/mixer.h"
#include "model/ints.h"

#include "client/core/log.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace morva {
namespace {

// One sample scaled by a gain out of 32768, rounded towards minus infinity.
i32 scaled(i32 gain, i16 sample)
{
    // The product fits in i32 because every gain is below 32768. For gain 26214, a sample of 1
    // gives 26214 >> 15 = 0 and a sample of -1 gives -1.
    return (gain * static_cast<i32>(sample)) >> 15;
}

// Finished once fewer than two bytes remain: in a 4-byte sound, position 2 plays (4 > 4 is false)
// and position 4 is finished.
bool effect_finished(const EffectVoice& effect)
{
    // Also true for an odd-length buffer whose last byte can never be a sample.
    return effect.position + 2 > effect.sound.size_bytes();
}

// The gain of the music for the coming period, stepping a running fade. Returns
// none when the fade has just ended and the music was released.
std::optional<i32> step_music_gain(MixerVoices& voices)
{
    // Both fields are set together by FadeOutMusic and cleared together everywhere else, so a zero
    // in either means no fade is running.
    if (voices.fade_counter == 0 || voices.fade_length == 0)
        return MUSIC_GAIN;
    --voices.fade_counter;
    // Example for a 4-period fade: the calls give 26214*3/4 = 19660, then 13107, then 6553, and
    // the fourth releases the music, so that period is silent. The u64 keeps 26214 * counter from
    // overflowing for long fades.
    if (voices.fade_counter > 0)
        return static_cast<i32>(
            static_cast<u64>(MUSIC_GAIN) * voices.fade_counter / voices.fade_length);
    // Releasing here means the next period finds no music and never calls this again.
    voices.music.reset();
    voices.music_position = 0;
    voices.fade_length = 0;
    return std::nullopt;
}

} // namespace

MixerControl apply_audio_command(MixerVoices& voices, AudioCommand&& command, Nanoseconds now)
{
    // Every branch returns Continue except Shutdown, which returns Stop.
    return std::visit(
        [&voices, now](auto&& payload) -> MixerControl {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, AudioCommand::SetMusic>) {
                // A sound without one whole sample cannot loop; the current music is kept.
                if (payload.sound.size_bytes() < 2) {
                    log_line("[audio] music too short — ignored");
                    return MixerControl::Continue;
                }
                log_line("[audio] music → " + std::to_string(payload.sound.size_bytes() / 1024) + "KB looping");
                // New music cancels any running fade and starts from its first byte.
                voices.music = std::move(payload.sound);
                voices.music_position = 0;
                voices.fade_counter = 0;
                voices.fade_length = 0;
            } else if constexpr (std::is_same_v<T, AudioCommand::PlaySfx>) {
                // The slots reserved by MixerVoices keep push_back from allocating. `now` lets
                // dropped_effects space out its log line.
                if (voices.effects.size() < SFX_SLOTS)
                    voices.effects.push_back({std::move(payload.sound), 0});
                else
                    voices.dropped_effects.note("[audio] SFX slots full — dropping", now);
            } else if constexpr (std::is_same_v<T, AudioCommand::PlayNamed>) {
                // A name that is already playing keeps its current sound and position; the new
                // sound is discarded.
                bool playing = std::any_of(voices.named.begin(), voices.named.end(),
                    [&](const NamedVoice& voice) { return voice.name == payload.name; });
                if (!playing)
                    voices.named.push_back({std::move(payload.name), std::move(payload.sound), 0});
            } else if constexpr (std::is_same_v<T, AudioCommand::StopNamed>) {
                remove_named_voice(voices.named, payload.name);
            } else if constexpr (std::is_same_v<T, AudioCommand::StopAllNamed>) {
                voices.named.clear();
            } else if constexpr (std::is_same_v<T, AudioCommand::FadeOutMusic>) {
                // A fade of zero periods would never end; it changes nothing.
                if (voices.music && payload.periods > 0) {
                    // A fade started during another one starts over, so the next period's gain is
                    // (periods-1)/periods of full gain.
                    voices.fade_counter = payload.periods;
                    voices.fade_length = payload.periods;
                }
            } else if constexpr (std::is_same_v<T, AudioCommand::StopMusic>) {
                // Stops at once, without a fade.
                voices.music.reset();
                voices.music_position = 0;
                voices.fade_counter = 0;
                voices.fade_length = 0;
            } else {
                // An AudioCommand alternative without its own branch fails to compile here.
                static_assert(std::is_same_v<T, AudioCommand::Shutdown>);
                return MixerControl::Stop;
            }
            return MixerControl::Continue;
        },
        std::move(command.value));
}

void mix_period(MixerVoices& voices, std::span<u8, MIX_PERIOD_BYTES> out)
{
    // The gain is stepped once per period, so a fade counts in 200-frame periods and stays
    // constant within one.
    std::optional<i32> music_gain;
    if (voices.music)
        music_gain = step_music_gain(voices);
    const Sound* music = voices.music && music_gain ? &*voices.music : nullptr;

    for (std::size_t frame = 0; frame < MIX_PERIOD_FRAMES; ++frame) {
        i32 total = 0;
        if (music) {
            // Wrap before reading. SetMusic refuses sounds shorter than 2 bytes, so a sample is
            // always there after wrapping. A 6-byte sound plays offsets 0, 2, 4, 0, …
            if (voices.music_position + 2 > music->size_bytes())
                voices.music_position = 0;
            total += scaled(*music_gain, music->sample_at(voices.music_position));
            voices.music_position += 2;
        }
        for (EffectVoice& effect : voices.effects) {
            // Finished effects stay in the vector until the end of the period and add nothing
            // meanwhile.
            if (effect_finished(effect))
                continue;
            total += scaled(SFX_GAIN, effect.sound.sample_at(effect.position));
            effect.position += 2;
        }
        for (NamedVoice& voice : voices.named) {
            // Named voices loop. PlayNamed does not check length, so a sound under 2 bytes is
            // skipped on every frame.
            if (voice.position + 2 > voice.sound.size_bytes())
                voice.position = 0;
            if (voice.sound.size_bytes() < 2)
                continue;
            total += scaled(NAMED_GAIN, voice.sound.sample_at(voice.position));
            voice.position += 2;
        }
        // Voices can sum past 16 bits, so the sum saturates. Casting through i16 to u16 gives the
        // two's-complement bits, and the low byte is written first (little-endian).
        auto sample = static_cast<u16>(static_cast<i16>(std::clamp(total, -32768, 32767)));
        out[2 * frame] = static_cast<u8>(sample & 0xff);
        out[2 * frame + 1] = static_cast<u8>(sample >> 8);
    }
    // Removal waits until after the frame loop so the vector is not changed while it is being
    // iterated.
    drop_finished_sfx(voices.effects);
}

void remove_named_voice(std::vector<NamedVoice>& named, std::string_view name)
{
    std::erase_if(named, [name](const NamedVoice& voice) { return voice.name == name; });
}

void drop_finished_sfx(std::vector<EffectVoice>& effects)
{
    std::erase_if(effects, effect_finished);
}

} // namespace morva
