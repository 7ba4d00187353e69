// The pre-flight reachability ping: once at start-up, on its own thread, a TCP
// connection to the configured game server is opened and closed again at once,
// and how long it took goes into the shared record the splash and menu read.
#pragma once

#include "client/core/clock.h"
#include "client/core/service_records.h"
#include "client/net/socket_address.h"
#include "model/expected.h"
#include "model/ints.h"

#include <chrono>
#include <string>
#include <string_view>

namespace morva {

// The record's name on the front end's side: Pending, then Online or Offline.
using PreflightState = PreflightResult;

// How long the ping waits for the connection before it counts the server as offline.
inline constexpr std::chrono::milliseconds PREFLIGHT_CONNECT_LIMIT{5000};

// Whole milliseconds of a non-negative duration, truncated; a negative one
// (a clock that went backwards) counts as zero.
u64 whole_milliseconds(Nanoseconds elapsed);

// One ping of `server_address`: Online with the time from the call to the
// established connection, which is then closed, or Offline when the address is
// no literal socket address or the connection fails within `connect_limit`.
// Each way to Offline writes one "[preflight]" line.
PreflightResult preflight_ping(std::string_view server_address, Clock& clock,
                               std::chrono::milliseconds connect_limit = PREFLIGHT_CONNECT_LIMIT);

// Thread body: pings and stores the outcome in the record.
void preflight_ping(std::string server_address, SharedRecord<PreflightResult> record);

// Starts the ping on a detached thread that shares the record with the caller.
// False when no thread could be started (start-up then stops the program).
[[nodiscard]] bool spawn_preflight_thread(std::string server_address, SharedRecord<PreflightResult> record);

} // namespace morva
