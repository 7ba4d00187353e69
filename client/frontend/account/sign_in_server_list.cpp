// The fixed server list, built from the build settings.
#include "client/frontend/account/sign_in_server_list.h"
#include "model/ints.h"

#include "build_settings.h"

namespace morva {

namespace {

std::string game_address(const char* host) { return std::string(host) + ":" + std::to_string(GAME_PORT); }

} // namespace

const std::array<GameServer, 2> SERVER_LIST = {{
    {"US EAST - VA", game_address(PUBLIC_SERVER_HOST)},
    {"DEV SERVER", game_address(LAN_SERVER_HOST)},
}};

u32 server_row_for(std::string_view server_address, const std::array<GameServer, 2>& servers)
{
    return server_address == servers[1].address ? 1 : 0;
}

} // namespace morva
