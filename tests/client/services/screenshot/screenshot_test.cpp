// Screenshots: the file name, the colour order in the PNG, distinct files for
// two pictures in one second, and quiet failure where nothing can be written.
#include "client/services/screenshot/screenshot.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace morva {
namespace {

namespace fs = std::filesystem;

// A frame whose every pixel differs from its neighbours in all four bytes.
std::vector<std::uint8_t> patterned_frame(std::uint32_t width, std::uint32_t height)
{
    // For the 640-wide frames used here, byte 2 follows the row and byte 3 cycles 255 down to 251;
    // pixel 641, for example, gives 135, 142, 5, 254.
    std::vector<std::uint8_t> frame(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        std::size_t pixel = i / 4;
        frame[i + 0] = static_cast<std::uint8_t>(pixel * 7);
        frame[i + 1] = static_cast<std::uint8_t>(pixel * 13 + 1);
        frame[i + 2] = static_cast<std::uint8_t>(pixel / 640 * 3 + 2);
        frame[i + 3] = static_cast<std::uint8_t>(255 - pixel % 5);
    }
    return frame;
}

// Waits (briefly, bounded) for a detached writer to put its file in place.
bool wait_for_file(const fs::path& path)
{
    // At most 500 checks 10 ms apart, about five seconds.
    for (int tries = 0; tries < 500; ++tries) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Each test gets a new temporary folder, removed afterwards.
class Screenshot : public ::testing::Test {
protected:
    void SetUp() override { folder = test::make_temp_dir("morva_shots_"); }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST(ScreenshotPath, NamesTheFileAfterTheUnixSecondsAndNumbersLaterOnes)
{
    const std::string device = "/mnt/SDCARD/Saves/CurrentProfile/saves/MORVA/screenshots";
    // The name is morva_ plus the Unix seconds; a count of 2 or more adds _n before .png.
    EXPECT_EQ(screenshot_path(device, 1700000000),
              "/mnt/SDCARD/Saves/CurrentProfile/saves/MORVA/screenshots/morva_1700000000.png");
    EXPECT_EQ(screenshot_path("shots", 0), "shots/morva_0.png");
    EXPECT_EQ(screenshot_path("shots", 1700000000, 2), "shots/morva_1700000000_2.png");
    EXPECT_TRUE(screenshot_folder().ends_with("/screenshots"));
}

TEST(ScreenshotPixels, BlueGreenRedAlphaBecomesRedGreenBlueAlpha)
{
    // Each whole 4-byte pixel swaps bytes 0 and 2; the two trailing bytes, which make no whole
    // pixel, come out as zeros.
    const std::vector<std::uint8_t> bgra = {0x10, 0x20, 0x30, 0xFF, 1, 2, 3, 4, 9, 9};
    const std::vector<std::uint8_t> expected = {0x30, 0x20, 0x10, 0xFF, 3, 2, 1, 4, 0, 0};
    EXPECT_EQ(bgra_to_rgba(bgra), expected);
}

TEST_F(Screenshot, ThePngDecodesToTheBackBuffersColours)
{
    const auto frame = patterned_frame(640, 480);
    const std::string path = (folder / "shot.png").string();
    ASSERT_TRUE(write_screenshot_png({path, frame, 640, 480}));
    // No .tmp file is left beside the finished PNG.
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    auto image = test::read_png_rgba(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 640u);
    ASSERT_EQ(image->height, 480u);
    ASSERT_EQ(image->rgba.size(), frame.size());
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        // PNG red must equal frame byte 2 and blue frame byte 0; green and alpha are unchanged.
        if (image->rgba[i] != frame[i + 2] || image->rgba[i + 1] != frame[i + 1] || image->rgba[i + 2] != frame[i]
            || image->rgba[i + 3] != frame[i + 3])
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(Screenshot, TwoPicturesInOneSecondGiveTwoFiles)
{
    const auto first = patterned_frame(640, 480);
    auto second = first;
    // Only the first byte differs, so the two files can be told apart by one value.
    second[0] ^= 0xFF;
    const fs::path shots = folder / "saves" / "screenshots";

    // Both calls use the same second, so the second one gets the _2 suffix.
    std::string path1 = take_screenshot_into(shots.string(), 1700000000, first, 640, 480);
    std::string path2 = take_screenshot_into(shots.string(), 1700000000, second, 640, 480);
    EXPECT_EQ(path1, (shots / "morva_1700000000.png").string());
    EXPECT_EQ(path2, (shots / "morva_1700000000_2.png").string());
    // The paths come back before the detached writers finish, so the files are waited for.
    ASSERT_TRUE(wait_for_file(path1));
    ASSERT_TRUE(wait_for_file(path2));

    auto image1 = test::read_png_rgba(path1);
    auto image2 = test::read_png_rgba(path2);
    ASSERT_TRUE(image1 && image2);
    // PNG byte 2 is blue, taken from frame byte 0.
    EXPECT_EQ(image1->rgba[2], first[0]);
    EXPECT_EQ(image2->rgba[2], second[0]);

    // A later second starts again without a number.
    std::string path3 = take_screenshot_into(shots.string(), 1700000001, first, 640, 480);
    EXPECT_EQ(path3, (shots / "morva_1700000001.png").string());
    ASSERT_TRUE(wait_for_file(path3));
}

TEST_F(Screenshot, AFileAlreadyThereIsNotReplaced)
{
    std::ofstream(folder / "morva_42.png") << "an earlier picture";
    ScreenshotNames names;
    // An existing morva_42.png is skipped for _2; the next call for 42 goes on to _3 although _2
    // was never written, and 43 starts without a suffix.
    EXPECT_EQ(names.next_path(folder.string(), 42), (folder / "morva_42_2.png").string());
    EXPECT_EQ(names.next_path(folder.string(), 42), (folder / "morva_42_3.png").string());
    EXPECT_EQ(names.next_path(folder.string(), 43), (folder / "morva_43.png").string());
}

TEST_F(Screenshot, NothingIsSavedOrLoggedWhereNothingCanBeWritten)
{
    const auto frame = patterned_frame(640, 480);
    testing::internal::CaptureStderr();
    // The parent folder does not exist, so writing fails.
    EXPECT_FALSE(write_screenshot_png({(folder / "missing" / "shot.png").string(), frame, 640, 480}));
    // A frame shorter than its size says is not encoded at all.
    EXPECT_FALSE(write_screenshot_png({(folder / "short.png").string(), {1, 2, 3, 4}, 640, 480}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Neither failure leaves a file behind.
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
} // namespace morva
