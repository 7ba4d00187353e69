// Fakes of the neighbouring screens and the machine's effects: each screen
// answers from a queue of scripted results (Stay once the queue is empty),
// every call is written to a log, and each state carries a life token so a
// test can see when the machine dropped it.
#pragma once

#include "client/shell/screen_machine.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morva::test {

// Stands in for every screen state, run and asset bundle. kind is the name make() was given.
// connection owns the descriptor the machine handed over. life is a token whose only strong owner
// is this object, so the weak_ptr kept in FakeScreens::lives expires the moment the machine
// destroys the state.
struct FakeState {
    std::string kind;
    UniqueFd connection;
    CharacterSummary character;
    std::shared_ptr<int> life = std::make_shared<int>(0);
    // As a run: a picture waiting for the main loop to save.
    std::optional<std::vector<u8>> screenshot_request;
};

// Returned by enter_dungeon: a run state that takes the request's connection and an asset state
// made without one, each tracked in lives under its own kind.
struct FakeEnteredRun {
    std::unique_ptr<FakeState> run;
    std::unique_ptr<FakeState> assets;
};

// Plugged into Screens and ScreenMachine as the provider of every screen, and every state alias is
// FakeState. Input calls pop a scripted answer, constructors record their arguments and go through
// make(), and effect calls append to calls and to their own vector.
struct FakeScreens {
    using SignInState = FakeState;
    using SignUpState = FakeState;
    using CharacterSelectState = FakeState;
    using SettingsState = FakeState;
    using LobbyState = FakeState;
    using TownState = FakeState;
    using DungeonRun = FakeState;
    using DungeonAssets = FakeState;

    // Scripted answers, taken one a frame.
    std::deque<AuthResult> sign_in_results;
    std::deque<AuthResult> sign_up_results;
    std::deque<CharacterSelectResult> character_results;
    std::deque<SettingsAnswer> settings_results;
    std::deque<LobbyResult> lobby_results;
    std::deque<TownOutcome> town_results;
    std::deque<DungeonOutcome> run_results;
    // This is a record, not a script: each TownEntryDetails that build_town_state received, in
    // order, which tests read for the notice a reconnect brought into the town.
    std::vector<TownEntryDetails> entries_given;
    // Decides each reconnect_to_town answer. By default every attempt fails; tests replace it with
    // lambdas that count attempts or answer Joined or Outdated.
    std::function<TownReconnectResult(const TownReconnectRequest&)> reconnect = [](const TownReconnectRequest&) {
        return TownReconnectResult{TownReconnectResult::Failed{}};
    };
    bool install_thread_starts = true;

    // What the machine did.
    std::vector<std::string> calls;
    // A second make() of the same kind overwrites the entry, so alive() follows only the newest
    // state of that kind and can no longer see whether an earlier one was dropped.
    std::map<std::string, std::weak_ptr<int>> lives; // the latest state of each kind
    // Only valid descriptors are recorded, so states made without a connection, such as assets,
    // add nothing here.
    std::vector<int> received_fds;                   // connections handed to a new state or run
    std::vector<CharacterSummary> characters_given;  // to the town, the lobby
    // open_sign_in and open_sign_up derive the row from config.server_address through
    // game_server_row, while open_settings records the row it was given.
    std::vector<u32> rows_given;                     // server rows of fresh sign-in, sign-up, settings
    std::vector<std::string> usernames_given;
    std::vector<bool> skip_warnings_given;
    // settings_input and draw_settings each push one flag, so one frame that stays on settings
    // adds two entries.
    std::vector<bool> update_exists_given;
    std::vector<std::string> cues;
    std::vector<ClientConfig> saved_configs;
    std::vector<std::vector<u8>> screenshots;
    std::vector<SharedRecord<InstallState>> installs;
    std::vector<TownReconnectRequest> reconnects;
    // One enter_dungeon call. fd is the descriptor number read before the connection moves into
    // the run state, so it still identifies that connection afterwards.
    struct Entry {
        RunEntryKind kind;
        int fd;
        RunEntryData run;
        std::optional<CharacterSummary> character;
    };
    std::vector<Entry> entries;

    // Hands back the front of the queue, or otherwise once it is empty. Scripting three results
    // covers three calls, and every later call gets the default.
    template <class T>
    static T take(std::deque<T>& queue, T otherwise)
    {
        if (queue.empty())
            return otherwise;
        // Moved out before pop_front destroys the element, since results that carry a UniqueFd
        // cannot be copied.
        T next = std::move(queue.front());
        queue.pop_front();
        return next;
    }

    // Shared path of every constructor: logs "open <kind>", notes the descriptor number while the
    // connection is still here, then moves it into the new state and points lives[kind] at the
    // state's token. Tests also call it directly to build states for go_to.
    std::unique_ptr<FakeState> make(const std::string& kind, UniqueFd connection = {}, CharacterSummary character = {})
    {
        calls.push_back("open " + kind);
        if (connection.valid())
            received_fds.push_back(connection.get());
        auto state = std::make_unique<FakeState>();
        state->kind = kind;
        state->connection = std::move(connection);
        state->character = std::move(character);
        lives[kind] = state->life;
        return state;
    }

    bool alive(const std::string& kind) const
    {
        auto found = lives.find(kind);
        return found != lives.end() && !found->second.expired();
    }

    std::unique_ptr<FakeState> open_sign_in(const ClientConfig& config)
    {
        rows_given.push_back(game_server_row(config.server_address));
        usernames_given.push_back(config.last_username);
        return make("sign_in");
    }
    AuthResult sign_in_input(FakeState&, std::span<const RawInput>, Framebuffer&, ClientConfig&)
    {
        calls.push_back("sign_in_input");
        return take(sign_in_results, AuthResult{AuthResult::Stay{}});
    }
    void draw_sign_in(const FakeState&, Framebuffer&) { calls.push_back("draw_sign_in"); }

