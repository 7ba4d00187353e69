/*
 * Checks how DungeonAssets are loaded from a RunFixture's asset root: the progress reports the
 * load emits, the fallback to tileset _01 when a numbered tileset image is absent, which images
 * may be missing and which stop the load, and how portal frames and creature sheets are found and
 * split. Each test builds a fresh fixture, may write or remove files under its root, and calls
 * load, with a tileset index where one matters. It then checks the returned assets and the stderr
 * log captured around that call. tileset_number is also checked on its own.
 */
#include "client/dungeon/dungeon_assets.h"

#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace morva {
namespace {

using test::RunFixture;

TEST(DungeonAssets, ReportsTheFixedProgressSequence)
{
    RunFixture fixture;
    const DungeonAssets assets = fixture.load();
    const auto& loads = fixture.progress.loads;

    // The first three reports are fixed. Then comes one creature report for every third id from 3
    // to 117, 39 reports, each at 0.12 plus that id's share of 0.85: id 3 gives 0.12 + 3 × 0.85 /
    // 119 ≈ 0.1414. A last report at 0.98 follows, 43 reports in all.
    std::vector<std::pair<std::string, double>> expected{
        {"Reading tileset from SD card", 0.0}, {"Reading tileset from SD card", 0.06}, {"Reading sprites from SD card", 0.12}};
    for (u32 id = 3; id <= 117; id += 3)
        expected.emplace_back("Loading creatures " + std::to_string(id) + "/119", 0.12 + id * 0.85 / 119.0);
    expected.emplace_back("Loading creatures 119/119", 0.98);

    // The sizes are asserted first so the indexed loop below cannot read past either vector.
    ASSERT_EQ(loads.size(), expected.size());
    for (std::size_t i = 0; i < loads.size(); ++i) {
        EXPECT_EQ(loads[i].first, expected[i].first) << i;
        EXPECT_NEAR(loads[i].second, expected[i].second, 1e-6) << i;
    }
    // Index 3 is the first creature report, the one for id 3.
    EXPECT_NEAR(loads[3].second, 0.12 + 3 * 0.85 / 119.0, 1e-6);
}

TEST(DungeonAssets, AMissingTilesetUsesTilesetOnesImageWithItsOwnDescription)
{
    RunFixture fixture;
    fixture.write_text("tilesets/dungeons/super_retro_crawler_dungeon_07_config.json",
                       R"({"void": [3, 2], "torch_flicker": [0, 0], "torch_flicker_rotation": 10})");
    testing::internal::CaptureStderr();
    // Index 6 names tileset 07, whose image is absent. The pixels therefore come from _01, which
    // is 96 px wide, while the void tile and the torch flicker come from the 07 config written
    // above.
    const DungeonAssets assets = fixture.load(6);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(assets.tileset.width, 96u);
    EXPECT_EQ(assets.tileset_config.void_tile, (TilePos{3, 2}));
    EXPECT_EQ(assets.torch_flicker.size(), 8u);
    EXPECT_NE(log.find("[client] tileset not found: " + fixture.root.string() +
                       "/tilesets/dungeons/super_retro_crawler_dungeon_07.png, falling back to _01"),
              std::string::npos);
    EXPECT_NE(log.find("[client] tileset_07 96px wide loaded"), std::string::npos);
    EXPECT_NE(log.find("[client] tileset_07 config loaded"), std::string::npos);
}

TEST(DungeonAssets, OptionalImagesMayAllBeMissing)
{
    RunFixture fixture;
    testing::internal::CaptureStderr();
    const DungeonAssets assets = fixture.load();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(assets.portal_frames.empty());
    // With no portal frames on disk the frame size stays at 64.
    EXPECT_EQ(assets.portal_frame_size, 64u);
    EXPECT_TRUE(assets.monster_sheets.empty());
    EXPECT_TRUE(assets.torch_flicker.empty());
    EXPECT_TRUE(assets.chest_sheet.pixels.empty());
    EXPECT_EQ(assets.tileset_config, TilesetConfig{});
    EXPECT_NE(log.find("[client] sprite 24\u00d732 loaded (character_1)"), std::string::npos);
    EXPECT_NE(log.find("[client] portal frames: 0, idle: false"), std::string::npos);
    EXPECT_NE(log.find("[client] loaded 0 monster sheets"), std::string::npos);
    EXPECT_NE(log.find("[client] chest sheet: 0 bytes"), std::string::npos);
}

struct RequiredCase {
    const char* name;
    const char* removed;   // under the asset root
    const char* log_line;  // followed by the path and the reader's error
};

class RequiredImage : public testing::TestWithParam<RequiredCase> {};

TEST_P(RequiredImage, MissingItIsReportedInsteadOfStoppingTheProgram)
{
    const RequiredCase& c = GetParam();
    RunFixture fixture;
    // Each case deletes one of the two files whose absence sets missing_required.
    std::filesystem::remove(fixture.root / c.removed);
    testing::internal::CaptureStderr();
    const DungeonAssets assets = fixture.load(6); // tileset 07 is missing too, so 01 is the fallback
    const std::string log = testing::internal::GetCapturedStderr();

    const std::string path = fixture.root.string() + "/" + c.removed;
    ASSERT_TRUE(assets.missing_required) << c.name;
    EXPECT_EQ(*assets.missing_required, path) << c.name;
    // The reader's own error text follows the path and the colon, so only the part up to ": " is
    // matched.
    EXPECT_NE(log.find(std::string(c.log_line) + path + ": "), std::string::npos) << c.name << "\n" << log;
    // Nothing more is read for a run that cannot start.
    EXPECT_EQ(log.find("monster sheets"), std::string::npos) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RequiredImage,
    testing::Values(RequiredCase{"fallback tileset", "tilesets/dungeons/super_retro_crawler_dungeon_01.png",
                                 "[client] fallback tileset missing: "},
                    RequiredCase{"base sheet", "character_sprites/character_1/character_1_base.png",
                                 "[client] failed to load sprite: "}));

TEST(DungeonAssets, AFullSetNamesNoMissingFile)
{
    RunFixture fixture;
    testing::internal::CaptureStderr();
    const DungeonAssets assets = fixture.load();
    // The capture is still closed, which keeps the load's log out of the test output.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(assets.missing_required);
}

TEST(DungeonAssets, KeepsThePortalFramesThatExistAndSplitsCreatureSheets)
{
    RunFixture fixture;
    fixture.write_png("tilesets/portal/portal1_frame_2.png", 48, 48, 0x8040C0FF);
    fixture.write_png("tilesets/portal/portal1_frame_5.png", 40, 40, 0x8040C0FF);
    fixture.write_png("tilesets/portal/portal1_frame_idle.png", 40, 40, 0x8040C0FF);
    fixture.write_png("monster_sprites/monster_05_sheet.png", 14, 9, 0x20A020FF);
    fixture.write_png("monster_sprites/monster_dragon_119_sheet.png", 96, 128, 0x20A020FF);
    const DungeonAssets assets = fixture.load();

    // Only frames 2 and 5 exist, so two frames are kept. With sizes 48 and 40 on disk, the
    // reported frame size is 40.
    EXPECT_EQ(assets.portal_frames.size(), 2u);
    EXPECT_EQ(assets.portal_frame_size, 40u);
    EXPECT_EQ(assets.portal_idle.width, 40u);
    ASSERT_EQ(assets.monster_sheets.size(), 2u);
    // Each sheet is keyed by the number in its file name. The sizes fit three columns and four
    // rows under integer division: 14/3 = 4, 9/4 = 2 and 96/3 = 32.
    EXPECT_EQ(assets.monster_sheets.at(5).frame_width, 4u);
    EXPECT_EQ(assets.monster_sheets.at(5).frame_height, 2u);
    EXPECT_EQ(assets.monster_sheets.at(119).frame_width, 32u);
    // The pixels are in the back buffer's order: B, G, R, A.
    EXPECT_EQ(assets.monster_sheets.at(5).image.pixels[0], 0x20);
    // 0x20A020FF has blue 0x20 and green 0xA0, so the first two bytes are B, then G.
    EXPECT_EQ(assets.monster_sheets.at(5).image.pixels[1], 0xA0);
}

TEST(DungeonAssets, TilesetNumbersHaveAtLeastTwoDigits)
{
    // The index is shown one-based and padded to two digits: 0 gives 01, 9 gives 10, and 255 gives
    // 256 with no cap.
    EXPECT_EQ(tileset_number(0), "01");
    EXPECT_EQ(tileset_number(8), "09");
    EXPECT_EQ(tileset_number(9), "10");
    EXPECT_EQ(tileset_number(255), "256");
}

} // namespace
} // namespace morva
