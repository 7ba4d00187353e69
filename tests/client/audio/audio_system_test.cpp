// The program-wide sound face: cue variants in turn, the senders, the music
// loader, and start-up with a fake libasound that is missing, fails to open,
// is busy, or plays.
#include "client/audio/audio_system.h"
#include "client/audio/mixer.h"
#include "tests/client/audio/fake_alsa.h"
#include "tests/client/audio/wav_builder.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>

namespace morva {
namespace {

using test::FakeAlsa;
using test::ScopedFakeAlsa;
using namespace std::chrono;

// 300 samples all of one value. The tests tell sounds apart by shared buffer, not by content.
Sound tone(std::int16_t value) { return sound_from_samples(std::vector<std::int16_t>(300, value)); }

std::vector<AudioCommand> drain(AudioCommandReceiver& receiver)
{
    std::vector<AudioCommand> commands;
    // Reads until try_receive comes back empty, keeping the commands in order.
    while (auto command = receiver.try_receive())
        commands.push_back(std::move(*command));
    return commands;
}

// The sounds of the effects waiting, each command let go once its sound is
// taken, as the mixer lets it go once applied; any other command fails the test.
std::vector<Sound> drained_effects(AudioCommandReceiver& receiver)
{
    std::vector<Sound> effects;
    for (AudioCommand& command : drain(receiver)) {
        // A command that is not PlaySfx fails the expectation and is dropped, and its variant
        // index is printed.
        auto* sfx = std::get_if<AudioCommand::PlaySfx>(&command.value);
        EXPECT_TRUE(sfx) << "command " << command.value.index();
        if (sfx)
            effects.push_back(sfx->sound);
    }
    return effects;
}

// An AudioSystem wired to a channel the test reads, with no mixer thread.
struct Wired {
    // Builds a channel, keeps the receiving end for the test, and hands the sender to the
    // AudioSystem along with the cues and an optional asset reader. No mixer consumes the
    // commands, so they wait until drained.
    explicit Wired(CueTable cues, AssetBytesReader reader = {})
    {
        auto [sender, command_receiver] = make_channel<AudioCommand>();
        receiver.emplace(std::move(command_receiver));
        system = std::make_unique<AudioSystem>(std::move(sender), std::move(cues), std::move(reader));
    }
    // Held in an optional so it can be filled in the constructor body from the structured binding.
    // It is declared before system, so it is destroyed after it.
    std::optional<AudioCommandReceiver> receiver;
    std::unique_ptr<AudioSystem> system;
};

TEST(AudioSystem, CueVariantsTakeTurnsFromOneSharedCounter)
{
    std::vector<Sound> three {tone(1), tone(2), tone(3)};
    std::vector<Sound> two {tone(4), tone(5)};
    Sound single = tone(6);
    Wired wired(CueTable {{"A1", three}, {"A2", two}, {"C7", {single}}});
    // Move the counter off zero through another cue, so the three-variant cue
    // starts from c = 1.
    wired.system->play_cue("A2");
    // The A2 effect is drained here so it is not counted among the effects checked below.
    drain(*wired.receiver);
    ASSERT_EQ(wired.system->cue_counter(), 1u);

    // Each applied as the mixer applies them, long before four more effects
    // wait for it.
    std::vector<Sound> effects;
    // The counter starts at 1. Each A1 play picks variant counter % 3 and then advances, giving 1,
    // 2, 0, 1, 2 and leaving the counter at 6. C7 adds its single sound, and "nope" sends nothing,
    // so six effects arrive.
    for (const char* cue : {"A1", "A1", "A1", "A1", "A1", "C7", "nope"}) {
        wired.system->play_cue(cue);
        for (Sound& effect : drained_effects(*wired.receiver))
            effects.push_back(std::move(effect));
    }
    ASSERT_EQ(effects.size(), 6u);
    const std::size_t expected_variants[] = {1, 2, 0, 1, 2};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(effects[i].shares_buffer_with(three[expected_variants[i]])) << "play " << i;
    EXPECT_TRUE(effects[5].shares_buffer_with(single));
    // One-variant cues and unknown cues leave the counter alone.
    EXPECT_EQ(wired.system->cue_counter(), 6u);
}

TEST(AudioSystem, SendersMapToTheirCommands)
{
    Sound first = tone(1);
    Wired wired(CueTable {{"L1", {first, tone(2)}}});
    // play_named_loop sends the cue's first variant under the cue's name. The unknown loop sends
    // nothing, so seven calls give six commands, and the counter stays at 0.
    wired.system->play_named_loop("L1");
    wired.system->play_named_loop("unknown");
    wired.system->stop_named_loop("L1");
    wired.system->stop_all_named();
    wired.system->fade_out_music();
    wired.system->stop_music();
    wired.system->shutdown_audio();
    auto commands = drain(*wired.receiver);
    ASSERT_EQ(commands.size(), 6u);
    auto* named = std::get_if<AudioCommand::PlayNamed>(&commands[0].value);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, "L1");
    EXPECT_TRUE(named->sound.shares_buffer_with(first));
    auto* stop = std::get_if<AudioCommand::StopNamed>(&commands[1].value);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->name, "L1");
    EXPECT_TRUE(std::holds_alternative<AudioCommand::StopAllNamed>(commands[2].value));
    auto* fade = std::get_if<AudioCommand::FadeOutMusic>(&commands[3].value);
    ASSERT_TRUE(fade);
    // fade_out_music asks for 40 periods.
    EXPECT_EQ(fade->periods, 40u);
    EXPECT_TRUE(std::holds_alternative<AudioCommand::StopMusic>(commands[4].value));
    EXPECT_TRUE(std::holds_alternative<AudioCommand::Shutdown>(commands[5].value));
    EXPECT_EQ(wired.system->cue_counter(), 0u);
}

