// The pre-flight reachability ping of the configured game server.
#include "client/services/preflight/preflight.h"
#include "model/ints.h"

#include "client/core/log.h"
#include "client/net/tcp_socket.h"

#include <exception>
#include <optional>
#include <thread>
#include <utility>

namespace morva {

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
