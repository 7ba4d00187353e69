// The update installer writing into a temporary folder from a scripted loopback server.
#include "client/services/updater/update_install.h"

#include "client/assets/sha256.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace morva {
namespace {

namespace fs = std::filesystem;
using test::HttpTestServer;
using namespace std::chrono_literals;

// A file as the server holds it; manifest_json derives the listed hash and size from contents, so
// a download matches unless a case serves something else.
struct Listed {
    std::string path;
    std::string contents; // what the server holds; hash and size are made from it
};

// Every manifest here offers version 0.5.566 with minimum 0.5.0. Paths are copied verbatim except
// CR and LF, which become JSON escapes so the CR LF case still parses and hands the path checker
// real control bytes.
std::string manifest_json(const std::vector<Listed>& files)
{
    std::string json = R"({"version":"0.5.566","min_client_version":"0.5.0","files":[)";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0)
            json += ",";
        std::string escaped;
        for (char c : files[i].path) {
            if (c == '\r')
                escaped += "\\r";
            else if (c == '\n')
                escaped += "\\n";
            else
                escaped += c;
        }
        json += R"({"path":")" + escaped + R"(","hash":")" + sha256_hex(files[i].contents) + R"(","size":)"
                + std::to_string(files[i].contents.size()) + "}";
    }
    return json + "]}";
}

// Each test gets a fresh temporary folder holding the game root and the path of a launcher icon
// folder, plus a loopback server the update server points at; TearDown removes the whole folder.
class UpdaterInstall : public testing::Test {
protected:
    void SetUp() override
    {
        m_temp = test::make_temp_dir("morva-install-");
        m_folders.root = m_temp / "game";
        m_folders.launcher_icon_folder = m_temp / "icons";
        // The launcher icon folder is left uncreated; NothingOutdatedStillCopiesTheLauncherIcon
        // relies on it being absent until that test makes it.
        fs::create_directories(m_folders.root);
        ASSERT_TRUE(m_server.started());
        m_update_server.endpoint = m_server.endpoint();
        m_update_server.connect_timeout = 2s;
        m_update_server.read_timeout = 5s;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_temp, ignored);
    }

    // Writes the bytes under the game root, creating parent folders, then sets the mode explicitly
    // so the expected bits do not depend on the process umask.
    void write_local(const std::string& path, const std::string& contents, fs::perms mode = fs::perms(0644))
    {
        fs::path full = m_folders.root / path;
        fs::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << contents;
        fs::permissions(full, mode);
    }
    std::string read_local(const std::string& path) const
    {
        std::ifstream in(m_folders.root / path, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }
    fs::perms mode_of(const std::string& path) const
    {
        // fs::perms::all keeps only the nine read, write and execute bits.
        return fs::status(m_folders.root / path).permissions() & fs::perms::all;
    }
    // Every file under the game folder with its contents.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        // Only regular files are listed, so a leftover temporary file shows up as an extra entry
        // while empty folders do not.
        for (const auto& entry : fs::recursive_directory_iterator(m_folders.root))
            if (entry.is_regular_file()) {
                std::string relative = fs::relative(entry.path(), m_folders.root).string();
                files[relative] = read_local(relative);
            }
        return files;
    }

    // Lists the files in the manifest and serves each one's contents.
    void publish(const std::vector<Listed>& files)
    {
        // Each file is served at its manifest path with a leading slash.
        m_server.serve("/manifest.json", test::http_ok(manifest_json(files)));
        for (const Listed& file : files)
            m_server.serve("/" + file.path, test::http_ok(file.contents));
    }

    // Runs install_update on the calling thread and returns the last state it wrote.
    InstallState install()
    {
        SharedRecord<InstallState> state;
        install_update(state, m_update_server, m_folders);
        return state.read();
    }

    fs::path m_temp;
    InstallFolders m_folders;
    HttpTestServer m_server;
    UpdateServer m_update_server;
};

