// ClientConfig: defaults, the reading rules, saving through a temporary file, and the path choice.
#include "client/assets/config.h"

#include "build_settings.h"
#include "tests/client/assets/pak_fixture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace morva {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes so the saved text can be compared exactly.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = test::make_temp_dir("morva_config_"); }
    void TearDown() override { fs::remove_all(m_dir); }

    // The file lies in a fresh temporary folder for each test and does not exist until a test
    // writes it.
    std::string path() const { return (m_dir / "config.toml").string(); }

    // Loads the file at path() holding text; returns the record and the log.
    std::pair<ClientConfig, std::string> load_text(const std::string& text)
    {
        test::write_text(path(), text);
        ::testing::internal::CaptureStderr();
        ClientConfig config = load_config_from(path());
        return {config, ::testing::internal::GetCapturedStderr()};
    }

    fs::path m_dir;
};

// Sets every optional field and the flag to non-default values, so saving and loading cover all
// five fields.
ClientConfig signed_in_record()
{
    ClientConfig config;
    config.server_address = "127.0.0.2:9876";
    config.last_username = "mira";
    config.session_token = "tok-123";
    config.saved_password_hash = "5e8d4429dcf0d91fefd5339ec971b1781d339b12122d5eebe1fdfa6b2e1a61e7";
    config.skip_hub_drop_warning = true;
    return config;
}

TEST(ClientConfigDefaults, PointAtThePublicServerOnTheGamePort)
{
    ClientConfig config;
    EXPECT_EQ(config.server_address, std::string(PUBLIC_SERVER_HOST) + ":9876");
    EXPECT_EQ(config.last_username, "");
    EXPECT_EQ(config.session_token, std::nullopt);
    EXPECT_EQ(config.saved_password_hash, std::nullopt);
    EXPECT_FALSE(config.skip_hub_drop_warning);
}

TEST(ConfigPath, SdCardSaveFolderOrWorkingDirectory)
{
    // Without the SD card the file is a relative path in the working directory.
    EXPECT_EQ(config_path_for(false), "config.toml");
    EXPECT_EQ(config_path_for(true), "/mnt/SDCARD/Saves/CurrentProfile/saves/MORVA/config.toml");
    // Pins the constant's length to that of the 56-byte literal checked above.
    EXPECT_EQ(SDCARD_CONFIG_PATH.size(), 56u);
    // config_path picks between the two by whether /mnt/SDCARD exists on the machine running the
    // test.
    EXPECT_EQ(config_path(), config_path_for(fs::exists("/mnt/SDCARD")));
}

TEST_F(ConfigFileTest, OnlyTheRequiredKeysGiveDefaultsForTheRest)
{
    auto [config, log] = load_text("last_username = \"grim\"\nserver_address = \"127.0.0.2:9876\"\n");
    EXPECT_EQ(log, "");
    ClientConfig expected;
    expected.server_address = "127.0.0.2:9876";
    expected.last_username = "grim";
    EXPECT_EQ(config, expected);
}

TEST_F(ConfigFileTest, UnusableDocumentsAreRejectedWholeWithOneLogLine)
{
    // Missing required keys, wrong value types, a repeated key, an unclosed string and an empty
    // document each give the defaults and exactly one log line naming the path.
    const char* documents[] = {
        "server_address = \"127.0.0.2:9876\"\n",                      // last_username missing
        "last_username = \"x\"\n",                                    // server_address missing
        "server_address = \"a:1\"\nlast_username = \"x\"\nskip_hub_drop_warning = \"true\"\n",
        "server_address = \"a:1\"\nlast_username = \"x\"\nsession_token = 42\n",
        "server_address = 9876\nlast_username = \"x\"\n",
        "server_address = \"a:1\"\nlast_username = [\"x\"]\n",
        "server_address = \"a:1\"\nlast_username = \"x\"\nsaved_password_hash = { v = \"x\" }\n",
        "server_address = \"a:1\"\nlast_username = \"x\"\nserver_address = \"b:2\"\n", // repeated key
        "server_address = \"a:1\nlast_username = \"x\"\n",                           // broken string
        "",
    };
    for (const char* document : documents) {
        auto [config, log] = load_text(document);
        EXPECT_EQ(config, ClientConfig{}) << document;
        EXPECT_EQ(log, "[config] failed to parse " + path() + ", using defaults\n") << document;
    }
}

TEST_F(ConfigFileTest, MissingOrNonUtf8FileGivesDefaultsSilently)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_config_from(path()), ClientConfig{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // 0xE9 alone is not valid UTF-8; such a file gives defaults without any log line, unlike a
    // file that fails to parse.
    auto [config, log] = load_text("server_address = \"a:1\"\nlast_username = \"caf\xE9\"\n");
    EXPECT_EQ(config, ClientConfig{});
    EXPECT_EQ(log, "");
}

