// Saturating float-to-integer conversions.
#include "model/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace morva {
namespace {

TEST(Numeric, SaturatingCastHandlesNanInfinityAndRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(saturating_cast<std::int32_t>(nan), 0);
    EXPECT_EQ(saturating_cast<std::int32_t>(inf), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_cast<std::int32_t>(-inf), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturating_cast<std::int32_t>(3e9f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_cast<std::int32_t>(-2.9f), -2);
    EXPECT_EQ(saturating_cast<std::uint8_t>(-5.0f), 0);
    EXPECT_EQ(saturating_cast<std::uint8_t>(255.9f), 255);
    EXPECT_EQ(saturating_cast<std::uint8_t>(256.0f), 255);
    EXPECT_EQ(saturating_cast<std::uint32_t>(4294967296.0), 4294967295u);
    EXPECT_EQ(saturating_cast<std::int64_t>(1e30f), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturating_floor<std::int64_t>(-0.5f), -1);
    EXPECT_EQ(saturating_round<std::int32_t>(2.5f), 3);
    EXPECT_EQ(saturating_round<std::int32_t>(-2.5f), -3);
}

} // namespace
} // namespace morva
