// Reading literal socket addresses.
#include "client/net/socket_address.h"

#include "model/ints.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <optional>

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

} // namespace morva
