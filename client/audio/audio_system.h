// The program-wide face of sound: start-up of the mixer and the cue table,
// and the fire-and-forget senders every screen calls. While audio is off every
// sender does nothing.
#pragma once

#include "client/audio/cue_manifest.h"
#include "client/audio/mixer_thread.h"
#include "client/audio/wav.h"
#include "client/core/repeated_log_line.h"
#include "client/platform/alsa_functions.h"
#include "model/ints.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace morva {

// Periods of a one-second fade.
inline constexpr u32 MUSIC_FADE_PERIODS = 40;

// Everything start-up needs from the outside world, so tests can replace it.
struct AudioBackend {
    std::function<std::optional<AlsaFunctions>()> load_functions;
    AssetBytesReader read_asset;
    std::function<std::unique_ptr<Clock>()> make_clock;
    // How long start-up waits for the playback device to open. A blocking open
    // waits while another program holds the device; past this, audio is off.
    std::chrono::milliseconds device_wait {2000};
};

// libasound from its usual places, assets through the asset store, the monotonic clock.
AudioBackend real_audio_backend();

class AudioSystem {
public:
    // `sender` is absent when audio is off. `mixer` is the running mixer thread
    // this value owns, if any: destroying the value shuts it down and joins it.
    AudioSystem(std::optional<AudioCommandSender> sender, CueTable cues, AssetBytesReader read_asset,
        std::thread mixer = {});
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem();

    bool is_on() const { return m_sender.has_value(); }
    const CueTable& cues() const { return m_cues; }
    u32 cue_counter() const { return m_cue_counter.load(); }

    // One variant of the cue as a one-shot effect; cues with several variants
    // take them in turn from one counter shared by every cue. At most
    // SFX_SLOTS effects wait for the mixer: one played while that many wait
    // could never be heard and is dropped (logged at most once a second).
    void play_cue(std::string_view name);
    // The effects sent and not yet applied by the mixer.
    u32 effects_waiting() const { return m_effects_waiting->load(); }
    // Decodes the WAV file on a new thread and makes it the looping music.
    void play_music(const std::string& path);
    void fade_out_music();
    void stop_music();
    // Loops the cue's first variant under the cue's name until stopped.
    void play_named_loop(std::string_view name);
    void stop_named_loop(std::string_view name);
    void stop_all_named();
    void shutdown_audio();

private:
    void send(AudioCommand command);
    // A ticket for one more effect waiting for the mixer; none while SFX_SLOTS wait.
    std::optional<EffectTicket> take_effect_ticket();

    std::optional<AudioCommandSender> m_sender;
    CueTable m_cues;
    AssetBytesReader m_read_asset;
    std::atomic<u32> m_cue_counter {0};
    std::shared_ptr<std::atomic<u32>> m_effects_waiting = std::make_shared<std::atomic<u32>>(0);
    std::mutex m_dropped_mutex;
    RepeatedLogLine m_dropped_effects;
    std::thread m_mixer;
};

// Loads libasound, opens the device and starts the mixer thread, then reads
// the manifest and preloads every cue. Audio is on exactly when the library,
// its five calls and the playback device were all there.
std::unique_ptr<AudioSystem> start_audio(const std::string& asset_root, const AudioBackend& backend);

// Start-up's call: start_audio with the real backend, published for the whole
// process. A second call keeps the first system.
void init_audio(const std::string& asset_root);

// The published system, or null before init_audio.
AudioSystem* audio_system();
// For the splash screen: AUDIO is "UNAVAILABLE" when this is false.
bool audio_is_on();

// The senders on the published system; each does nothing before init_audio or
// while audio is off.
void play_cue(std::string_view name);
void play_music(const std::string& path);
void fade_out_music();
void stop_music();
void play_named_loop(std::string_view name);
void stop_named_loop(std::string_view name);
void stop_all_named();
void shutdown_audio();

// The body of a music loader thread: decode, then hand the sound to the mixer.
void music_load_thread(AudioCommandSender sender, std::string path, AssetBytesReader read_asset);

} // namespace morva
