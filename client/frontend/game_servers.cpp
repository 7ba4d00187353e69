// The fixed server list's addresses and rows.
#include "client/frontend/game_servers.h"

#include "build_settings.h"

namespace morva {

std::string lan_server_address() { return std::string(LAN_SERVER_HOST) + ":" + std::to_string(GAME_PORT); }

std::uint32_t game_server_row(std::string_view server_address)
{
    return server_address == lan_server_address() ? 1 : 0;
}

} // namespace morva
