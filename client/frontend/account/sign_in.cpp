// SIGN IN's per-frame update, its status request and the login exchange.
#include "client/frontend/account/sign_in.h"

#include "client/assets/sha256.h"
#include "client/audio/audio_system.h"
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

// Only 1 selects the second server; any other value of screen.server falls back to row 0.
const GameServer& selected_server(const SignInScreen& screen, const SignInLinks& links)
{
    return links.servers[screen.server == 1 ? 1 : 0];
}

// Milliseconds are shown as seconds with trailing zeros dropped: 2500 gives '2.5 s' and 3000 gives
// '3 s'. For 1050, 1000 + 50 = '1050' is cut to '050' and then to '05', giving '1.05 s'.
std::string seconds_text(std::chrono::milliseconds duration)
{
    const auto ms = duration.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return text + " s";
}

void open_username_keyboard(SignInScreen& screen)
{
    // The saved name is cut to USERNAME_MAX_BYTES characters, counted as UTF-8 sequences, before
    // editing starts.
    screen.keyboard = open_keyboard(std::string(first_characters(screen.username, USERNAME_MAX_BYTES)),
                                    USERNAME_MAX_BYTES, TextMasking::Shown);
    screen.keyboard_field = SignInField::Username;
}

// Editing the password always starts afresh: the typed text and the saved
// digest are both given up, even when the keyboard is then cancelled.
void open_password_keyboard(SignInScreen& screen)
{
    screen.use_saved_hash = false;
    screen.password.clear();
    screen.keyboard = open_keyboard("", PASSWORD_MAX_BYTES, TextMasking::Masked);
    screen.keyboard_field = SignInField::Password;
}

std::string& edited_field(SignInScreen& screen)
{
    // Any field other than Password writes back to the username.
    return screen.keyboard_field == SignInField::Password ? screen.password : screen.username;
}

AuthResult press_continue(SignInScreen& screen, Framebuffer& framebuffer, ClientConfig& config,
                          const SignInLinks& links)
{
    // A saved digest wins over typed text. With neither, no digest is sent, and since no session
    // token is passed either, the login carries only the name.
    std::optional<std::string> password_hash;
    if (screen.use_saved_hash)
        password_hash = config.saved_password_hash;
    else if (!screen.password.empty())
        password_hash = sha256_hex(screen.password);
    return attempt_login(screen, framebuffer, config, std::move(password_hash), std::nullopt, links);
}

} // namespace

SignInScreen new_sign_in_screen(const ClientConfig& config, const std::array<GameServer, 2>& servers)
{
    SignInScreen screen;
    screen.username = config.last_username;
    screen.server = server_row_for(config.server_address, servers);
    screen.use_saved_hash = config.saved_password_hash.has_value();
    // With a saved digest the form can sign in as it stands, so it opens on CONTINUE; otherwise it
    // opens on the username row.
    screen.row = screen.use_saved_hash ? SIGN_IN_ROW_CONTINUE : SIGN_IN_ROW_USERNAME;
    return screen;
}

SignInLinks live_sign_in_links(Panel& panel)
{
    // The present_frame closure holds panel by reference, so the Panel must outlive these links.
    SignInLinks links;
    links.play_cue = [](std::string_view cue) { play_cue(cue); };
    links.save_config = [](const ClientConfig& config) { save_config(config); };
    links.present_frame = [&panel](Framebuffer& framebuffer) { present_frame(framebuffer, panel); };
    return links;
}

