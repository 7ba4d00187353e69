// The screen state machine: every frame it runs the current screen's update
// and draw with the frame's input, and turns the screen's result into the
// next screen. It alone changes the screen, dropping the old screen's state.
//
// It is made for a `Neighbours` type that supplies the screens of the other
// parts of the client and the few effects the machine has on the world
// (LiveScreens in the program, fakes in the tests); ScreenNeighbours below
// says what such a type must answer.
#pragma once

#include "client/assets/config.h"
#include "client/core/clock.h"
#include "client/core/crash_log.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/core/service_records.h"
#include "client/dungeon/dungeon_run.h"
#include "client/frontend/account/game_servers.h"
#include "client/frontend/account/login.h"
#include "client/frontend/characters/character_select.h"
#include "client/frontend/lobby/lobby.h"
#include "client/frontend/settings/settings_screen.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "client/render/panel.h"
#include "client/render/rect.h"
#include "client/render/sprite.h"
#include "client/shell/dungeon_entry.h"
#include "client/shell/end_of_run_screens.h"
#include "client/shell/menu_banner.h"
#include "client/shell/menu_screen.h"
#include "client/shell/returning_to_town_screen.h"
#include "client/shell/screen.h"
#include "client/shell/service_view.h"
#include "client/shell/shell_draw.h"
#include "client/shell/shutdown.h"
#include "client/shell/splash_screen.h"
#include "client/shell/town_reconnect.h"
#include "client/shell/update_screens.h"
#include "client/town/town_state.h"
#include "model/numeric.h"

#include <algorithm>
#include <concepts>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace morva {

