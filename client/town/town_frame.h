// One town frame's parts that tests and the drawing look at: the watchdog's
// limits, which open layer takes the frame's buttons, the pause menu and the
// logout confirmation.
#pragma once

#include "client/town/town_focus.h"
#include "client/town/town_state.h"

#include <chrono>

namespace morva {

// Seconds without a server message after which the link counts as dead.
inline constexpr f32 LINK_SILENCE_LIMIT = 20.0f;
// A position report goes out this often, moved or not.
inline constexpr f32 HUB_MOVE_INTERVAL = 0.05f;
inline constexpr f32 PING_INTERVAL = 2.0f;
// How fast other players glide to where the server put them, and the distance
// beyond which they jump there instead.
inline constexpr f32 REMOTE_GLIDE_SPEED = 80.0f;
inline constexpr f32 REMOTE_SNAP_DISTANCE = 64.0f;
// The TEST CHAMBER handshake: each read waits at most the first, the whole
// exchange at most the second, however many other messages the server sends.
inline constexpr std::chrono::milliseconds TEST_CHAMBER_READ_LIMIT{5000};
inline constexpr std::chrono::milliseconds TEST_CHAMBER_TOTAL_LIMIT{10000};

// The pause menu's rows, in cursor order.
enum class PauseMenuItem : u8 { Screenshot = 0, Grid = 1, Hitbox = 2, TestChamber = 3, Logout = 4, Cancel = 5 };
inline constexpr u8 PAUSE_MENU_ITEMS = 6;

// Nothing modal is open that keeps the world from taking L1 and L2.
bool world_free(const TownState& town);

// The layer that takes this frame's buttons: the top of the town's focus
// list, or the layer below a party invite prompt when neither A nor B is
// pressed (the prompt answers only those two), or the world below a party
// member's call when the call takes no B (the call takes only B; the rest of
// the frame goes on to the world either way).
TownLayer town_press_layer(const TownState& town, TownInput input);

// The pause menu's buttons; the TEST CHAMBER row runs the handshake.
TownOutcome pause_menu_input(TownState& town, TownInput input);
// The LOG OUT? confirmation's buttons.
TownOutcome logout_confirm_input(TownState& town, TownInput input);

} // namespace morva
