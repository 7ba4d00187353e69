// Start-up's choices of asset root and panel, the blank title picture, and the
// executable path used to restart after an update.
#include "client/core/service_records.h"
#include "client/shell/shutdown.h"
#include "client/shell/startup.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace morva {
namespace {

// choose_asset_root answers "assets" when the given folder holds an entry by that name, whether a
// plain file or a directory, and "../assets" otherwise.
TEST(Startup, AssetRootIsAssetsWhenPresentElseTheParentsAssets)
{
    // The temporary folder starts empty, so the first answer is the fallback to the parent's
    // assets.
    auto folder = test::make_temp_dir("morva_root_");
    EXPECT_EQ(choose_asset_root(folder), "../assets");
    std::ofstream(folder / "assets") << "a file counts too";
    EXPECT_EQ(choose_asset_root(folder), "assets");
    // Swapping the file for a directory of the same name must give the same answer, so only the
    // entry's existence counts, not its kind.
    std::filesystem::remove(folder / "assets");
    std::filesystem::create_directory(folder / "assets");
    EXPECT_EQ(choose_asset_root(folder), "assets");
    std::filesystem::remove_all(folder);
}

// A non-empty value becomes the path and is marked as coming from the environment; a null pointer
// and an empty string both count as unset.
TEST(Startup, FramebufferPathComesFromTheEnvironmentFirst)
{
    FramebufferChoice chosen = choose_framebuffer_path("/tmp/panel.raw");
    EXPECT_EQ(chosen.path, "/tmp/panel.raw");
    EXPECT_TRUE(chosen.from_environment);

    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        FramebufferChoice device = choose_framebuffer_path(unset);
        EXPECT_FALSE(device.from_environment);
        // The expected path depends on the host: /dev/fb0 where that device exists, /dev/null
        // otherwise.
        EXPECT_EQ(device.path, std::filesystem::exists("/dev/fb0") ? "/dev/fb0" : "/dev/null");
    }
}

// prepare_framebuffer_stand_in answers false in each case here that goes through, and true only
// when the named file's folder does not exist.
TEST(Startup, StandInFileIsCreatedOnlyForAnEnvironmentChoice)
{
    auto folder = test::make_temp_dir("morva_standin_");
    auto named = (folder / "panel.raw").string();
    // A choice that is not from the environment leaves the path alone, so no file appears.
    EXPECT_FALSE(prepare_framebuffer_stand_in({named, false}));
    EXPECT_FALSE(std::filesystem::exists(named));
    EXPECT_FALSE(prepare_framebuffer_stand_in({named, true}));
    EXPECT_TRUE(std::filesystem::is_regular_file(named));
    // An existing file is left as it is.
    std::ofstream(named) << "kept";
    EXPECT_FALSE(prepare_framebuffer_stand_in({named, true}));
    // Four bytes is the length of "kept", so the existing file was neither truncated nor
    // rewritten.
    EXPECT_EQ(std::filesystem::file_size(named), 4u);
    EXPECT_TRUE(prepare_framebuffer_stand_in({(folder / "missing" / "panel.raw").string(), true}));
    std::filesystem::remove_all(folder);
}

TEST(Startup, BlankTitleImageIsABlackScreen)
{
    Sprite title = blank_title_image();
    EXPECT_EQ(title.width, 640u);
    EXPECT_EQ(title.height, 480u);
    // 640 × 480 pixels at four bytes each gives 1,228,800 bytes; ASSERT stops the test here so the
    // scan below never runs over a buffer of the wrong size.
    ASSERT_EQ(title.pixels.size(), 1'228'800u);
    EXPECT_TRUE(std::all_of(title.pixels.begin(), title.pixels.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(Shutdown, ExecutablePathLosesTheDeletedMarkOfAReplacedFile)
{
    // Only a trailing " (deleted)" after a real path is cut; a target that is nothing but the mark
    // comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/mnt/SDCARD/App/morva/morva (deleted)", "/mnt/SDCARD/App/morva/morva"},
        {"/usr/bin/morva", "/usr/bin/morva"},
        {" (deleted)", " (deleted)"},
    };
    for (const auto& [target, expected] : cases)
        EXPECT_EQ(without_deleted_mark(target), expected);
    // The test process's own path must resolve and must exist on disk.
    auto running = running_executable_path();
    ASSERT_TRUE(running);
    EXPECT_TRUE(std::filesystem::exists(*running));
}

TEST(ServiceRecords, ServiceWritesAreSeenThroughTheShellsHandle)
{
    ServiceRecords records;
    // Fresh records start with an unknown update check, a pending preflight and no install.
    EXPECT_EQ(records.update_check.read().state, UpdateCheck::NotYetKnown);
    EXPECT_TRUE(std::holds_alternative<PreflightPending>(records.preflight.read()));
    EXPECT_FALSE(records.install.has_value());

    // These copies share their record with the members of records, so writes made through them on
    // another thread are seen when reading through records.
    SharedRecord<PreflightResult> service_side = records.preflight;
    SharedRecord<UpdateCheck> update_side = records.update_check;
    std::thread service([&] {
        service_side.write(PreflightOnline{42});
        update_side.update([](UpdateCheck& check) {
            check.state = UpdateCheck::UpdateRequired;
            check.offered_version = "0.5.600";
        });
    });
    // Joining before the reads makes sure both of the service's writes have finished, so the
    // checks below see settled values.
    service.join();
    PreflightResult seen = records.preflight.read();
    ASSERT_TRUE(std::holds_alternative<PreflightOnline>(seen));
    EXPECT_EQ(std::get<PreflightOnline>(seen).milliseconds, 42u);
    EXPECT_EQ(records.update_check.read().offered_version, "0.5.600");
}

} // namespace
} // namespace morva
