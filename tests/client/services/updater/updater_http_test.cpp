// The update server's HTTP client against a scripted loopback server, and version parsing.
#include "client/services/updater/update_http.h"

#include "client/core/escape.h"
#include "tests/client/services/updater/loopback_update_server.h"
#include "tests/support/http_test_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morva {
namespace {

using test::HttpTestServer;
using test::loopback;


// Copies the body bytes into a string so bodies compare against text.
std::string as_text(const HttpBody& body)
{
    return std::string(body.begin(), body.end());
}

// A loopback port nobody listens on: bound once to learn a free number, then released.
std::uint16_t closed_loopback_port()
{
    // The address is zeroed, so sin_port is 0 and bind lets the system choose a free port, which
    // getsockname reads back; once the socket closes nothing listens there, so a connect is
    // expected to be refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // ntohs turns the port from network byte order into a plain number.
    return ntohs(address.sin_port);
}

TEST(UpdaterHttp, EndpointIsThePublicHostAndTheUpdatePort)
{
    EXPECT_EQ(UPDATE_SERVER_ENDPOINT, std::string(PUBLIC_SERVER_HOST) + ":" + std::to_string(UPDATE_PORT));
}

TEST(UpdaterHttp, SendsOneBareRequestWithTheEndpointAsHost)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/manifest.json", test::http_ok("{}"));
    auto body = http_get(loopback(server), "/manifest.json");
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(as_text(*body), "{}");
    ASSERT_EQ(server.requests().size(), 1u);
    // The request is the HTTP/1.0 request line, a Host header equal to the endpoint and the blank
    // line, with no other header.
    EXPECT_EQ(server.requests()[0], "GET /manifest.json HTTP/1.0\r\nHost: " + server.endpoint() + "\r\n\r\n");
}

// body_or_error is the expected body when ok is true and the exact error text otherwise.
struct ResponseCase {
    const char* name;
    const char* response;
    bool ok;
    const char* body_or_error;
};

TEST(UpdaterHttp, StatusLineAndHeaderSplit)
{
    // The status line must be upper-case HTTP with code 200; 204, redirects and text too short for
    // a code all read as non-200, and a redirect is not followed. A CR LF blank line is looked for
    // before a bare LF one, so in the mixed case the body starts after the later pair. The code is
    // read right after the version, so "2000" passes as 200.
    const ResponseCase cases[] = {
        {"1.1 ok", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nbody", true, "body"},
        {"1.0 ok", "HTTP/1.0 200 OK\r\n\r\nbody", true, "body"},
        {"1.1 no content", "HTTP/1.1 204 No Content\r\n\r\n", false, "server returned non-200 for /f"},
        {"1.1 moved", "HTTP/1.1 301 Moved\r\nLocation: /g\r\n\r\nx", false, "server returned non-200 for /f"},
        {"lower case", "http/1.0 200 OK\r\n\r\nx", false, "server returned non-200 for /f"},
        {"shorter than a status", "HTTP/1.0 20", false, "server returned non-200 for /f"},
        {"nothing at all", "", false, "server returned non-200 for /f"},
        {"bare line feeds", "HTTP/1.0 200 OK\nServer: x\n\nbody", true, "body"},
        {"both forms: the first CR LF pair wins", "HTTP/1.0 200 OK\nA: b\n\nfirst\r\n\r\nsecond", true, "second"},
        {"empty body", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n", true, ""},
        {"no blank line", "HTTP/1.0 200 OK\r\nServer: x\r\n", false, "no header separator in response"},
        {"nothing after the code is read", "HTTP/1.0 2000\n\n", true, ""},
    };
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // http_raw sends the text as given, letting each case shape the status line and
        // separators.
        server.serve("/f", test::http_raw(c.response));
        auto result = http_get(loopback(server), "/f");
        ASSERT_EQ(result.has_value(), c.ok) << (result ? as_text(*result) : result.error());
        if (c.ok)
            EXPECT_EQ(as_text(*result), c.body_or_error);
        else
            EXPECT_EQ(result.error(), c.body_or_error);
    }
}

TEST(UpdaterHttp, ConnectionFailuresAndBadEndpointsAreErrorTexts)
{
    UpdateServer refused;
    // A connection to the released port is refused, and the error is the system's text for
    // ECONNREFUSED.
    refused.endpoint = "127.0.0.1:" + std::to_string(closed_loopback_port());
    auto result = http_get(refused, "/status.json");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), std::strerror(ECONNREFUSED));

    // Only a numeric IPv4 address with a port in range is accepted: a host name, a missing or
    // empty port, a port above 65535 and an IPv6 address without brackets all give the same syntax
    // error.
    for (const char* endpoint : {"localhost:9878", "127.0.0.1", "127.0.0.1:99999", "127.0.0.1:", "::1:9878"}) {
        UpdateServer bad;
        bad.endpoint = endpoint;
        auto parsed = http_get(bad, "/status.json");
        ASSERT_FALSE(parsed) << endpoint;
        EXPECT_EQ(parsed.error(), "invalid socket address syntax") << endpoint;
    }
}

