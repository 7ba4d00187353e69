// Listening on a fixed port is for tests that CTest runs under the fixed ports' lock.
#include "tests/support/loopback.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace morva::test {
namespace {

TEST(LoopbackListener, AFixedPortOutsideAFixedPortSuiteFailsTheTest)
{
    const u16 port = unused_loopback_port();
    EXPECT_NONFATAL_FAILURE(listen_on("127.0.0.1", port), "\"FixedPort\" in its suite name");
}

TEST(LoopbackListenerOnFixedPort, AFixedPortInsideAFixedPortSuiteListens)
{
    EXPECT_TRUE(listen_on("127.0.0.1", unused_loopback_port()).fd.valid());
}

TEST(LoopbackListener, AnEphemeralPortNeedsNoLock)
{
    EXPECT_TRUE(listen_on("127.0.0.1", 0).fd.valid());
}

} // namespace
} // namespace morva::test