// However many cues a frame of messages plays with nothing taking them (one
// frame of the town's pump applies up to about 12,000 of the smallest message
// that plays one), at most SFX_SLOTS effects wait for the mixer, which could
// play no more of them; the rest are logged at most once a second. As soon as
// the mixer has applied those, the next cues go through again.
TEST(AudioSystem, AFloodOfCuesQueuesNoMoreEffectsThanTheMixerCanPlay)
{
    Wired wired(CueTable {{"K7", {tone(7)}}, {"K1", {tone(1), tone(2)}}});
    testing::internal::CaptureStderr();
    const auto start = steady_clock::now();
    // Plays alternate between two-variant K1 and single K7. Nothing drains, so every play is
    // checked against SFX_SLOTS.
    for (u32 i = 0; i < 12'000; ++i) {
        wired.system->play_cue(i % 2 ? "K7" : "K1");
        ASSERT_LE(wired.receiver->waiting(), SFX_SLOTS);
    }
    const auto seconds = duration_cast<std::chrono::seconds>(steady_clock::now() - start).count();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(wired.receiver->waiting(), SFX_SLOTS);
    EXPECT_EQ(wired.system->effects_waiting(), SFX_SLOTS);
    // The log must begin with the drop message and have at most one line per elapsed whole second,
    // plus one.
    EXPECT_EQ(log.rfind("[audio] SFX slots full — dropping", 0), 0u) << log;
    EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 1 + seconds) << log;
    EXPECT_EQ(wired.system->cue_counter(), 6'000u) << "the variants take turns as if every cue were played";

    // Draining releases the waiting effects, effects_waiting drops to 0, and the next cue goes
    // through.
    EXPECT_EQ(drained_effects(*wired.receiver).size(), SFX_SLOTS);
    EXPECT_EQ(wired.system->effects_waiting(), 0u) << "applied effects wait no more";
    wired.system->play_cue("K7");
    EXPECT_EQ(drained_effects(*wired.receiver).size(), 1u);
}

