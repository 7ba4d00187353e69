// The run's reconnect worker thread.
#include "client/net/reconnect.h"

#include "client/net/framing.h"
#include "client/net/tcp_socket.h"

#include <cstdio>
#include <system_error>
#include <thread>

namespace morva {

namespace {

// One attempt: connect, ask to rejoin, wait for the answer. The socket when the
// server took us back.
std::optional<UniqueFd> try_rejoin(const std::string& address, const std::string& session_token, u32 player_id,
                                   std::chrono::milliseconds connect_timeout, const ReconnectTiming& timing)
{
    auto connected = connect_tcp(address, connect_timeout);
    if (!connected) {
        std::fprintf(stderr, "[dungeon] reconnect: cannot connect to %s: %s\n", address.c_str(),
                     connected.error().c_str());
        return std::nullopt;
    }
    UniqueFd socket = std::move(*connected);
    set_write_timeout(socket.get(), timing.write_timeout);
    if (!write_client_message(socket.get(), ClientMessage::RejoinDungeon{player_id, session_token})) {
        std::fprintf(stderr, "[dungeon] reconnect: sending the rejoin request failed\n");
        return std::nullopt;
    }
    set_read_timeout(socket.get(), timing.read_timeout);
    auto reply = read_server_message(socket.get());
    if (!reply) {
        std::fprintf(stderr, "[dungeon] reconnect: no answer to the rejoin request\n");
        return std::nullopt;
    }
    if (!reply->is<ServerMessage::DungeonRejoinAck>()) {
        std::fprintf(stderr, "[dungeon] reconnect: the server answered %.*s\n",
                     static_cast<int>(reply->name().size()), reply->name().data());
        return std::nullopt;
    }
    clear_read_timeout(socket.get());
    return socket;
}

} // namespace

void reconnect_worker(std::string address, std::string session_token, u32 player_id, Sender<UniqueFd> sender,
                      ReconnectTiming timing)
{
    const auto deadline = timing.clock.now() + timing.window;
    for (;;) {
        timing.clock.sleep_for(timing.attempt_interval);
        // A run that stopped listening needs no new connection.
        if (!sender.receiver_alive())
            return;
        auto now = timing.clock.now();
        if (now >= deadline) {
            std::fprintf(stderr, "[dungeon] reconnect: gave up after %lld s\n",
                         static_cast<long long>(timing.window.count() / 1000));
            sender.send(UniqueFd());
            return;
        }
        // The window bounds the connect too, so a host that never answers
        // cannot hold the last attempt far past it.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (auto socket = try_rejoin(address, session_token, player_id, left, timing)) {
            std::fprintf(stderr, "[dungeon] reconnect: rejoined the run\n");
            // A failed send drops the socket, which closes it.
            sender.send(std::move(*socket));
            return;
        }
    }
}

bool spawn_reconnect_worker(std::string address, std::string session_token, u32 player_id,
                            Sender<UniqueFd> sender, ReconnectTiming timing)
{
    try {
        std::thread(reconnect_worker, std::move(address), std::move(session_token), player_id, std::move(sender),
                    std::move(timing))
            .detach();
        return true;
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "[dungeon] cannot start the reconnect worker: %s\n", error.what());
        return false;
    }
}

} // namespace morva
