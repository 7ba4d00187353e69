// One blocking HTTP/1.0 GET against the update server, and version parsing.
#include "client/services/updater/update_http.h"

#include "client/core/escape.h"
#include "client/net/http_exchange.h"
#include "client/net/socket_address.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace morva {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string non_200_text(std::string_view path)
{
    return "server returned non-200 for " + std::string(path);
}

std::string too_large_text(u64 max_body_bytes)
{
    return "response body larger than " + std::to_string(max_body_bytes) + " bytes";
}

// A byte search for the needle's characters taken as unsigned bytes; it returns the offset of the
// first match, and an empty needle matches at 0.
std::optional<std::size_t> find_bytes(std::span<const u8> haystack, std::string_view needle)
{
    auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                             [](u8 byte, char c) { return byte == static_cast<u8>(c); });
    if (found == haystack.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - haystack.begin());
}

// Splits a reply as it arrives into its head (status line and headers) and its
// body, which goes on to the caller's sink in pieces. The head is looked at
// once it is complete: when the first MAX_HEADER_BYTES have come or the server
// has closed. The headers end at the first blank line written with CR LF there,
// else at the first one written with bare line feeds.
class ReplySplitter {
public:
    // Keeps a view of `path` and a reference to `sink`, so both must outlive the splitter; each
    // caller holds them on its own stack for the splitter's whole use.
    ReplySplitter(std::string_view path, u64 max_body_bytes, const BodySink& sink)
        : m_path(path)
        , m_max_body_bytes(max_body_bytes)
        , m_sink(sink)
    {
    }

    // Head bytes pile up until at least MAX_HEADER_BYTES are held. A chunk that crosses that size
    // is kept whole and split there, so its body part still reaches the sink.
    ReplyRead take(std::span<const u8> chunk)
    {
        if (m_failure)
            return ReplyRead::Stop;
        if (m_in_body)
            return pass_body(chunk);
        m_head.insert(m_head.end(), chunk.begin(), chunk.end());
        // A refused status needs no more of the reply.
        if (m_head.size() >= STATUS_BYTES && !http_status_ok(m_head))
            return fail(non_200_text(m_path));
        if (m_head.size() < MAX_HEADER_BYTES)
            return ReplyRead::More;
        return split_head();
    }

    // After the server closed: the failure, or nothing when the reply was whole.
    std::optional<std::string> finish()
    {
        // A reply shorter than MAX_HEADER_BYTES is first split here, after the server has closed;
        // a head that never ended then fails with the separator error.
        if (!m_failure && !m_in_body)
            split_head();
        return m_failure;
    }

private:
    static constexpr std::size_t STATUS_BYTES = 12;

    ReplyRead fail(std::string text)
    {
        m_failure = std::move(text);
        return ReplyRead::Stop;
    }

    ReplyRead split_head()
    {
        // A CR LF separator wins wherever it lies: a head with "\n\n" at 20 and "\r\n\r\n" at 50
        // starts the body at 54.
        if (!http_status_ok(m_head))
            return fail(non_200_text(m_path));
        std::size_t body_start = 0;
        if (auto crlf = find_bytes(m_head, "\r\n\r\n"))
            body_start = *crlf + 4;
        else if (auto lf = find_bytes(m_head, "\n\n"))
            body_start = *lf + 2;
        else if (m_head.size() >= MAX_HEADER_BYTES)
            return fail("no end of headers within " + std::to_string(MAX_HEADER_BYTES) + " bytes");
        else
            return fail("no header separator in response");
        m_in_body = true;
        // The head is moved into a local first, so its body bytes are passed from there and m_head
        // holds nothing afterwards.
        std::vector<u8> head = std::move(m_head);
        m_head = {};
        return pass_body(std::span<const u8>(head).subspan(body_start));
    }

