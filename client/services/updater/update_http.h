// The update server's HTTP/1.0 client: one blocking GET per connection, and the
// version numbers the update check compares.
#pragma once

#include "build_settings.h"
#include "model/expected.h"
#include "model/record.h"

#include <array>
#include <chrono>
#include <compare>
#include <functional>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

namespace update_endpoint_detail {

constexpr std::size_t text_length(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

constexpr std::size_t decimal_length(unsigned value)
{
    std::size_t length = 1;
    for (; value >= 10; value /= 10)
        ++length;
    return length;
}

inline constexpr std::size_t LENGTH = text_length(PUBLIC_SERVER_HOST) + 1 + decimal_length(UPDATE_PORT);

constexpr std::array<char, LENGTH> build_text()
{
    std::array<char, LENGTH> text{};
    std::size_t at = 0;
    for (const char* host = PUBLIC_SERVER_HOST; *host != '\0'; ++host)
        text[at++] = *host;
    text[at++] = ':';
    std::size_t digits = decimal_length(UPDATE_PORT);
    unsigned port = UPDATE_PORT;
    for (std::size_t i = 0; i < digits; ++i) {
        text[at + digits - 1 - i] = static_cast<char>('0' + port % 10);
        port /= 10;
    }
    return text;
}

inline constexpr std::array<char, LENGTH> TEXT = build_text();

} // namespace update_endpoint_detail

// The public game server's IPv4 address and the update port, as "a.b.c.d:port".
// It is both where every request goes and the value of the Host header.
inline constexpr std::string_view UPDATE_SERVER_ENDPOINT{update_endpoint_detail::TEXT.data(),
                                                         update_endpoint_detail::LENGTH};

// The largest body accepted for the small documents (status, manifest,
// changelog): a server that sends more is cut off instead of filling memory.
inline constexpr u64 MAX_DOCUMENT_BYTES = 1024 * 1024;
// How many bytes of status line and headers may come before a body.
inline constexpr u64 MAX_HEADER_BYTES = 64 * 1024;

// Where the update server is and how long each step may take. The defaults are
// the product's; tests point it at a loopback server with short time-outs.
struct UpdateServer {
    std::string endpoint{UPDATE_SERVER_ENDPOINT};
    std::chrono::milliseconds connect_timeout{5'000};
    // Silence longer than this ends a read; a slow but steady sender is read to the end.
    std::chrono::milliseconds read_timeout{60'000};
    std::chrono::milliseconds write_timeout{10'000};
};

// A body, or the error text the caller logs or shows.
template <class T>
using HttpResult = Expected<T, std::string>;
using HttpBody = std::vector<u8>;

// Takes each piece of a reply's body as it arrives; an error text stops the read
// and becomes the call's failure.
using BodySink = std::function<std::optional<std::string>(std::span<const u8>)>;

// One GET of `path` from the update server, its body handed to `sink` in pieces
// as it arrives, so a large file never has to be held whole. The reply's rules
// are http_get's. The failure text, or nothing when the whole body went to the sink.
std::optional<std::string> http_fetch(const UpdateServer& server, std::string_view path, u64 max_body_bytes,
                                      const BodySink& sink);

// One GET of `path` (beginning with "/") from the update server: the response is
// read until the server closes the connection, must start with "HTTP/1.0 200" or
// "HTTP/1.1 200", and its body follows the first blank line within the first
// MAX_HEADER_BYTES (one written with CR LF first, else one with bare line
// feeds). A body larger than `max_body_bytes` ends the call with an error. A
// path holding anything but printable ASCII without spaces is refused before it
// is sent.
HttpResult<HttpBody> http_get(const UpdateServer& server, std::string_view path,
                              u64 max_body_bytes = MAX_DOCUMENT_BYTES);

// http_get, with the body decoded as UTF-8; invalid sequences become U+FFFD.
HttpResult<std::string> http_get_text(const UpdateServer& server, std::string_view path,
                                      u64 max_body_bytes = MAX_DOCUMENT_BYTES);

// The status test and header split of a whole response, as http_get makes them.
HttpResult<HttpBody> split_http_response(std::span<const u8> response, std::string_view path);

// The bytes as UTF-8, each invalid sequence (its longest valid-looking start, or
// one byte) replaced by U+FFFD. Never fails.
std::string decode_utf8_lossy(std::span<const u8> bytes);

// A request path safe for the request line, or the reason it is not.
std::optional<std::string> unsafe_request_path(std::string_view path);

struct Version {
    u32 major = 0;
    u32 minor = 0;
    u32 patch = 0;
    auto operator<=>(const Version&) const = default;
};

// "major.minor.patch": each of the first three dot-separated pieces an unsigned
// 32-bit decimal with an optional leading "+"; pieces after the third are not
// looked at. Anything else is absent.
std::optional<Version> parse_version(std::string_view text);

// An optional "+" and one or more ASCII digits that fit 32 bits.
std::optional<u32> parse_u32_decimal(std::string_view text);

} // namespace morva
