// Pre-flight ping: literal addresses only, Online with the connect time against
// a loopback listener, Offline with one log line for a closed port, a host
// name or a server that never answers, and the record filled by its thread.
#include "client/net/tcp_socket.h"
#include "client/services/preflight/preflight.h"
#include "tests/support/loopback.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <thread>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;

// Answers each now() with the next of its readings; sleeping is not expected.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(std::vector<Nanoseconds> readings) : m_readings(std::move(readings)) {}
    Nanoseconds now() override
    {
        Nanoseconds reading = m_readings.at(std::min(m_next, m_readings.size() - 1));
        ++m_next;
        return reading;
    }
    void sleep_for(Nanoseconds) override { ADD_FAILURE() << "the ping never sleeps"; }
    std::size_t reads() const { return m_next; }

private:
    std::vector<Nanoseconds> m_readings;
    std::size_t m_next = 0;
};

struct Outcome {
    PreflightResult result;
    std::string log;
};

Outcome ping(std::string_view address, Clock& clock, std::chrono::milliseconds limit = PREFLIGHT_CONNECT_LIMIT)
{
    testing::internal::CaptureStderr();
    PreflightResult result = preflight_ping(address, clock, limit);
    return {result, testing::internal::GetCapturedStderr()};
}

TEST(PreflightPing, ReadsOnlyLiteralSocketAddresses)
{
    struct Case {
        std::string_view text;
        int family; // 0: refused
        std::uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1:9876", AF_INET, 9876},
        {"127.0.0.2:1", AF_INET, 1},
        {"[::1]:9876", AF_INET6, 9876},
        {"127.0.0.1:65535", AF_INET, 65535},
        {"localhost:9876", 0, 0},
        {"game.example:9876", 0, 0},
        {"127.0.0.1", 0, 0},
        {"127.0.0.1:", 0, 0},
        {"127.0.0.1:65536", 0, 0},
        {"127.0.0.1:+80", 0, 0},
        {"127.0.0.1: 80", 0, 0},
        {"127.1:9876", 0, 0},
        {"::1:9876", 0, 0},
        {"[::1]", 0, 0},
        {"[::1]9876", 0, 0},
        {":9876", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        auto parsed = parse_socket_address(c.text);
        if (c.family == 0) {
            ASSERT_FALSE(parsed) << c.text;
            EXPECT_EQ(parsed.error(), "invalid socket address syntax") << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        ASSERT_EQ(parsed->storage.ss_family, c.family) << c.text;
        std::uint16_t port = c.family == AF_INET
                                 ? reinterpret_cast<const sockaddr_in&>(parsed->storage).sin_port
                                 : reinterpret_cast<const sockaddr_in6&>(parsed->storage).sin6_port;
        EXPECT_EQ(ntohs(port), c.port) << c.text;
        EXPECT_EQ(parsed->length, c.family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6)) << c.text;
    }
}

TEST(PreflightPing, ALoopbackListenerIsOnlineWithItsConnectTime)
{
    auto listener = test::listen_loopback();
    MonotonicClock clock;
    Outcome outcome = ping(listener.address(), clock);
    const auto* online = std::get_if<PreflightOnline>(&outcome.result);
    ASSERT_NE(online, nullptr) << outcome.log;
    EXPECT_LT(online->milliseconds, 5000u);
    EXPECT_EQ(outcome.log, "");

    // The connection was made and then closed without a byte sent.
    UniqueFd accepted = test::accept_within(listener.fd.get(), 2000);
    ASSERT_TRUE(accepted.valid());
    char byte = 0;
    EXPECT_EQ(::recv(accepted.get(), &byte, 1, 0), 0);
}

TEST(PreflightPing, TheConnectTimeIsTruncatedToWholeMilliseconds)
{
    auto listener = test::listen_loopback();
    // From the start of the ping to the established connection: 12.345999999 s.
    SteppingClock clock({100ms, 100ms + 12'345'999'999ns});
    Outcome outcome = ping(listener.address(), clock);
    const auto* online = std::get_if<PreflightOnline>(&outcome.result);
    ASSERT_NE(online, nullptr) << outcome.log;
    // The record keeps the whole figure; only the splash caps what it shows.
    EXPECT_EQ(online->milliseconds, 12345u);
    EXPECT_EQ(clock.reads(), 2u);

    EXPECT_EQ(whole_milliseconds(0ns), 0u);
    EXPECT_EQ(whole_milliseconds(999'999ns), 0u);
    EXPECT_EQ(whole_milliseconds(1'000'000ns), 1u);
    EXPECT_EQ(whole_milliseconds(-5ms), 0u);
}

TEST(PreflightPing, AClosedPortIsOfflineWithTheSystemError)
{
    MonotonicClock clock;
    std::string address = "127.0.0.1:" + std::to_string(test::unused_loopback_port());
    Outcome outcome = ping(address, clock);
    EXPECT_TRUE(std::holds_alternative<PreflightOffline>(outcome.result));
    EXPECT_EQ(outcome.log, "[preflight] server ping failed: " + std::string(std::strerror(ECONNREFUSED)) + "\n");
}

TEST(PreflightPing, AHostNameIsOfflineAtOnceWithoutALookup)
{
    // The clock is read once, at the start: no connection is timed.
    SteppingClock clock({0ns});
    Outcome outcome = ping("localhost:9876", clock);
    EXPECT_TRUE(std::holds_alternative<PreflightOffline>(outcome.result));
    EXPECT_EQ(outcome.log, "[preflight] bad server addr localhost:9876: invalid socket address syntax\n");
    EXPECT_EQ(clock.reads(), 1u);
}

TEST(PreflightPing, AServerThatNeverAnswersIsOfflineAtTheConnectLimit)
{
    // A listener that never accepts, with its queue filled: later connection
    // requests are dropped and a connect can only end by its limit.
    auto listener = test::listen_loopback(0);
    std::vector<UniqueFd> fillers;
    MonotonicClock clock;
    bool timed_out = false;
    for (int i = 0; i < 8 && !timed_out; ++i) {
        Outcome outcome = ping(listener.address(), clock, 50ms);
        if (std::holds_alternative<PreflightOnline>(outcome.result)) {
            // Keep the queue slot taken by a second connection of our own.
            auto filler = connect_tcp(listener.address(), 50ms);
            if (filler)
                fillers.push_back(std::move(*filler));
            continue;
        }
        EXPECT_TRUE(std::holds_alternative<PreflightOffline>(outcome.result));
        timed_out = outcome.log == "[preflight] server ping failed: " + std::string(std::strerror(ETIMEDOUT)) + "\n";
    }
    EXPECT_TRUE(timed_out) << "no ping reached its connect limit";
}

TEST(PreflightPing, TheThreadFillsTheSharedRecord)
{
    auto listener = test::listen_loopback();
    SharedRecord<PreflightResult> record;
    ASSERT_TRUE(std::holds_alternative<PreflightPending>(record.read()));
    ASSERT_TRUE(spawn_preflight_thread(listener.address(), record));
    PreflightResult seen = PreflightPending{};
    for (int i = 0; i < 500 && std::holds_alternative<PreflightPending>(seen); ++i) {
        std::this_thread::sleep_for(10ms);
        seen = record.read();
    }
    EXPECT_TRUE(std::holds_alternative<PreflightOnline>(seen));

    SharedRecord<PreflightResult> offline;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(spawn_preflight_thread("not an address", offline));
    PreflightResult refused = PreflightPending{};
    for (int i = 0; i < 500 && std::holds_alternative<PreflightPending>(refused); ++i) {
        std::this_thread::sleep_for(10ms);
        refused = offline.read();
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::holds_alternative<PreflightOffline>(refused));
    EXPECT_NE(log.find("[preflight] bad server addr not an address: invalid socket address syntax\n"),
              std::string::npos)
        << log;
}

} // namespace
} // namespace morva
