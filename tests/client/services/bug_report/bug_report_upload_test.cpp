// The bug report's HTTP exchange against a one-shot server on loopback:
// the request as sent, the status line that counts as delivered, and the ways
// an upload ends without hanging.
#include "client/platform/unique_fd.h"
#include "client/services/bug_report/bug_report.h"
#include "tests/client/services/bug_report/bug_report_test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

namespace morva {
namespace {

using namespace std::chrono_literals;

// A full 640x480 report whose payload bytes run 0..250 over and over, category bit 1 set; only the
// record's server address varies between tests.
BugReport sample_report(std::string server_address)
{
    BugReport report;
    report.payload.resize(640 * 480 * 4);
    for (std::size_t i = 0; i < report.payload.size(); ++i)
        report.payload[i] = static_cast<u8>(i % 251);
    report.width = 640;
    report.height = 480;
    report.category_bits = 0b000010;
    report.record.screen_name = "Hub";
    report.record.player_name = "player";
    report.record.server_address = std::move(server_address);
    report.record.context.player_tile = TilePosition{12, 34};
    return report;
}

TEST(BugReportUpload, PostsTheBodyToReportAndADeliveredReplyCounts)
{
    test::OneShotHttpServer server("HTTP/1.0 200 OK\r\n\r\n");
    ASSERT_NE(server.port(), 0);
    const BugReport report = sample_report("127.0.0.1:9876");

    // The port is given explicitly, here the server's ephemeral one; the host comes from the
    // record's address.
    EXPECT_TRUE(upload_bug_report_to_port(report, server.port()));

    // The expected request is an HTTP/1.0 POST head with the encoded body's length, then that body
    // byte for byte.
    const std::vector<u8> body = encode_bug_report_body(report);
    const std::string head = "POST /report HTTP/1.0\r\nContent-Length: " + std::to_string(body.size())
                             + "\r\nContent-Type: application/octet-stream\r\n\r\n";
    const std::string request = server.request();
    ASSERT_EQ(request.size(), head.size() + body.size());
    EXPECT_EQ(request.substr(0, head.size()), head);
    EXPECT_TRUE(request.substr(head.size()) == std::string(body.begin(), body.end()));
}

TEST(BugReportUploadOnFixedPort, GoesToTheBugReportPortOnTheConfiguredGameServersHost)
{
    // The LAN development server's loopback address, where nothing else of the
    // tests listens on the bug-report port.
    test::OneShotHttpServer server("HTTP/1.1 200 OK\r\n\r\n", "127.0.0.2", static_cast<u16>(UPDATE_PORT));
    if (server.port() == 0)
        GTEST_SKIP() << "127.0.0.2:" << UPDATE_PORT << " is taken";
    // Without a port argument the upload reaches UPDATE_PORT on the host of the record's server
    // address.
    EXPECT_TRUE(upload_bug_report(sample_report("127.0.0.2:9876")));
    EXPECT_TRUE(server.request().starts_with("POST /report HTTP/1.0\r\n"));
}

TEST(BugReportUpload, OnlyAStatus200CountsAsDelivered)
{
    struct Case {
        const char* reply;
        bool delivered;
    };
    // Only the two complete 200 status lines count; a reply cut before its three-digit status, a
    // 404, a 500 or another protocol name does not.
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n", false},
        {"HTTP/1.0 404 Not Found\r\n\r\n", false},
        {"HTTP/1.0 20", false}, // cut short before the status is whole
        {"SPDY 200 OK\r\n", false},
    };
    for (const Case& c : cases) {
        // A new server for each case, since each one accepts a single connection.
        test::OneShotHttpServer server(c.reply);
        ASSERT_NE(server.port(), 0);
        EXPECT_EQ(upload_bug_report_to_port(sample_report("127.0.0.1"), server.port()), c.delivered) << c.reply;
    }
}

TEST(BugReportUpload, AnUnansweredPostEndsAtTheReadTimeOut)
{
    // An empty reply means the server sends nothing and holds the connection; the 200 ms read
    // limit ends the upload as not delivered, well before the server's own five-second wait.
    test::OneShotHttpServer server("");
    ASSERT_NE(server.port(), 0);
    UploadTimeouts timeouts;
    timeouts.read = 200ms;
    EXPECT_FALSE(upload_bug_report_to_port(sample_report("127.0.0.1:9876"), server.port(), timeouts));
}

TEST(BugReportUpload, ARefusedConnectionOrAHostNameIsNotDelivered)
{
    // A port that was free a moment ago: nothing listens there.
    u16 free_port = 0;
    {
        // Binding to port 0 yields an ephemeral port; the socket closes at the end of the block,
        // leaving the port with no listener.
        UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
        ASSERT_EQ(::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
        free_port = ntohs(address.sin_port);
    }
    // A refused connection, a host name and an empty address all return false.
    EXPECT_FALSE(upload_bug_report_to_port(sample_report("127.0.0.1:9876"), free_port));
    EXPECT_FALSE(upload_bug_report_to_port(sample_report("localhost:9876"), free_port));
    EXPECT_FALSE(upload_bug_report_to_port(sample_report(""), free_port));
}

} // namespace
} // namespace morva
