// The bug report's one HTTP/1.0 exchange: connect to the bug-report server on
// the game server's host, post the body, read the status line.
#include "client/services/bug_report/bug_report.h"
#include "model/ints.h"

#include "client/net/http_exchange.h"
#include "client/net/socket_address.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace morva {

namespace {

// The host part of a server address: a bracketed IPv6 literal without its
// brackets, else the text up to the first ":".
std::string_view host_of(std::string_view server_address)
{
    if (server_address.starts_with('[')) {
        std::size_t close = server_address.find(']');
        if (close != std::string_view::npos)
            return server_address.substr(1, close - 1);
    }
    return server_address.substr(0, server_address.find(':'));
}

} // namespace

std::optional<std::string> bug_report_endpoint(std::string_view server_address, u16 port)
{
    // A literal address only: the report thread never asks a name server.
    const std::string_view host = host_of(server_address);
    const std::string port_text = std::to_string(port);
    const std::string endpoint = host.find(':') == std::string_view::npos ? std::string(host) + ":" + port_text
                                                                          : "[" + std::string(host) + "]:" + port_text;
    if (!parse_socket_address(endpoint))
        return std::nullopt;
    return endpoint;
}

bool upload_bug_report(const BugReport& report)
{
    return upload_bug_report_to_port(report, static_cast<u16>(UPDATE_PORT));
}

bool upload_bug_report_to_port(const BugReport& report, u16 port, const UploadTimeouts& timeouts)
{
    auto endpoint = bug_report_endpoint(report.record.server_address, port);
    if (!endpoint)
        return false;

    const std::vector<u8> body = encode_bug_report_body(report);
    const std::string head = "POST /report HTTP/1.0\r\nContent-Length: " + std::to_string(body.size())
                             + "\r\nContent-Type: application/octet-stream\r\n\r\n";

    // The status line's first 12 bytes decide; they may come in more than one
    // segment, so read until they are all here, the peer closes or the read
    // time-out passes.
    u8 reply[12] = {};
    std::size_t received = 0;
    auto take_status = [&](std::span<const u8> chunk) {
        const std::size_t take = std::min(chunk.size(), sizeof reply - received);
        std::memcpy(reply + received, chunk.data(), take);
        received += take;
        return received < sizeof reply ? ReplyRead::More : ReplyRead::Stop;
    };
    const HttpTimeouts limits{timeouts.connect, timeouts.read, timeouts.write};
    // A failed connect, send or read leaves too few bytes to count as delivered.
    (void)http_exchange(*endpoint, limits, head, body, take_status);
    return http_status_ok(std::span<const u8>(reply, received));
}

} // namespace morva
