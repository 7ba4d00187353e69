// The asset store over tiny packs written by the tests, and its loose-file fallback.
#include "client/assets/assets_pak.h"

#include "client/assets/asset_scramble.h"
#include "tests/client/assets/pak_fixture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace morva {
namespace {

namespace fs = std::filesystem;
using test::as_text;
using test::build_pak;
using test::FixtureAsset;
using test::write_bytes;
using test::write_text;

class AssetStoreTest : public ::testing::Test {
protected:
    void SetUp() override { m_root = test::make_temp_dir("morva_assets_"); }
    void TearDown() override { fs::remove_all(m_root); }

    std::string root() const { return m_root.string(); }
    std::string under_root(const std::string& name) const { return root() + "/" + name; }

    // Opens the store and returns what it wrote to standard error.
    std::string open_store()
    {
        ::testing::internal::CaptureStderr();
        // The store is held in an optional so each test can write its pack files before opening
        // it, and so every read goes through the one opened instance.
        m_store.emplace(AssetStore::open(root()));
        return ::testing::internal::GetCapturedStderr();
    }

    std::string read_text(const std::string& path)
    {
        auto bytes = m_store->read(path);
        // The "<nothing>" marker keeps a missing asset apart from one whose bytes are an empty
        // text, so the expectations below can tell the two cases apart.
        return bytes ? as_text(*bytes) : std::string("<nothing>");
    }

