// The fixed server list's addresses and rows, as SIGN IN's server list has them.
#include "client/frontend/account/game_servers.h"
#include "model/ints.h"

#include "client/frontend/account/sign_in_server_list.h"

namespace morva {

std::string lan_server_address() { return SERVER_LIST[1].address; }

u32 game_server_row(std::string_view server_address) { return server_row_for(server_address, SERVER_LIST); }

} // namespace morva
