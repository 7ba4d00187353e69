// The two game servers a player can sign in to: the public server and the LAN
// development server, both on the game port, their hosts fixed when the client
// is configured.
#pragma once

#include "model/ints.h"

#include <array>
#include <string>
#include <string_view>

namespace morva {

struct GameServer {
    std::string_view name; // as SIGN IN shows it
    std::string address;   // "host:port", as server_address holds it
};

// Row 0 "US EAST - VA" (the public server), row 1 "DEV SERVER" (the LAN server).
extern const std::array<GameServer, 2> SERVER_LIST;

// The row whose address equals server_address exactly is 1 only for the LAN
// server; every other address, the public one included, gives row 0.
u32 server_row_for(std::string_view server_address, const std::array<GameServer, 2>& servers);

} // namespace morva
