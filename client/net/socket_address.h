// Socket addresses written as an IP literal and a port, for the threads that
// must never wait on a name server.
#pragma once

#include "model/expected.h"

#include <string>
#include <string_view>
#include <sys/socket.h>

namespace morva {

// "a.b.c.d:port" or "[v6 address]:port". No name is ever looked up.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// Reads an address text as a literal socket address; the error is the reason,
// for the log ("invalid socket address syntax").
Expected<SocketAddress, std::string> parse_socket_address(std::string_view text);

} // namespace morva
