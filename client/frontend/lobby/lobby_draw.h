// Drawing the waiting room: the PvP search view and the party view.
#pragma once

#include "client/frontend/lobby/lobby.h"
#include "client/render/framebuffer.h"

namespace morva {

// Party rows that fit above the footer divider; a longer list shows its first ones.
inline constexpr std::size_t LOBBY_MAX_ROWS = 13;

// The search view while a search runs, else the waiting-room view; both with
// the ping line at the top right. `now` is the monotonic time the countdowns
// are measured at.
void draw_lobby(const LobbyScreen& screen, Framebuffer& framebuffer, Nanoseconds now);

} // namespace morva
