// Entry point of the handheld client: start-up in a fixed order, the frame loop,
// and the way out. Only opening the framebuffer can stop start-up; everything
// else degrades and the client runs on.
#include "client/assets/assets_pak.h"
#include "client/assets/config.h"
#include "client/assets/image_loader.h"
#include "client/audio/audio_system.h"
#include "client/core/clock.h"
#include "client/core/crash_log.h"
#include "client/core/large_blocks.h"
#include "client/core/log.h"
#include "client/core/service_records.h"
#include "client/input/input_device.h"
#include "client/render/framebuffer.h"
#include "client/render/panel.h"
#include "client/render/icons/atlas.h"
#include "client/render/projectile_fx.h"
#include "client/render/sprite.h"
#include "client/render/zone_fx.h"
#include "client/services/preflight/preflight.h"
#include "client/services/updater/update_check.h"
#include "client/shell/live_screens.h"
#include "client/shell/main_loop.h"
#include "client/shell/shutdown.h"
#include "client/shell/startup.h"

#include <cstdlib>
#include <string>

using namespace morva;

namespace {

// Start-up step 4: the icon atlas, the ground-zone textures and the projectile
// sprites, each with the asset root. Each loader logs what it could not find;
// the drawers then fall back to their plain shapes.
void load_effect_art_step(const std::string& asset_root)
{
    load_icon_atlas(asset_root);
    load_zone_textures(asset_root);
    load_projectile_sprites(asset_root);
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
Panel open_panel_step()
{
    FramebufferChoice choice = choose_framebuffer_path(std::getenv("MORVA_FB_DEV"));
    if (auto error = prepare_framebuffer_stand_in(choice))
        panic("failed to open framebuffer: " + *error);
    auto panel = open_panel(choice.path);
    if (!panel)
        panic(panel.error());
    log_line("[client] framebuffer: " + choice.path);
    return std::move(*panel);
}

// Start-up step 10: the update check, the pre-flight ping of the configured
// server and the shutdown-status poll, in that order, each on its own detached
// thread writing its own record.
void start_services_step(ServiceRecords& records, const std::string& server_address)
{
    if (!spawn_update_check_thread(records.update_check, records.update_phase))
        panic("failed to spawn thread");
    if (!spawn_preflight_thread(server_address, records.preflight))
        panic("failed to spawn thread");
    if (!spawn_status_poll_thread(records.shutdown_status))
        panic("failed to spawn thread");
}

} // namespace

int main()
{
    // Start-up step 1: the panic path, first, so every later failure is logged.
    install_panic_hook();
    const std::atomic<bool>& stop_requested = install_stop_signal_handlers();
    keep_large_blocks_off_the_heap();

    // Start-up step 2.
    const std::string asset_root = choose_asset_root();

    init_asset_store(asset_root);
    load_effect_art_step(asset_root);
    const Sprite title_image = load_title_image_step(asset_root);
    Panel panel = open_panel_step();
    Framebuffer framebuffer;
    UniqueFd input_device = open_input_device();
    init_audio(asset_root);
    const bool audio_available = audio_is_on();
    ClientConfig config = load_config();
    ServiceRecords records;
    start_services_step(records, config.server_address);

    // Start-up step 11: the splash, a fresh frames-per-second window, and the loop.
    MonotonicClock clock;
    LiveScreens live_screens{clock, panel};
    live_screens.config = &config;
    LiveScreenMachine screens(live_screens,
                              ShellContext{framebuffer, panel, clock, title_image, records, config, asset_root,
                                           SplashDevices{input_device.valid(), audio_available}});
    LoopContext context{framebuffer, panel, clock, screens, stop_requested, input_device.get(), &config};
    LoopState loop_state = start_loop_state(clock);
    ExitRequest exit_request = run_main_loop(context, loop_state);

    shutdown_audio();
    if (exit_request == ExitRequest::Reexecute)
        reexecute_self();
    return 0;
}