TEST_F(UpdaterInstall, AGoodManifestReplacesTheOutdatedFilesOnly)
{
    write_local("morva", "old program", fs::perms(0755));
    write_local("data/a.png", "same picture");
    write_local("data/b.txt", "old text");
    write_local("keep.me", "not listed");
    publish({{"morva", "new program, longer"},
             {"data/a.png", "same picture"},
             {"data/b.txt", "new text"},
             {"new/deep/c.bin", std::string("\0\1\2\xff", 4)}});

    InstallState state = install();
    ASSERT_TRUE(std::holds_alternative<InstallDone>(state));
    // Three files change: the two whose contents differ and the new one in folders that did not
    // exist; a.png matches its hash and is never requested, and keep.me, not being listed, is left
    // alone.
    EXPECT_EQ(std::get<InstallDone>(state).files_changed, 3u);
    EXPECT_TRUE(install_needs_restart(state));
    // Downloads are requested in the manifest's order.
    EXPECT_EQ(m_server.request_paths(),
              (std::vector<std::string>{"/manifest.json", "/morva", "/data/b.txt", "/new/deep/c.bin"}));
    EXPECT_EQ(snapshot(), (std::map<std::string, std::string>{{"morva", "new program, longer"},
                                                             {"data/a.png", "same picture"},
                                                             {"data/b.txt", "new text"},
                                                             {"new/deep/c.bin", std::string("\0\1\2\xff", 4)},
                                                             {"keep.me", "not listed"}}));
}

