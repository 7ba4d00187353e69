// SIGN IN: the form where a player picks a game server, types a user name and
// a password on the on-screen keyboard and signs in; its per-frame update, the
// login exchange and the screen's drawing. Everything runs on the main thread,
// inside the shell's frame.
#pragma once

#include "client/assets/config.h"
#include "client/frontend/account/keyboard.h"
#include "client/frontend/account/sign_in_server_list.h"
#include "client/input/button.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "client/render/panel.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace morva {

// What a frame of SIGN IN (or CREATE ACCOUNT) asks the shell to do.
struct AuthResult {
    struct Stay {};
    // Signed in: the open game connection moves on to the character list with
    // the account's characters (in the server's order) and the user name as sent.
    struct LoggedIn {
        UniqueFd connection;
        std::vector<CharacterSummary> characters;
        std::string username;
    };
    struct Back {};
    // The server refused this client's version (ClientOutdated).
    struct Outdated {
        std::string required_version;
    };
    using Value = std::variant<Stay, LoggedIn, Back, Outdated>;
    Value value;
};

enum class SignInField : u8 { Username, Password };

// The form's rows, top to bottom.
inline constexpr u32 SIGN_IN_ROW_SERVER = 0;
inline constexpr u32 SIGN_IN_ROW_USERNAME = 1;
inline constexpr u32 SIGN_IN_ROW_PASSWORD = 2;
inline constexpr u32 SIGN_IN_ROW_CONTINUE = 3;

inline constexpr u32 USERNAME_MAX_BYTES = 20;
inline constexpr u32 PASSWORD_MAX_BYTES = 64;

// The screen's whole state, owned by the shell while SIGN IN is current.
struct SignInScreen {
    std::optional<u32> online;   // players online on the selected server, from the last status request
    std::string username;                  // as typed; trimmed and lower-cased only when sent
    std::string password;                  // as typed
    std::optional<Keyboard> keyboard;      // open while a field is being edited
    SignInField keyboard_field = SignInField::Username;
    std::optional<std::string> status;     // the last error, shown under the form
    u32 server = 0;              // row of the server list, 0 or 1
    std::optional<u32> polled_server; // server of the last status request
    bool use_saved_hash = false;           // CONTINUE sends the saved password digest
    u32 row = SIGN_IN_ROW_USERNAME;
};

// A fresh form from the configuration: the saved user name, the configured
// server's row, and CONTINUE selected when a password digest is saved.
SignInScreen new_sign_in_screen(const ClientConfig& config,
                                const std::array<GameServer, 2>& servers = SERVER_LIST);

// Everything a sign-in reaches beyond its own state. The program uses
// live_sign_in_links(); tests point it at scripted servers, record the cues,
// saves and presented frames, and shorten the waits.
struct SignInLinks {
    std::array<GameServer, 2> servers = SERVER_LIST;
    // A silent address must not hold the handheld for the system's minutes-long
    // connect time-out.
    std::chrono::milliseconds connect_timeout{5000};
    std::chrono::milliseconds status_reply_timeout{800};
    // A server that accepts and never answers ends in "Server error".
    std::chrono::milliseconds auth_reply_timeout{10000};
    CuePlayer play_cue;
    std::function<void(const ClientConfig&)> save_config;
    // Shows the back buffer on the panel at once.
    std::function<void(Framebuffer&)> present_frame;
};

// The real server list and waits, the audio system's cues, the configuration
// file and `panel`, which must outlive the links.
SignInLinks live_sign_in_links(Panel& panel);

// One frame of SIGN IN: the status request when the server changed, then the
// frame's presses, either to the open keyboard or to the form. CONTINUE signs
// in within this frame and returns what attempt_login returns. `config` is the
// shell's configuration, changed and saved on the way.
AuthResult sign_in_input(SignInScreen& screen, std::span<const RawInput> presses, Framebuffer& framebuffer,
                         ClientConfig& config, const SignInLinks& links);

// One whole login exchange with the selected server. It first draws and
// presents "CONNECTING...", because the connect and the wait for the reply
// block the frame; afterwards the surface is left black. SIGN IN never passes
// a session token.
AuthResult attempt_login(SignInScreen& screen, Framebuffer& framebuffer, ClientConfig& config,
                         std::optional<std::string> password_hash, std::optional<std::string> session_token,
                         const SignInLinks& links);

// Asks the selected server how many players are online and keeps the answer
// in `online` (none when there is no ServerStatus reply in time).
void request_server_status(SignInScreen& screen, const SignInLinks& links);

// The form, and the open keyboard over it.
void draw_sign_in(const SignInScreen& screen, Framebuffer& framebuffer);

// The user name as Login sends it: trimmed of white space, ASCII letters lower-cased.
std::string username_to_send(std::string_view typed);

} // namespace morva
