// Shared pieces of the SIGN IN tests: links that record cues, saves and
// presented frames instead of reaching the audio system, the file and the panel.
#pragma once

#include "client/frontend/account/sign_in.h"
#include "tests/support/button_presses.h"
#include "tests/support/waits.h"

#include <string>
#include <vector>

namespace morva::test {

struct SignInRecorder {
    std::vector<std::string> cues;
    std::vector<ClientConfig> saves;
    std::vector<std::vector<std::uint8_t>> presented; // the back buffer at each present

    // Links to the given servers (unused rows get a port nobody listens on).
    // Every wait ends as soon as its answer is there, so the waits are long: a
    // loaded machine still gets each answer in time. A test of a silent server
    // sets a short one.
    SignInLinks links(std::string row0_address, std::string row1_address)
    {
        SignInLinks links;
        links.servers = {{{"US EAST - VA", std::move(row0_address)}, {"DEV SERVER", std::move(row1_address)}}};
        links.connect_timeout = SETTLE_WAIT;
        links.status_reply_timeout = SETTLE_WAIT;
        links.auth_reply_timeout = SETTLE_WAIT;
        links.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
        links.save_config = [this](const ClientConfig& config) { saves.push_back(config); };
        links.present_frame = [this](Framebuffer& framebuffer) { presented.push_back(framebuffer.back); };
        return links;
    }
};


inline std::uint32_t pixel_at(const std::vector<std::uint8_t>& back, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* p = back.data() + (static_cast<std::size_t>(y) * SCREEN_WIDTH + x) * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint32_t pixel_at(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y)
{
    return pixel_at(framebuffer.back, x, y);
}

} // namespace morva::test
