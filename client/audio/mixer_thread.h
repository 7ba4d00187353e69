// The mixer thread: owns the ALSA playback device, drains AudioCommand values,
// mixes a period and writes it, paced against the monotonic clock so the
// device's queue stays between about 0 and 400 frames ahead of real time.
#pragma once

#include "client/audio/audio_command.h"
#include "client/core/channel.h"
#include "client/core/clock.h"
#include "client/platform/alsa_functions.h"
#include "model/ints.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace morva {

inline constexpr const char* PLAYBACK_DEVICE_NAME = "hw:0,0";
inline constexpr unsigned PLAYBACK_LATENCY_US = 100'000;
// Pacing limits in frames: wait when more than 50 ms ahead, restart the window
// when more than 200 ms behind instead of bursting to catch up.
inline constexpr u64 PACING_MAX_LEAD_FRAMES = 400;
inline constexpr u64 PACING_MAX_LAG_FRAMES = 1600;
inline constexpr std::chrono::milliseconds PACING_WAIT{2};

using AudioCommandSender = Sender<AudioCommand>;
using AudioCommandReceiver = Receiver<AudioCommand>;

// An open playback device, closed when the value goes away.
class PlaybackDevice {
public:
    // Opens "hw:0,0" for blocking playback and sets mono S16_LE at 8000 Hz with
    // 100 ms latency. Logs the ALSA code and gives none on failure.
    static std::optional<PlaybackDevice> open(const AlsaFunctions& functions);

    PlaybackDevice(const PlaybackDevice&) = delete;
    PlaybackDevice& operator=(const PlaybackDevice&) = delete;
    PlaybackDevice(PlaybackDevice&& other) noexcept;
    PlaybackDevice& operator=(PlaybackDevice&&) = delete;
    ~PlaybackDevice();

    long write_frames(const u8* samples, unsigned long frames);
    void recover(int error);

private:
    PlaybackDevice(const AlsaFunctions& functions, PcmHandle handle) : m_functions(functions), m_handle(handle) {}

    AlsaFunctions m_functions;
    PcmHandle m_handle = nullptr;
};

// The window the pacing measures against: frames handed to the device since it began.
struct PacingWindow {
    Nanoseconds start {0}; // a reading of the monotonic clock
    u64 frames_written = 0;
};

enum class PacingStep { Mix, Wait };

// Decides whether the next period is due, restarting the window when the
// device has fallen far behind.
PacingStep pace(PacingWindow& window, Nanoseconds now);

// Runs until Shutdown: drain commands, pace, mix one period, write it. The
// device is closed when the loop ends. The clock is the monotonic one in the
// program; tests pass a fake one that advances when it sleeps.
void mixer_loop(PlaybackDevice device, AudioCommandReceiver& commands, Clock& clock);

// How the thread that starts the mixer learns whether the device opened. A
// starter that stops waiting marks the start abandoned, and a device that
// opens after that is closed again at once.
class MixerStartup {
public:
    enum class State { Opening, Ready, Failed, Abandoned };

    // Called by the mixer thread once the device has opened or failed. False
    // when the starter had already given up.
    bool report(bool opened);
    // Waits up to `limit` for the report: Ready when the device is open and
    // the mixer running, Failed when the open failed and the thread has ended
    // or is ending, Abandoned on a time-out.
    State wait_for_report(std::chrono::milliseconds limit);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Opening;
};

// The thread's body: opens the device, reports to the starter, then runs the loop.
void mixer_thread_entry(AlsaFunctions functions, AudioCommandReceiver commands, std::unique_ptr<Clock> clock,
    std::shared_ptr<MixerStartup> startup);

} // namespace morva
