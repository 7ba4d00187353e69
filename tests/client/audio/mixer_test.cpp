// Mixing one period: gains, saturation, looping, fades, effect slots and the
// named loops, called directly without any device.
#include "client/audio/mixer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace morva {
namespace {

// Counts allocations on this thread so a test can prove the mix allocates nothing.
thread_local std::size_t t_allocations = 0;

} // namespace
} // namespace morva

// The counting allocator below pairs malloc with free; GCC cannot see that
// the pair is consistent once the operators are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    // Every global allocation on this thread is counted, whichever code makes it.
    ++morva::t_allocations;
    // A zero-byte request asks for one byte, since malloc(0) may return null, which would be taken
    // for failure and throw.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
// Both the plain and the sized delete hand blocks from the counting new back to free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace morva {
namespace {

Sound constant_sound(std::int16_t value, std::size_t samples)
{
    return sound_from_samples(std::vector<std::int16_t>(samples, value));
}

// Runs one mix and reads the bytes back as little-endian 16-bit samples, one per frame.
std::vector<std::int16_t> mix(MixerVoices& voices)
{
    MixPeriod period {};
    mix_period(voices, period);
    std::vector<std::int16_t> samples(MIX_PERIOD_FRAMES);
    for (std::size_t i = 0; i < MIX_PERIOD_FRAMES; ++i)
        samples[i] = static_cast<std::int16_t>(period[2 * i] | (period[2 * i + 1] << 8));
    return samples;
}

void send(MixerVoices& voices, AudioCommand command, Nanoseconds now = Nanoseconds{0})
{
    // Every command here except Shutdown must let the mixer loop continue.
    EXPECT_EQ(apply_audio_command(voices, std::move(command), now), MixerControl::Continue);
}

AudioCommand set_music(Sound sound) { return {AudioCommand::SetMusic {std::move(sound)}}; }
AudioCommand play_sfx(Sound sound) { return {AudioCommand::PlaySfx {std::move(sound)}}; }
AudioCommand play_named(Sound sound, std::string name) { return {AudioCommand::PlayNamed {std::move(sound), std::move(name)}}; }
AudioCommand fade_out(std::uint32_t periods) { return {AudioCommand::FadeOutMusic {periods}}; }

TEST(Mixer, SilenceWithoutVoices)
{
    MixerVoices voices;
    MixPeriod period;
    period.fill(0xAB);
    mix_period(voices, period);
    for (std::uint8_t byte : period)
        ASSERT_EQ(byte, 0);
}

TEST(Mixer, GainsRoundTowardsMinusInfinity)
{
    struct Case {
        int source; // 0 music, 1 effect, 2 named
        std::int16_t sample;
        std::int16_t expected;
    };
    // Gains multiply and then shift right by 15, which floors: music takes 10000 to 7999 and
    // -10000 to -8000, and 1 becomes 0 while -1 stays -1 for every source.
    const Case cases[] = {
        {0, 10000, 7999}, {0, -1, -1}, {0, 1, 0}, {0, -10000, -8000},
        {1, 1000, 700}, {1, -1, -1}, {1, 32767, 22937},
        {2, 1000, 350}, {2, -1, -1}, {2, -32768, -11469},
    };
    for (const Case& c : cases) {
        MixerVoices voices;
        Sound sound = constant_sound(c.sample, 400);
        if (c.source == 0)
            send(voices, set_music(sound));
        else if (c.source == 1)
            send(voices, play_sfx(sound));
        else
            send(voices, play_named(sound, "loop"));
        EXPECT_EQ(mix(voices).front(), c.expected) << "source " << c.source << " sample " << c.sample;
    }
}

TEST(Mixer, SumsSaturateAtBothEnds)
{
    // Three full-scale voices sum well past the 16-bit range; the mix must clamp rather than wrap.
    for (std::int16_t full : {std::int16_t(32767), std::int16_t(-32768)}) {
        MixerVoices voices;
        send(voices, set_music(constant_sound(full, 400)));
        send(voices, play_sfx(constant_sound(full, 400)));
        send(voices, play_named(constant_sound(full, 400), "loop"));
        for (std::int16_t sample : mix(voices))
            ASSERT_EQ(sample, full);
    }
}

TEST(Mixer, FiveEffectsAtOnceKeepFourAndLogTheFifth)
{
    MixerVoices voices;
    Sound effect = constant_sound(1000, 300);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i)
        send(voices, play_sfx(effect));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] SFX slots full — dropping\n");
    ASSERT_EQ(voices.effects.size(), SFX_SLOTS);
    auto first = mix(voices);
    // Four effects at 700 each; 300 samples outlast one period, so the last frame still sounds.
    EXPECT_EQ(first.front(), 4 * 700);
    EXPECT_EQ(first.back(), 4 * 700);
    // 100 samples remain: the second period plays them, then silence, and the
    // slots are free again from the next period on.
    auto second = mix(voices);
    // Index 99 is the last remaining sample, index 100 the first silent one.
    EXPECT_EQ(second[99], 4 * 700);
    EXPECT_EQ(second[100], 0);
    EXPECT_TRUE(voices.effects.empty());
}

