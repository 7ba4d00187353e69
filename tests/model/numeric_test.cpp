// Saturating float-to-integer conversions.
#include "model/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace morva {
namespace {

// NaN converts to 0, and each infinity to the target type's limit. Finite values beyond the range
// clamp the same way, and values inside it truncate toward zero, so -2.9 gives -2.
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
    // The double 4294967296.0 is 2^32, one past the largest uint32, so it clamps to 4294967295.
    EXPECT_EQ(saturating_cast<std::uint32_t>(4294967296.0), 4294967295u);
    EXPECT_EQ(saturating_cast<std::int64_t>(1e30f), std::numeric_limits<std::int64_t>::max());
    // Floor takes -0.5 down to -1, and rounding sends halves away from zero: 2.5 to 3, -2.5 to -3.
    EXPECT_EQ(saturating_floor<std::int64_t>(-0.5f), -1);
    EXPECT_EQ(saturating_round<std::int32_t>(2.5f), 3);
    EXPECT_EQ(saturating_round<std::int32_t>(-2.5f), -3);
}

TEST(Numeric, ValuesJustInsideTheRangeConvert)
{
    // Near 2^31 floats step by 128, so 2147483520 is the largest float below 2^31 and converts
    // exactly. 2147483648.0f is 2^31 itself, one past the int32 maximum, so it saturates.
    EXPECT_EQ(saturating_cast<std::int32_t>(2147483520.0f), 2147483520);
    EXPECT_EQ(saturating_cast<std::int32_t>(2147483648.0f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_cast<std::int32_t>(-2147483648.0f), std::numeric_limits<std::int32_t>::min());
    // Doubles hold 2147483647 exactly, so the top value itself converts, and 2147483646.5
    // truncates to 2147483646.
    EXPECT_EQ(saturating_cast<std::int32_t>(2147483647.0), 2147483647);
    EXPECT_EQ(saturating_cast<std::int32_t>(2147483646.5), 2147483646);
    EXPECT_EQ(saturating_cast<std::uint64_t>(1.0e30), std::numeric_limits<std::uint64_t>::max());
}

TEST(Numeric, RoundingModes)
{
    struct Case {
        float value;
        std::int32_t truncated, floored, ceiled, rounded;
    };
    // Each row gives one input and its expected result under truncation, floor, ceiling and
    // rounding; 1.0e10 checks that all four saturate.
    const Case cases[] = {
        {2.5f, 2, 2, 3, 3},   {-2.5f, -2, -3, -2, -3}, {2.4f, 2, 2, 3, 2},     {-0.5f, 0, -1, 0, -1},
        {0.0f, 0, 0, 0, 0},   {-7.0f, -7, -7, -7, -7}, {1.0e10f, 2147483647, 2147483647, 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturating_cast<std::int32_t>(c.value), c.truncated) << c.value;
        EXPECT_EQ(saturating_floor<std::int32_t>(c.value), c.floored) << c.value;
        EXPECT_EQ(saturating_ceil<std::int32_t>(c.value), c.ceiled) << c.value;
        EXPECT_EQ(saturating_round<std::int32_t>(c.value), c.rounded) << c.value;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(saturating_floor<std::int32_t>(nan), 0);
    EXPECT_EQ(saturating_ceil<std::int32_t>(nan), 0);
    EXPECT_EQ(saturating_round<std::int32_t>(nan), 0);
}

} // namespace
} // namespace morva
