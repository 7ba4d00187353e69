// The screen the client is on: one value per screen, each owning the state of
// its screen, so leaving a screen drops that state (and any socket in it).
//
// The screens of other parts of the client (sign-in, character list, town,
// run, ...) keep state types of their own. The screen set is therefore made
// for a `Neighbours` type naming them (LiveScreens in the program, fakes in
// the tests):
//     SignInState, SignUpState, CharacterSelectState, SettingsState,
//     LobbyState, TownState, DungeonRun, DungeonAssets.
#pragma once

#include "client/shell/splash_screen.h"
#include "model/record.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace morva {

// The screens in the order of the variants below.
enum class ScreenKind : u8 {
    Splash,
    Menu,
    Login,
    SignUp,
    CharacterSelect,
    Settings,
    Town,
    ReturningToTown,
    Lobby,
    Dungeon,
    Death,
    ExtractionComplete,
    UpdateRequired,
    UpdateAvailable,
    Installing,
};

const char* screen_kind_name(ScreenKind kind);

template <class Neighbours>
struct Screens {
    struct Splash {
        SplashState splash;
    };
    struct Menu {};
    struct Login {
        std::unique_ptr<typename Neighbours::SignInState> sign_in;
    };
    struct SignUp {
        std::unique_ptr<typename Neighbours::SignUpState> sign_up;
    };
    struct CharacterSelect {
        std::unique_ptr<typename Neighbours::CharacterSelectState> characters;
    };
    struct Settings {
        std::unique_ptr<typename Neighbours::SettingsState> settings;
    };
    struct Town {
        std::unique_ptr<typename Neighbours::TownState> town;
    };
    struct ReturningToTown {
        // What the town says when it opens (a refused run); kept across retries.
        std::optional<std::string> notice;
    };
    struct Lobby {
        std::unique_ptr<typename Neighbours::LobbyState> lobby;
    };
    struct Dungeon {
        std::unique_ptr<typename Neighbours::DungeonRun> run;
        std::unique_ptr<typename Neighbours::DungeonAssets> assets;
    };
    struct Death {
        std::string reason;
        u32 items_lost = 0;
    };
    struct ExtractionComplete {};
    // Shows the version and changelog the shell kept when it came here.
    struct UpdateRequired {};
    struct UpdateAvailable {};
    // Follows the install record the shell keeps.
    struct Installing {};

    using Screen = std::variant<Splash, Menu, Login, SignUp, CharacterSelect, Settings, Town, ReturningToTown, Lobby,
                                Dungeon, Death, ExtractionComplete, UpdateRequired, UpdateAvailable, Installing>;

    static_assert(std::variant_size_v<Screen> == static_cast<std::size_t>(ScreenKind::Installing) + 1);
    static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(ScreenKind::Town), Screen>, Town>);
    static_assert(
        std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(ScreenKind::Installing), Screen>, Installing>);
};

template <class Screen>
ScreenKind screen_kind(const Screen& screen)
{
    return static_cast<ScreenKind>(screen.index());
}

} // namespace morva
