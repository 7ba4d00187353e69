// The pre-flight reachability ping of the configured game server.
#include "client/services/preflight/preflight.h"
#include "model/ints.h"

#include "client/core/log.h"
#include "client/net/tcp_socket.h"

#include <arpa/inet.h>
#include <cstring>
#include <exception>
#include <netinet/in.h>
#include <optional>
#include <thread>
#include <utility>

namespace morva {

namespace {

// The same words for every malformed address: the log line names the text itself.
constexpr std::string_view BAD_SYNTAX = "invalid socket address syntax";

// A port is one to five decimal digits with a value up to 65535; no sign, no spaces.
std::optional<in_port_t> parse_port(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    u32 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<u32>(c - '0');
    }
    if (value > 65535)
        return std::nullopt;
    return htons(static_cast<u16>(value));
}

} // namespace

Expected<SocketAddress, std::string> parse_socket_address(std::string_view text)
{
    SocketAddress address;
    if (!text.empty() && text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return unexpected(std::string(BAD_SYNTAX));
        std::string host(text.substr(1, close - 1));
        auto port = parse_port(text.substr(close + 2));
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        if (!port || ::inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) != 1)
            return unexpected(std::string(BAD_SYNTAX));
        v6.sin6_port = *port;
        std::memcpy(&address.storage, &v6, sizeof v6);
        address.length = sizeof v6;
        return address;
    }
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return unexpected(std::string(BAD_SYNTAX));
    std::string host(text.substr(0, colon));
    auto port = parse_port(text.substr(colon + 1));
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    // inet_pton takes exactly four dotted decimal parts, so a host name, a
    // shortened address or an IPv6 text without brackets are all refused here.
    if (!port || ::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) != 1)
        return unexpected(std::string(BAD_SYNTAX));
    v4.sin_port = *port;
    std::memcpy(&address.storage, &v4, sizeof v4);
    address.length = sizeof v4;
    return address;
}

u64 whole_milliseconds(Nanoseconds elapsed)
{
    if (elapsed.count() < 0)
        return 0;
    return static_cast<u64>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

PreflightResult preflight_ping(std::string_view server_address, Clock& clock, std::chrono::milliseconds connect_limit)
{
    const Nanoseconds start = clock.now();
    auto parsed = parse_socket_address(server_address);
    if (!parsed) {
        log_line("[preflight] bad server addr " + std::string(server_address) + ": " + parsed.error());
        return PreflightOffline{};
    }
    // The text is a literal address, so the connect resolves no name: it goes
    // straight to the one address written there.
    auto connection = connect_tcp(server_address, connect_limit);
    if (!connection) {
        log_line("[preflight] server ping failed: " + connection.error());
        return PreflightOffline{};
    }
    const u64 milliseconds = whole_milliseconds(clock.now() - start);
    // Nothing is sent: the connection is closed as `connection` goes away.
    return PreflightOnline{milliseconds};
}

void preflight_ping(std::string server_address, SharedRecord<PreflightResult> record)
{
    MonotonicClock clock;
    record.write(preflight_ping(server_address, clock));
}

bool spawn_preflight_thread(std::string server_address, SharedRecord<PreflightResult> record)
{
    try {
        std::thread([address = std::move(server_address), record = std::move(record)]() mutable {
            preflight_ping(std::move(address), std::move(record));
        }).detach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace morva
