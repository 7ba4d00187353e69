// SIGN IN and CREATE ACCOUNT as the shell sees them: their states, their
// per-frame updates returning an AuthResult, and their draws.
//
// For now both screens are stand-ins that give up at once (Back), so the menu
// stays reachable; the real screens replace this header's implementation.
#pragma once

#include "client/assets/config.h"
#include "client/input/button.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "model/records/item.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace morva {

// What a frame of SIGN IN or CREATE ACCOUNT asks the shell to do.
struct AuthResult {
    struct Stay {};
    // Signed in (or registered): the open game connection moves to the character list.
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

struct SignInState {
    std::uint32_t server_row = 0; // 0 the public server, 1 the LAN server
    std::string username;
};

struct SignUpState {
    std::uint32_t server_row = 0;
};

// A fresh SIGN IN: the server row chosen from server_address, the user name
// from last_username.
SignInState make_sign_in_state(std::uint32_t server_row, std::string username);

// One frame of SIGN IN: reads the buttons; signing in draws and presents its
// CONNECTING... frame on the back buffer, and a successful sign-in updates and
// saves the configuration.
AuthResult sign_in_input(SignInState& state, std::span<const RawInput> input, Framebuffer& framebuffer,
                         ClientConfig& config);
void draw_sign_in(const SignInState& state, Framebuffer& framebuffer);

SignUpState make_sign_up_state(std::uint32_t server_row);
AuthResult sign_up_input(SignUpState& state, std::span<const RawInput> input, Framebuffer& framebuffer,
                         ClientConfig& config);
void draw_sign_up(const SignUpState& state, Framebuffer& framebuffer);

} // namespace morva
