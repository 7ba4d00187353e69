// Starting the audio system, publishing it once, and the senders.
#include "client/audio/audio_system.h"
#include "model/ints.h"

#include "client/assets/assets_pak.h"
#include "client/audio/mixer.h"
#include "client/core/clock.h"
#include "client/core/crash_log.h"
#include "client/core/log.h"

#include <string>
#include <system_error>
#include <utility>

namespace morva {
namespace {

// Threads the program cannot do without: when one cannot be started the
// program stops through the panic path, which writes the crash log.
template <class... Args>
std::thread spawn_or_stop(Args&&... args)
{
    try {
        return std::thread(std::forward<Args>(args)...);
    } catch (const std::system_error&) {
        panic("failed to spawn thread");
    }
}

// Sounds and the manifest come out of sfx.pak and music.pak when they hold
// them, else from loose files.
std::optional<std::vector<u8>> read_audio_asset(const std::string& path)
{
    return read_asset_bytes(path);
}

std::atomic<AudioSystem*> g_audio_system {nullptr};

} // namespace

AudioBackend real_audio_backend()
{
    AudioBackend backend;
    backend.load_functions = [] { return load_alsa_functions(); };
    backend.read_asset = read_audio_asset;
    backend.make_clock = [] { return std::make_unique<MonotonicClock>(); };
    return backend;
}

AudioSystem::AudioSystem(std::optional<AudioCommandSender> sender, CueTable cues, AssetBytesReader read_asset,
    std::thread mixer)
    : m_sender(std::move(sender))
    , m_cues(std::move(cues))
    , m_read_asset(std::move(read_asset))
    , m_mixer(std::move(mixer))
{
}

AudioSystem::~AudioSystem()
{
    if (m_mixer.joinable()) {
        send(AudioCommand {AudioCommand::Shutdown {}});
        m_mixer.join();
    }
}

void AudioSystem::send(AudioCommand command)
{
    // A mixer that has ended refuses the command; nobody is told.
    if (m_sender)
        m_sender->send(std::move(command));
}

void AudioSystem::play_cue(std::string_view name)
{
    if (!m_sender)
        return;
    auto cue = m_cues.find(name);
    if (cue == m_cues.end())
        return;
    const auto& variants = cue->second;
    std::size_t index = 0;
    if (variants.size() >= 2)
        index = m_cue_counter.fetch_add(1) % variants.size();
    auto ticket = take_effect_ticket();
    if (!ticket) {
        std::lock_guard lock(m_dropped_mutex);
        m_dropped_effects.note("[audio] SFX slots full — dropping", MonotonicClock().now());
        return;
    }
    send(AudioCommand {AudioCommand::PlaySfx {variants[index], std::move(*ticket)}});
}

std::optional<EffectTicket> AudioSystem::take_effect_ticket()
{
    // The mixer plays at most SFX_SLOTS effects, and applies every command
    // waiting when it wakes before it mixes again. An effect sent while
    // SFX_SLOTS others wait would reach it behind them in one go, after they
    // had taken every slot still free: it could never be heard. Leaving it out
    // here keeps a flood of messages that each play a cue to SFX_SLOTS
    // commands waiting, however many messages a frame brings, while cues
    // played at any pace the mixer keeps up with all go through.
    u32 waiting = m_effects_waiting->load();
    do {
        if (waiting >= SFX_SLOTS)
            return std::nullopt;
    } while (!m_effects_waiting->compare_exchange_weak(waiting, waiting + 1));
    return EffectTicket(m_effects_waiting);
}

void AudioSystem::play_music(const std::string& path)
{
    if (!m_sender)
        return;
    spawn_or_stop(music_load_thread, *m_sender, path, m_read_asset).detach();
}

void AudioSystem::fade_out_music()
{
    send(AudioCommand {AudioCommand::FadeOutMusic {MUSIC_FADE_PERIODS}});
}

void AudioSystem::stop_music()
{
    send(AudioCommand {AudioCommand::StopMusic {}});
}

void AudioSystem::play_named_loop(std::string_view name)
{
    if (!m_sender)
        return;
    auto cue = m_cues.find(name);
    if (cue == m_cues.end())
        return;
    send(AudioCommand {AudioCommand::PlayNamed {cue->second.front(), std::string(name)}});
}

void AudioSystem::stop_named_loop(std::string_view name)
{
    send(AudioCommand {AudioCommand::StopNamed {std::string(name)}});
}

void AudioSystem::stop_all_named()
{
    send(AudioCommand {AudioCommand::StopAllNamed {}});
}

void AudioSystem::shutdown_audio()
{
    send(AudioCommand {AudioCommand::Shutdown {}});
}

void music_load_thread(AudioCommandSender sender, std::string path, AssetBytesReader read_asset)
{
    // On failure load_wav has said why, and the current music plays on.
    if (auto sound = load_wav(path, read_asset))
        sender.send(AudioCommand {AudioCommand::SetMusic {std::move(*sound)}});
}

std::unique_ptr<AudioSystem> start_audio(const std::string& asset_root, const AudioBackend& backend)
{
    std::optional<AudioCommandSender> sender;
    std::thread mixer;
    std::shared_ptr<MixerStartup> startup;
    if (auto functions = backend.load_functions()) {
        auto [command_sender, receiver] = make_channel<AudioCommand>();
        startup = std::make_shared<MixerStartup>();
        mixer = spawn_or_stop(mixer_thread_entry, *functions, std::move(receiver), backend.make_clock(), startup);
        sender = std::move(command_sender);
    }

    // The cues load while the device opens.
    CuePaths paths;
    if (auto manifest = backend.read_asset(asset_root + "/sfx/manifest.json")) {
        std::string_view text(reinterpret_cast<const char*>(manifest->data()), manifest->size());
        paths = parse_cue_manifest(text, asset_root);
    }
    PreloadedCues preloaded = preload_cue_sounds(paths, backend.read_asset);

    if (startup) {
        switch (startup->wait_for_report(backend.device_wait)) {
        case MixerStartup::State::Ready:
            break;
        case MixerStartup::State::Failed:
            // The open failed (already logged) and the thread is ending: audio
            // is off rather than a sender into a mixer that is gone.
            sender.reset();
            mixer.join();
            break;
        case MixerStartup::State::Opening:
        case MixerStartup::State::Abandoned:
            // Another program still holds the device. The thread closes it
            // again and ends whenever its open returns.
            log_line(std::string("[audio] ") + PLAYBACK_DEVICE_NAME + " did not open within "
                + std::to_string(backend.device_wait.count()) + " ms");
            sender.reset();
            mixer.detach();
            break;
        }
    }
    log_line("[sound] " + std::to_string(preloaded.cues.size()) + " cues / " + std::to_string(preloaded.files_loaded)
        + " files preloaded (" + std::to_string(preloaded.total_bytes / 1024) + "KB), mixer "
        + (sender ? "ok" : "MISSING"));
    return std::make_unique<AudioSystem>(std::move(sender), std::move(preloaded.cues), backend.read_asset,
        std::move(mixer));
}

void init_audio(const std::string& asset_root)
{
    auto system = start_audio(asset_root, real_audio_backend());
    AudioSystem* expected = nullptr;
    // Published for the life of the process and never torn down: loader
    // threads and the exit path may still use it while the program ends.
    if (g_audio_system.compare_exchange_strong(expected, system.get()))
        system.release();
}

AudioSystem* audio_system()
{
    return g_audio_system.load(std::memory_order_acquire);
}

bool audio_is_on()
{
    AudioSystem* system = audio_system();
    return system && system->is_on();
}

void play_cue(std::string_view name)
{
    if (AudioSystem* system = audio_system())
        system->play_cue(name);
}

void play_music(const std::string& path)
{
    if (AudioSystem* system = audio_system())
        system->play_music(path);
}

void fade_out_music()
{
    if (AudioSystem* system = audio_system())
        system->fade_out_music();
}

void stop_music()
{
    if (AudioSystem* system = audio_system())
        system->stop_music();
}

void play_named_loop(std::string_view name)
{
    if (AudioSystem* system = audio_system())
        system->play_named_loop(name);
}

void stop_named_loop(std::string_view name)
{
    if (AudioSystem* system = audio_system())
        system->stop_named_loop(name);
}

void stop_all_named()
{
    if (AudioSystem* system = audio_system())
        system->stop_all_named();
}

void shutdown_audio()
{
    if (AudioSystem* system = audio_system())
        system->shutdown_audio();
}

} // namespace morva