TEST_F(ConfigFileTest, AFileOverTheCapIsRefusedByItsSizeBeforeAnyRead)
{
    // A sparse 1 GiB file: reading it whole first would take a second or more and 1 GiB of memory.
    test::write_text(path(), "server_address = \"a:1\"\nlast_username = \"x\"\n");
    // The size alone decides here; the 1 GiB file is refused with the "too large" line before any
    // parse.
    fs::resize_file(path(), 1ull << 30);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_config_from(path()), ClientConfig{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[pak] " + path() + ": too large to load\n");

    // Exactly at the cap it is read (and then refused as no TOML document).
    fs::resize_file(path(), MAX_CONFIG_FILE_BYTES);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_config_from(path()), ClientConfig{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[config] failed to parse " + path() + ", using defaults\n");
}

TEST_F(ConfigFileTest, SaveWritesTheWholeRecordInOrderAndDropsUnknownKeys)
{
    // The unknown key and the [audio] table do not stop the load; the save below writes only known
    // keys.
    auto [loaded, log] = load_text("volume = 3\nlast_username = \"mira\"\nserver_address = \"127.0.0.2:9876\"\n"
                                   "[audio]\nmusic = false\n");
    EXPECT_EQ(log, "");
    ASSERT_TRUE(save_config_to(loaded, path()));
    // Keys come out in a fixed order, with unset optional fields left out and the flag always
    // written.
    EXPECT_EQ(read_file(path()), "server_address = \"127.0.0.2:9876\"\n"
                                 "last_username = \"mira\"\n"
                                 "skip_hub_drop_warning = false\n");

    ASSERT_TRUE(save_config_to(signed_in_record(), path()));
    EXPECT_EQ(read_file(path()), "server_address = \"127.0.0.2:9876\"\n"
                                 "last_username = \"mira\"\n"
                                 "session_token = \"tok-123\"\n"
                                 "saved_password_hash = "
                                 "\"5e8d4429dcf0d91fefd5339ec971b1781d339b12122d5eebe1fdfa6b2e1a61e7\"\n"
                                 "skip_hub_drop_warning = true\n");
}

TEST_F(ConfigFileTest, SaveThenLoadRoundTripsAwkwardTexts)
{
    // Quotes, backslashes, control bytes, DEL, multi-byte UTF-8 and triple single quotes each test
    // the string escaping; the hash is cleared so one optional field round-trips as absent.
    const std::string texts[] = {"", "plain", "quote \" and back\\slash", "line\nbreak\ttab\r",
                                 "bell \x07 del \x7F", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x90\x89", "'''single'''"};
    for (const std::string& text : texts) {
        ClientConfig config = signed_in_record();
        config.last_username = text;
        config.session_token = text;
        config.saved_password_hash.reset();
        ASSERT_TRUE(save_config_to(config, path())) << text;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(load_config_from(path()), config) << read_file(path());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(ConfigFileTest, TextThatIsNotUtf8FailsToSerializeAndLeavesTheFileAlone)
{
    ASSERT_TRUE(save_config_to(signed_in_record(), path()));
    const std::string before = read_file(path());
    ClientConfig config = signed_in_record();
    // 0xFF never occurs in UTF-8, so serializing the record fails.
    config.session_token = "bad\xFF";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(save_config_to(config, path()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[config] failed to serialize config: the text of session_token is not UTF-8\n");
    // The file is unchanged, so the check runs before anything is written.
    EXPECT_EQ(read_file(path()), before);
}

TEST_F(ConfigFileTest, SaveInterruptedBeforeTheRenameLeavesTheOldFileIntact)
{
    ASSERT_TRUE(save_config_to(signed_in_record(), path()));
    const std::string before = read_file(path());

    ClientConfig changed = signed_in_record();
    changed.session_token.reset();
    changed.last_username = "someone else";
    std::string seen_temp;
    // The extra argument is called with the temporary path once it is written; returning false
    // stops the save before the rename.
    EXPECT_FALSE(save_config_to(changed, path(), [&](const std::string& temp) {
        seen_temp = temp;
        return false; // the power goes out here
    }));
    // The temporary file sits in the target's own folder.
    EXPECT_EQ(fs::path(seen_temp).parent_path(), m_dir);
    EXPECT_EQ(read_file(path()), before);
    EXPECT_EQ(load_config_from(path()), signed_in_record());

    // The next save replaces the stale temporary file and then the old file.
    ASSERT_TRUE(save_config_to(changed, path()));
    EXPECT_EQ(load_config_from(path()), changed);
    // A completed save leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(seen_temp));
}

TEST_F(ConfigFileTest, SavedFileIsOwnerOnlyAndMissingFoldersAreCreated)
{
    std::string nested = (m_dir / "Saves/CurrentProfile/saves/MORVA/config.toml").string();
    // A stale temporary file with every permission bit set must not pass those bits on to the
    // saved file.
    test::write_text(config_temp_path(nested), "stale");
    fs::permissions(config_temp_path(nested), fs::perms::all);
    // The four missing folders above config.toml are created by the save.
    ASSERT_TRUE(save_config_to(signed_in_record(), nested));
    struct stat info {};
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
    // Only the owner's read and write bits are set.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(load_config_from(nested), signed_in_record());
}

TEST_F(ConfigFileTest, WriteFailureIsLoggedWithThePathAndReason)
{
    // A regular file where a folder is needed makes the write fail with the system's "Not a
    // directory" reason.
    test::write_text(m_dir / "blocker", "a file where a folder should be");
    std::string blocked = (m_dir / "blocker/config.toml").string();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(save_config_to(signed_in_record(), blocked));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[config] failed to write " + blocked + ": Not a directory\n");
}

} // namespace
} // namespace morva
