// The town reconnect attempt: connect, sign in with the session token, select
// the character, wait for HubReady.
#include "client/shell/town_reconnect.h"

#include "client/core/log.h"
#include "client/core/version.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "model/client_message.h"
#include "model/debug_text.h"
#include "model/server_message.h"

#include <utility>

namespace morva {

namespace {

// Sends the request and reads one reply within `limit` for the whole of it;
// none when either fails.
std::optional<ServerMessage> exchange(int fd, const ClientMessage& request, std::chrono::milliseconds limit)
{
    if (!write_client_message(fd, request))
        return std::nullopt;
    return read_server_message_within(fd, limit);
}

// The reply in debug text as the failure lines show it: None, or Some(...)
// with the session token of a LoginResult hidden.
std::string reply_text(const std::optional<ServerMessage>& reply)
{
    std::string text;
    format_server_message(text, reply);
    return text;
}

} // namespace

TownReconnectResult attempt_town_reconnect(const TownReconnectRequest& request, const TownReconnectTimeouts& timeouts)
{
    auto connected = connect_tcp(request.server_address, timeouts.connect);
    if (!connected) {
        log_line("[client] hub reconnect: connect failed: " + connected.error());
        return {TownReconnectResult::Failed{}};
    }
    UniqueFd connection = std::move(*connected);
    const int fd = connection.get();
    set_no_delay(fd);

    std::optional<ServerMessage> reply =
        exchange(fd, ClientMessage::Login{request.username, std::nullopt, request.session_token,
                                          std::string(CLIENT_VERSION)},
                 timeouts.reply);
    if (reply) {
        if (const auto* outdated = reply->get_if<ServerMessage::ClientOutdated>())
            return {TownReconnectResult::Outdated{outdated->required}};
    }
    const auto* login = reply ? reply->get_if<ServerMessage::LoginResult>() : nullptr;
    if (!login || !login->success) {
        log_line("[client] hub reconnect: login failed: " + reply_text(reply));
        return {TownReconnectResult::Failed{}};
    }

    std::optional<ServerMessage> ready = exchange(fd, ClientMessage::SelectCharacter{request.character_id}, timeouts.reply);
    const auto* hub = ready ? ready->get_if<ServerMessage::HubReady>() : nullptr;
    if (!hub) {
        log_line("[client] hub reconnect: expected HubReady, got " + reply_text(ready));
        return {TownReconnectResult::Failed{}};
    }
    return {TownReconnectResult::Joined{std::move(connection), hub->character}};
}

} // namespace morva
