// Shared pieces of the headless walks through the forms: waiting for a
// picture on the panel, clicking buttons in turn and reading the log.
#pragma once

#include "tests/support/harness.h"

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

inline std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace morva::test
