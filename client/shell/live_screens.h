// The screens and effects the program's screen machine works with: the real
// screens of the front end, the town and the run, the sound, the
// configuration file, screenshots and the update installer.
//
// Each member only forwards to the call of the part that owns it, so a screen
// that changes its interface changes one line here.
#pragma once

#include "client/core/service_records.h"
#include "client/dungeon/dungeon_run.h"
#include "client/frontend/account/login.h"
#include "client/frontend/characters/character_select.h"
#include "client/frontend/lobby/lobby.h"
#include "client/frontend/lobby/lobby_draw.h"
#include "client/frontend/settings/settings_screen.h"
#include "client/shell/dungeon_entry.h"
#include "client/shell/screen_machine.h"
#include "client/shell/town_reconnect.h"
#include "client/town/town_state.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

struct LiveScreens {
    // The clock the waiting room measures its pings and countdowns with.
    Clock& clock;
    // Where sign-in, sign-up and the dungeon entry show the pictures they
    // present in the middle of a frame, before they block.
    Panel& panel;
    SignInLinks auth_links = live_sign_in_links(panel);
    // The program's configuration, which a town changes and saves (the drop
    // warning's "never show" choice); the program sets it before the first frame.
    ClientConfig* config = nullptr;

    using SignInState = morva::SignInState;
    using SignUpState = morva::SignUpState;
    using CharacterSelectState = CharacterSelectScreen;
    using SettingsState = morva::SettingsState;
    using LobbyState = LobbyScreen;
    using TownState = morva::TownState;
    using DungeonRun = morva::DungeonRun;
    using DungeonAssets = morva::DungeonAssets;

    std::unique_ptr<SignInState> open_sign_in(const ClientConfig& config);
    AuthResult sign_in_input(SignInState& state, std::span<const RawInput> input, Framebuffer& framebuffer,
                             ClientConfig& config);
    void draw_sign_in(const SignInState& state, Framebuffer& framebuffer);

    std::unique_ptr<SignUpState> open_sign_up(const ClientConfig& config);
    AuthResult sign_up_input(SignUpState& state, std::span<const RawInput> input, Framebuffer& framebuffer,
                             ClientConfig& config);
    void draw_sign_up(const SignUpState& state, Framebuffer& framebuffer);

    std::unique_ptr<CharacterSelectState> new_character_select(UniqueFd connection,
                                                               std::vector<CharacterSummary> characters,
                                                               std::string username, const std::string& asset_root);
    CharacterSelectResult character_select_input(CharacterSelectState& state, std::span<const RawInput> input);
    void draw_character_select(const CharacterSelectState& state, Framebuffer& framebuffer);

    std::unique_ptr<SettingsState> open_settings(u32 server_row);
    SettingsAnswer settings_input(SettingsState& state, std::span<const RawInput> input, ClientConfig& config, bool update_exists);
    void draw_settings(const SettingsState& state, Framebuffer& framebuffer, bool update_exists);

    std::unique_ptr<LobbyState> new_lobby(UniqueFd connection, CharacterSummary character, QueueDetails queue);
    LobbyResult lobby_update(LobbyState& state, std::span<const RawInput> input);
    void draw_lobby(const LobbyState& state, Framebuffer& framebuffer);
    PortalMode lobby_portal_mode(const LobbyState& state);

    std::unique_ptr<TownState> build_town_state(UniqueFd connection, CharacterSummary character,
                                                const std::string& asset_root, bool skip_hub_drop_warning,
                                                TownEntryDetails entry);
    TownOutcome update_town_frame(TownState& town, std::span<const RawInput> input, float dt);
    void draw_town_frame(TownState& town, Framebuffer& framebuffer, u32 fps);

    EnteredRun enter_dungeon(DungeonEntryRequest request, const DungeonEntryContext& context);
    DungeonOutcome run_dungeon_frame(DungeonRun& run, DungeonAssets& assets, Framebuffer& framebuffer, float dt,
                                     u32 fps, std::span<const RawInput> input, std::span<const Gesture> gestures);

    TownReconnectResult reconnect_to_town(const TownReconnectRequest& request);

    void play_cue(std::string_view name);
    void fade_out_music();
    void stop_all_named();
    void save_config(const ClientConfig& config);
    void take_screenshot(const Framebuffer& framebuffer);
    bool spawn_install(SharedRecord<InstallState> record);
};

extern template class ScreenMachine<LiveScreens>;
using LiveScreenMachine = ScreenMachine<LiveScreens>;

} // namespace morva