// Every cue an honest server's messages play arrives: one a message, even
// SFX_SLOTS in one frame, with the mixer taking them between frames.
TEST(AudioSystem, CuesAtThePaceOfMessagesAllArrive)
{
    Wired wired(CueTable {{"K7", {tone(7)}}, {"B2", {tone(2)}}});
    testing::internal::CaptureStderr();
    std::size_t arrived = 0;
    std::size_t played = 0;
    // Frame f plays f % (SFX_SLOTS + 1) cues, from 0 up to exactly SFX_SLOTS, and then drains. The
    // queue never goes past capacity, so nothing is logged.
    for (u32 frame = 0; frame < 300; ++frame) {
        for (u32 cue = 0; cue < frame % (SFX_SLOTS + 1); ++cue, ++played)
            wired.system->play_cue(cue % 2 ? "K7" : "B2");
        arrived += drained_effects(*wired.receiver).size();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(arrived, played);
    // Each full cycle of SFX_SLOTS + 1 frames plays 0 + 1 + … + SFX_SLOTS cues.
    EXPECT_EQ(played, 300u / (SFX_SLOTS + 1) * (SFX_SLOTS * (SFX_SLOTS + 1) / 2));
}

TEST(AudioSystem, WithAudioOffEverySenderDoesNothing)
{
    // With no sender, audio is off.
    AudioSystem off(std::nullopt, CueTable {{"A1", {tone(1), tone(2)}}}, {});
    EXPECT_FALSE(off.is_on());
    off.play_cue("A1");
    off.play_named_loop("A1");
    off.play_music("assets/music/Loop_08.wav");
    off.fade_out_music();
    off.shutdown_audio();
    // Even a two-variant cue leaves the counter at 0 while audio is off.
    EXPECT_EQ(off.cue_counter(), 0u);
}

TEST(AudioSystem, MusicLoaderSendsTheDecodedMusicOrNothing)
{
    auto wav = test::wav_file(1, 8000, std::vector<std::int16_t>(1000, 9));
    // The reader returns the WAV for one path only. Any other path gets nullopt, as a missing
    // asset would.
    AssetBytesReader reader = [&](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        if (path == "assets/music/Loop_08.wav")
            return wav;
        return std::nullopt;
    };
    auto [sender, receiver] = make_channel<AudioCommand>();
    testing::internal::CaptureStderr();
    // Called directly on the test thread. The good path sends one SetMusic, and the missing path
    // logs and sends nothing.
    music_load_thread(sender, "assets/music/Loop_08.wav", reader);
    music_load_thread(sender, "assets/music/gone.wav", reader);
    std::string log = testing::internal::GetCapturedStderr();
    auto commands = drain(receiver);
    ASSERT_EQ(commands.size(), 1u);
    auto* music = std::get_if<AudioCommand::SetMusic>(&commands[0].value);
    ASSERT_TRUE(music);
    // 1000 mono 16-bit samples make 2000 bytes.
    EXPECT_EQ(music->sound.size_bytes(), 2000u);
    EXPECT_NE(log.find("[audio] cannot read assets/music/gone.wav"), std::string::npos);
}

TEST(AudioSystem, PlayMusicDecodesOnItsOwnThread)
{
    auto wav = test::wav_file(1, 8000, std::vector<std::int16_t>(1000, 9));
    Wired wired(CueTable {}, [&](const std::string&) -> std::optional<std::vector<std::uint8_t>> { return wav; });
    testing::internal::CaptureStderr();
    // play_music returns before decoding. The loop polls every millisecond, for about ten seconds
    // at most, until the SetMusic command arrives.
    wired.system->play_music("assets/music/Loop_08.wav");
    std::optional<AudioCommand> command;
    for (int i = 0; i < 10'000 && !command; ++i) {
        if (auto received = wired.receiver->try_receive())
            command = std::move(*received);
        else
            std::this_thread::sleep_for(milliseconds(1));
    }
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(command);
    EXPECT_TRUE(std::holds_alternative<AudioCommand::SetMusic>(command->value));
}

// Start-up against a fake libasound, assets from a table of files.
class AudioStart : public testing::Test {
protected:
    AudioStart()
    {
        // A2 is an alias of A1 and shares its two sounds. C7 also lists bad.wav, which is not in
        // the table, so C7 ends up with only c.wav.
        files["root/sfx/manifest.json"] = text(R"({"A1": ["a.wav", "b.wav"], "A2": {"alias": "A1"}, "C7": ["c.wav", "bad.wav"]})");
        files["root/sfx/a.wav"] = test::wav_file(1, 8000, std::vector<std::int16_t>(512, 8000));
        files["root/sfx/b.wav"] = test::wav_file(1, 8000, std::vector<std::int16_t>(512, -8000));
        files["root/sfx/c.wav"] = test::wav_file(1, 8000, std::vector<std::int16_t>(512, 4000));
        // The backend uses the fake ALSA function table, reads assets from files, and uses a real
        // monotonic clock.
        backend.load_functions = [] { return std::optional<AlsaFunctions>(FakeAlsa::functions()); };
        backend.read_asset = [this](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
            auto file = files.find(path);
            if (file == files.end())
                return std::nullopt;
            return file->second;
        };
        backend.make_clock = [] { return std::make_unique<MonotonicClock>(); };
    }

    static std::vector<std::uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

    // Captures stderr around start_audio and hands the log back through log.
    std::unique_ptr<AudioSystem> start(std::string* log)
    {
        testing::internal::CaptureStderr();
        auto system = start_audio("root", backend);
        *log = testing::internal::GetCapturedStderr();
        return system;
    }

    // The fake device the function table drives. Tests inspect its recorded calls and periods.
    ScopedFakeAlsa alsa;
    std::map<std::string, std::vector<std::uint8_t>> files;
    AudioBackend backend;
};

TEST_F(AudioStart, WithADeviceTheCuesPlayThroughTheMixer)
{
    std::string log;
    auto system = start(&log);
    ASSERT_TRUE(system->is_on());
    // 3 cues are A1, A2 and C7, and 3 files are a, b and c. Each file is 512 samples × 2 bytes =
    // 1024 bytes, 3 KB in all.
    EXPECT_NE(log.find("[sound] 3 cues / 3 files preloaded (3KB), mixer ok\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[sound] failed to load root/sfx/bad.wav\n"), std::string::npos);
    EXPECT_EQ(system->cues().at("A2").size(), 2u);
    EXPECT_EQ(system->cues().at("C7").size(), 1u);

    system->play_cue("C7");
    // (0.7 × 4000) = 2800 reaches the device within a few periods.
    bool heard = false;
    // Polls for about ten seconds at most. It holds the fake's mutex while reading each period's
    // first sample as a little-endian int16.
    for (int i = 0; i < 10'000 && !heard; ++i) {
        {
            std::lock_guard lock(alsa.fake.mutex);
            for (const MixPeriod& period : alsa.fake.periods)
                heard = heard || static_cast<std::int16_t>(period[0] | (period[1] << 8)) == 2800;
        }
        if (!heard)
            std::this_thread::sleep_for(milliseconds(1));
    }
    EXPECT_TRUE(heard);
    testing::internal::CaptureStderr();
    system.reset(); // shuts the mixer down and joins it
    testing::internal::GetCapturedStderr();
    // The device is closed last, after shutdown.
    EXPECT_EQ(alsa.fake.calls_so_far().back(), "close");
}

TEST_F(AudioStart, WithoutLibasoundAudioIsOffButCuesAreKnown)
{
    backend.load_functions = [] { return std::optional<AlsaFunctions>(); };
    std::string log;
    auto system = start(&log);
    EXPECT_FALSE(system->is_on());
    EXPECT_NE(log.find("[sound] 3 cues / 3 files preloaded (3KB), mixer MISSING\n"), std::string::npos) << log;
    // When load_functions gives nothing, the fake is never called.
    EXPECT_TRUE(alsa.fake.calls_so_far().empty());
}

TEST_F(AudioStart, ADeviceThatCannotBeOpenedTurnsAudioOff)
{
    // The fake open fails with -2. Audio stays off and the log reports that code.
    alsa.fake.open_result = -2;
    std::string log;
    auto system = start(&log);
    EXPECT_FALSE(system->is_on());
    EXPECT_NE(log.find("[audio] snd_pcm_open failed: -2\n"), std::string::npos);
    EXPECT_NE(log.find("mixer MISSING\n"), std::string::npos);
    system->play_cue("A1");
    // The counter does not move, because cues are ignored while audio is off.
    EXPECT_EQ(system->cue_counter(), 0u);
}

// A steady clock that tells the test when the mixer thread has let go of it,
// which is the last thing the thread does.
class ClockWithFarewell final : public Clock {
public:
    // The promise is shared and fulfilled in the destructor, so the mixer thread's release of its
    // clock tells the test the thread is done.
    explicit ClockWithFarewell(std::shared_ptr<std::promise<void>> gone) : m_gone(std::move(gone)) {}
    ~ClockWithFarewell() override { m_gone->set_value(); }
    Nanoseconds now() override { return m_clock.now(); }
    void sleep_for(Nanoseconds duration) override { m_clock.sleep_for(duration); }

private:
    MonotonicClock m_clock;
    std::shared_ptr<std::promise<void>> m_gone;
};

TEST_F(AudioStart, ADeviceHeldByAnotherProgramTurnsAudioOffAndIsReleasedLater)
{
    std::atomic<bool> release_open {false};
    // The fake open blocks until release_open is set, standing in for a device held elsewhere.
    alsa.fake.during_open = [&] {
        while (!release_open.load())
            std::this_thread::yield();
    };
    auto gone = std::make_shared<std::promise<void>>();
    auto thread_done = gone->get_future();
    // Each clock that is made shares the same promise. device_wait is how long start-up waits for
    // the open to return.
    backend.make_clock = [gone] { return std::make_unique<ClockWithFarewell>(gone); };
    backend.device_wait = milliseconds(1);
    std::string log;
    auto system = start(&log);
    EXPECT_FALSE(system->is_on());
    EXPECT_NE(log.find("[audio] hw:0,0 did not open within 1 ms\n"), std::string::npos) << log;
    // Setting the flag lets the detached thread's open finish.
    release_open = true;
    // The detached mixer closes the device once its open returns, then ends.
    ASSERT_EQ(thread_done.wait_for(seconds(30)), std::future_status::ready);
    // The late open is followed only by set_params and close. No periods are written.
    EXPECT_EQ(alsa.fake.calls_so_far(),
        (std::vector<std::string> {"open hw:0,0 0 0", "set_params 2 3 1 8000 0 100000", "close"}));
}

TEST_F(AudioStart, AMissingManifestMeansNoCues)
{
    // Without a manifest there are no cues and no files, but the mixer still starts.
    files.erase("root/sfx/manifest.json");
    std::string log;
    auto system = start(&log);
    EXPECT_TRUE(system->cues().empty());
    EXPECT_NE(log.find("[sound] 0 cues / 0 files preloaded (0KB), mixer ok\n"), std::string::npos) << log;
}

TEST(AudioSystemProcess, SendersBeforeStartUpDoNothing)
{
    // audio_system() is process-wide. Once another test has started it, the before-start behaviour
    // can no longer be checked.
    if (audio_system())
        GTEST_SKIP() << "another test in this process already started audio";
    EXPECT_FALSE(audio_is_on());
    play_cue("A1");
    play_named_loop("A1");
    fade_out_music();
    shutdown_audio();
}

TEST(AudioSystemProcess, OnAMachineWithoutASoundCardAudioIsUnavailableButCuesLoad)
{
    // Runs only where /dev/snd is absent, so the real device cannot be opened.
    if (std::filesystem::exists("/dev/snd"))
        GTEST_SKIP() << "this machine has sound devices";
    // Loose files under a fresh asset root, read through the asset store.
    auto root = test::make_temp_dir("morva-audio-");
    std::filesystem::create_directories(root / "sfx");
    auto write = [](const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    };
    std::string manifest = R"({"A1": ["hit.wav"], "A2": {"alias": "A1"}})";
    write(root / "sfx" / "manifest.json", std::vector<std::uint8_t>(manifest.begin(), manifest.end()));
    write(root / "sfx" / "hit.wav", test::wav_file(1, 16000, std::vector<std::int16_t>(4096, 100)));

    testing::internal::CaptureStderr();
    // init_audio uses the real backend and fills the process-wide system.
    init_audio(root.string());
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(audio_system());
    EXPECT_FALSE(audio_is_on());
    // There are two cues because the alias counts as a cue while sharing A1's single file.
    EXPECT_NE(log.find("[sound] 2 cues / 1 files preloaded (4KB), mixer MISSING\n"), std::string::npos) << log;
    EXPECT_EQ(audio_system()->cues().size(), 2u);
    play_cue("A1");
    // The counter stays at 0 because audio is unavailable.
    EXPECT_EQ(audio_system()->cue_counter(), 0u);
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace morva