    ReplyRead pass_body(std::span<const u8> bytes)
    {
        // Comparing against what is left of the limit cannot overflow, even with
        // split_http_response's UINT64_MAX, and keeps m_body_bytes at or below the limit. Example:
        // with limit 100 and 90 bytes taken, a 20-byte piece fails.
        if (bytes.size() > m_max_body_bytes - m_body_bytes)
            return fail(too_large_text(m_max_body_bytes));
        m_body_bytes += bytes.size();
        // An empty piece, as when the head ended exactly at the separator, never reaches the sink.
        if (bytes.empty())
            return ReplyRead::More;
        if (auto error = m_sink(bytes))
            return fail(std::move(*error));
        return ReplyRead::More;
    }

    std::string_view m_path;
    u64 m_max_body_bytes;
    const BodySink& m_sink;
    std::vector<u8> m_head;
    bool m_in_body = false;
    u64 m_body_bytes = 0;
    std::optional<std::string> m_failure;
};

void append_replacement(std::string& out)
{
    out += "\xEF\xBF\xBD";
}

} // namespace

std::optional<std::string> unsafe_request_path(std::string_view path)
{
    // Spaces, control bytes, DEL and every non-ASCII byte are refused, so the path can neither end
    // the request line early nor add a header line.
    if (path.empty() || path.front() != '/')
        return "request path must begin with \"/\"";
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f)
            return "request path holds a byte outside printable ASCII";
    }
    return std::nullopt;
}

std::optional<std::string> http_fetch(const UpdateServer& server, std::string_view path, u64 max_body_bytes,
                                      const BodySink& sink)
{
    // The path is escaped in the error text because it may hold the very bytes that made it
    // unsafe.
    if (auto reason = unsafe_request_path(path))
        return *reason + ": \"" + escape_text(path) + "\"";
    // The update server is a literal address; anything else is refused before any connect.
    if (auto address = parse_socket_address(server.endpoint); !address)
        return address.error();
    // An HTTP/1.0 request, so the server's close marks the end of the reply, which finish depends
    // on.
    const std::string request = "GET " + std::string(path) + " HTTP/1.0\r\nHost: " + server.endpoint + "\r\n\r\n";
    ReplySplitter splitter(path, max_body_bytes, sink);
    const HttpTimeouts timeouts{server.connect_timeout, server.read_timeout, server.write_timeout};
    // A failure from http_exchange is returned before finish is asked; otherwise finish reports a
    // head that was still unsplit when the connection closed.
    if (auto failure = http_exchange(server.endpoint, timeouts, request, {},
                                     [&](std::span<const u8> chunk) { return splitter.take(chunk); }))
        return failure;
    return splitter.finish();
}

HttpResult<HttpBody> http_get(const UpdateServer& server, std::string_view path, u64 max_body_bytes)
{
    HttpBody body;
    auto failure = http_fetch(server, path, max_body_bytes, [&](std::span<const u8> bytes) {
        body.insert(body.end(), bytes.begin(), bytes.end());
        return std::optional<std::string>();
    });
    if (failure)
        return unexpected(std::move(*failure));
    return body;
}

HttpResult<HttpBody> split_http_response(std::span<const u8> response, std::string_view path)
{
    HttpBody body;
    const BodySink keep = [&](std::span<const u8> bytes) {
        body.insert(body.end(), bytes.begin(), bytes.end());
        return std::optional<std::string>();
    };
    ReplySplitter splitter(path, UINT64_MAX, keep);
    // The whole response goes through take in one piece with no body limit; take's result is not
    // needed because finish reports any failure it recorded.
    splitter.take(response);
    if (auto failure = splitter.finish())
        return unexpected(std::move(*failure));
    return body;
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
    // Example: the bytes 41 E2 82 41 give "A", one U+FFFD for the broken E2 82 start, then "A"
    // again, which is read as the next lead.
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
        // C0 and C1 could only open overlong two-byte forms, and F5 and above only values past
        // U+10FFFF, so they fall to the else branch along with stray continuation bytes.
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
    // from_chars takes no '+', so one is dropped here. The digit test then rejects an empty text
    // (also "+" alone), signs and spaces, leaving from_chars only the range check: "4294967295"
    // fits and "4294967296" fails.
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
