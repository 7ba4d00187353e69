// SETTINGS: the game server the client uses (one of the two rows of the
// server list) and, once the update check has found an update, INSTALL
// UPDATES. The shell keeps the state while the screen shows, calls the update
// then the draw once a frame, and acts on the one-byte answer.
#pragma once

#include "client/assets/config.h"
#include "client/frontend/account/keyboard.h"
#include "client/frontend/account/sign_in_server_list.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <array>
#include <functional>
#include <span>

namespace morva {

// The settings update's answer.
enum class SettingsAnswer : u8 {
    Stay,
    Back,
    InstallUpdates,
};

// The cursor's rows: the two servers, then INSTALL UPDATES.
inline constexpr u32 SETTINGS_ROW_PUBLIC_SERVER = 0;
inline constexpr u32 SETTINGS_ROW_LAN_SERVER = 1;
inline constexpr u32 SETTINGS_ROW_INSTALL_UPDATES = 2;

// The screen's whole state: the cursor, from its first frame until the screen is left.
struct SettingsState {
    u32 cursor = SETTINGS_ROW_PUBLIC_SERVER;
};

// A fresh SETTINGS with the cursor on the given server row, which the shell
// chooses from server_address as for SIGN IN: the LAN server's row when the
// address is exactly the LAN server's, else the public server's.
SettingsState make_settings_state(u32 server_row);

// Everything the update reaches beyond its state. The program uses
// live_settings_links(); tests record the cues and saves.
struct SettingsLinks {
    std::array<GameServer, 2> servers = SERVER_LIST;
    CuePlayer play_cue;
    std::function<void(const ClientConfig&)> save_config;
};

// The real server list, the audio system's cues and the configuration file.
SettingsLinks live_settings_links();

// Applies the frame's presses in order (releases are skipped); the first press
// that decides an answer ends the frame for the screen. A chosen server is
// written to server_address and saved before Back is answered.
// `update_exists` (the update check found an update, available or required)
// opens the INSTALL UPDATES row to the cursor.
SettingsAnswer settings_input(SettingsState& state, std::span<const RawInput> input, ClientConfig& config,
                            bool update_exists);
SettingsAnswer settings_input(SettingsState& state, std::span<const RawInput> input, ClientConfig& config,
                            bool update_exists, const SettingsLinks& links);

// The whole screen. With `update_exists`, INSTALL UPDATES is lit and reads
// "(AVAILABLE)" beside it; without, it is drawn dim.
void draw_settings(const SettingsState& state, Framebuffer& framebuffer, bool update_exists);
void draw_settings(const SettingsState& state, Framebuffer& framebuffer, bool update_exists,
                   const std::array<GameServer, 2>& servers);

} // namespace morva