// Effects dropped for want of a slot every period, as a flood of cues drops
// them, write one line a second with the count of those held back.
TEST(Mixer, EffectsDroppedEveryPeriodAreLoggedOnceASecond)
{
    MixerVoices voices;
    Sound effect = constant_sound(1000, 300);
    // No period is mixed in this test, so these effects never end and the slots stay full.
    for (std::size_t i = 0; i < SFX_SLOTS; ++i)
        send(voices, play_sfx(effect));
    testing::internal::CaptureStderr();
    // Four more in each 25 ms period for two seconds.
    for (int period = 0; period < 80; ++period)
        for (int i = 0; i < 4; ++i)
            send(voices, play_sfx(effect), std::chrono::milliseconds(25 * period));
    // The first drop logs at once and later drops are only counted until a second has passed: at
    // 1000 ms, period 40, the 160 drops of periods 0 to 39 less the one logged give 159, and the
    // drops after it fall before 2000 ms, so no third line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[audio] SFX slots full — dropping\n"
              "[audio] SFX slots full — dropping (and 159 more since the last line)\n");
    EXPECT_EQ(voices.effects.size(), SFX_SLOTS);
}

TEST(Mixer, AnEffectEndsOnThePeriodItRunsOut)
{
    MixerVoices voices;
    // One effect lasts exactly one period, the other one frame longer.
    send(voices, play_sfx(constant_sound(1000, MIX_PERIOD_FRAMES)));
    send(voices, play_sfx(constant_sound(1000, MIX_PERIOD_FRAMES + 1)));
    mix(voices);
    ASSERT_EQ(voices.effects.size(), 1u);
    // The stored sound keeps its full length; the play position is kept apart from it.
    EXPECT_EQ(voices.effects[0].sound.size_bytes(), 2 * (MIX_PERIOD_FRAMES + 1));
    auto next = mix(voices);
    // The leftover frame sounds at effect gain, then silence, and the slot is freed that same
    // period.
    EXPECT_EQ(next[0], 700);
    EXPECT_EQ(next[1], 0);
    EXPECT_TRUE(voices.effects.empty());
}

TEST(Mixer, ShortMusicLoopsWithoutAGap)
{
    // 500 samples (1000 bytes), each holding its own index scaled up.
    std::vector<std::int16_t> ramp(500);
    // 499 * 60 is 29940, so no sample overflows.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>(i * 60);
    MixerVoices voices;
    send(voices, set_music(sound_from_samples(ramp)));
    std::vector<std::int16_t> heard;
    for (int p = 0; p < 6; ++p) {
        auto period = mix(voices);
        heard.insert(heard.end(), period.begin(), period.end());
    }
    // Six periods are 1200 frames and pass the 500-sample end twice; frame % 500 proves the loop
    // restarts on the very next frame.
    for (std::size_t frame = 0; frame < heard.size(); ++frame)
        ASSERT_EQ(heard[frame], (MUSIC_GAIN * ramp[frame % 500]) >> 15) << "frame " << frame;
}

TEST(Mixer, FadesLowerTheGainThenReleaseTheMusic)
{
    struct Case {
        std::uint32_t periods;
        std::vector<std::int16_t> expected_first_samples; // one per period, then the music is gone
        bool music_left;
    };
    const std::int16_t full = (MUSIC_GAIN * 10000) >> 15;
    std::vector<std::int16_t> forty;
    // The fade scales MUSIC_GAIN by counter/40 as the counter runs from 39 to 1, so the first
    // faded period is already quieter and the fortieth is silent before the music is released.
    for (std::uint32_t counter = 39; counter > 0; --counter)
        forty.push_back(static_cast<std::int16_t>(((MUSIC_GAIN * counter / 40) * 10000) >> 15));
    forty.push_back(0);
    // A one-period fade silences the first period; zero periods starts no fade and the music keeps
    // full gain.
    const Case cases[] = {
        {40, forty, false},
        {1, {0}, false},
        {0, {full, full, full}, true},
    };
    for (const Case& c : cases) {
        MixerVoices voices;
        send(voices, set_music(constant_sound(10000, 400)));
        send(voices, fade_out(c.periods));
        for (std::size_t p = 0; p < c.expected_first_samples.size(); ++p) {
            auto period = mix(voices);
            ASSERT_EQ(period.front(), c.expected_first_samples[p]) << "fade " << c.periods << " period " << p;
            ASSERT_EQ(period.back(), c.expected_first_samples[p]) << "fade " << c.periods << " period " << p;
        }
        EXPECT_EQ(voices.music.has_value(), c.music_left) << "fade " << c.periods;
    }
    // 39/40 of the gain on 10000 gives 7799 and 1/40 gives 199.
    EXPECT_EQ(forty.front(), 7799);
    EXPECT_EQ(forty[38], 199);
}