// How long the town's screenshot border takes to fade out.
inline constexpr float SCREENSHOT_FLASH_SECONDS = 0.4f;
// Pause between two town reconnect attempts; the main thread blocks meanwhile.
inline constexpr Nanoseconds TOWN_RECONNECT_PAUSE{3'000'000'000};
// How long UPDATE COMPLETE stays before the program restarts.
inline constexpr Nanoseconds RESTART_PAUSE{800'000'000};

// The screens of the other parts of the client, besides the state types named
// in screen.h, and the machine's effects on the world.
template <class N>
concept ScreenNeighbours = requires(N& n, const ClientConfig& read_config, ClientConfig& config,
                                    std::span<const RawInput> input, std::span<const Gesture> gestures,
                                    Framebuffer& framebuffer, const Framebuffer& finished,
                                    typename N::SignInState& sign_in, typename N::SignUpState& sign_up,
                                    typename N::CharacterSelectState& characters,
                                    typename N::SettingsState& settings, typename N::LobbyState& lobby,
                                    typename N::TownState& town, typename N::DungeonRun& run,
                                    typename N::DungeonAssets& assets, const std::string& asset_root,
                                    const DungeonEntryContext& entry_context,
                                    const TownReconnectRequest& reconnect, std::string_view name,
                                    SharedRecord<InstallState> install, float dt, u32 fps, u32 row,
                                    bool flag) {
    { n.open_sign_in(read_config) } -> std::convertible_to<std::unique_ptr<typename N::SignInState>>;
    { n.sign_in_input(sign_in, input, framebuffer, config) } -> std::convertible_to<AuthResult>;
    n.draw_sign_in(sign_in, framebuffer);
    { n.open_sign_up(read_config) } -> std::convertible_to<std::unique_ptr<typename N::SignUpState>>;
    { n.sign_up_input(sign_up, input, framebuffer, config) } -> std::convertible_to<AuthResult>;
    n.draw_sign_up(sign_up, framebuffer);
    {
        n.new_character_select(UniqueFd{}, std::vector<CharacterSummary>{}, std::string{}, asset_root)
    } -> std::convertible_to<std::unique_ptr<typename N::CharacterSelectState>>;
    { n.character_select_input(characters, input) } -> std::convertible_to<CharacterSelectResult>;
    n.draw_character_select(characters, framebuffer);
    { n.open_settings(row) } -> std::convertible_to<std::unique_ptr<typename N::SettingsState>>;
    { n.settings_input(settings, input, config, flag) } -> std::same_as<SettingsAnswer>;
    n.draw_settings(settings, framebuffer, flag);
    {
        n.new_lobby(UniqueFd{}, CharacterSummary{}, QueueDetails{})
    } -> std::convertible_to<std::unique_ptr<typename N::LobbyState>>;
    { n.lobby_update(lobby, input) } -> std::convertible_to<LobbyResult>;
    n.draw_lobby(lobby, framebuffer);
    // The tier of the queue the waiting room waits in.
    { n.lobby_portal_mode(lobby) } -> std::convertible_to<PortalMode>;
    {
        n.build_town_state(UniqueFd{}, CharacterSummary{}, asset_root, flag, TownEntryDetails{})
    } -> std::convertible_to<std::unique_ptr<typename N::TownState>>;
    { n.update_town_frame(town, input, dt) } -> std::convertible_to<TownOutcome>;
    n.draw_town_frame(town, framebuffer, fps);
    // Answers the new run and its images.
    {
        n.enter_dungeon(DungeonEntryRequest{}, entry_context).run
    } -> std::convertible_to<std::unique_ptr<typename N::DungeonRun>>;
    {
        n.enter_dungeon(DungeonEntryRequest{}, entry_context).assets
    } -> std::convertible_to<std::unique_ptr<typename N::DungeonAssets>>;
    {
        n.run_dungeon_frame(run, assets, framebuffer, dt, fps, input, gestures)
    } -> std::convertible_to<DungeonOutcome>;
    // A picture the run asks the main loop to save (the pause menu's SCREENSHOT).
    { run.screenshot_request } -> std::convertible_to<std::optional<std::vector<u8>>>;
    { n.reconnect_to_town(reconnect) } -> std::convertible_to<TownReconnectResult>;
    n.play_cue(name);
    n.fade_out_music();
    n.stop_all_named();
    n.save_config(read_config);
    n.take_screenshot(finished);
    // False when no thread could start.
    { n.spawn_install(install) } -> std::same_as<bool>;
};

// What start-up lends the machine; all of it outlives the machine.
struct ShellContext {
    Framebuffer& framebuffer;
    Panel& panel;
    Clock& clock;
    const Sprite& title_image;
    ServiceRecords& records;
    ClientConfig& config;
    std::string asset_root;
    SplashDevices devices;
};

// One frame's input as the loop hands it over.
struct FrameInput {
    // Capped frame time in seconds.
    float dt = 0.0f;
    // The monotonic clock at the top of the frame.
    Nanoseconds now{0};
    // Empty while the BUG REPORT form is open.
    std::span<const RawInput> input;
    // The run keeps getting these while the form is open.
    std::span<const Gesture> gestures;
    // The last completed frames-per-second count.
    u32 fps = 0;
};

enum class FrameStep {
    // Go on with the common tail: overlay, presentation, pacing.
    Continue,
    // Start the next frame at once: no overlay, presentation or pacing.
    SkipTail,
    // Leave the loop.
    Stop,
};

struct FrameResult {
    FrameStep step = FrameStep::Continue;
    // Meaningful with Stop.
    ExitRequest exit = ExitRequest::Return;
};

// What the shell keeps beside the screen for the life of the program.
struct ShellMemory {
    // Set whenever a town is entered (or a run rejoined); selects the character
    // again after a reconnect and names the player in a bug report.
    std::optional<CharacterSummary> character;
    // A character has entered the town since start-up (or since the last
    // logout or failed reconnect): the end of a run leads back there, and a
    // lost town link is reconnected.
    bool came_from_town = false;
    u32 reconnect_attempts = 0;
    std::optional<MenuBanner> banner;
    // The required or offered version and its changelog, for the update screens.
    std::string update_version;
    std::string update_changelog;
    MenuState menu;
    // Seconds left of the town's screenshot border.
    float screenshot_flash = 0.0f;
};

template <ScreenNeighbours Neighbours>
class ScreenMachine {
public:
    using ScreenSet = Screens<Neighbours>;
    using Screen = typename ScreenSet::Screen;

    ScreenMachine(Neighbours& neighbours, ShellContext context)
        : m_neighbours(neighbours), m_context(std::move(context)), m_screen(typename ScreenSet::Splash{})
    {}

    // Runs one frame of the current screen and applies its transition; the new
    // screen is first seen on the next frame.
    FrameResult run_frame(const FrameInput& frame);

    ScreenKind kind() const { return screen_kind(m_screen); }
    const Screen& screen() const { return m_screen; }
    ShellMemory& memory() { return m_memory; }
    const ShellMemory& memory() const { return m_memory; }

    // The open town or run, for the BUG REPORT form; null on other screens.
    typename Neighbours::TownState* town_state();
    const typename Neighbours::TownState* town_state() const;
    typename Neighbours::DungeonRun* dungeon_run();

    // Replaces the screen, dropping the old one's state. The loop's own frames
    // reach every screen through run_frame; tests also start from any screen.
    void go_to(Screen next);

private:
    // What a screen's frame decided: the next screen, if any, and how the
    // frame ends.
    struct Step {
        std::optional<Screen> next;
        FrameResult result;
    };

    static Step stay() { return {}; }
    static Step to(Screen next) { return {std::move(next), {}}; }
    static Step stop(ExitRequest exit) { return {std::nullopt, {FrameStep::Stop, exit}}; }
    Step to_menu_with_banner(std::string text, float seconds);

    Step frame(typename ScreenSet::Splash& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::Menu& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::Login& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::SignUp& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::CharacterSelect& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::Settings& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::Town& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::ReturningToTown& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::Lobby& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::Dungeon& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::Death& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::ExtractionComplete& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::UpdateRequired& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::UpdateAvailable& screen, const FrameInput& frame);
    Step frame(typename ScreenSet::Installing& screen, const FrameInput& frame);

    // Sign-in and sign-up share everything but the state and the log line.
    enum class AuthScreen { SignIn, SignUp };
    Step auth_result(AuthResult result, AuthScreen from);
    Step to_update_required(std::string version);
    // A lost game link in the town or the waiting room: back to the town by
    // reconnecting, which then shows `notice`, when a town was entered and a
    // session token is saved; else the menu says the server is lost.
    Step game_link_lost(std::optional<std::string> notice);
    Step enter_run(RunEntryKind kind, UniqueFd connection, RunEntryData run);
    // Every way out of a run: the music fades over 1 s and the named loops stop.
    void leave_run();
    Step end_of_run_continue();
    // A fresh install record with its installer thread; becomes the current install.
    void start_install();
    void draw_screenshot_border();
    u32 server_row() const { return game_server_row(m_context.config.server_address); }

    Neighbours& m_neighbours;
    ShellContext m_context;
    Screen m_screen;
    ShellMemory m_memory;
};

template <ScreenNeighbours N>
FrameResult ScreenMachine<N>::run_frame(const FrameInput& frame)
{
    Step step = std::visit([&](auto& screen) { return this->frame(screen, frame); }, m_screen);
    // The visited screen is only replaced here, after its frame has returned.
    if (step.next)
        go_to(std::move(*step.next));
    return step.result;
}

template <ScreenNeighbours N>
void ScreenMachine<N>::go_to(Screen next)
{
    ScreenKind from = kind();
    m_screen = std::move(next);
    log_line(std::string("[client] screen: ") + screen_kind_name(from) + " -> " + screen_kind_name(kind()));
}

template <ScreenNeighbours N>
typename N::TownState* ScreenMachine<N>::town_state()
{
    auto* town = std::get_if<typename ScreenSet::Town>(&m_screen);
    return town ? town->town.get() : nullptr;
}

template <ScreenNeighbours N>
const typename N::TownState* ScreenMachine<N>::town_state() const
{
    const auto* town = std::get_if<typename ScreenSet::Town>(&m_screen);
    return town ? town->town.get() : nullptr;
}

template <ScreenNeighbours N>
typename N::DungeonRun* ScreenMachine<N>::dungeon_run()
{
    auto* dungeon = std::get_if<typename ScreenSet::Dungeon>(&m_screen);
    return dungeon ? dungeon->run.get() : nullptr;
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::to_menu_with_banner(std::string text, float seconds)
{
    m_memory.banner = MenuBanner{std::move(text), seconds};
    return to(typename ScreenSet::Menu{});
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::to_update_required(std::string version)
{
    m_memory.update_version = std::move(version);
    return to(typename ScreenSet::UpdateRequired{});
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::game_link_lost(std::optional<std::string> notice)
{
    if (m_memory.came_from_town && m_context.config.session_token) {
        m_memory.reconnect_attempts = 0;
        return to(typename ScreenSet::ReturningToTown{std::move(notice)});
    }
    return to_menu_with_banner(BANNER_SERVER_LOST, BANNER_SECONDS);
}

// Splash --------------------------------------------------------------------

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::Splash& screen, const FrameInput& frame)
{
    ServiceView services = read_service_view(m_context.records);
    SplashNext next = update_splash(screen.splash, frame.dt, frame.now, services);
    draw_splash(m_context.framebuffer, screen.splash, services, m_context.devices);
    switch (next) {
    case SplashNext::Stay: return stay();
    case SplashNext::Menu: return to(typename ScreenSet::Menu{});
    case SplashNext::UpdateRequired:
        m_memory.update_changelog = services.update.changelog;
        return to_update_required(services.update.offered_version);
    }
    return stay();
}

// Menu ----------------------------------------------------------------------

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::Menu&, const FrameInput& frame)
{
    ServiceView services = read_service_view(m_context.records);
    if (services.update_required()) {
        // Straight to UPDATE REQUIRED: the menu is not drawn and this frame is not shown.
        m_memory.update_changelog = services.update.changelog;
        Step step = to_update_required(services.update.offered_version);
        step.result.step = FrameStep::SkipTail;
        return step;
    }

    std::optional<MenuItem> chosen = run_menu_frame(m_context.framebuffer, m_memory.menu, m_memory.banner, frame.input,
                                                    frame.dt, services, m_context.title_image);
    if (!chosen)
        return stay();
    switch (*chosen) {
    case MenuItem::Play:
        if (services.update_available())
            return to(typename ScreenSet::UpdateAvailable{});
        return to(typename ScreenSet::Login{
            m_neighbours.open_sign_in(m_context.config)});
    case MenuItem::SignUp:
        if (services.update_available())
            return to(typename ScreenSet::UpdateAvailable{});
        return to(typename ScreenSet::SignUp{m_neighbours.open_sign_up(m_context.config)});
    case MenuItem::Settings:
        return to(typename ScreenSet::Settings{m_neighbours.open_settings(server_row())});
    case MenuItem::Quit:
        log_line("[client] quit from the menu");
        return stop(ExitRequest::Return);
    }
    return stay();
}

// Sign-in and sign-up --------------------------------------------------------

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::auth_result(AuthResult result, AuthScreen from)
{
    if (auto* logged_in = std::get_if<AuthResult::LoggedIn>(&result.value)) {
        if (from == AuthScreen::SignUp)
            log_line("[client] registered as " + escape_text(logged_in->username));
        else
            log_line("[client] logged in as " + escape_text(logged_in->username) + " ("
                     + std::to_string(logged_in->characters.size()) + " chars)");
        auto characters = m_neighbours.new_character_select(std::move(logged_in->connection),
                                                            std::move(logged_in->characters), logged_in->username,
                                                            m_context.asset_root);
        return to(typename ScreenSet::CharacterSelect{std::move(characters)});
    }
    if (std::holds_alternative<AuthResult::Back>(result.value))
        return to(typename ScreenSet::Menu{});
    if (auto* outdated = std::get_if<AuthResult::Outdated>(&result.value))
        return to_update_required(std::move(outdated->required_version));
    return stay();
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::Login& screen, const FrameInput& frame)
{
    if (!screen.sign_in)
        return to(typename ScreenSet::Menu{});
    AuthResult result =
        m_neighbours.sign_in_input(*screen.sign_in, frame.input, m_context.framebuffer, m_context.config);
    if (std::holds_alternative<AuthResult::Stay>(result.value)) {
        draw_title_image(m_context.framebuffer, m_context.title_image);
        m_neighbours.draw_sign_in(*screen.sign_in, m_context.framebuffer);
        draw_version_line(m_context.framebuffer);
        return stay();
    }
    return auth_result(std::move(result), AuthScreen::SignIn);
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::SignUp& screen, const FrameInput& frame)
{
    if (!screen.sign_up)
        return to(typename ScreenSet::Menu{});
    AuthResult result =
        m_neighbours.sign_up_input(*screen.sign_up, frame.input, m_context.framebuffer, m_context.config);
    if (std::holds_alternative<AuthResult::Stay>(result.value)) {
        draw_title_image(m_context.framebuffer, m_context.title_image);
        m_neighbours.draw_sign_up(*screen.sign_up, m_context.framebuffer);
        draw_version_line(m_context.framebuffer);
        return stay();
    }
    return auth_result(std::move(result), AuthScreen::SignUp);
}

// Character list ------------------------------------------------------------

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::CharacterSelect& screen,
                                                        const FrameInput& frame)
{
    if (!screen.characters)
        return to(typename ScreenSet::Menu{});
    CharacterSelectResult result = m_neighbours.character_select_input(*screen.characters, frame.input);
    return std::visit(
        [&](auto& outcome) -> Step {
            using T = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<T, CharacterSelectResult::Stay>) {
                draw_title_image(m_context.framebuffer, m_context.title_image);
                m_neighbours.draw_character_select(*screen.characters, m_context.framebuffer);
                return stay();
            } else if constexpr (std::is_same_v<T, CharacterSelectResult::EnterTown>) {
                m_memory.character = outcome.character;
                auto town = m_neighbours.build_town_state(std::move(outcome.connection), outcome.character,
                                                          m_context.asset_root,
                                                          m_context.config.skip_hub_drop_warning, outcome.entry);
                m_memory.came_from_town = true;
                return to(typename ScreenSet::Town{std::move(town)});
            } else if constexpr (std::is_same_v<T, CharacterSelectResult::RejoinRun>) {
                m_memory.character = outcome.character;
                Step step = enter_run(RunEntryKind::Rejoin, std::move(outcome.connection), std::move(outcome.run));
                m_memory.came_from_town = true;
                return step;
            } else {
                return to(typename ScreenSet::Login{
                    m_neighbours.open_sign_in(m_context.config)});
            }
        },
        result.value);
}

