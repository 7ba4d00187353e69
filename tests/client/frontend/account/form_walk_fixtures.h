// Shared pieces of the headless walks through the forms: waiting for a
// picture on the panel, clicking buttons in turn and reading the log.
#pragma once

#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waits.h"

#include "build_settings.h"
#include "client/assets/sha256.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace morva::test {

inline constexpr std::uint32_t PANEL_TOP_LINE = 0xFF645028; // the keyboard panel's top line at y 216

// Polls the panel until its picture passes the check; that picture, or
// nothing when none did in time.
inline std::optional<CapturedFrame> wait_for_picture(const ClientProcess& client,
                                                     const std::function<bool(const CapturedFrame&)>& check,
                                                     std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto frame = client.capture_frame();
        if (frame && check(*frame))
            return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return std::nullopt;
}

inline bool keyboard_shown(const CapturedFrame& frame) { return frame.pixel(0, 216) == PANEL_TOP_LINE; }

// Clicks the buttons one by one, each its own press and release.
inline void click_all(ClientProcess& client, std::initializer_list<PadButton> buttons)
{
    for (PadButton button : buttons)
        ASSERT_TRUE(client.click(button));
}

// The first frames-a-second line at `from_line` or later: the loop writes one
// a second only while frames run, so it says that frames went on after the
// log stood there, however slowly a loaded machine runs them.
inline std::optional<std::string> wait_for_frames_line(ClientProcess& client, std::size_t from_line)
{
    return client.wait_for_line("[fps] ", SETTLE_WAIT, from_line);
}

// Waits for the menu after the splash, then for the frame-rate line that
// follows it, so the menu is surely on the panel; `seen` is where the log
// stood when the menu came.
inline bool wait_for_menu(ClientProcess& client, std::size_t& seen)
{
    if (!client.wait_for_line("[client] screen: Splash -> Menu", std::chrono::seconds(40)))
        return false;
    seen = client.line_count();
    return wait_for_frames_line(client, seen).has_value();
}

// SIGN IN's server list comes from the build settings, so walks that sign in
// meet the client on the LAN row's address and the game port.
inline std::string lan_game_address() { return std::string(LAN_SERVER_HOST) + ":" + std::to_string(GAME_PORT); }

inline ScriptedServerOptions lan_walk_options()
{
    ScriptedServerOptions options;
    options.tcp_host = LAN_SERVER_HOST;
    options.tcp_port = static_cast<u16>(GAME_PORT);
    options.step_timeout = std::chrono::seconds(60); // the splash alone takes 15 s
    return options;
}

// A login the server accepts, with the session's token and characters.
inline ServerMessage::LoginResult accepted_login(std::string token, std::vector<CharacterSummary> characters)
{
    ServerMessage::LoginResult login;
    login.success = true;
    login.session_token = std::move(token);
    login.characters = std::move(characters);
    return login;
}

// The server's side of a sign-in with the saved password: the start-up ping
// that connects and leaves, the status the SIGN IN screen asks for on its own
// connection, then the login on a fresh one.
inline Script sign_in_steps(u32 players_online, ServerMessage::LoginResult login)
{
    ServerMessage::ServerStatus status;
    status.players_online = players_online;
    return {
        expect_close(),
        accept_connection(),
        expect<ClientMessage::RequestServerStatus>(),
        send(std::move(status)),
        accept_connection(),
        expect<ClientMessage::Login>(),
        send(std::move(login)),
    };
}

// A configuration that signs in as "ash" with the saved password "qwe".
inline std::string saved_password_config(const std::string& server_address)
{
    return "server_address = \"" + server_address + "\"\nlast_username = \"ash\"\n"
           "saved_password_hash = \"" + sha256_hex("qwe") + "\"\n";
}

// From the splash to the character list: PLAY, then CONTINUE, on which SIGN
// IN opens with a saved password. `seen` ends where the log stood at the list.
inline ::testing::AssertionResult walk_to_character_list(ClientProcess& client, std::size_t& seen)
{
    using namespace std::chrono_literals;
    if (!wait_for_menu(client, seen))
        return ::testing::AssertionFailure() << "no menu";
    if (!client.click(PadButton::A) || !client.wait_for_line("[client] screen: Menu -> Login", 10s, seen))
        return ::testing::AssertionFailure() << "PLAY did not open SIGN IN";
    if (!wait_for_picture(client, [](const CapturedFrame& f) { return f.pixel(120, 291) == 0xFFFFC85Au; }))
        return ::testing::AssertionFailure() << "SIGN IN did not open on CONTINUE";
    if (!client.click(PadButton::A) ||
        !client.wait_for_line("[client] screen: Login -> CharacterSelect", 10s, seen))
        return ::testing::AssertionFailure() << "CONTINUE did not reach the character list";
    seen = client.line_count();
    return ::testing::AssertionSuccess();
}

inline std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace morva::test
