// Entry point of the handheld client: start-up in a fixed order, the frame loop,
// and the way out. Only opening the framebuffer can stop start-up; everything
// else degrades and the client runs on.
#include "client/assets/assets_pak.h"
#include "client/assets/config.h"
#include "client/assets/image_loader.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "client/shell/clock.h"
#include "client/shell/crash_log.h"
#include "client/shell/log.h"
#include "client/shell/main_loop.h"
#include "client/shell/service_records.h"
#include "client/shell/shutdown.h"
#include "client/shell/startup.h"

#include <cstdlib>
#include <string>

using namespace morva;

namespace {

// Start-up step 4: the icon atlas, the ground-zone textures and the projectile
// sprites, each with the asset root. Not connected yet: drawers fall back to
// their plain shapes.
void load_effect_art_step(const std::string& asset_root)
{
    log_line("[client] icons, zone textures and projectile sprites not connected: skipped (" + asset_root + ")");
}

// Start-up step 5: "{root}/title_screen.png"; without it the shell screens
// have a black background.
Sprite load_title_image_step(const std::string& asset_root)
{
    auto image = load_image_asset(asset_root + "/title_screen.png");
    if (!image) {
        log_line("[client] title screen missing: " + image.error());
        return blank_title_image();
    }
    log_line("[client] title screen " + std::to_string(image->width) + "\u00d7" + std::to_string(image->height) +
             " loaded");
    return sprite_from_rgba(image->width, image->height, image->rgba);
}

// Start-up step 6, the only fatal one: the panel, or the file MORVA_FB_DEV names
// on a machine without one.
Framebuffer open_framebuffer_step()
{
    FramebufferChoice choice = choose_framebuffer_path(std::getenv("MORVA_FB_DEV"));
    if (auto error = prepare_framebuffer_stand_in(choice))
        panic("failed to open framebuffer: " + *error);
    auto framebuffer = open_framebuffer(choice.path);
    if (!framebuffer)
        panic(framebuffer.error());
    log_line("[client] framebuffer: " + choice.path);
    return std::move(*framebuffer);
}

// Start-up step 7: the evdev buttons (MORVA_INPUT_DEV, else "/dev/input/event0").
// Not connected yet: input is off (-1) and the splash would show CONTROLLER NOT FOUND.
int open_input_device_step()
{
    log_line("[client] input device not connected: input off");
    return -1;
}

// Start-up step 8: libasound, the mixer thread and the sound cues. Not connected
// yet: audio is off and every cue is silent.
bool init_audio_step(const std::string& asset_root)
{
    log_line("[client] audio not connected: audio off (" + asset_root + ")");
    return false;
}

// Start-up step 10: the update check, the pre-flight ping of the configured
// server and the shutdown-status poll, in that order, each on its own detached
// thread writing its own record. Not connected yet: the records keep their
// initial "not yet answered" values.
void start_services_step(ServiceRecords&)
{
    log_line("[client] update check, pre-flight ping and status poll not connected: not started");
}

// Stopping step 2: the mixer leaves its loop and closes the sound device.
void shutdown_audio_step(bool audio_available)
{
    if (audio_available)
        log_line("[client] audio shutdown not connected");
}

} // namespace

int main()
{
    // Start-up step 1: the panic path, first, so every later failure is logged.
    install_panic_hook();
    const std::atomic<bool>& stop_requested = install_stop_signal_handlers();

    // Start-up step 2.
    const std::string asset_root = choose_asset_root();

    init_asset_store(asset_root);
    load_effect_art_step(asset_root);
    const Sprite title_image = load_title_image_step(asset_root);
    Framebuffer framebuffer = open_framebuffer_step();
    [[maybe_unused]] int input_fd = open_input_device_step();
    const bool audio_available = init_audio_step(asset_root);
    [[maybe_unused]] ClientConfig config = load_config();
    ServiceRecords records;
    start_services_step(records);

    // Start-up step 11: the splash, a fresh frames-per-second window, and the loop.
    MonotonicClock clock;
    LoopContext context{framebuffer, clock, title_image, records, stop_requested};
    LoopState loop_state = start_loop_state(clock);
    ExitRequest exit_request = run_main_loop(context, loop_state);

    shutdown_audio_step(audio_available);
    if (exit_request == ExitRequest::Reexecute)
        reexecute_self();
    return 0;
}