// Settings ------------------------------------------------------------------

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::Settings& screen, const FrameInput& frame)
{
    if (!screen.settings)
        return to(typename ScreenSet::Menu{});
    ServiceView services = read_service_view(m_context.records);
    const bool update_exists = services.update_available() || services.update_required();
    SettingsAnswer answer = m_neighbours.settings_input(*screen.settings, frame.input, m_context.config, update_exists);
    if (answer == SettingsAnswer::Back)
        return to(typename ScreenSet::Menu{});
    if (answer == SettingsAnswer::InstallUpdates) {
        start_install();
        return to(typename ScreenSet::Installing{});
    }
    draw_title_image(m_context.framebuffer, m_context.title_image);
    m_neighbours.draw_settings(*screen.settings, m_context.framebuffer, update_exists);
    return stay();
}

// Town ----------------------------------------------------------------------

template <ScreenNeighbours N>
void ScreenMachine<N>::draw_screenshot_border()
{
    if (!(m_memory.screenshot_flash > 0.0f))
        return;
    float level = std::min(m_memory.screenshot_flash / SCREENSHOT_FLASH_SECONDS, 1.0f) * 200.0f;
    u32 v = std::clamp(saturating_cast<i32>(level), 0, 255);
    Colour grey = 0xFF000000u | (v << 16) | (v << 8) | v;
    constexpr i32 THICKNESS = 6;
    fill_rect(m_context.framebuffer, 0, 0, SCREEN_WIDTH, THICKNESS, grey);
    fill_rect(m_context.framebuffer, 0, SCREEN_HEIGHT - THICKNESS, SCREEN_WIDTH, THICKNESS, grey);
    fill_rect(m_context.framebuffer, 0, 0, THICKNESS, SCREEN_HEIGHT, grey);
    fill_rect(m_context.framebuffer, SCREEN_WIDTH - THICKNESS, 0, THICKNESS, SCREEN_HEIGHT, grey);
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::Town& screen, const FrameInput& frame)
{
    if (!screen.town)
        return to(typename ScreenSet::Menu{});
    m_memory.screenshot_flash = std::max(m_memory.screenshot_flash - frame.dt, 0.0f);
    TownOutcome outcome = m_neighbours.update_town_frame(*screen.town, frame.input, frame.dt);
    return std::visit(
        [&](auto& result) -> Step {
            using T = std::decay_t<decltype(result)>;
            if constexpr (std::is_same_v<T, TownOutcome::Stay>) {
                m_neighbours.draw_town_frame(*screen.town, m_context.framebuffer, frame.fps);
                draw_screenshot_border();
                return stay();
            } else if constexpr (std::is_same_v<T, TownOutcome::Screenshot>) {
                // The picture is taken before the border is drawn over it.
                m_neighbours.draw_town_frame(*screen.town, m_context.framebuffer, frame.fps);
                m_neighbours.take_screenshot(m_context.framebuffer);
                m_memory.screenshot_flash = SCREENSHOT_FLASH_SECONDS;
                draw_screenshot_border();
                return stay();
            } else if constexpr (std::is_same_v<T, TownOutcome::StartRun>) {
                m_memory.character = result.character;
                auto lobby = m_neighbours.new_lobby(std::move(result.connection), result.character, result.queue);
                m_neighbours.save_config(m_context.config);
                return to(typename ScreenSet::Lobby{std::move(lobby)});
            } else if constexpr (std::is_same_v<T, TownOutcome::EnterTestChamber>) {
                return enter_run(RunEntryKind::TestChamber, std::move(result.connection), std::move(result.run));
            } else if constexpr (std::is_same_v<T, TownOutcome::Logout>) {
                m_context.config.session_token.reset();
                m_neighbours.save_config(m_context.config);
                m_memory.came_from_town = false;
                return to(typename ScreenSet::Menu{});
            } else if constexpr (std::is_same_v<T, TownOutcome::LinkLost>) {
                return game_link_lost(std::move(result.notice));
            } else {
                static_assert(std::is_same_v<T, TownOutcome::Kicked>);
                return to_menu_with_banner(std::move(result.reason), BANNER_SECONDS);
            }
        },
        outcome.value);
}

