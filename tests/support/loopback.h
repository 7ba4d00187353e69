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
    std::string host = "127.0.0.1";
    // "<host>:<port>", the text the client's connect takes.
    std::string address() const { return host + ":" + std::to_string(port); }
};

// A TCP listener on 127.0.0.1 at an ephemeral port; aborts the test program when
// the machine has no loopback, since no network test could run.
Listener listen_loopback(int backlog = 8);

// A TCP listener on the given IPv4 loopback host ("127.0.0.2") and port, for
// tests that must meet the client on an address fixed in its build settings.
// Invalid when the host is no IPv4 address or the port is taken. A fixed port
// (not 0) is only for tests named as require_fixed_port_suite() asks.
Listener listen_on(const std::string& host, u16 port, int backlog = 8);

// Records a test failure unless the running test's suite name has "FixedPort"
// in it. CTest gives every such test one shared lock, so tests that listen on
// a fixed port never run at once and none of them finds its port taken.
void require_fixed_port_suite();

// Accepts one connection, waiting at most `timeout_ms`; invalid on time-out.
UniqueFd accept_within(int listener, int timeout_ms);

// Two ends of one TCP connection over loopback: first the client's, then the server's.
std::pair<UniqueFd, UniqueFd> tcp_pair();

// A loopback port with nobody listening on it (bound, then released).
u16 unused_loopback_port();

// Whether `host` is an IPv4 literal in 127.0.0.0/8: walks that must meet the
// client on an address from the build settings skip when it is configured off
// loopback.
bool is_loopback_ipv4(const char* host);

// Waits up to 30 s for `host`:`port` to be free to listen on: another run of a
// test on that fixed address may hold it for a moment.
bool wait_for_free_port(const std::string& host, u16 port);

} // namespace morva::test