// Each replaced file ends with the mode the old one had, including owner-only 0600, while a file
// with no predecessor gets no owner execute bit.
TEST_F(UpdaterInstall, AReplacedFileKeepsItsPermissionBits)
{
    const std::pair<const char*, fs::perms> cases[] = {
        {"morva", fs::perms(0755)},
        {"bin/tool", fs::perms(0750)},
        {"secret.toml", fs::perms(0600)},
    };
    std::vector<Listed> listed;
    for (const auto& [path, mode] : cases) {
        write_local(path, "old", mode);
        listed.push_back({path, std::string("new ") + path});
    }
    listed.push_back({"fresh.txt", "made by the install"});
    publish(listed);

    ASSERT_TRUE(std::holds_alternative<InstallDone>(install()));
    for (const auto& [path, mode] : cases) {
        EXPECT_EQ(read_local(path), std::string("new ") + path);
        EXPECT_EQ(mode_of(path), mode) << path;
    }
    EXPECT_EQ(mode_of("fresh.txt") & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(read_local("fresh.txt"), "made by the install");
}

// One failing install; its fields are compared with the InstallFailed message, the stderr log and
// the requests made.
struct FailureCase {
    const char* name;
    // The listed files; the first is the outdated "data/b.txt" unless a case says otherwise.
    std::vector<Listed> listed;
    // What the server sends for "/data/b.txt" in place of the listed contents, when set.
    std::optional<test::ScriptedResponse> served;
    // The whole message, or its start when `prefix_only`.
    std::string message;
    bool prefix_only = false;
    // The paths requested after "/manifest.json".
    std::vector<std::string> downloads;
};

TEST_F(UpdaterInstall, EachBadDownloadOrPathFailsAndLeavesTheOldFiles)
{
    const std::string ten = "0123456789";
    // Download failures name the file and stop there, with "(truncated download)" added only when
    // fewer bytes arrive than listed. Unsafe paths reject the whole manifest before any download,
    // even though the valid data/b.txt comes first; control bytes and bytes above ASCII show as
    // lower-case \x escapes, and a space also counts as outside printable ASCII.
    const std::vector<FailureCase> cases = {
        {"wrong digest", {{"data/b.txt", ten}}, test::http_ok("0123456780"),
         "Download failed (data/b.txt): hash mismatch for data/b.txt: download corrupt", false, {"/data/b.txt"}},
        {"short body", {{"data/b.txt", ten}}, test::http_ok_cut(ten, 4),
         "Download failed (data/b.txt): size mismatch for data/b.txt: got 4 bytes, expected 10 (truncated download)",
         false, {"/data/b.txt"}},
        {"longer body", {{"data/b.txt", ten}}, test::http_ok(ten + ten),
         "Download failed (data/b.txt): size mismatch for data/b.txt: got 20 bytes, expected 10", false,
         {"/data/b.txt"}},
        {"missing on the server", {{"data/b.txt", ten}}, test::http_status("HTTP/1.0 404 Not Found"),
         "Download failed (data/b.txt): server returned non-200 for /data/b.txt", false, {"/data/b.txt"}},
        {"climbs out with ..", {{"data/b.txt", ten}, {"../outside.txt", "x"}}, std::nullopt,
         "Manifest parse failed: unsafe file path \"../outside.txt\": \"..\" in path", true, {}},
        {".. further in", {{"data/b.txt", ten}, {"data/../../outside.txt", "x"}}, std::nullopt,
         "Manifest parse failed: unsafe file path \"data/../../outside.txt\": \"..\" in path", true, {}},
        {"absolute", {{"data/b.txt", ten}, {"/tmp/outside.txt", "x"}}, std::nullopt,
         "Manifest parse failed: unsafe file path \"/tmp/outside.txt\": absolute path", true, {}},
        {"CR LF", {{"data/b.txt", ten}, {"a.txt\r\nX-Evil: 1", "x"}}, std::nullopt,
         "Manifest parse failed: unsafe file path \"a.txt\\x0d\\x0aX-Evil: 1\": control character in path", true,
         {}},
        {"empty component", {{"data/b.txt", ten}, {"data//c.txt", "x"}}, std::nullopt,
         "Manifest parse failed: unsafe file path \"data//c.txt\": empty path component", true, {}},
        {"trailing slash", {{"data/b.txt", ten}, {"data/", "x"}}, std::nullopt,
         "Manifest parse failed: unsafe file path \"data/\": empty path component", true, {}},
        {"outside ASCII", {{"data/b.txt", ten}, {"caf\xC3\xA9.txt", "x"}}, std::nullopt,
         "Manifest parse failed: unsafe file path \"caf\\xc3\\xa9.txt\": byte outside printable ASCII", true, {}},
        {"a space", {{"data/b.txt", ten}, {"my file.txt", "x"}}, std::nullopt,
         "Manifest parse failed: unsafe file path \"my file.txt\": byte outside printable ASCII", true, {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the root and uses its own server, so snapshot and request_paths cover
        // only this case.
        fs::remove_all(m_folders.root);
        write_local("data/b.txt", "old text");
        write_local("morva", "old program", fs::perms(0755));
        const auto before = snapshot();
        HttpTestServer server;
        ASSERT_TRUE(server.started());
        m_update_server.endpoint = server.endpoint();
        server.serve("/manifest.json", test::http_ok(manifest_json(c.listed)));
        for (const Listed& file : c.listed)
            server.serve("/" + file.path, test::http_ok(file.contents));
        // The override replaces the listed contents served just above.
        if (c.served)
            server.serve("/data/b.txt", *c.served);

        testing::internal::CaptureStderr();
        InstallState state = install();
        std::string log = testing::internal::GetCapturedStderr();

        ASSERT_TRUE(std::holds_alternative<InstallFailed>(state));
        const std::string& message = std::get<InstallFailed>(state).message;
        if (c.prefix_only)
            EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
        else
            EXPECT_EQ(message, c.message);
        // The failure message is logged once, prefixed with "[updater] ".
        EXPECT_EQ(log, "[updater] " + message + "\n");
        // An unchanged snapshot also shows no temporary file was left beside the old ones.
        EXPECT_EQ(snapshot(), before) << "old files untouched, no temporary file left";
        // The kept program's mode stays 0755 after the failed install.
        EXPECT_EQ(mode_of("morva"), fs::perms(0755));
        std::vector<std::string> requested = {"/manifest.json"};
        requested.insert(requested.end(), c.downloads.begin(), c.downloads.end());
        EXPECT_EQ(server.request_paths(), requested);
        EXPECT_FALSE(install_needs_restart(state));
    }
}

TEST_F(UpdaterInstall, AFailureMidwayKeepsWhatWasInstalledAndRemovesItsTemporaryFile)
{
    for (const char* path : {"f1", "f2", "f4", "f5"})
        write_local(path, "old");
    // The third file's place is taken by a folder, so its rename fails after the
    // temporary file was written.
    fs::create_directories(m_folders.root / "f3" / "inside");
    publish({{"f1", "new 1"}, {"f2", "new 2"}, {"f3", "new 3"}, {"f4", "new 4"}, {"f5", "new 5"}});

    testing::internal::CaptureStderr();
    InstallState state = install();
    testing::internal::GetCapturedStderr();

    ASSERT_TRUE(std::holds_alternative<InstallFailed>(state));
    // The rename of f3.tmp onto the folder fails with EISDIR, reported under the file's name.
    EXPECT_EQ(std::get<InstallFailed>(state).message, "Download failed (f3): " + std::string(std::strerror(EISDIR)));
    // f1 and f2 are replaced before f3 fails and stay new; the install stops there, so f4 and f5
    // are neither requested nor changed, and f3.tmp is removed.
    EXPECT_EQ(snapshot(), (std::map<std::string, std::string>{
                              {"f1", "new 1"}, {"f2", "new 2"}, {"f4", "old"}, {"f5", "old"}}));
    EXPECT_FALSE(fs::exists(m_folders.root / "f3.tmp"));
    EXPECT_EQ(m_server.request_paths(), (std::vector<std::string>{"/manifest.json", "/f1", "/f2", "/f3"}));
}

TEST_F(UpdaterInstall, ManifestFailures)
{
    // Fetch and parse failures get distinct prefixes; for text that is not JSON only the prefix is
    // compared, since the parser's own wording is not pinned.
    const std::pair<test::ScriptedResponse, std::string> cases[] = {
        {test::http_status("HTTP/1.0 500 Internal Server Error"),
         "Manifest fetch failed: server returned non-200 for /manifest.json"},
        {test::http_ok(R"({"version":"1.0.0","min_client_version":"0.5.0"})"),
         "Manifest parse failed: missing field `files`"},
        {test::http_ok("not json"), "Manifest parse failed: "},
    };
    write_local("morva", "old program");
    for (const auto& [response, message] : cases) {
        m_server.serve("/manifest.json", response);
        testing::internal::CaptureStderr();
        InstallState state = install();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(std::holds_alternative<InstallFailed>(state)) << message;
        EXPECT_EQ(std::get<InstallFailed>(state).message.substr(0, message.size()), message);
        // Whatever the failure, the local program is left as it was.
        EXPECT_EQ(read_local("morva"), "old program");
    }
}

TEST_F(UpdaterInstall, NothingOutdatedStillCopiesTheLauncherIcon)
{
    write_local("icon.png", "icon bytes");
    write_local("morva", "program");
    publish({{"icon.png", "icon bytes"}, {"morva", "program"}});

    // Both listed files already match, so nothing is downloaded and no restart is needed; with the
    // icon folder missing, the install does not create it.
    InstallState without_folder = install();
    ASSERT_TRUE(std::holds_alternative<InstallDone>(without_folder));
    EXPECT_EQ(std::get<InstallDone>(without_folder).files_changed, 0u);
    EXPECT_FALSE(install_needs_restart(without_folder));
    EXPECT_FALSE(fs::exists(m_folders.launcher_icon_folder));

    // Once the folder exists, the local icon.png is copied over a stale morva.png even though no
    // file changed; the server sees only the two manifest requests, so the icon comes from the
    // game folder, not a download.
    fs::create_directories(m_folders.launcher_icon_folder);
    std::ofstream(m_folders.launcher_icon_folder / "morva.png") << "stale icon";
    ASSERT_TRUE(std::holds_alternative<InstallDone>(install()));
    std::ifstream copied(m_folders.launcher_icon_folder / "morva.png");
    std::string contents((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "icon bytes");
    EXPECT_EQ(m_server.request_paths(), (std::vector<std::string>(2, "/manifest.json")));
}

TEST_F(UpdaterInstall, TheSpawnedInstallReportsTheFileItIsFetching)
{
    write_local("data/a.txt", "old a");
    write_local("data/b.txt", "old b");
    publish({{"data/a.txt", "new a"}, {"data/b.txt", "new b"}});
    // b.txt is rescripted to stall after two body bytes, and the 300 ms read time-out turns the
    // stall into a failure the test can wait for.
    m_server.serve("/data/b.txt", {"HTTP/1.0 200 OK\r\n\r\nne", test::ScriptedResponse::Ending::Stall});
    m_update_server.read_timeout = 300ms;

    SharedRecord<InstallState> state;
    ASSERT_TRUE(spawn_install_thread(state, m_update_server, m_folders));
    // Three requests (manifest, a.txt, b.txt) mean the install is fetching b.txt, so the record
    // shows it as index 1 of 2 files, counting from 0.
    ASSERT_TRUE(m_server.wait_for_requests(3));
    InstallState during = state.read();
    ASSERT_TRUE(std::holds_alternative<InstallWorking>(during));
    EXPECT_EQ(std::get<InstallWorking>(during).current_file, "data/b.txt");
    EXPECT_EQ(std::get<InstallWorking>(during).files_to_fetch, 2u);
    EXPECT_EQ(std::get<InstallWorking>(during).current_index, 1u);

    testing::internal::CaptureStderr();
    InstallState after = during;
    // Waits up to about five seconds for the state to leave InstallWorking.
    for (int i = 0; i < 5000 && std::holds_alternative<InstallWorking>(after); ++i) {
        std::this_thread::sleep_for(1ms);
        after = state.read();
    }
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<InstallFailed>(after));
    EXPECT_EQ(std::get<InstallFailed>(after).message, "Download failed (data/b.txt): " + std::string(std::strerror(EAGAIN)));
    // a.txt, installed before the failure, keeps its new contents; b.txt stays old.
    EXPECT_EQ(read_local("data/a.txt"), "new a");
    EXPECT_EQ(read_local("data/b.txt"), "old b");
}

TEST_F(UpdaterInstall, DownloadsAreCappedPerFileAndPerInstallWhateverTheManifestLists)
{
    write_local("data/b.txt", "old text");
    const std::string big(3000, 'x');
    // The largest size the manifest can list, and a body far past the caps.
    m_server.serve("/manifest.json",
                   test::http_ok(R"({"version":"1","min_client_version":"0","files":[{"path":"data/b.txt","hash":")"
                                 + sha256_hex(big) + R"(","size":18446744073709551615}]})"));
    m_server.serve("/data/b.txt", test::http_ok(big));
    const auto before = snapshot();
    SharedRecord<InstallState> state;
    testing::internal::CaptureStderr();
    install_update(state, m_update_server, m_folders, DownloadCaps{1000, 5000});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<InstallFailed>(state.read()));
    EXPECT_EQ(std::get<InstallFailed>(state.read()).message,
              "Download failed (data/b.txt): response body larger than 1000 bytes");
    EXPECT_EQ(snapshot(), before) << "nothing of the download is left behind";

    // Each file fits its own cap, but not the install's together.
    publish({{"a.txt", std::string(600, 'a')}, {"b.txt", std::string(600, 'b')}});
    SharedRecord<InstallState> second;
    testing::internal::CaptureStderr();
    install_update(second, m_update_server, m_folders, DownloadCaps{1000, 1000});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<InstallFailed>(second.read()));
    // Each file's cap is the smaller of the per-file cap and what the install has left: after
    // a.txt takes 600 of 1000, b.txt may have only 400.
    EXPECT_EQ(std::get<InstallFailed>(second.read()).message,
              "Download failed (b.txt): response body larger than 400 bytes");
}