// Town reconnect ------------------------------------------------------------

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::ReturningToTown& screen, const FrameInput&)
{
    // The attempt blocks, so its picture goes out first.
    draw_returning_to_town_screen(m_context.framebuffer, m_memory.reconnect_attempts);
    present_frame(m_context.framebuffer, m_context.panel);

    TownReconnectRequest request{m_context.config.server_address, m_context.config.last_username,
                                 m_context.config.session_token,
                                 m_memory.character ? m_memory.character->id : 0};
    TownReconnectResult result = m_neighbours.reconnect_to_town(request);

    if (auto* joined = std::get_if<TownReconnectResult::Joined>(&result.value)) {
        auto town = m_neighbours.build_town_state(std::move(joined->connection), joined->character,
                                                  m_context.asset_root, m_context.config.skip_hub_drop_warning,
                                                  TownEntryDetails{std::nullopt, std::move(screen.notice)});
        m_memory.character = joined->character;
        m_memory.came_from_town = true;
        m_memory.reconnect_attempts = 0;
        return to(typename ScreenSet::Town{std::move(town)});
    }
    if (auto* outdated = std::get_if<TownReconnectResult::Outdated>(&result.value)) {
        m_memory.reconnect_attempts = 0;
        return to_update_required(std::move(outdated->required_version));
    }

    m_memory.reconnect_attempts += 1;
    if (m_memory.reconnect_attempts < TOWN_RECONNECT_ATTEMPTS) {
        m_context.clock.sleep_for(TOWN_RECONNECT_PAUSE);
        return stay();
    }
    m_context.config.session_token.reset();
    m_neighbours.save_config(m_context.config);
    m_memory.came_from_town = false;
    m_memory.reconnect_attempts = 0;
    return to_menu_with_banner(BANNER_RECONNECT_FAILED, LOST_CONNECTION_BANNER_SECONDS);
}

