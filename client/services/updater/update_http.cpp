// One blocking HTTP/1.0 GET against the update server, and version parsing.
#include "client/services/updater/update_http.h"

#include "client/platform/unique_fd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace morva {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string system_error_text(int error)
{
    return std::strerror(error);
}

// The endpoint as a literal IPv4 socket address; no name is ever looked up.
std::optional<sockaddr_in> parse_ipv4_endpoint(std::string_view endpoint)
{
    std::size_t colon = endpoint.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string host(endpoint.substr(0, colon));
    std::string_view port_text = endpoint.substr(colon + 1);
    if (port_text.empty() || port_text.size() > 5
        || !std::all_of(port_text.begin(), port_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned port = 0;
    std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (port > 65535)
        return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u16>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return std::nullopt;
    return address;
}

int milliseconds_left(SteadyClock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000'000));
}

// Connects within the time-out, then puts the socket back in blocking mode.
HttpResult<UniqueFd> connect_with_timeout(const sockaddr_in& address, std::chrono::milliseconds timeout)
{
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return unexpected(system_error_text(errno));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            return unexpected(system_error_text(errno));
        auto deadline = SteadyClock::now() + timeout;
        for (;;) {
            pollfd waiting{socket.get(), POLLOUT, 0};
            int ready = ::poll(&waiting, 1, milliseconds_left(deadline));
            if (ready > 0)
                break;
            if (ready == 0)
                return unexpected(system_error_text(ETIMEDOUT));
            if (errno != EINTR)
                return unexpected(system_error_text(errno));
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return unexpected(system_error_text(errno));
        if (error != 0)
            return unexpected(system_error_text(error));
    }
    int flags = ::fcntl(socket.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return unexpected(system_error_text(errno));
    return socket;
}

// Failures to set a time-out are ignored: the call then just waits longer.
void set_socket_timeout(int socket, int option, std::chrono::milliseconds timeout)
{
    auto milliseconds = std::max<long long>(timeout.count(), 1); // zero would mean "never"
    timeval value{};
    value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    ::setsockopt(socket, SOL_SOCKET, option, &value, sizeof value);
}

std::optional<std::string> write_all(int socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return system_error_text(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

bool has_ok_status(std::span<const u8> response)
{
    constexpr std::string_view OK_1_0 = "HTTP/1.0 200";
    constexpr std::string_view OK_1_1 = "HTTP/1.1 200";
    if (response.size() < OK_1_0.size())
        return false;
    std::string_view head(reinterpret_cast<const char*>(response.data()), OK_1_0.size());
    return head == OK_1_0 || head == OK_1_1;
}

std::string non_200_text(std::string_view path)
{
    return "server returned non-200 for " + std::string(path);
}

std::string too_large_text(u64 max_body_bytes)
{
    return "response body larger than " + std::to_string(max_body_bytes) + " bytes";
}

// Reads until the server closes the connection. A response that outgrows what
// the body cap and the header allowance together permit ends the read early.
HttpResult<HttpBody> read_to_end(int socket, std::string_view path, u64 max_body_bytes)
{
    u64 max_response = max_body_bytes > UINT64_MAX - MAX_HEADER_BYTES ? UINT64_MAX : max_body_bytes + MAX_HEADER_BYTES;
    HttpBody response;
    u8 chunk[16 * 1024];
    for (;;) {
        ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return unexpected(system_error_text(errno));
        }
        if (got == 0)
            return response;
        if (static_cast<u64>(got) > max_response - response.size()) {
            if (!has_ok_status(response))
                return unexpected(non_200_text(path));
            return unexpected(too_large_text(max_body_bytes));
        }
        response.insert(response.end(), chunk, chunk + got);
    }
}

std::optional<std::size_t> find_bytes(std::span<const u8> haystack, std::string_view needle)
{
    auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                             [](u8 byte, char c) { return byte == static_cast<u8>(c); });
    if (found == haystack.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - haystack.begin());
}

void append_replacement(std::string& out)
{
    out += "\xEF\xBF\xBD";
}

} // namespace

std::optional<std::string> unsafe_request_path(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return "request path must begin with \"/\"";
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f)
            return "request path holds a byte outside printable ASCII";
    }
    return std::nullopt;
}

