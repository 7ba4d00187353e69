// Loopback sockets for network tests: a listener on an ephemeral port and a
// connected TCP pair, both close-on-exec and owned by UniqueFd.
#pragma once

#include "client/platform/unique_fd.h"
#include "model/record.h"

#include <string>
#include <utility>

namespace morva::test {

struct Listener {
    UniqueFd fd;
    u16 port = 0;
    // "127.0.0.1:<port>", the text the client's connect takes.
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
};

// A TCP listener on 127.0.0.1 at an ephemeral port; aborts the test program when
// the machine has no loopback, since no network test could run.
Listener listen_loopback(int backlog = 8);

// Accepts one connection, waiting at most `timeout_ms`; invalid on time-out.
UniqueFd accept_within(int listener, int timeout_ms);

// Two ends of one TCP connection over loopback: first the client's, then the server's.
std::pair<UniqueFd, UniqueFd> tcp_pair();

// A loopback port with nobody listening on it (bound, then released).
u16 unused_loopback_port();

} // namespace morva::test