// Waiting room --------------------------------------------------------------

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::Lobby& screen, const FrameInput& frame)
{
    if (!screen.lobby)
        return to(typename ScreenSet::Menu{});
    LobbyResult result = m_neighbours.lobby_update(*screen.lobby, frame.input);
    return std::visit(
        [&](auto& outcome) -> Step {
            using T = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<T, LobbyResult::Stay>) {
                m_neighbours.draw_lobby(*screen.lobby, m_context.framebuffer);
                return stay();
            } else if constexpr (std::is_same_v<T, LobbyResult::ToMenu>) {
                return to_menu_with_banner(std::move(outcome.reason), BANNER_SECONDS);
            } else if constexpr (std::is_same_v<T, LobbyResult::MatchFound>) {
                m_neighbours.play_cue("C7");
                RunEntryData run{outcome.connected.player_id, outcome.connected.run_token,
                                 std::move(outcome.connected.map), std::move(outcome.connected.roster),
                                 m_neighbours.lobby_portal_mode(*screen.lobby), std::nullopt};
                return enter_run(RunEntryKind::Match, std::move(outcome.connection), std::move(run));
            } else if constexpr (std::is_same_v<T, LobbyResult::BackToTown>) {
                return to(typename ScreenSet::ReturningToTown{});
            } else if constexpr (std::is_same_v<T, LobbyResult::LinkLost>) {
                return game_link_lost(std::string(NOTICE_WAITING_ROOM_LINK_LOST));
            } else {
                static_assert(std::is_same_v<T, LobbyResult::Leave>);
                return to(typename ScreenSet::Menu{});
            }
        },
        result.value);
}

