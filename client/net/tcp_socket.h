// Small helpers over TCP sockets: connecting within a time-out, read and write
// time-outs, TCP_NODELAY, blocking mode and a second handle for another thread.
// Every socket made here is close-on-exec, so a re-executed program inherits none.
#pragma once

#include "client/platform/unique_fd.h"
#include "model/expected.h"
#include "model/ints.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morva {

struct HostPort {
    std::string host; // without the brackets of an IPv6 literal
    std::string port;
    bool operator==(const HostPort&) const = default;
};

// Splits "host:port" or "[v6 address]:port"; absent when there is no port.
std::optional<HostPort> split_host_port(std::string_view address);

// Whether connect_tcp may ask a name server, or takes literal addresses only.
enum class HostLookup {
    Resolve,
    LiteralOnly, // for background threads that must never wait on a name server
};

// Resolves the address text and tries each address it names in order until one
// accepts, all within `timeout`: one deadline for the whole connect, which an
// interrupted wait does not restart. The returned socket is blocking,
// close-on-exec, with no time-outs set. The error is a short text for the log.
Expected<UniqueFd, std::string> connect_tcp(std::string_view address, std::chrono::milliseconds timeout,
                                            HostLookup lookup = HostLookup::Resolve);

// Sends every byte with the no-signal flag, so a closed peer fails the send
// instead of raising a process signal; an interrupted send goes on. Returns how
// many bytes went out: fewer than asked means the send failed, with errno set.
std::size_t send_all(int fd, std::span<const u8> bytes);

// A zero duration clears the time-out. False when the socket refuses the option.
bool set_read_timeout(int fd, std::chrono::microseconds timeout);
bool set_write_timeout(int fd, std::chrono::microseconds timeout);
bool clear_read_timeout(int fd);
bool set_no_delay(int fd);
bool set_nonblocking(int fd, bool nonblocking);

// A second close-on-exec handle on the same connection, so one thread can read
// while another writes.
Expected<UniqueFd, std::string> duplicate_socket(int fd);

} // namespace morva