std::string escape_for_message(std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

HttpResult<HttpBody> http_get(const UpdateServer& server, std::string_view path, u64 max_body_bytes)
{
    if (auto reason = unsafe_request_path(path))
        return unexpected(*reason + ": \"" + escape_for_message(path) + "\"");
    auto address = parse_ipv4_endpoint(server.endpoint);
    if (!address)
        return unexpected(std::string("invalid socket address syntax"));
    auto socket = connect_with_timeout(*address, server.connect_timeout);
    if (!socket)
        return unexpected(socket.error());
    set_socket_timeout(socket->get(), SO_RCVTIMEO, server.read_timeout);
    set_socket_timeout(socket->get(), SO_SNDTIMEO, server.write_timeout);

    std::string request = "GET " + std::string(path) + " HTTP/1.0\r\nHost: " + server.endpoint + "\r\n\r\n";
    if (auto error = write_all(socket->get(), request))
        return unexpected(*error);
    auto response = read_to_end(socket->get(), path, max_body_bytes);
    if (!response)
        return unexpected(response.error());
    auto body = split_http_response(*response, path);
    if (body && body->size() > max_body_bytes)
        return unexpected(too_large_text(max_body_bytes));
    return body;
}

HttpResult<HttpBody> split_http_response(std::span<const u8> response, std::string_view path)
{
    if (!has_ok_status(response))
        return unexpected(non_200_text(path));
    std::size_t body_start = 0;
    if (auto crlf = find_bytes(response, "\r\n\r\n"))
        body_start = *crlf + 4;
    else if (auto lf = find_bytes(response, "\n\n"))
        body_start = *lf + 2;
    else
        return unexpected(std::string("no header separator in response"));
    return HttpBody(response.begin() + static_cast<std::ptrdiff_t>(body_start), response.end());
}

HttpResult<std::string> http_get_text(const UpdateServer& server, std::string_view path, u64 max_body_bytes)
{
    auto body = http_get(server, path, max_body_bytes);
    if (!body)
        return unexpected(body.error());
    return decode_utf8_lossy(*body);
}

std::string decode_utf8_lossy(std::span<const u8> bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        u8 lead = bytes[i];
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The length of the sequence the lead byte opens and the range its
        // second byte must fall in (which rules out overlong forms, surrogates
        // and values above U+10FFFF).
        std::size_t length = 0;
        u8 low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            length = 3;
        } else if (lead == 0xED) {
            length = 3;
            high = 0x9F;
        } else if (lead == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = 4;
        } else if (lead == 0xF4) {
            length = 4;
            high = 0x8F;
        } else {
            append_replacement(out);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (std::size_t k = 1; k < length; ++k, ++j) {
            u8 lower_bound = k == 1 ? low : 0x80;
            u8 upper_bound = k == 1 ? high : 0xBF;
            if (j >= n || bytes[j] < lower_bound || bytes[j] > upper_bound) {
                complete = false;
                break;
            }
        }
        if (complete)
            out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        else
            append_replacement(out);
        // A broken sequence is replaced as a whole up to the byte that broke it;
        // that byte starts the next attempt.
        i = j;
    }
    return out;
}

std::optional<u32> parse_u32_decimal(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    u32 value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Version> parse_version(std::string_view text)
{
    u32 parts[3] = {};
    for (std::size_t index = 0; index < 3; ++index) {
        std::size_t dot = text.find('.');
        if (dot == std::string_view::npos && index < 2)
            return std::nullopt;
        auto number = parse_u32_decimal(text.substr(0, dot));
        if (!number)
            return std::nullopt;
        parts[index] = *number;
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    return Version{parts[0], parts[1], parts[2]};
}

} // namespace morva