    std::unique_ptr<FakeState> open_sign_up(const ClientConfig& config)
    {
        rows_given.push_back(game_server_row(config.server_address));
        return make("sign_up");
    }
    AuthResult sign_up_input(FakeState&, std::span<const RawInput>, Framebuffer&, ClientConfig&)
    {
        calls.push_back("sign_up_input");
        return take(sign_up_results, AuthResult{AuthResult::Stay{}});
    }
    void draw_sign_up(const FakeState&, Framebuffer&) { calls.push_back("draw_sign_up"); }

    // The character list and the final string are ignored; only the username and the connection
    // are kept.
    std::unique_ptr<FakeState> new_character_select(UniqueFd connection, std::vector<CharacterSummary>,
                                                    std::string username, const std::string&)
    {
        usernames_given.push_back(username);
        return make("characters", std::move(connection));
    }
    CharacterSelectResult character_select_input(FakeState&, std::span<const RawInput>)
    {
        calls.push_back("character_select_input");
        return take(character_results, CharacterSelectResult{CharacterSelectResult::Stay{}});
    }
    void draw_character_select(const FakeState&, Framebuffer&) { calls.push_back("draw_character_select"); }

    std::unique_ptr<FakeState> open_settings(u32 row)
    {
        rows_given.push_back(row);
        return make("settings");
    }
    SettingsAnswer settings_input(FakeState&, std::span<const RawInput>, ClientConfig&, bool update_exists)
    {
        calls.push_back("settings_input");
        update_exists_given.push_back(update_exists);
        return take(settings_results, SettingsAnswer::Stay);
    }
    void draw_settings(const FakeState&, Framebuffer&, bool update_exists)
    {
        calls.push_back("draw_settings");
        update_exists_given.push_back(update_exists);
    }

    std::unique_ptr<FakeState> new_lobby(UniqueFd connection, CharacterSummary character, QueueDetails)
    {
        characters_given.push_back(character);
        return make("lobby", std::move(connection), character);
    }
    LobbyResult lobby_update(FakeState&, std::span<const RawInput>)
    {
        calls.push_back("lobby_update");
        return take(lobby_results, LobbyResult{LobbyResult::Stay{}});
    }
    void draw_lobby(const FakeState&, Framebuffer&) { calls.push_back("draw_lobby"); }
    PortalMode lobby_mode = PortalMode::Stable;
    PortalMode lobby_portal_mode(const FakeState&) { return lobby_mode; }

    // Records character, entry details and the warning flag, then moves the connection into the
    // town state.
    std::unique_ptr<FakeState> build_town_state(UniqueFd connection, CharacterSummary character, const std::string&,
                                                bool skip_hub_drop_warning, TownEntryDetails entry)
    {
        characters_given.push_back(character);
        entries_given.push_back(std::move(entry));
        skip_warnings_given.push_back(skip_hub_drop_warning);
        return make("town", std::move(connection), character);
    }
    TownOutcome update_town_frame(FakeState&, std::span<const RawInput>, float)
    {
        calls.push_back("update_town_frame");
        return take(town_results, TownOutcome{TownOutcome::Stay{}});
    }
    // The town paints itself a flat dark colour, so the screenshot border shows against it.
    void draw_town_frame(FakeState&, Framebuffer& framebuffer, u32)
    {
        calls.push_back("draw_town_frame");
        // Every frame repaints the whole screen, so any pixel of another colour after a town frame
        // was drawn by the machine itself.
        fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF102030);
    }

    FakeEnteredRun enter_dungeon(DungeonEntryRequest request, const DungeonEntryContext& context)
    {
        calls.push_back("enter_dungeon");
        entries.push_back({request.kind, request.connection.get(), request.run, context.character});
        // Braced initialisation evaluates left to right, so calls shows "open run" before "open
        // assets".
        FakeEnteredRun entered{make("run", std::move(request.connection)), make("assets")};
        return entered;
    }
    DungeonOutcome run_dungeon_frame(FakeState&, FakeState&, Framebuffer&, float, u32, std::span<const RawInput>,
                                     std::span<const Gesture>)
    {
        calls.push_back("run_dungeon_frame");
        return take(run_results, DungeonOutcome{DungeonOutcome::Continue{}});
    }

    TownReconnectResult reconnect_to_town(const TownReconnectRequest& request)
    {
        calls.push_back("reconnect_to_town");
        reconnects.push_back(request);
        return reconnect(request);
    }

    void play_cue(std::string_view name)
    {
        // Tests search calls for "play_cue " plus the name to compare its position with other
        // calls.
        calls.push_back("play_cue " + std::string(name));
        cues.emplace_back(name);
    }
    void fade_out_music() { calls.push_back("fade_out_music"); }
    void stop_all_named() { calls.push_back("stop_all_named"); }
    void save_config(const ClientConfig& config)
    {
        calls.push_back("save_config");
        // Copies the whole config, so each entry keeps the session token as it was at save time.
        saved_configs.push_back(config);
    }
    void take_screenshot(const Framebuffer& framebuffer)
    {
        calls.push_back("take_screenshot");
        // Copies the back buffer at call time, so drawing later in the frame cannot reach the
        // saved picture.
        screenshots.push_back(framebuffer.back);
    }
    bool spawn_install(SharedRecord<InstallState> record)
    {
        calls.push_back("spawn_install");
        // A test keeps this copy and writes through it, then reads the change back via
        // records.install, which shows both share one record.
        installs.push_back(record);
        return install_thread_starts;
    }
};

} // namespace morva::test