    fs::path m_root;
    std::optional<AssetStore> m_store;
};

// The root is stripped only when the path starts with it as a whole folder: doubled slashes after
// it and a trailing slash on the root both still match, while "assetsextra" or a root that appears
// deeper in the path leaves the path unchanged.
TEST(AssetLookupName, StripsTheRootOnlyAsAWholeFolder)
{
    struct Case {
        const char* root;
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"assets", "assets/maps/hub.json", "maps/hub.json"},
        {"assets", "assets//maps/hub.json", "maps/hub.json"},
        {"assets", "maps/hub.json", "maps/hub.json"},
        {"assets", "assetsextra/maps/hub.json", "assetsextra/maps/hub.json"},
        {"../assets", "../assets/sfx/manifest.json", "sfx/manifest.json"},
        {"assets/", "assets/title_screen.png", "title_screen.png"},
        {"assets", "other/assets/x.png", "other/assets/x.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(asset_lookup_name(c.path, c.root), c.name) << c.root << " + " << c.path;
}

TEST(UnscrambleAsset, IsItsOwnInverseAndKeysOnTheNameLengthModulo256)
{
    // Bytes follow i * 7 truncated to eight bits, so the buffer is not uniform and a scramble that
    // changed nothing would fail the first check.
    std::vector<std::uint8_t> original(200);
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<std::uint8_t>(i * 7);
    auto bytes = original;
    unscramble_asset(bytes, "gfx/icons/icons.png");
    EXPECT_NE(bytes, original);
    unscramble_asset(bytes, "gfx/icons/icons.png");
    EXPECT_EQ(bytes, original);

    // A 300-byte name uses 300 mod 256 = 44 as its length key.
    std::vector<std::uint8_t> zeros(130, 0);
    unscramble_asset(zeros, std::string(300, 'n'));
    const auto& key = scramble_key_table();
    for (std::size_t i = 0; i < zeros.size(); ++i)
        ASSERT_EQ(zeros[i], key[i % 64] ^ 44) << "byte " << i;
}

TEST_F(AssetStoreTest, LaterPackWinsAndWithinAPackTheLaterEntryWins)
{
    write_bytes(m_root / "art.pak", build_pak({{"a.txt", "art a"}, {"dup.txt", "first"}, {"dup.txt", "second"}}));
    write_bytes(m_root / "music.pak", build_pak({{"a.txt", "music a"}, {"m.txt", "music only"}}));
    std::string log = open_store();
    // art.pak holds 3 entries and music.pak 2, but only a.txt, dup.txt and m.txt are distinct, so
    // the count is 3: it counts names, not raw entries.
    EXPECT_EQ(log, "[pak] 3 entries across 2 pak(s)\n");
    EXPECT_EQ(read_text(under_root("a.txt")), "music a");
    EXPECT_EQ(read_text(under_root("dup.txt")), "second");
    EXPECT_EQ(read_text(under_root("m.txt")), "music only");
    // The same name without the root prefix is looked up unchanged.
    EXPECT_EQ(read_text("a.txt"), "music a");
    // A doubled slash after the root still strips to "a.txt".
    EXPECT_EQ(read_text(root() + "//a.txt"), "music a");
}

TEST_F(AssetStoreTest, EmptyPackCountsButAddsNoNames)
{
    write_bytes(m_root / "art.pak", build_pak({{"x.txt", "x"}}));
    write_bytes(m_root / "sfx.pak", build_pak({}));
    // The empty pack adds nothing to the entry count but still counts as one of the 2 packs.
    EXPECT_EQ(open_store(), "[pak] 1 entries across 2 pak(s)\n");
    EXPECT_EQ(m_store->pack_count(), 2u);
    EXPECT_EQ(read_text(under_root("x.txt")), "x");
}

TEST_F(AssetStoreTest, TruncatedIndexDropsThePackSilentlyAndItsAssetsComeFromLooseFiles)
{
    auto pak = build_pak({{"maps/hub.json", "{\"packed\":true}"}, {"b.txt", "b"}});
    // The header and first entry take 8 + 2 + 13 + 16 = 39 bytes, so the first entry is complete,
    // yet the whole pack is dropped and hub.json is served from disk.
    pak.resize(8 + 2 + 13 + 16 + 3); // cut inside the second entry's name
    write_bytes(m_root / "art.pak", pak);
    write_text(m_root / "maps/hub.json", "{\"loose\":true}");
    EXPECT_EQ(open_store(), "[pak] no paks found — loose-file mode (dev)\n");
    EXPECT_EQ(m_store->entry_count(), 0u);
    EXPECT_EQ(read_text(under_root("maps/hub.json")), "{\"loose\":true}");
}

TEST_F(AssetStoreTest, BadHeaderIsLoggedAndSkipped)
{
    // Neither file is accepted as a header: the first has the wrong opening bytes and the second
    // is shorter than the 8-byte header.
    write_bytes(m_root / "art.pak", {'N', 'O', 'P', 'E', 0, 0, 0, 0});
    write_bytes(m_root / "sfx.pak", {'V', 'N', 'P'});
    write_bytes(m_root / "music.pak", build_pak({{"m.wav", "RIFF"}}));
    EXPECT_EQ(open_store(), "[pak] art.pak: bad header — skipped\n"
                            "[pak] sfx.pak: bad header — skipped\n"
                            "[pak] 1 entries across 1 pak(s)\n");
    // The kept pack's index is its position among the kept packs.
    EXPECT_EQ(m_store->find("m.wav")->pak_index, 0u);
    EXPECT_EQ(read_text(under_root("m.wav")), "RIFF");
}

TEST_F(AssetStoreTest, ThreeHundredByteNameRoundTrips)
{
    // 4 + 292 + 4 = 300 bytes, longer than 255, so the name's length key wraps to 44 as in the
    // unscramble test.
    std::string long_name = "gfx/" + std::string(292, 'q') + ".png";
    ASSERT_EQ(long_name.size(), 300u);
    write_bytes(m_root / "art.pak", build_pak({{long_name, "long-named asset bytes, more than sixty-four of "
                                                           "them so the key table wraps around once"}}));
    open_store();
    EXPECT_EQ(read_text(under_root(long_name)),
              "long-named asset bytes, more than sixty-four of them so the key table wraps around once");
}

TEST_F(AssetStoreTest, EntriesReachingPastTheEndAreRefusedWithALogLine)
{
    // Data area: "good" at offset 8 + index size.
    std::vector<std::uint8_t> pak = test::pak_header(3);
    // Each entry takes a 2-byte name length, the 8-byte name and 16 bytes of offset and size: 3 *
    // 26 = 78, so the data starts at 86 and the file is 90 bytes long.
    const std::uint64_t index_size = (2 + 8 + 16) + (2 + 8 + 16) + (2 + 8 + 16);
    const std::uint64_t data = 8 + index_size;
    test::put_entry(pak, "good.txt", data, 4);
    test::put_entry(pak, "long.txt", data, 1u << 30);                                   // far too long
    // Offset max - 1 plus size 4 wraps around to 2, so the end test must not rely on the plain
    // sum.
    test::put_entry(pak, "wrap.txt", std::numeric_limits<std::uint64_t>::max() - 1, 4); // offset + size wraps
    std::vector<std::uint8_t> good = {'g', 'o', 'o', 'd'};
    // Packs hold scrambled bytes; since the scramble is its own inverse, scrambling "good" here
    // makes the store's read give back "good".
    unscramble_asset(good, "good.txt");
    pak.insert(pak.end(), good.begin(), good.end());
    write_bytes(m_root / "art.pak", pak);
    write_text(m_root / "long.txt", "loose long");

    EXPECT_EQ(open_store(), "[pak] art.pak: entry long.txt lies past the end of the file — skipped\n"
                            "[pak] art.pak: entry wrap.txt lies past the end of the file — skipped\n"
                            "[pak] 1 entries across 1 pak(s)\n");
    EXPECT_EQ(read_text(under_root("good.txt")), "good");
    // A refused entry is left out of the index, so its name falls through to the loose file.
    EXPECT_EQ(read_text(under_root("long.txt")), "loose long");
    EXPECT_EQ(read_text(under_root("wrap.txt")), "<nothing>");
}

TEST_F(AssetStoreTest, AnEntryOverTheAssetCapIsRefusedWithALogLine)
{
    std::vector<std::uint8_t> pak = test::pak_header(2);
    // Two entries of 2 + 7 + 16 = 25 bytes each put the data at 58.
    const std::uint64_t data = 8 + (2 + 7 + 16) + (2 + 7 + 16);
    test::put_entry(pak, "big.bin", data, MAX_ASSET_BYTES + 1);
    test::put_entry(pak, "top.bin", data, MAX_ASSET_BYTES);
    write_bytes(m_root / "art.pak", pak);
    // Sparse: the entries lie inside the file without taking the disk.
    fs::resize_file(m_root / "art.pak", data + MAX_ASSET_BYTES + 1);
    EXPECT_EQ(open_store(), "[pak] 2 entries across 1 pak(s)\n");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(m_store->read(under_root("big.bin")));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[pak] art.pak: entry big.bin too large to load\n");
    auto top = m_store->read(under_root("top.bin"));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->size(), MAX_ASSET_BYTES);
}

TEST_F(AssetStoreTest, HugeCountInATinyFileIsABrokenListNotAnAllocation)
{
    std::vector<std::uint8_t> pak = test::pak_header(0xFFFFFFFFu);
    // One entry follows a count of 0xFFFFFFFF, so the index runs out after it and the pack is
    // treated as broken.
    test::put_entry(pak, "a", 0, 0);
    write_bytes(m_root / "art.pak", pak);
    EXPECT_EQ(open_store(), "[pak] no paks found — loose-file mode (dev)\n");
}

TEST_F(AssetStoreTest, NameThatIsNotUtf8IsSkippedButItsFieldsAreConsumed)
{
    std::vector<std::uint8_t> pak = test::pak_header(2);
    // 0xC3 must be followed by a continuation byte, and "(" is not one.
    test::put_entry(pak, "bad\xC3(.txt", 0, 0);
    test::put_entry(pak, "ok.txt", 0, 4); // the magic, unscrambled as a name of length 6
    write_bytes(m_root / "art.pak", pak);
    // The count is 1 and ok.txt still reads back, which shows the bad entry's name length and 16
    // field bytes were skipped in step.
    EXPECT_EQ(open_store(), "[pak] 1 entries across 1 pak(s)\n");
    std::vector<std::uint8_t> expected = {'V', 'N', 'P', 'K'};
    unscramble_asset(expected, "ok.txt");
    EXPECT_EQ(m_store->read(under_root("ok.txt")), expected);
}

TEST_F(AssetStoreTest, WithoutPacksEveryAssetIsALooseFileReadByTheGivenPath)
{
    write_text(m_root / "maps/hub.json", "hub");
    // A folder named like an asset gives nothing, so only regular files are read.
    fs::create_directories(m_root / "dir.png");
    EXPECT_EQ(open_store(), "[pak] no paks found — loose-file mode (dev)\n");
    EXPECT_EQ(read_text(under_root("maps/hub.json")), "hub");
    EXPECT_EQ(read_text(root() + "//maps/hub.json"), "hub");
    EXPECT_EQ(read_text(under_root("missing.json")), "<nothing>");
    EXPECT_EQ(read_text(under_root("dir.png")), "<nothing>");
}

TEST_F(AssetStoreTest, UnindexedPathUnderTheRootIsReadFromDisk)
{
    write_bytes(m_root / "art.pak", build_pak({{"packed.txt", "packed"}}));
    write_text(m_root / "sub/loose.txt", "loose");
    open_store();
    EXPECT_EQ(read_text(under_root("sub/loose.txt")), "loose");
}

TEST_F(AssetStoreTest, IndexedAssetWhosePackShrankGivesNothingRatherThanALooseFile)
{
    auto pak = build_pak({{"a.txt", "0123456789"}});
    write_bytes(m_root / "art.pak", pak);
    write_text(m_root / "a.txt", "loose");
    open_store();
    // The pack shrinks after the index was built, so the read fails on the stale entry instead of
    // trying the loose a.txt.
    fs::resize_file(m_root / "art.pak", pak.size() - 5);
    EXPECT_EQ(read_text(under_root("a.txt")), "<nothing>");
}

// The one test that sets the process-wide store, so it checks the state before as well.
TEST_F(AssetStoreTest, ProcessWideStoreReadsLooseFilesBeforeInitAndPacksAfter)
{
    write_text(m_root / "a.txt", "loose");
    ASSERT_EQ(asset_store(), nullptr);
    // Before init, read_asset_bytes reads the given path from disk.
    EXPECT_EQ(as_text(read_asset_bytes(under_root("a.txt")).value()), "loose");

    write_bytes(m_root / "art.pak", build_pak({{"a.txt", "packed"}}));
    ::testing::internal::CaptureStderr();
    init_asset_store(root());
    init_asset_store(root() + "/elsewhere"); // a second call keeps the first store
    ::testing::internal::GetCapturedStderr();
    ASSERT_NE(asset_store(), nullptr);
    EXPECT_EQ(asset_store()->root(), root());
    EXPECT_EQ(as_text(read_asset_bytes(under_root("a.txt")).value()), "packed");
}

} // namespace
} // namespace morva