// Dungeon -------------------------------------------------------------------

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::enter_run(RunEntryKind kind, UniqueFd connection, RunEntryData run)
{
    if (kind == RunEntryKind::TestChamber)
        run.portal_mode = PortalMode::Unstable;
    DungeonEntryRequest request{kind, std::move(connection), std::move(run)};
    DungeonEntryContext context{m_context.framebuffer, m_context.asset_root, m_context.config, m_memory.character};
    auto entered = m_neighbours.enter_dungeon(std::move(request), context);
    // The screen the entry came from is dropped with the switch.
    return to(typename ScreenSet::Dungeon{std::move(entered.run), std::move(entered.assets)});
}

template <ScreenNeighbours N>
void ScreenMachine<N>::leave_run()
{
    m_neighbours.fade_out_music();
    m_neighbours.stop_all_named();
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::Dungeon& screen, const FrameInput& frame)
{
    if (!screen.run || !screen.assets)
        panic("the Dungeon screen has no run or no run images");
    DungeonOutcome outcome = m_neighbours.run_dungeon_frame(*screen.run, *screen.assets, m_context.framebuffer,
                                                            frame.dt, frame.fps, frame.input, frame.gestures);
    // The pause menu's SCREENSHOT: the picture frozen when the menu opened, so
    // the file shows the game without the menu. Written whatever the frame's
    // outcome, before a run that ends drops it.
    if (auto& frozen = screen.run->screenshot_request) {
        m_neighbours.take_screenshot(Framebuffer{std::move(*frozen)});
        frozen.reset();
    }
    if (std::holds_alternative<DungeonOutcome::Continue>(outcome.value))
        return stay();
    if (std::holds_alternative<DungeonOutcome::Quit>(outcome.value)) {
        log_line("[client] quit from the run");
        return stop(ExitRequest::Return);
    }
    // Every other way out drops the run (and its sockets) with the switch below.
    leave_run();
    return std::visit(
        [&](auto& result) -> Step {
            using T = std::decay_t<decltype(result)>;
            if constexpr (std::is_same_v<T, DungeonOutcome::Died>) {
                return to(typename ScreenSet::Death{std::move(result.reason), result.items_lost});
            } else if constexpr (std::is_same_v<T, DungeonOutcome::Extracted>) {
                return to(typename ScreenSet::ExtractionComplete{});
            } else if constexpr (std::is_same_v<T, DungeonOutcome::LinkLost>) {
                return to_menu_with_banner(BANNER_RUN_LINK_LOST, LOST_CONNECTION_BANNER_SECONDS);
            } else if constexpr (std::is_same_v<T, DungeonOutcome::ToMenu>) {
                return to_menu_with_banner(std::move(result.message), BANNER_SECONDS);
            } else if constexpr (std::is_same_v<T, DungeonOutcome::ReturnToTown>) {
                return to(typename ScreenSet::ReturningToTown{std::move(result.notice)});
            } else {
                return stay(); // Continue and Quit are handled above.
            }
        },
        outcome.value);
}