TEST(UpdaterHttp, AServerThatNeverClosesEndsInTheReadTimeOut)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    // The server sends headers and part of a body, then keeps the connection open; with a 150 ms
    // read time-out the read fails with the text for EAGAIN.
    server.serve("/manifest.json", {"HTTP/1.0 200 OK\r\n\r\n{\"ver", test::ScriptedResponse::Ending::Stall});
    UpdateServer impatient = loopback(server);
    impatient.read_timeout = std::chrono::milliseconds(150);
    auto result = http_get(impatient, "/manifest.json");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), std::strerror(EAGAIN));
}

TEST(UpdaterHttp, BodiesAboveTheCapEndTheDownload)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    const std::string exact(1000, 'a');
    server.serve("/exact", test::http_ok(exact));
    server.serve("/one-more", test::http_ok(exact + "b"));
    // Far past the cap and the header allowance together: the read stops early.
    server.serve("/flood", test::http_ok(std::string(MAX_HEADER_BYTES + 200'000, 'c')));
    server.serve("/flood-404", test::http_status("HTTP/1.0 404 Not Found", std::string(MAX_HEADER_BYTES + 5000, 'd')));

    // The third argument caps the body: exactly 1000 bytes pass, 1001 bytes fail, and the flood
    // fails with the same message.
    auto fitting = http_get(loopback(server), "/exact", 1000);
    ASSERT_TRUE(fitting) << fitting.error();
    EXPECT_EQ(fitting->size(), 1000u);
    for (const char* path : {"/one-more", "/flood"}) {
        auto too_large = http_get(loopback(server), path, 1000);
        ASSERT_FALSE(too_large) << path;
        EXPECT_EQ(too_large.error(), "response body larger than 1000 bytes") << path;
    }
    // The status is judged before the body is measured, so a 404 with a body far above the 10-byte
    // cap still reads as non-200.
    auto refused = http_get(loopback(server), "/flood-404", 10);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "server returned non-200 for /flood-404");
}

TEST(UpdaterHttp, HeadersThatNeverEndSaySo)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/endless", test::http_raw("HTTP/1.0 200 OK\r\nX-Pad: " + std::string(MAX_HEADER_BYTES + 5000, 'h')));
    // The message names 65536 under both a 10-byte and the largest body cap, so the header limit
    // does not follow the body cap.
    for (u64 cap : {u64{10}, MAX_DOCUMENT_BYTES}) {
        auto result = http_get(loopback(server), "/endless", cap);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "no end of headers within 65536 bytes") << cap;
    }
}

