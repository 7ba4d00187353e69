// The mixer thread against a fake device and a fake clock: device set-up and
// closing, pacing at 8000 frames a second, recovery after a failed write, and
// the start-up handshake.
#include "client/audio/mixer_thread.h"
#include "tests/client/audio/fake_alsa.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace morva {
namespace {

using test::FakeAlsa;
using test::ScopedFakeAlsa;
using namespace std::chrono;

// Time stands still except when the mixer sleeps or a test moves it.
class StillClock final : public Clock {
public:
    // now() reports a fixed origin plus everything slept or advanced. The mixer's own waits are
    // then the only thing that moves time during a loop run, and a run takes no real time.
    Nanoseconds now() override { return ORIGIN + m_elapsed; }
    void sleep_for(Nanoseconds duration) override { m_elapsed += duration; }
    void advance(Nanoseconds duration) { m_elapsed += duration; }
    Nanoseconds elapsed() const { return m_elapsed; }

private:
    // Tests compare elapsed() readings, so this offset never shows up in their expectations.
    static constexpr Nanoseconds ORIGIN = hours(5);
    Nanoseconds m_elapsed {0};
};

// Opens through the fake's function table and marks the test failed if that gives no device.
PlaybackDevice open_fake()
{
    auto device = PlaybackDevice::open(FakeAlsa::functions());
    EXPECT_TRUE(device.has_value());
    return std::move(*device);
}

TEST(MixerThread, OpensHw00ForMonoPlaybackAndClosesAtTheEnd)
{
    ScopedFakeAlsa alsa;
    {
        PlaybackDevice device = open_fake();
        // Opening makes exactly these two calls, in this order, and nothing else.
        EXPECT_EQ(alsa.fake.calls_so_far(),
            (std::vector<std::string> {"open hw:0,0 0 0", "set_params 2 3 1 8000 0 100000"}));
    }
    // Leaving the scope destroys the device, and that alone adds the close call.
    EXPECT_EQ(alsa.fake.calls_so_far().back(), "close");
}

TEST(MixerThread, OpenFailuresAreLoggedWithTheAlsaCode)
{
    {
        ScopedFakeAlsa alsa;
        // The failed open is logged with the code exactly as the fake returned it. Only the open
        // call is recorded, so no close follows a device that never opened.
        alsa.fake.open_result = -2;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(PlaybackDevice::open(FakeAlsa::functions()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] snd_pcm_open failed: -2\n");
        EXPECT_EQ(alsa.fake.calls_so_far(), std::vector<std::string> {"open hw:0,0 0 0"});
    }
    {
        ScopedFakeAlsa alsa;
        // When set_params fails, the device did open, so open must close it before reporting
        // failure; the last recorded call shows that.
        alsa.fake.params_result = -22;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(PlaybackDevice::open(FakeAlsa::functions()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] snd_pcm_set_params failed: -22\n");
        EXPECT_EQ(alsa.fake.calls_so_far().back(), "close");
    }
}

// Runs the loop on this thread until `periods` have been written, recording
// the fake time of every write. `on_write` may change the clock or fail a write.
struct LoopRun {
    // Fake elapsed time at each write, one entry per write, in order.
    std::vector<Nanoseconds> write_times;
    std::vector<std::string> calls;
    std::vector<MixPeriod> periods;
};

// on_write gets the 1-based write number, so write 20 lands at write_times[19]. It returns what
// the fake write reports; with no hook, each write reports a full period.
LoopRun run_loop(std::size_t periods, std::function<long(std::size_t, StillClock&)> on_write = {},
    std::vector<AudioCommand> queued = {})
{
    ScopedFakeAlsa alsa;
    StillClock clock;
    auto [sender, receiver] = make_channel<AudioCommand>();
    // Sending before the loop starts puts these commands in the queue ahead of the first mix.
    for (auto& command : queued)
        sender.send(std::move(command));
    LoopRun run;
    // The hook holds its own copy of the sender so it can post Shutdown from inside the write. The
    // loop then stops after exactly `periods` writes, which the pacing test checks through
    // write_times.size().
    alsa.fake.on_write = [&, sender = sender](std::size_t number) mutable -> long {
        run.write_times.push_back(clock.elapsed());
        if (number == periods)
            sender.send(AudioCommand {AudioCommand::Shutdown {}});
        return on_write ? on_write(number, clock) : static_cast<long>(MIX_PERIOD_FRAMES);
    };
    // Captured only to keep the mixer's log off the test output; the text is thrown away.
    testing::internal::CaptureStderr();
    mixer_loop(open_fake(), receiver, clock);
    testing::internal::GetCapturedStderr();
    run.calls = alsa.fake.calls_so_far();
    run.periods = alsa.fake.periods;
    return run;
}

TEST(MixerThread, WritesSilencePacedAt8000FramesASecond)
{
    LoopRun run = run_loop(80);
    ASSERT_EQ(run.write_times.size(), 80u);
    // Three periods of lead go out at once; after that period n waits until
    // 200·(n−1) − 400 frames are due, checked every 2 ms.
    for (std::size_t n = 1; n <= 80; ++n) {
        // Worked example: period 4 is due at 25·4 − 75 = 25 ms, the time 200 frames take at 8000 a
        // second. At that point its 600 written frames are exactly 400 ahead of the 200 due.
        // Periods 1 to 3 are due at once.
        long due_ms = n <= 3 ? 0 : 25 * static_cast<long>(n) - 75;
        auto at = duration_cast<milliseconds>(run.write_times[n - 1]).count();
        EXPECT_GE(at, due_ms) << "period " << n;
        // The 2 ms slack allows for the last check landing up to one step after the due time.
        EXPECT_LE(at, due_ms + 2) << "period " << n;
    }
    // No command was queued, so every byte of every period must be silence.
    for (const MixPeriod& period : run.periods)
        for (std::uint8_t byte : period)
            ASSERT_EQ(byte, 0);
    EXPECT_EQ(run.calls.back(), "close");
}

TEST(MixerThread, AFailedWriteRecoversAndRebuildsTheLeadAtOnce)
{
    // The write returning -32 makes the loop call recover with that code, recorded as "recover -32
    // 1". The loop then carries on to the Shutdown at write 30.
    LoopRun run = run_loop(30, [](std::size_t number, StillClock&) -> long {
        return number == 20 ? -32 : static_cast<long>(MIX_PERIOD_FRAMES);
    });
    EXPECT_EQ(run.calls, (std::vector<std::string> {"open hw:0,0 0 0", "set_params 2 3 1 8000 0 100000",
                             "recover -32 1", "close"}));
    // The window restarts: three periods go out without waiting, the fourth waits.
    EXPECT_EQ(run.write_times[20], run.write_times[19]);
    EXPECT_EQ(run.write_times[21], run.write_times[19]);
    EXPECT_EQ(run.write_times[22], run.write_times[19]);
    // Only the fourth write after the failure, at index 23, waits for the clock to move.
    EXPECT_GT(run.write_times[23], run.write_times[19]);
}

TEST(MixerThread, ADeviceFarBehindRestartsTheWindowInsteadOfBursting)
{
    // Write 10 moves the clock a second ahead, so write 11 (index 10) already finds the device far
    // behind.
    LoopRun run = run_loop(30, [](std::size_t number, StillClock& clock) -> long {
        if (number == 10)
            clock.advance(seconds(1)); // the device blocked for a second
        return static_cast<long>(MIX_PERIOD_FRAMES);
    });
    // Pacing restarts instead of writing every period the lost second would owe: three lead
    // periods leave at the stall time and the fourth waits, as after a failed write.
    auto after_stall = run.write_times[10];
    EXPECT_EQ(run.write_times[11], after_stall);
    EXPECT_EQ(run.write_times[12], after_stall);
    EXPECT_GT(run.write_times[13], after_stall);
}

TEST(MixerThread, QueuedCommandsAreMixedIntoTheNextPeriod)
{
    std::vector<AudioCommand> queued;
    // 300 samples of 1000 are queued before the loop, so they enter the very first period.
    queued.push_back(AudioCommand {AudioCommand::PlaySfx {sound_from_samples(std::vector<std::int16_t>(300, 1000))}});
    LoopRun run = run_loop(3, {}, std::move(queued));
    ASSERT_EQ(run.periods.size(), 3u);
    // Rebuilds the first little-endian 16-bit sample; the cast to int16_t restores the sign of the
    // combined bytes.
    auto first_sample = [](const MixPeriod& period) { return std::int16_t(period[0] | (period[1] << 8)); };
    // 700 is the mixed level these tests pin for a source sample of 1000, in both periods the
    // sound covers.
    EXPECT_EQ(first_sample(run.periods[0]), 700);
    EXPECT_EQ(first_sample(run.periods[1]), 700);
    // With 200-frame periods, 300 samples end halfway through the second period, so the third
    // starts silent again.
    EXPECT_EQ(first_sample(run.periods[2]), 0);
}

TEST(MixerThread, StartupReportsFailureAndThreadEnds)
{
    ScopedFakeAlsa alsa;
    // Opening fails, so the thread must report Failed to the waiting starter.
    alsa.fake.open_result = -19;
    auto [sender, receiver] = make_channel<AudioCommand>();
    auto startup = std::make_shared<MixerStartup>();
    testing::internal::CaptureStderr();
    std::thread mixer(mixer_thread_entry, FakeAlsa::functions(), std::move(receiver),
        std::make_unique<StillClock>(), startup);
    // The 30-second limit only bounds a hang; the expected answer is Failed, not a timeout.
    EXPECT_EQ(startup->wait_for_report(seconds(30)), MixerStartup::State::Failed);
    mixer.join();
    testing::internal::GetCapturedStderr();
    // The receiver went away with the thread, so sends now fail quietly.
    EXPECT_FALSE(sender.send(AudioCommand {AudioCommand::StopMusic {}}));
}

TEST(MixerThread, ADeviceThatOpensAfterTheStarterGaveUpIsClosedAgain)
{
    ScopedFakeAlsa alsa;
    std::atomic<bool> release_open {false};
    // Holds the mixer thread inside open until the test releases it, so the starter's wait below
    // runs out first.
    alsa.fake.during_open = [&] {
        while (!release_open.load())
            std::this_thread::yield();
    };
    auto [sender, receiver] = make_channel<AudioCommand>();
    auto startup = std::make_shared<MixerStartup>();
    std::thread mixer(mixer_thread_entry, FakeAlsa::functions(), std::move(receiver),
        std::make_unique<StillClock>(), startup);
    // A 1 ms wait that ends with no report returns Abandoned.
    EXPECT_EQ(startup->wait_for_report(milliseconds(1)), MixerStartup::State::Abandoned);
    release_open = true;
    mixer.join();
    // Once released, open finishes and the thread closes the device straight away. No write
    // follows, as the empty periods list confirms.
    EXPECT_EQ(alsa.fake.calls_so_far(),
        (std::vector<std::string> {"open hw:0,0 0 0", "set_params 2 3 1 8000 0 100000", "close"}));
    EXPECT_TRUE(alsa.fake.periods.empty());
}

TEST(MixerThread, PacingWaitsWhenMoreThan400FramesAhead)
{
    const Nanoseconds start = hours(1);
    // restarted is true when pace() reset the window: frames_written is back to 0 and start has
    // moved.
    struct Case {
        std::uint64_t frames_written;
        milliseconds since_start;
        PacingStep step;
        bool restarted;
    };
    // At 0 ms, 400 frames ahead still mixes and 401 waits. At 25 ms, 200 frames are due, so 600
    // written is exactly 400 ahead and mixes. With nothing written, being 200 ms (1600 frames)
    // behind keeps the window, but 201 ms restarts it.
    const Case cases[] = {
        {400, milliseconds(0), PacingStep::Mix, false},
        {401, milliseconds(0), PacingStep::Wait, false},
        {600, milliseconds(25), PacingStep::Mix, false},
        {601, milliseconds(25), PacingStep::Wait, false},
        {0, milliseconds(200), PacingStep::Mix, false},
        {0, milliseconds(201), PacingStep::Mix, true},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh window, since pace() may change it.
        PacingWindow window {start, c.frames_written};
        EXPECT_EQ(pace(window, start + c.since_start), c.step) << c.frames_written << " at " << c.since_start.count();
        EXPECT_EQ(window.frames_written == 0 && window.start != start, c.restarted)
            << c.frames_written << " at " << c.since_start.count();
    }
}

} // namespace
} // namespace morva
