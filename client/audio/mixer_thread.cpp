// The mixer thread's device handling, pacing and loop.
#include "client/audio/mixer_thread.h"
#include "model/ints.h"

#include "client/audio/mixer.h"
#include "client/audio/sound.h"
#include "client/core/log.h"

#include <string>
#include <utility>

namespace morva {

std::optional<PlaybackDevice> PlaybackDevice::open(const AlsaFunctions& functions)
{
    PcmHandle handle = nullptr;
    int result = functions.pcm_open(&handle, PLAYBACK_DEVICE_NAME, ALSA_STREAM_PLAYBACK, ALSA_OPEN_BLOCKING);
    if (result < 0) {
        log_line("[audio] snd_pcm_open failed: " + std::to_string(result));
        return std::nullopt;
    }
    // The device is built before set_params so that a failure after this point closes the handle
    // through the destructor.
    PlaybackDevice device(functions, handle);
    result = functions.pcm_set_params(handle, ALSA_FORMAT_S16_LE, ALSA_ACCESS_RW_INTERLEAVED, 1,
        OUTPUT_SAMPLE_RATE, 0, PLAYBACK_LATENCY_US);
    if (result < 0) {
        log_line("[audio] snd_pcm_set_params failed: " + std::to_string(result));
        return std::nullopt; // the device closes as `device` goes away
    }
    return std::optional<PlaybackDevice>(std::move(device));
}

// The moved-from device keeps a null handle, so only one destructor closes it.
PlaybackDevice::PlaybackDevice(PlaybackDevice&& other) noexcept
    : m_functions(other.m_functions)
    , m_handle(std::exchange(other.m_handle, nullptr))
{
}

PlaybackDevice::~PlaybackDevice()
{
    if (m_handle)
        m_functions.pcm_close(m_handle);
}

long PlaybackDevice::write_frames(const u8* samples, unsigned long frames)
{
    // A negative result is an ALSA error code, which mixer_loop hands to recover().
    return m_functions.pcm_writei(m_handle, samples, frames);
}

void PlaybackDevice::recover(int error)
{
    m_functions.pcm_recover(m_handle, error, ALSA_RECOVER_SILENT);
}

PacingStep pace(PacingWindow& window, Nanoseconds now)
{
    auto elapsed_us = std::chrono::duration_cast<std::chrono::microseconds>(now - window.start).count();
    // Example: 25 ms into the window gives 25000*8000/1'000'000 = 200 frames due. A reading at or
    // before start counts as 0 frames due.
    u64 expected = elapsed_us > 0 ? static_cast<u64>(elapsed_us) * OUTPUT_SAMPLE_RATE / 1'000'000 : 0;
    // From a fresh window, periods are written at 0, 200 and 400 frames. Only at 600 (> 0 + 400)
    // does it wait.
    if (window.frames_written > expected + PACING_MAX_LEAD_FRAMES)
        return PacingStep::Wait;
    // After a 300 ms stall, 2400 frames are due against 600 written. Because 600 + 1600 < 2400,
    // the window restarts and pacing resumes at the normal rate instead of bursting.
    if (window.frames_written + PACING_MAX_LAG_FRAMES < expected) {
        window.start = now;
        window.frames_written = 0;
    }
    return PacingStep::Mix;
}

void mixer_loop(PlaybackDevice device, AudioCommandReceiver& commands, Clock& clock)
{
    log_line(std::string("[audio] mixer ready — ") + PLAYBACK_DEVICE_NAME + " mono " + std::to_string(OUTPUT_SAMPLE_RATE)
        + "Hz period=" + std::to_string(MIX_PERIOD_FRAMES));
    MixerVoices voices;
    MixPeriod period {};
    PacingWindow window {clock.now(), 0};

    for (;;) {
        // One reading is used for every command drained in this pass.
        const Nanoseconds drained_at = clock.now();
        while (auto command = commands.try_receive()) {
            // Commands still queued after Shutdown are not applied. The device closes as the
            // by-value parameter goes away.
            if (apply_audio_command(voices, std::move(*command), drained_at) == MixerControl::Stop)
                return;
        }
        // After the sleep, the loop drains commands again before pacing again.
        if (pace(window, clock.now()) == PacingStep::Wait) {
            clock.sleep_for(PACING_WAIT);
            continue;
        }
        mix_period(voices, period);
        long written = device.write_frames(period.data(), MIX_PERIOD_FRAMES);
        if (written < 0) {
            // An underrun or a suspend: recover quietly and rebuild the lead
            // from now rather than writing this period again.
            device.recover(static_cast<int>(written));
            window = {clock.now(), 0};
        } else {
            window.frames_written += MIX_PERIOD_FRAMES;
        }
    }
}

bool MixerStartup::report(bool opened)
{
    // Under the lock, report either sees Abandoned or sets the outcome before a time-out could
    // mark it.
    std::lock_guard lock(m_mutex);
    if (m_state == State::Abandoned)
        return false;
    m_state = opened ? State::Ready : State::Failed;
    m_changed.notify_all();
    return true;
}

MixerStartup::State MixerStartup::wait_for_report(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The predicate covers a report that came before the wait began, as well as spurious wakeups.
    m_changed.wait_for(lock, limit, [this] { return m_state != State::Opening; });
    if (m_state == State::Opening)
        m_state = State::Abandoned;
    return m_state;
}

void mixer_thread_entry(AlsaFunctions functions, AudioCommandReceiver commands, std::unique_ptr<Clock> clock,
    std::shared_ptr<MixerStartup> startup)
{
    auto device = PlaybackDevice::open(functions);
    // If the starter gave up, the open device is destroyed on return, which closes it.
    if (!startup->report(device.has_value()) || !device)
        return;
    mixer_loop(std::move(*device), commands, *clock);
}

} // namespace morva
