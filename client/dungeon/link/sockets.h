// The run's two roads to the game server: its own UDP socket (input datagrams
// out, world snapshots in) and its writing handle on the TCP connection.
#pragma once

#include "client/net/socket_address.h"
#include "client/platform/unique_fd.h"
#include "model/client_message.h"
#include "model/datagrams.h"
#include "model/ints.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace morva {

// A server that floods the socket cannot hold a frame: at most this many
// datagrams are taken from the socket in one frame; the rest wait for the next.
inline constexpr u32 MAX_DATAGRAMS_PER_FRAME = 64;

// The run's UDP socket: bound to an ephemeral port on every interface, non-blocking.
struct RunUdpSocket {
    UniqueFd fd;
};

// Binds a UDP socket to 0.0.0.0:0 and makes it non-blocking; the reason on failure.
Expected<RunUdpSocket, std::string> open_run_udp_socket();

// Sends one datagram to the address; the reason on failure.
std::optional<std::string> send_datagram(const RunUdpSocket& socket, const SocketAddress& to,
                                         std::span<const u8> bytes);

// Whether a datagram's sender is the server endpoint the run registered with:
// the same family, address and port.
bool same_endpoint(const SocketAddress& a, const SocketAddress& b);

// Takes waiting datagrams from the socket into `buffer` one at a time and hands
// each that came from `server` to `take`, until `take` returns false, nothing is
// waiting, or MAX_DATAGRAMS_PER_FRAME datagrams were read. Datagrams from any
// other sender are dropped unread. Returns the number of datagrams read.
template <class Take>
u32 drain_server_datagrams(const RunUdpSocket& socket, const SocketAddress& server, std::span<u8> buffer,
                           Take&& take);

// One read: the datagram's length and sender, or nothing when none is waiting
// (or the socket failed).
struct ReceivedDatagram {
    std::size_t length = 0;
    SocketAddress from;
};
std::optional<ReceivedDatagram> receive_datagram(const RunUdpSocket& socket, std::span<u8> buffer);

template <class Take>
u32 drain_server_datagrams(const RunUdpSocket& socket, const SocketAddress& server, std::span<u8> buffer,
                           Take&& take)
{
    u32 read = 0;
    while (read < MAX_DATAGRAMS_PER_FRAME) {
        auto datagram = receive_datagram(socket, buffer);
        if (!datagram)
            break;
        ++read;
        if (!same_endpoint(datagram->from, server))
            continue;
        if (!take(std::span<const u8>(buffer.data(), datagram->length)))
            break;
    }
    return read;
}

// Writes a message on the run's handle of the game connection; nothing happens
// without one. The run's requests are fire-and-forget, so the result is only
// for tests and logs.
bool send_run_message(const std::optional<UniqueFd>& game_stream, const ClientMessage& message);

} // namespace morva
