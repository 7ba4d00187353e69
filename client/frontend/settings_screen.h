// SETTINGS as the shell sees it: a fresh state, a per-frame update answering
// with one byte, and a draw that knows whether an update exists.
//
// For now a stand-in that goes back at once; the real settings screen replaces
// this header's implementation.
#pragma once

#include "client/assets/config.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"

#include <cstdint>
#include <span>

namespace morva {

// The settings update's answer.
inline constexpr std::uint8_t SETTINGS_STAY = 0;
inline constexpr std::uint8_t SETTINGS_BACK = 1;
inline constexpr std::uint8_t SETTINGS_INSTALL_UPDATES = 2;

struct SettingsState {
    std::uint32_t server_row = 0; // 0 the public server, 1 the LAN server
};

SettingsState make_settings_state(std::uint32_t server_row);

// Applies the frame's buttons. A chosen server is written to server_address
// and saved. `update_exists` says whether INSTALL UPDATES has something to do.
std::uint8_t settings_input(SettingsState& state, std::span<const RawInput> input, ClientConfig& config,
                            bool update_exists);

// With `update_exists`, INSTALL UPDATES reads "(AVAILABLE)" as well.
void draw_settings(const SettingsState& state, Framebuffer& framebuffer, bool update_exists);

} // namespace morva