// White space is trimmed and only ASCII A to Z is lowercased, so other UTF-8 bytes pass unchanged:
// '  Bob ' becomes 'bob'.
std::string username_to_send(std::string_view typed)
{
    std::string name(trim_white_space(typed));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

void request_server_status(SignInScreen& screen, const SignInLinks& links)
{
    // The server is recorded before the connect, so one that cannot be reached is not asked again
    // every frame. The old count is cleared so it is never shown for the other server.
    screen.polled_server = screen.server;
    screen.online.reset();
    const GameServer& server = selected_server(screen, links);
    // The connect and the reply both hold up the frame, bounded by connect_timeout and
    // status_reply_timeout.
    auto connection = connect_tcp(server.address, links.connect_timeout);
    if (!connection) {
        log_line("[login] status request to " + server.address + " failed: " + connection.error());
        return;
    }
    const int fd = connection->get();
    set_no_delay(fd);
    write_client_message(fd, ClientMessage::RequestServerStatus{});
    // One deadline for the whole reply, so a server that trickles it cannot hold the frame.
    if (auto reply = read_server_message_within(fd, links.status_reply_timeout)) {
        // Any reply that is not ServerStatus, or no reply at all, leaves the count empty.
        if (const auto* status = reply->get_if<ServerMessage::ServerStatus>())
            screen.online = status->players_online;
    }
    // The socket closes here; the count is not refreshed until the server changes.
}

AuthResult sign_in_input(SignInScreen& screen, std::span<const RawInput> presses, Framebuffer& framebuffer,
                         ClientConfig& config, const SignInLinks& links)
{
    // This runs on every frame, keyboard open or not, whenever the selected server differs from
    // the last one polled.
    if (screen.polled_server != screen.server)
        request_server_status(screen, links);

    // An open keyboard takes all of the frame's presses, and the form's rows see none of them.
    if (screen.keyboard) {
        if (auto text = keyboard_frame(*screen.keyboard, presses, links.play_cue)) {
            edited_field(screen) = std::move(*text);
            screen.keyboard.reset();
        }
        return {AuthResult::Stay{}};
    }

    for (const RawInput& press : presses) {
        if (press.kind != RawInput::Kind::Pressed)
            continue;
        switch (press.button) {
        case Button::Up:
        case Button::Down:
            step_form_row(screen.row, press.button, 4, links.play_cue);
            break;
        case Button::Left:
        case Button::Right:
            if (screen.row == SIGN_IN_ROW_SERVER) {
                // The status request for the new server follows on the next frame.
                screen.server = screen.server == 0 ? 1 : 0;
                links.play_cue("A1");
            }
            break;
        case Button::A:
            // The select cue plays on every row, including the server row, where A does nothing
            // else.
            links.play_cue("A2");
            if (screen.row == SIGN_IN_ROW_USERNAME)
                open_username_keyboard(screen);
            else if (screen.row == SIGN_IN_ROW_PASSWORD)
                open_password_keyboard(screen);
            else if (screen.row == SIGN_IN_ROW_CONTINUE)
                return press_continue(screen, framebuffer, config, links);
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

AuthResult attempt_login(SignInScreen& screen, Framebuffer& framebuffer, ClientConfig& config,
                         std::optional<std::string> password_hash, std::optional<std::string> session_token,
                         const SignInLinks& links)
{
    const GameServer& server = selected_server(screen, links);
    // The trimmed, lowercased name is both sent and, on success, saved as last_username.
    const std::string username = username_to_send(screen.username);
    const bool hash_sent = password_hash.has_value();
    // no_delay is set for the login connection, and the timeout text reads, for example, 'no reply
    // within 2.5 s'.
    const AuthRequest request{"[login]", "CONNECTING...", 234, server.address, true,
                              "no reply within " + seconds_text(links.auth_reply_timeout)};
    const ClientMessage::Login login{username, password_hash, std::move(session_token),
                                     std::string(CLIENT_VERSION)};
    auto exchanged = exchange_auth(request, login, screen.status, framebuffer, links);
    // A connect failure, a missing reply, ClientOutdated or a user stop comes back already handled
    // and is passed on as is.
    if (auto* ended = std::get_if<AuthResult>(&exchanged))
        return std::move(*ended);
    auto& [socket, reply] = std::get<AuthReply>(exchanged);

    // A reply of another kind gives a null result and falls to the 'Server error' branch below.
    auto* result = reply.get_if<ServerMessage::LoginResult>();
    if (result && !result->success) {
        log_reply("[login] refused: ", reply);
        // A refused sign-in makes the saved session worthless; the saved digest stays.
        config.session_token.reset();
        links.save_config(config);
        // The server's reason is shown when it gave one; otherwise the text is 'Login failed'.
        return auth_failed(screen.status, framebuffer, result->error.value_or("Login failed"), links);
    }
    // A success that carries no session token is treated like an unknown reply.
    if (!result || !result->session_token) {
        log_reply("[login] unexpected reply: ", reply);
        return auth_failed(screen.status, framebuffer, "Server error", links);
    }

    config.last_username = username;
    config.server_address = server.address;
    config.session_token = std::move(result->session_token);
    // The digest is saved only when one was sent, so a login that sent none leaves any saved
    // digest as it was.
    if (hash_sent)
        config.saved_password_hash = std::move(password_hash);
    links.save_config(config);
    // The surface is cleared before the result goes back. The socket moves into LoggedIn, so the
    // caller owns the connection from here.
    clear_surface(framebuffer);
    return {AuthResult::LoggedIn{std::move(socket), std::move(result->characters), username}};
}

} // namespace morva
