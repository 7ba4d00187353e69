// Shared pieces of the headless walks through the forms: waiting for a
// picture on the panel, clicking buttons in turn and reading the log.
#pragma once

#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

#include "build_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>

namespace morva::test {

inline constexpr std::uint32_t PANEL_TOP_LINE = 0xFF645028; // the keyboard panel's top line at y 216

// Polls the panel until its picture passes the check.
inline bool wait_for_picture(const ClientProcess& client, const std::function<bool(const CapturedFrame&)>& check,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto frame = client.capture_frame();
        if (frame && check(*frame))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return false;
}

inline bool keyboard_shown(const CapturedFrame& frame) { return frame.pixel(0, 216) == PANEL_TOP_LINE; }

// Clicks the buttons one by one, each its own press and release.
inline void click_all(ClientProcess& client, std::initializer_list<PadButton> buttons)
{
    for (PadButton button : buttons)
        ASSERT_TRUE(client.click(button));
}

// Waits for the menu after the splash, then for the frame-rate line that
// follows it, so the menu is surely on the panel; `seen` is where the log
// stood when the menu came.
inline bool wait_for_menu(ClientProcess& client, std::size_t& seen)
{
    if (!client.wait_for_line("[client] screen: Splash -> Menu", std::chrono::seconds(40)))
        return false;
    seen = client.line_count();
    return client.wait_for_line("[fps] ", std::chrono::seconds(3), seen).has_value();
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

inline std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace morva::test
