// The run's reconnect worker thread.
#include "client/net/reconnect.h"
#include "client/core/log.h"

#include "client/net/framing.h"
#include "client/net/tcp_socket.h"

#include <string>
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
        log_line("[dungeon] reconnect: cannot connect to " + address + ": " + connected.error());
        return std::nullopt;
    }
    UniqueFd socket = std::move(*connected);
    set_write_timeout(socket.get(), timing.write_timeout);
    if (!write_client_message(socket.get(), ClientMessage::RejoinDungeon{player_id, session_token})) {
        log_line("[dungeon] reconnect: sending the rejoin request failed");
        return std::nullopt;
    }
    auto reply = read_server_message_within(socket.get(), timing.read_timeout);
    if (!reply) {
        log_line("[dungeon] reconnect: no answer to the rejoin request");
        return std::nullopt;
    }
    if (!reply->is<ServerMessage::DungeonRejoinAck>()) {
        log_line("[dungeon] reconnect: the server answered " + std::string(reply->name()));
        return std::nullopt;
    }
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
            log_line("[dungeon] reconnect: gave up after " + std::to_string(timing.window.count() / 1000) + " s");
            sender.send(UniqueFd());
            return;
        }
        // The window bounds the connect too, so a host that never answers
        // cannot hold the last attempt far past it.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (auto socket = try_rejoin(address, session_token, player_id, left, timing)) {
            log_line("[dungeon] reconnect: rejoined the run");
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
        log_line(std::string("[dungeon] cannot start the reconnect worker: ") + error.what());
        return false;
    }
}

} // namespace morva
