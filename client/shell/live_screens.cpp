// The program's screen machine and the calls it forwards.
#include "client/shell/live_screens.h"

#include "client/audio/audio_system.h"
#include "client/services/screenshot/screenshot.h"
#include "client/services/updater/update_install.h"
#include "client/town/world/figures.h"

namespace morva {

// An explicit instantiation: every member of ScreenMachine<LiveScreens> is compiled here, where
// all the forwarded calls below are defined.
template class ScreenMachine<LiveScreens>;

std::unique_ptr<SignInState> LiveScreens::open_sign_in(const ClientConfig& config)
{
    return std::make_unique<SignInState>(new_sign_in_screen(config));
}

AuthResult LiveScreens::sign_in_input(SignInState& state, std::span<const RawInput> input, Framebuffer& framebuffer,
                                      ClientConfig& config)
{
    // The morva:: qualification reaches the free function; unqualified, the name would find this
    // member and call itself. The machine's auth_links go along with the call, and `config` may be
    // changed by the screen.
    return morva::sign_in_input(state, input, framebuffer, config, auth_links);
}

void LiveScreens::draw_sign_in(const SignInState& state, Framebuffer& framebuffer)
{
    morva::draw_sign_in(state, framebuffer);
}

std::unique_ptr<SignUpState> LiveScreens::open_sign_up(const ClientConfig& config)
{
    return std::make_unique<SignUpState>(new_sign_up_screen(config));
}

AuthResult LiveScreens::sign_up_input(SignUpState& state, std::span<const RawInput> input, Framebuffer& framebuffer,
                                      ClientConfig& config)
{
    return morva::sign_up_input(state, input, framebuffer, config, auth_links);
}

void LiveScreens::draw_sign_up(const SignUpState& state, Framebuffer& framebuffer)
{
    morva::draw_sign_up(state, framebuffer);
}

std::unique_ptr<CharacterSelectScreen> LiveScreens::new_character_select(UniqueFd connection,
                                                                         std::vector<CharacterSummary> characters,
                                                                         std::string username,
                                                                         const std::string& asset_root)
{
    // The connection, character list and username move into the new screen, which holds the
    // connection from then on.
    return std::make_unique<CharacterSelectScreen>(
        morva::new_character_select(std::move(connection), std::move(characters), std::move(username), asset_root));
}

CharacterSelectResult LiveScreens::character_select_input(CharacterSelectScreen& state,
                                                          std::span<const RawInput> input)
{
    return morva::character_select_input(state, input);
}

void LiveScreens::draw_character_select(const CharacterSelectScreen& state, Framebuffer& framebuffer)
{
    morva::draw_character_select(state, framebuffer);
}

std::unique_ptr<SettingsState> LiveScreens::open_settings(u32 server_row)
{
    return std::make_unique<SettingsState>(make_settings_state(server_row));
}

SettingsAnswer LiveScreens::settings_input(SettingsState& state, std::span<const RawInput> input, ClientConfig& config,
                               bool update_exists)
{
    // update_exists goes to both the input and the drawing, so the choices shown and the choices
    // acted on agree.
    return morva::settings_input(state, input, config, update_exists);
}

void LiveScreens::draw_settings(const SettingsState& state, Framebuffer& framebuffer, bool update_exists)
{
    morva::draw_settings(state, framebuffer, update_exists);
}

std::unique_ptr<LobbyScreen> LiveScreens::new_lobby(UniqueFd connection, CharacterSummary, QueueDetails queue)
{
    // The lobby is built from the queue details alone; the carried items move into it.
    return std::make_unique<LobbyScreen>(new_lobby_screen(std::move(connection), queue.mode, queue.search_mode,
                                                          queue.required_players, queue.searching_since,
                                                          std::move(queue.carried)));
}

LobbyResult LiveScreens::lobby_update(LobbyScreen& state, std::span<const RawInput> input)
{
    // Update and drawing share the machine's clock, and drawing reads clock.now() once per frame.
    return morva::lobby_update(state, input, clock);
}

void LiveScreens::draw_lobby(const LobbyScreen& state, Framebuffer& framebuffer)
{
    morva::draw_lobby(state, framebuffer, clock.now());
}

PortalMode LiveScreens::lobby_portal_mode(const LobbyScreen& state)
{
    // Mode 1 gives Stable and 2 gives Empowered; any other value, 0 or 7 for example, falls to
    // Unstable.
    switch (state.mode) {
    case 1: return PortalMode::Stable;
    case 2: return PortalMode::Empowered;
    default: return PortalMode::Unstable;
    }
}

std::unique_ptr<TownState> LiveScreens::build_town_state(UniqueFd connection, CharacterSummary character,
                                                         const std::string& asset_root, bool skip_hub_drop_warning,
                                                         TownEntryDetails entry)
{
    auto town = std::make_unique<TownState>(morva::build_town_state(std::move(connection), std::move(character),
                                                                    asset_root, skip_hub_drop_warning, entry));
    // None of these callbacks capture anything, so the town keeps working with them whatever
    // happens to this object. The town also gets the machine's current config and a way to save
    // changes to it.
    town->play_cue = [](std::string_view cue) { morva::play_cue(cue); };
    town->config = config;
    town->save_config = [](const ClientConfig& saved) { morva::save_config(saved); };
    return town;
}

TownOutcome LiveScreens::update_town_frame(TownState& town, std::span<const RawInput> input, float dt)
{
    return morva::update_town_frame(town, input, dt);
}

void LiveScreens::draw_town_frame(TownState& town, Framebuffer& framebuffer, u32 fps)
{
    // The figures are readied before drawing, so the drawn frame uses this frame's town state.
    ready_town_figures(town);
    morva::draw_town_frame(town, framebuffer, fps);
}

EnteredRun LiveScreens::enter_dungeon(DungeonEntryRequest request, const DungeonEntryContext& context)
{
    // The panel is passed so that the loading screen of the entry presents on it.
    return morva::enter_dungeon(std::move(request), context, panel);
}

DungeonOutcome LiveScreens::run_dungeon_frame(DungeonRun& run, DungeonAssets& assets, Framebuffer& framebuffer,
                                              float dt, u32 fps, std::span<const RawInput> input,
                                              std::span<const Gesture> gestures)
{
    return morva::run_dungeon_frame(run, assets, framebuffer, dt, fps, input, gestures);
}

TownReconnectResult LiveScreens::reconnect_to_town(const TownReconnectRequest& request)
{
    return attempt_town_reconnect(request);
}

// Each wrapper is qualified with morva:: for the same reason as above: an unqualified call would
// recurse into the member of the same name.
void LiveScreens::play_cue(std::string_view name) { morva::play_cue(name); }
void LiveScreens::fade_out_music() { morva::fade_out_music(); }
void LiveScreens::stop_all_named() { morva::stop_all_named(); }
void LiveScreens::save_config(const ClientConfig& config) { morva::save_config(config); }

void LiveScreens::take_screenshot(const Framebuffer& framebuffer)
{
    // Captures the back buffer at the full screen size.
    morva::take_screenshot(framebuffer.back, SCREEN_WIDTH, SCREEN_HEIGHT);
}

bool LiveScreens::spawn_install(SharedRecord<InstallState> record)
{
    // Uses the default server and install folders. The record is shared with the new thread, and
    // false means no thread was started.
    return spawn_install_thread(std::move(record));
}

} // namespace morva
