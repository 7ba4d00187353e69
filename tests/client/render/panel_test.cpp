// Presentation: the picture reaches the panel turned by 180 degrees, straight on
// a 640x480 panel and through the offset tables on any other.
#include "client/render/panel.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <unistd.h>

namespace morva {
namespace {

// memcpy reads a word at any byte offset without an aligned cast.
std::uint32_t word_at(const std::uint8_t* bytes, std::size_t byte_offset)
{
    std::uint32_t word;
    std::memcpy(&word, bytes + byte_offset, 4);
    return word;
}

// A back buffer in which every pixel differs from its neighbours.
void fill_pattern(Framebuffer& framebuffer)
{
    for (std::uint32_t i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) {
        // The multiplier is odd, so the product modulo 2³² differs for every index and any
        // misplaced pixel changes the result.
        std::uint32_t word = i * 2654435761u;
        std::memcpy(&framebuffer.back[std::size_t{i} * 4], &word, 4);
    }
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FramebufferFile : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, removed with all its contents afterwards.
    void SetUp() override { folder = test::make_temp_dir("morva_fb_"); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(FramebufferFile, FileStandInIsSizedAndReceivesTheTurnedPicture)
{
    auto path = folder / "panel.raw";
    // The file starts five bytes long, so open_panel must grow it to a full back buffer.
    std::ofstream(path, std::ios::binary) << "short";
    auto opened = open_panel(path.string());
    ASSERT_TRUE(opened) << opened.error();
    Panel& device = *opened;
    EXPECT_EQ(std::filesystem::file_size(path), BACK_BUFFER_BYTES);
    EXPECT_EQ(device.physical_width, 640u);
    EXPECT_EQ(device.physical_height, 480u);
    EXPECT_EQ(device.mapping_length, BACK_BUFFER_BYTES);
    // Empty offset tables on a 640×480 panel mean present_frame copies straight, without
    // resampling.
    EXPECT_TRUE(device.column_offsets.empty());
    EXPECT_TRUE(device.row_offsets.empty());
    Framebuffer framebuffer;
    EXPECT_EQ(framebuffer.back.size(), BACK_BUFFER_BYTES);

    fill_pattern(framebuffer);
    present_frame(framebuffer, device);
    // The panel is read back from the file after present_frame has written the picture.
    std::string panel = read_bytes(path);
    ASSERT_EQ(panel.size(), BACK_BUFFER_BYTES);
    const auto* panel_bytes = reinterpret_cast<const std::uint8_t*>(panel.data());

    // Panel (0, 0) shows back (639, 479) and panel (639, 479) shows back (0, 0).
    EXPECT_EQ(word_at(panel_bytes, 0), word_at(framebuffer.back.data(), BACK_BUFFER_BYTES - 4));
    EXPECT_EQ(word_at(panel_bytes, BACK_BUFFER_BYTES - 4), word_at(framebuffer.back.data(), 0));

    // Turned back, the file is the back buffer.
    std::vector<std::uint8_t> unturned(BACK_BUFFER_BYTES);
    // On a 640×480 picture a 180-degree turn is the whole buffer's word order reversed, so word i
    // of the panel goes back to word words − 1 − i.
    std::size_t words = BACK_BUFFER_BYTES / 4;
    for (std::size_t i = 0; i < words; ++i)
        std::memcpy(&unturned[(words - 1 - i) * 4], panel_bytes + i * 4, 4);
    EXPECT_TRUE(unturned == framebuffer.back);
    // The unturned picture is saved as a PNG for inspection.
    test::write_bgra_png_opaque(test::output_path("framebuffer_present_unturned.png"), unturned.data(), 640, 480);
}

TEST_F(FramebufferFile, OpenFailuresNameTheirCause)
{
    auto missing = open_panel((folder / "no_such_panel").string());
    ASSERT_FALSE(missing);
    // rfind with position 0 finds the text only at the start, so this checks the message begins
    // with the prefix.
    EXPECT_EQ(missing.error().rfind("failed to open framebuffer: ", 0), 0u) << missing.error();

    // A character device that cannot be mapped, as on a machine without a panel.
    auto unmappable = open_panel("/dev/null");
    ASSERT_FALSE(unmappable);
    EXPECT_EQ(unmappable.error().rfind("mmap of framebuffer failed", 0), 0u) << unmappable.error();
}

struct TableCase {
    std::uint32_t width;
    std::uint32_t height;
};

TEST(FramebufferTables, OffsetTablesTurnAndResample)
{
    const TableCase cases[] = {{320, 240}, {720, 720}, {640, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Column x maps to back column 639 − x·640/width at 4 bytes a pixel; row y to back row 479
        // − y·480/height at 2560 bytes a row.
        auto columns = build_column_offsets(c.width);
        auto rows = build_row_offsets(c.height);
        ASSERT_EQ(columns.size(), c.width);
        ASSERT_EQ(rows.size(), c.height);
        for (std::uint32_t x = 0; x < c.width; ++x)
            ASSERT_EQ(columns[x], 4 * (639 - x * 640 / c.width)) << x;
        for (std::uint32_t y = 0; y < c.height; ++y)
            ASSERT_EQ(rows[y], 2560 * (479 - y * 480 / c.height)) << y;
    }

    auto half_columns = build_column_offsets(320);
    auto half_rows = build_row_offsets(240);
    EXPECT_EQ(half_columns[0], 4u * 639);
    // At width 320, column 1 maps to 639 − 1·640/320 = 637.
    EXPECT_EQ(half_columns[1], 4u * 637);
    EXPECT_EQ(half_rows[1], 2560u * 477);

    auto square_columns = build_column_offsets(720);
    auto square_rows = build_row_offsets(720);
    // At 720, column 0 gives 4 · 639 = 2556 and column 719 gives 719·640/720 = 639 (truncated),
    // offset 0.
    EXPECT_EQ(square_columns[0], 2556u);
    EXPECT_EQ(square_columns[719], 0u);
    EXPECT_EQ(square_rows[0], 2560u * 479);
    EXPECT_EQ(square_rows[719], 0u);

    auto wide_columns = build_column_offsets(640);
    // At width 640 the mapping is one to one, only reversed.
    for (std::uint32_t x = 0; x < 640; ++x)
        ASSERT_EQ(wide_columns[x], 4 * (639 - x));
}

// A framebuffer and a panel of the given size over plain memory.
struct MemoryPanel {
    Framebuffer framebuffer;
    Panel device;
    // device.mapping points into panel's storage, so panel must stay alive and unresized while
    // device is used.
    std::vector<std::uint8_t> panel;
};

MemoryPanel make_memory_panel(std::uint32_t width, std::uint32_t height)
{
    MemoryPanel memory;
    // The filler 0xEE marks every pixel before presenting, so pixels present_frame leaves
    // unwritten keep a known value.
    memory.panel.assign(std::size_t{width} * height * 4, 0xEE);
    memory.device.physical_width = width;
    memory.device.physical_height = height;
    memory.device.mapping = memory.panel.data();
    // mapping_length is 32-bit; the largest case, 1023×767×4 bytes, fits.
    memory.device.mapping_length = static_cast<std::uint32_t>(memory.panel.size());
    memory.device.column_offsets = build_column_offsets(width);
    memory.device.row_offsets = build_row_offsets(height);
    fill_pattern(memory.framebuffer);
    return memory;
}

TEST(FramebufferScaled, EveryPanelPixelShowsItsTurnedNearestBackPixel)
{
    // Half size, upscaled, one side equal, and odd sizes whose rows end in a
    // partial group of four.
    const TableCase cases[] = {{320, 240}, {720, 720}, {640, 400}, {1023, 767}, {250, 190}, {7, 5}, {322, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        MemoryPanel memory = make_memory_panel(c.width, c.height);
        present_frame(memory.framebuffer, memory.device);
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x) {
                // Truncating division picks the nearest-left source: at width 7, column 3 gives
                // 3·640/7 = 274, back column 365.
                std::uint32_t back_x = 639 - x * 640 / c.width;
                std::uint32_t back_y = 479 - y * 480 / c.height;
                std::uint32_t expected = word_at(memory.framebuffer.back.data(), (std::size_t{back_y} * 640 + back_x) * 4);
                ASSERT_EQ(word_at(memory.panel.data(), (std::size_t{y} * c.width + x) * 4), expected)
                    << x << "," << y;
            }
        }
    }
}

TEST(FramebufferScaledDeathTest, ATableOutsideTheBackBufferStopsTheProgram)
{
    // The threadsafe style runs the dying child in a fresh run of the test binary, so the chdir
    // below happens only in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying child appends to crash.log in its working directory: keep that
    // out of the build tree.
    auto folder = test::make_temp_dir("morva_fb_death_");
    MemoryPanel memory = make_memory_panel(320, 240);
    // 2560 is 4 · 640, one pixel past the last column's start at 2556, so the offset falls outside
    // a back-buffer row.
    memory.device.column_offsets[5] = 2560;
    EXPECT_DEATH(
        {
            if (::chdir(folder.c_str()) == 0)
                present_frame(memory.framebuffer, memory.device);
        },
        "column offset outside the back buffer");
    // Restoring the column first leaves the short row table as the only fault the second death
    // must report.
    memory.device.column_offsets[5] = 0;
    // The row table now holds 239 entries for a panel 240 rows tall.
    memory.device.row_offsets.pop_back();
    EXPECT_DEATH(
        {
            if (::chdir(folder.c_str()) == 0)
                present_frame(memory.framebuffer, memory.device);
        },
        "offset tables do not match");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace morva
