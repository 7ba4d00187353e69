// CREATE ACCOUNT: the form where a player types a user name, a password and
// the password again on the on-screen keyboard and registers with the
// configured game server; its per-frame update, the registration exchange and
// the screen's drawing. On success it hands on to the character list exactly
// as a sign-in does. Everything runs on the main thread, inside the shell's frame.
#pragma once

#include "client/assets/config.h"
#include "client/frontend/account/keyboard.h"
#include "client/frontend/account/sign_in.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <optional>
#include <span>
#include <string>

namespace morva {

enum class SignUpField : u8 { Username, Password, Confirm };

// The form's rows, top to bottom.
inline constexpr u32 SIGN_UP_ROW_USERNAME = 0;
inline constexpr u32 SIGN_UP_ROW_PASSWORD = 1;
inline constexpr u32 SIGN_UP_ROW_CONFIRM = 2;
inline constexpr u32 SIGN_UP_ROW_CREATE = 3;

// The screen's whole state, owned by the shell while CREATE ACCOUNT is current.
struct SignUpScreen {
    std::string server_address;            // where to register: the configured server when the screen opened
    std::string username;                  // as typed; trimmed and lower-cased only when sent
    std::string password;                  // as typed
    std::string confirm;                   // the password typed again
    std::optional<Keyboard> keyboard;      // open while a field is being edited
    SignUpField keyboard_field = SignUpField::Username;
    std::optional<std::string> status;     // the last message, shown under the form
    u32 row = SIGN_UP_ROW_USERNAME;
};

// A fresh, empty form that registers with the configured server. The saved
// user name is not offered: a new account has a new name.
SignUpScreen new_sign_up_screen(const ClientConfig& config);

// The cues, the configuration file, the panel and the waits of a registration
// are those of a sign-in; the reply is awaited as long as a login reply.
using SignUpLinks = SignInLinks;

// One frame of CREATE ACCOUNT: the frame's presses go either to the open
// keyboard or to the form. CREATE ACCOUNT checks the form first (a user name,
// a password, the same password twice) and only then registers, within this
// frame, returning what attempt_register returns. `config` is the shell's
// configuration, changed and saved only by a successful registration.
AuthResult sign_up_input(SignUpScreen& screen, std::span<const RawInput> presses, Framebuffer& framebuffer,
                         ClientConfig& config, const SignUpLinks& links);

// One whole registration exchange with `server_address`. It first draws and
// presents "CREATING ACCOUNT...", because the connect and the wait for the
// reply block the frame; afterwards the surface is left black.
AuthResult attempt_register(SignUpScreen& screen, Framebuffer& framebuffer, ClientConfig& config,
                            const std::string& password_hash, const SignUpLinks& links);

// The form, and the open keyboard over it.
void draw_sign_up(const SignUpScreen& screen, Framebuffer& framebuffer);

} // namespace morva