TEST(Mixer, FadeWithoutMusicDoesNothingAndNewMusicCancelsAFade)
{
    MixerVoices voices;
    // Without music a fade leaves the counter at zero.
    send(voices, fade_out(40));
    EXPECT_EQ(voices.fade_counter, 0u);

    send(voices, set_music(constant_sound(10000, 400)));
    send(voices, fade_out(40));
    mix(voices);
    // New music replaces the fading track and clears the counter, so it plays at full gain at
    // once.
    send(voices, set_music(constant_sound(20000, 400)));
    EXPECT_EQ(voices.fade_counter, 0u);
    EXPECT_EQ(mix(voices).front(), (MUSIC_GAIN * 20000) >> 15);
}

TEST(Mixer, StopMusicAndTooShortMusic)
{
    MixerVoices voices;
    send(voices, set_music(constant_sound(10000, 400)));
    testing::internal::CaptureStderr();
    // One byte is less than a single 16-bit sample, so the command is refused and the old music
    // keeps playing.
    send(voices, set_music(Sound(std::vector<std::uint8_t> {1})));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] music too short — ignored\n");
    EXPECT_EQ(mix(voices).front(), 7999);
    send(voices, AudioCommand {AudioCommand::StopMusic {}});
    EXPECT_FALSE(voices.music);
    EXPECT_EQ(mix(voices).front(), 0);
}

TEST(Mixer, NamedLoopsAreKeyedByName)
{
    MixerVoices voices;
    Sound wind = constant_sound(1000, 150);
    Sound fire = constant_sound(2000, 150);
    Sound other = constant_sound(3000, 150);
    send(voices, play_named(wind, "wind"));
    send(voices, play_named(fire, "fire"));
    // A name already playing keeps its first sound; the new one is not swapped in.
    send(voices, play_named(other, "wind")); // already playing: ignored
    send(voices, play_named(other, "rain"));
    ASSERT_EQ(voices.named.size(), 3u);
    EXPECT_TRUE(voices.named[0].sound.shares_buffer_with(wind));

    // 150-sample loops wrap inside the period and keep sounding.
    auto period = mix(voices);
    // Named gain takes 1000 to 350, so the loops add 350, 700 and 1050 at the first and last
    // frame.
    EXPECT_EQ(period[0], 350 + 700 + 1050);
    EXPECT_EQ(period[199], 350 + 700 + 1050);

    // Stopping a name not playing changes nothing.
    send(voices, AudioCommand {AudioCommand::StopNamed {"hail"}});
    EXPECT_EQ(voices.named.size(), 3u);
    send(voices, AudioCommand {AudioCommand::StopNamed {"fire"}});
    ASSERT_EQ(voices.named.size(), 2u);
    // Removal keeps the remaining loops in their starting order.
    EXPECT_EQ(voices.named[0].name, "wind");
    EXPECT_EQ(voices.named[1].name, "rain");
    send(voices, AudioCommand {AudioCommand::StopAllNamed {}});
    EXPECT_TRUE(voices.named.empty());
}

TEST(Mixer, AnEmptyNamedSoundAddsNothing)
{
    MixerVoices voices;
    send(voices, play_named(Sound(), "empty"));
    EXPECT_EQ(mix(voices).front(), 0);
}

TEST(Mixer, ShutdownStopsTheLoop)
{
    MixerVoices voices;
    EXPECT_EQ(apply_audio_command(voices, AudioCommand {AudioCommand::Shutdown {}}, Nanoseconds{0}), MixerControl::Stop);
}

TEST(Mixer, MixingAPeriodAllocatesNothing)
{
    // Music, all four effect slots, eight named loops and a fade run together; the 150-sample
    // effects end in the first period, so their removal is measured too.
    MixerVoices voices;
    send(voices, set_music(constant_sound(100, 1000)));
    for (int i = 0; i < 4; ++i)
        send(voices, play_sfx(constant_sound(100, 150)));
    for (int i = 0; i < 8; ++i)
        send(voices, play_named(constant_sound(100, 300), "loop" + std::to_string(i)));
    send(voices, fade_out(40));
    MixPeriod period {};
    // Counting starts after every command is applied, so only mix_period is measured.
    std::size_t before = t_allocations;
    for (int p = 0; p < 10; ++p)
        mix_period(voices, period);
    EXPECT_EQ(t_allocations, before);
    EXPECT_TRUE(voices.effects.empty());
}

} // namespace
} // namespace morva
