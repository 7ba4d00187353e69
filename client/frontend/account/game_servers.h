// The two game servers a player can choose on SIGN IN and SETTINGS: the public
// server (row 0) and the LAN development server (row 1), both on the game port.
#pragma once

#include "model/ints.h"

#include <string>
#include <string_view>

namespace morva {

// "{host}:{port}" of the LAN development server, as server_address holds it.
std::string lan_server_address();

// The row a fresh SIGN IN or SETTINGS screen starts on: 1 when the configured
// address is the LAN server's, else 0.
u32 game_server_row(std::string_view server_address);

} // namespace morva