// End of a run --------------------------------------------------------------

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::end_of_run_continue()
{
    // The run is already gone; leaving it once more only repeats the fade and the stop.
    leave_run();
    if (m_memory.came_from_town)
        return to(typename ScreenSet::ReturningToTown{});
    return to(typename ScreenSet::Menu{});
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::Death& screen, const FrameInput& frame)
{
    draw_death_screen(m_context.framebuffer, screen.reason, screen.items_lost);
    if (pressed(frame.input, Button::A))
        return end_of_run_continue();
    return stay();
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::ExtractionComplete&,
                                                        const FrameInput& frame)
{
    draw_extraction_complete_screen(m_context.framebuffer);
    if (pressed(frame.input, Button::A))
        return end_of_run_continue();
    return stay();
}

// Updates -------------------------------------------------------------------

template <ScreenNeighbours N>
void ScreenMachine<N>::start_install()
{
    SharedRecord<InstallState> record{InstallState{InstallChecking{}}};
    if (!m_neighbours.spawn_install(record))
        panic("failed to spawn thread");
    // An earlier install's record is let go; its thread keeps its own reference.
    m_context.records.install = std::move(record);
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::UpdateRequired&, const FrameInput& frame)
{
    draw_update_required_screen(m_context.framebuffer, m_memory.update_version, m_memory.update_changelog);
    switch (update_prompt_choice(frame.input, true)) {
    case UpdatePromptChoice::Install:
        start_install();
        return to(typename ScreenSet::Installing{});
    case UpdatePromptChoice::Leave:
        log_line("[client] exit from UPDATE REQUIRED");
        return stop(ExitRequest::Return);
    case UpdatePromptChoice::None: break;
    }
    return stay();
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::UpdateAvailable&, const FrameInput& frame)
{
    UpdateCheck update = m_context.records.update_check.read();
    m_memory.update_version = update.offered_version;
    m_memory.update_changelog = update.changelog;
    const bool required = update.state == UpdateCheck::UpdateRequired;
    draw_update_available_screen(m_context.framebuffer, m_memory.update_version, m_memory.update_changelog, required);
    switch (update_prompt_choice(frame.input, !required)) {
    case UpdatePromptChoice::Install:
        start_install();
        return to(typename ScreenSet::Installing{});
    case UpdatePromptChoice::Leave: return to(typename ScreenSet::Menu{});
    case UpdatePromptChoice::None: break;
    }
    return stay();
}

template <ScreenNeighbours N>
typename ScreenMachine<N>::Step ScreenMachine<N>::frame(typename ScreenSet::Installing&, const FrameInput& frame)
{
    if (!m_context.records.install)
        return to(typename ScreenSet::Menu{});
    InstallState state = m_context.records.install->read();
    draw_installing_screen(m_context.framebuffer, state);
    switch (installing_action(state, frame.input)) {
    case InstallingAction::Stay: return stay();
    case InstallingAction::Cancel:
    case InstallingAction::Acknowledge:
        m_context.records.install.reset();
        return to(typename ScreenSet::Menu{});
    case InstallingAction::Retry:
        start_install();
        return stay();
    case InstallingAction::Exit:
        log_line("[client] exit after a failed update");
        return stop(ExitRequest::Return);
    case InstallingAction::Restart:
        // UPDATE COMPLETE stays on the panel for a moment before the new program takes over.
        present_frame(m_context.framebuffer, m_context.panel);
        m_context.clock.sleep_for(RESTART_PAUSE);
        return stop(ExitRequest::Reexecute);
    }
    return stay();
}

} // namespace morva