TEST(UpdaterHttp, PathsThatWouldBendTheRequestLineAreNeverSent)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    // Rejected paths: a space, CR LF, no leading slash, empty, an embedded NUL and bytes above
    // ASCII.
    const std::string paths[] = {"/a b", "/a\r\nX-Evil: 1", "manifest.json", "", std::string("/a\0b", 4), "/caf\xC3\xA9"};
    for (const std::string& path : paths) {
        auto result = http_get(loopback(server), path);
        ASSERT_FALSE(result) << path;
        // The error mentions the request path and stays on one line even for the CR LF path, and
        // the server sees no request at all.
        EXPECT_NE(result.error().find("request path"), std::string::npos) << result.error();
        EXPECT_EQ(result.error().find('\n'), std::string::npos) << "the message stays on one line";
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(UpdaterHttp, TextBodiesAreDecodedLossily)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    // 0xFF cannot start any UTF-8 sequence, so it becomes U+FFFD (EF BF BD) and the A after it is
    // kept.
    server.serve("/changelog.rss", test::http_ok("\xFF\x41"));
    auto text = http_get_text(loopback(server), "/changelog.rss");
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "\xEF\xBF\xBD" "A");

    // A non-200 error passes through http_get_text unchanged.
    server.serve("/missing", test::http_status("HTTP/1.0 404 Not Found"));
    auto missing = http_get_text(loopback(server), "/missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "server returned non-200 for /missing");
}

TEST(UpdaterHttp, LossyDecodeReplacesEachBrokenSequence)
{
    const std::string R = "\xEF\xBF\xBD";
    // A start byte whose next byte is out of range is replaced on its own, and each following byte
    // too, so the surrogate and the value above U+10FFFF give one replacement per byte, while a
    // valid start cut short by the end or by ASCII gives a single one.
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", "plain ascii"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xC0\xAF", R + R},                    // overlong slash
        {"\xE2\x82", R},                        // cut short at the end
        {"\xE2\x82" "A", R + "A"},              // cut short before ASCII
        {"\xED\xA0\x80", R + R + R},            // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},    // above U+10FFFF
        {"\x80", R},                            // a lone continuation byte
        {"\xF0\x9F\x98", R},                    // three of four bytes
    };
    for (const auto& [input, expected] : cases) {
        std::vector<u8> bytes(input.begin(), input.end());
        EXPECT_EQ(decode_utf8_lossy(bytes), expected) << escape_text(input);
    }
}

TEST(UpdaterHttp, VersionParsing)
{
    struct Case {
        const char* text;
        std::optional<Version> version;
    };
    // Versions are three dot-separated unsigned 32-bit numbers, each with at most one leading +;
    // anything after a third dot is ignored, but text right after the third number such as "-beta"
    // is not, and empty parts, spaces, a minus sign and 4294967296 all fail.
    const Case cases[] = {
        {"0.5.565", Version{0, 5, 565}},
        {"+1.2.3", Version{1, 2, 3}},
        {"1.+2.+3", Version{1, 2, 3}},
        {"1.2.3.4", Version{1, 2, 3}},
        {"1.2.3.x", Version{1, 2, 3}},
        {"4294967295.0.0", Version{4294967295u, 0, 0}},
        {"1.2", std::nullopt},
        {"1..3", std::nullopt},
        {"4294967296.0.0", std::nullopt},
        {"1.2.3-beta", std::nullopt},
        {"-1.2.3", std::nullopt},
        {"1.2. 3", std::nullopt},
        {"+.1.2", std::nullopt},
        {"++1.2.3", std::nullopt},
        {"", std::nullopt},
        {"1.2.", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_version(c.text), c.version) << c.text;
}

TEST(UpdaterHttp, VersionsCompareNumberByNumber)
{
    // Comparison goes number by number from the first, as integers, so 9 is below 10, and a
    // leading + does not change the value.
    EXPECT_LT(*parse_version("0.5.9"), *parse_version("0.5.10"));
    EXPECT_LT(*parse_version("0.5.565"), *parse_version("0.6.0"));
    EXPECT_LT(*parse_version("0.99.99"), *parse_version("1.0.0"));
    EXPECT_EQ(*parse_version("0.5.565"), *parse_version("+0.5.565"));
}

} // namespace
} // namespace morva
