// One small HTTP/1.0 exchange: connect to a literal address, send the request,
// hand the reply's bytes to the caller as they arrive until the server closes.
// The reply is never held here, so the caller decides what it keeps.
#pragma once

#include "model/ints.h"

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morva {

struct HttpTimeouts {
    std::chrono::milliseconds connect{5'000};
    // Silence longer than this ends a read; a slow but steady sender is read on.
    std::chrono::milliseconds read{60'000};
    std::chrono::milliseconds write{10'000};
};

enum class ReplyRead {
    More, // keep reading
    Stop, // the caller has what it needs (or has refused the reply); stop reading
};

// Takes each chunk of the reply as it arrives.
using ReplySink = std::function<ReplyRead(std::span<const u8>)>;

// Connects to `endpoint` ("a.b.c.d:port" or "[v6]:port", literal addresses
// only: no name server is ever asked), sends `request` and then the optional
// `body`, and feeds the reply to `sink` until the server closes or the sink
// says stop. The error is the system's text for a failed connect, send or read
// (a read time-out reads as the text of EAGAIN).
std::optional<std::string> http_exchange(std::string_view endpoint, const HttpTimeouts& timeouts,
                                         std::string_view request, std::span<const u8> body,
                                         const ReplySink& sink);

// Whether a reply begins with "HTTP/1.0 200" or "HTTP/1.1 200".
bool http_status_ok(std::span<const u8> reply);

} // namespace morva
