// CREATE ACCOUNT's per-frame update and the registration exchange.
#include "client/frontend/account/sign_up.h"

#include "client/assets/sha256.h"
#include "client/core/log.h"
#include "client/core/version.h"
#include "client/frontend/account/auth_exchange.h"
#include "client/frontend/account/form_input.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "model/debug_text.h"

#include <utility>

namespace morva {

namespace {

// The keyboard opens on the field's current text, cut to that field's byte limit. The user name is
// shown as it is typed, and both password fields are masked.
void open_field_keyboard(SignUpScreen& screen, SignUpField field)
{
    switch (field) {
    case SignUpField::Username:
        screen.keyboard = open_keyboard(std::string(first_characters(screen.username, USERNAME_MAX_BYTES)),
                                        USERNAME_MAX_BYTES, TextMasking::Shown);
        break;
    // Unlike SIGN IN, a password field keeps what was typed before.
    case SignUpField::Password:
        screen.keyboard = open_keyboard(std::string(first_characters(screen.password, PASSWORD_MAX_BYTES)),
                                        PASSWORD_MAX_BYTES, TextMasking::Masked);
        break;
    case SignUpField::Confirm:
        screen.keyboard = open_keyboard(std::string(first_characters(screen.confirm, PASSWORD_MAX_BYTES)),
                                        PASSWORD_MAX_BYTES, TextMasking::Masked);
        break;
    }
    // This is recorded so that edited_field later stores the confirmed text back into the same
    // field the keyboard was opened for.
    screen.keyboard_field = field;
}

// Username has no return of its own inside the switch, so it falls through to the final return.
std::string& edited_field(SignUpScreen& screen)
{
    switch (screen.keyboard_field) {
    case SignUpField::Password: return screen.password;
    case SignUpField::Confirm: return screen.confirm;
    case SignUpField::Username: break;
    }
    return screen.username;
}

// The form's own checks, in order; the first that fails is the status shown.
std::optional<std::string> form_error(const SignUpScreen& screen)
{
    if (trim_white_space(screen.username).empty())
        return "Enter a username";
    if (screen.password.empty())
        return "Enter a password";
    if (screen.password != screen.confirm)
        return "Passwords do not match";
    return std::nullopt;
}

} // namespace

SignUpScreen new_sign_up_screen(const ClientConfig& config)
{
    SignUpScreen screen;
    screen.server_address = config.server_address;
    return screen;
}

AuthResult sign_up_input(SignUpScreen& screen, std::span<const RawInput> presses, Framebuffer& framebuffer,
                         ClientConfig& config, const SignUpLinks& links)
{
    // While the keyboard is open, it takes every press of the frame and the form sees none. Once
    // the keyboard yields text, that text replaces the field and the keyboard closes.
    if (screen.keyboard) {
        if (auto text = keyboard_frame(*screen.keyboard, presses, links.play_cue)) {
            edited_field(screen) = std::move(*text);
            screen.keyboard.reset();
        }
        return {AuthResult::Stay{}};
    }

    for (const RawInput& press : presses) {
        // Only fresh presses act; other input kinds are skipped.
        if (press.kind != RawInput::Kind::Pressed)
            continue;
        switch (press.button) {
        case Button::Up:
        case Button::Down:
            // The value 4 is the form's row count, USERNAME through CREATE ACCOUNT.
            step_form_row(screen.row, press.button, 4, links.play_cue);
            break;
        case Button::A:
            links.play_cue("A2");
            if (screen.row == SIGN_UP_ROW_USERNAME) {
                open_field_keyboard(screen, SignUpField::Username);
            } else if (screen.row == SIGN_UP_ROW_PASSWORD) {
                open_field_keyboard(screen, SignUpField::Password);
            } else if (screen.row == SIGN_UP_ROW_CONFIRM) {
                open_field_keyboard(screen, SignUpField::Confirm);
            } else if (auto error = form_error(screen)) {
                // Caught before any connection; the frame's later presses still count.
                links.play_cue("A4");
                screen.status = std::move(*error);
            } else {
                // Only the SHA-256 hex digest of the typed password reaches the exchange, never
                // the password itself.
                return attempt_register(screen, framebuffer, config, sha256_hex(screen.password), links);
            }
            break;
        // Back returns at once, and any presses after it in this frame are dropped.
        case Button::B:
            links.play_cue("A3");
            return {AuthResult::Back{}};
        default:
            break;
        }
    }
    return {AuthResult::Stay{}};
}

AuthResult attempt_register(SignUpScreen& screen, Framebuffer& framebuffer, ClientConfig& config,
                            const std::string& password_hash, const SignUpLinks& links)
{
    // The name is trimmed and lower-cased once here, so the message, the saved configuration and
    // the LoggedIn result all carry the same form of it.
    const std::string username = username_to_send(screen.username);
    const AuthRequest request{"[register]", "CREATING ACCOUNT...", 342, screen.server_address, false,
                              "no reply within " + std::to_string(links.auth_reply_timeout.count()) + " ms"};
    const ClientMessage::Register message{username, password_hash, std::string(CLIENT_VERSION)};
    auto exchanged = exchange_auth(request, message, screen.status, framebuffer, links);
    // exchange_auth yields either a finished AuthResult (a connect or reply failure it has already
    // handled) or the open socket together with the reply.
    if (auto* ended = std::get_if<AuthResult>(&exchanged))
        return std::move(*ended);
    auto& [socket, reply] = std::get<AuthReply>(exchanged);

    auto* result = reply.get_if<ServerMessage::RegisterResult>();
    if (result && !result->success) {
        log_reply("[register] refused: ", reply);
        // A refused registration leaves the configuration as it was.
        return auth_failed(screen.status, framebuffer, result->error.value_or("Registration failed"), links);
    }
    // This catches any reply other than a RegisterResult, and also a success that carries no
    // session token.
    if (!result || !result->session_token) {
        log_reply("[register] unexpected reply: ", reply);
        return auth_failed(screen.status, framebuffer, "Server error", links);
    }

    // A saved password digest belongs to the account it was saved for. The new
    // account's name replaces last_username, so a digest saved for another name
    // would make SIGN IN offer it for the new account and fail; it is dropped.
    // Registering never saves the new password's digest.
    if (config.last_username != username)
        config.saved_password_hash.reset();
    config.last_username = username;
    config.server_address = screen.server_address;
    config.session_token = std::move(result->session_token);
    // Every change is written in one save, after the configuration has been fully updated.
    links.save_config(config);
    clear_surface(framebuffer);
    return {AuthResult::LoggedIn{std::move(socket), std::move(result->characters), username}};
}

} // namespace morva
