// The tests' PNG helpers round-trip pixels and swap B and R as the back buffer needs.
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {

TEST(PngIo, BgraWrittenReadsBackAsRgba)
{
    const std::uint8_t bgra[] = {1, 2, 3, 4, 10, 20, 30, 255, 0, 0, 255, 128};
    auto path = output_path("png_io_roundtrip.png");
    ASSERT_TRUE(write_bgra_png(path, bgra, 3, 1));
    auto image = read_png_rgba(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 1u);
    std::vector<std::uint8_t> expected = {3, 2, 1, 4, 30, 20, 10, 255, 255, 0, 0, 128};
    EXPECT_EQ(image->rgba, expected);
}

TEST(PngIo, EncodedBytesStartWithTheSignature)
{
    const std::uint8_t rgba[] = {9, 8, 7, 6};
    auto bytes = encode_rgba_png(rgba, 1, 1);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[2], 'N');
    EXPECT_EQ(bytes[3], 'G');
}

} // namespace
} // namespace morva::test
