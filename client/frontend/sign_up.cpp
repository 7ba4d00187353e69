// CREATE ACCOUNT's per-frame update and the registration exchange.
#include "client/frontend/sign_up.h"

#include "client/assets/sha256.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/shell/log.h"
#include "client/shell/version.h"
#include "model/debug_text.h"

#include <utility>

namespace morva {

namespace {

constexpr Colour CREATING_BACKGROUND = 0xFF0C080A;
constexpr Colour CREATING_TEXT = 0xFF8C7878;
constexpr Colour CLEARED = 0xFF000000;

void clear_surface(Framebuffer& framebuffer)
{
    fill_rect(framebuffer, 0, 0, static_cast<std::int32_t>(framebuffer.logical_width),
              static_cast<std::int32_t>(framebuffer.logical_height), CLEARED);
}

// Every failed registration ends the same way: the error cue, the text under
// the form, and a cleared surface for the next frame's draw.
AuthResult registration_failed(SignUpScreen& screen, Framebuffer& framebuffer, std::string status,
                               const SignUpLinks& links)
{
    links.play_cue("A4");
    screen.status = std::move(status);
    clear_surface(framebuffer);
    return {AuthResult::Stay{}};
}

std::string failure_text(FrameFailure failure, const SignUpLinks& links)
{
    switch (failure) {
    case FrameFailure::TimedOut:
        return "no reply within " + std::to_string(links.login_reply_timeout.count()) + " ms";
    case FrameFailure::Undecodable: return "the reply is no message";
    case FrameFailure::LinkLost: return "the connection closed";
    }
    return "no reply";
}

// One line with the reply's debug text, which quotes the server's texts and
// hides session tokens.
void log_reply(std::string_view prefix, const ServerMessage& reply)
{
    std::string line(prefix);
    format_server_message(line, reply);
    log_line(line);
}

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
    screen.keyboard_field = field;
}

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
                         ClientConfig& config)
{
    static const SignUpLinks links = live_sign_in_links();
    return sign_up_input(screen, presses, framebuffer, config, links);
}

AuthResult sign_up_input(SignUpScreen& screen, std::span<const RawInput> presses, Framebuffer& framebuffer,
                         ClientConfig& config, const SignUpLinks& links)
{
    if (screen.keyboard) {
        KeyboardResult result = keyboard_input(*screen.keyboard, presses, links.play_cue);
        if (std::holds_alternative<KeyboardResult::Open>(result.value))
            return {AuthResult::Stay{}};
        if (auto* confirmed = std::get_if<KeyboardResult::Confirmed>(&result.value))
            edited_field(screen) = std::move(confirmed->text);
        else
            edited_field(screen) = screen.keyboard->text; // cancelled: what was typed, untrimmed
        screen.keyboard.reset();
        return {AuthResult::Stay{}};
    }

    for (const RawInput& press : presses) {
        if (press.kind != RawInput::Kind::Pressed)
            continue;
        switch (press.button) {
        case Button::Up:
            screen.row = (screen.row + 3) % 4;
            links.play_cue("A1");
            break;
        case Button::Down:
            screen.row = (screen.row + 1) % 4;
            links.play_cue("A1");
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
                return attempt_register(screen, framebuffer, config, sha256_hex(screen.password), links);
            }
            break;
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
    const auto width = static_cast<std::int32_t>(framebuffer.logical_width);
    const auto height = static_cast<std::int32_t>(framebuffer.logical_height);
    fill_rect(framebuffer, 0, 0, width, height, CREATING_BACKGROUND);
    draw_text(framebuffer, (width - 342) / 2, height / 2 - 10, "CREATING ACCOUNT...", TextStyle::PixelLarge,
              CREATING_TEXT);
    links.present_frame(framebuffer);

    auto connection = connect_tcp(screen.server_address, links.connect_timeout);
    if (!connection) {
        log_line("[register] connect failed: " + connection.error());
        return registration_failed(screen, framebuffer, "Cannot reach server", links);
    }
    UniqueFd socket = std::move(*connection);

    const std::string username = username_to_send(screen.username);
    write_client_message(socket.get(),
                         ClientMessage::Register{username, password_hash, std::string(CLIENT_VERSION)});

    // A server that accepts and never answers must not hold the handheld: the
    // reply is awaited as long as a login reply, then counts as a server error.
    set_read_timeout(socket.get(), links.login_reply_timeout);
    auto reply = receive_server_message(socket.get());
    clear_read_timeout(socket.get());
    if (!reply) {
        log_line("[register] no reply from " + screen.server_address + ": " + failure_text(reply.error(), links));
        return registration_failed(screen, framebuffer, "Server error", links);
    }

    if (auto* outdated = reply->get_if<ServerMessage::ClientOutdated>()) {
        log_reply("[register] outdated client: ", *reply);
        clear_surface(framebuffer);
        return {AuthResult::Outdated{std::move(outdated->required)}};
    }

    auto* result = reply->get_if<ServerMessage::RegisterResult>();
    if (result && !result->success) {
        log_reply("[register] refused: ", *reply);
        // A refused registration leaves the configuration as it was.
        return registration_failed(screen, framebuffer, result->error.value_or("Registration failed"), links);
    }
    if (!result || !result->session_token) {
        log_reply("[register] unexpected reply: ", *reply);
        return registration_failed(screen, framebuffer, "Server error", links);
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
    links.save_config(config);
    clear_surface(framebuffer);
    return {AuthResult::LoggedIn{std::move(socket), std::move(result->characters), username}};
}

} // namespace morva