TEST_F(UpdaterInstall, ALargeDownloadIsStreamedToDiskAndHashedInBlocks)
{
    std::string large;
    // The body spans five whole hash blocks plus 123 bytes, so hashing crosses block boundaries
    // and ends on a partial block.
    for (std::size_t i = 0; i < 5 * HASH_BLOCK_BYTES + 123; ++i)
        large += static_cast<char>('a' + i % 26);
    publish({{"data/large.bin", large}});
    ASSERT_TRUE(std::holds_alternative<InstallDone>(install()));
    EXPECT_EQ(read_local("data/large.bin"), large);
    // With matching contents on disk file_needs_update says no; a different hash with the same
    // size says yes, so the hash is checked and not just the size.
    EXPECT_FALSE(file_needs_update(ManifestFile{"data/large.bin", sha256_hex(large), large.size()}, m_folders.root));
    EXPECT_TRUE(file_needs_update(ManifestFile{"data/large.bin", sha256_hex(large + "!"), large.size()},
                                  m_folders.root));
}

TEST_F(UpdaterInstall, AListedNameThatIsNoRegularFileIsNeverReadAndGetsReplaced)
{
    ASSERT_EQ(::mkfifo((m_folders.root / "pipe").c_str(), 0600), 0);
    fs::create_directories(m_folders.root / "folder");
    // A FIFO opened for reading would hang each of these calls.
    EXPECT_TRUE(file_needs_update(ManifestFile{"pipe", sha256_hex("x"), 1}, m_folders.root));
    EXPECT_TRUE(file_needs_update(ManifestFile{"folder", sha256_hex("x"), 1}, m_folders.root));
    // Both the pipe and the folder count as outdated, and installing replaces the pipe with a
    // regular file holding the listed contents.
    publish({{"pipe", "x"}});
    ASSERT_TRUE(std::holds_alternative<InstallDone>(install()));
    EXPECT_TRUE(fs::is_regular_file(m_folders.root / "pipe"));
    EXPECT_EQ(read_local("pipe"), "x");
}

TEST(UpdaterInstallPaths, TemporaryNames)
{
    // The last extension is replaced by .tmp, or .tmp is appended when there is none; the leading
    // dot of .hidden is no extension, and cache.tmp becomes cache.tmp.tmp, so a file already
    // ending in .tmp gets a name distinct from itself.
    const std::pair<const char*, const char*> cases[] = {
        {"data/a.png", "data/a.tmp"}, {"morva", "morva.tmp"},     {"data/.hidden", "data/.hidden.tmp"},
        {"a.b.c", "a.b.tmp"},         {"cache.tmp", "cache.tmp.tmp"},
    };
    for (const auto& [path, temporary] : cases)
        EXPECT_EQ(temporary_path_for(path), fs::path(temporary)) << path;
}

} // namespace
} // namespace morva
