// The handheld package's launch script (scripts/launch.sh.in) starts the
// client from the package's own folder however the launcher reaches it: by
// the script's path, absolute or relative, or through links in folders of the
// launcher's own, with relative and absolute targets, one after another, in
// paths with spaces. It runs under dash and BusyBox's sh with nothing on PATH
// but ls, as on a firmware without readlink or dirname.
#include "tests/support/test_paths.h"
#include "tests/tools/tools_fixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace morva {
namespace {

namespace fs = std::filesystem;

// The script as scripts/build-device makes it from the template.
std::string launch_script_text()
{
    std::string text = test::read_text_file(test::script_path("launch.sh.in"));
    const std::string MARK = "@LIBRARY_FOLDER@";
    for (std::size_t at = text.find(MARK); at != std::string::npos; at = text.find(MARK, at))
        text.replace(at, MARK.size(), "lib");
    return text;
}

// A shell the script runs under, and the ls it may use.
struct LaunchShell {
    std::string name;
    std::vector<std::string> command;
    fs::path ls;
};

std::vector<LaunchShell> launch_shells()
{
    std::vector<LaunchShell> shells{{"dash", {"/bin/dash"}, "/bin/ls"}};
    for (const char* busybox : {"/bin/busybox", "/usr/bin/busybox"})
        if (::access(busybox, X_OK) == 0) {
            // BusyBox runs the tool its own file is started as.
            shells.push_back({"BusyBox", {busybox, "sh"}, busybox});
            break;
        }
    return shells;
}

// How a case reaches the script: the file it starts (a path from `folder`, or
// absolute) and the links it makes first, in order, each "link path" ->
// "target" from the test's folder (an absolute target is written under the
// test's folder too). Decoys are folders with a client stand-in of their own,
// where a script that took a path's ".." by its text rather than by the folder
// the kernel reached would start the client.
struct LaunchLink {
    const char* path;
    const char* target;
    bool absolute;
};
struct LaunchCase {
    const char* name;
    const char* folder;
    const char* start;
    std::vector<LaunchLink> links;
    std::vector<const char*> decoys;
};

// The client stand-in: it says where it runs and what it was given.
const std::string LAUNCH_CLIENT_STAND_IN =
    "#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$LD_LIBRARY_PATH\" \"$#\" \"$@\"; } >started\n";

class LaunchScriptTest : public test::ToolsFolderTest {
protected:
    LaunchScriptTest() : ToolsFolderTest("morva-launch") {}

    void SetUp() override
    {
        ToolsFolderTest::SetUp();
        m_dir = fs::canonical(m_dir);
        m_package = m_dir / "SD card/App folder/morva";
        fs::create_directories(m_package / "lib");
        test::write_text_file(m_package / "launch.sh", launch_script_text(), fs::perms(0755));
        test::write_text_file(m_package / "morva", LAUNCH_CLIENT_STAND_IN, fs::perms(0755));
    }

    // Removes what a case made: everything in the test's folder but the
    // package, the folders on the way to it and the tools' folders.
    void remove_case_files()
    {
        fs::remove(m_package / "started");
        fs::path level = m_dir;
        for (const fs::path& kept : m_package.lexically_relative(m_dir)) {
            std::vector<fs::path> made;
            for (const fs::directory_entry& entry : fs::directory_iterator(level))
                if (entry.path().filename() != kept && !entry.path().filename().string().starts_with("tools "))
                    made.push_back(entry.path());
            for (const fs::path& path : made)
                fs::remove_all(path);
            level /= kept;
        }
    }

    // The folder holding only `ls`, the one tool the script may use.
    fs::path tools_folder(const LaunchShell& shell)
    {
        const fs::path folder = m_dir / ("tools " + shell.name);
        fs::create_directories(folder);
        fs::create_symlink(shell.ls, folder / "ls");
        return folder;
    }

    fs::path m_package;
};

TEST_F(LaunchScriptTest, StartsTheClientInThePackageFolderHoweverTheScriptIsReached)
{
    const LaunchCase cases[] = {
        {"the script by its absolute path", "", "/SD card/App folder/morva/launch.sh", {}, {}},
        {"the script by a path from another folder", "SD card", "App folder/morva/launch.sh", {}, {}},
        {"the script by its name in its own folder", "SD card/App folder/morva", "launch.sh", {}, {}},
        {"a menu folder's link with an absolute target",
         "",
         "/Menu folder/Morva game",
         {{"Menu folder/Morva game", "SD card/App folder/morva/launch.sh", true}}, {}},
        {"a link with a relative target, by its name in its own folder",
         "Menu folder",
         "Morva game",
         {{"Menu folder/Morva game", "../SD card/App folder/morva/launch.sh", false}}, {}},
        {"a link to a link to a link, relative, absolute, relative",
         "SD card",
         "../Menu folder/first link",
         {{"Menu folder/first link", "../Links/second link", false},
          {"Links/second link", "Links/deeper/third link", true},
          {"Links/deeper/third link", "../../SD card/App folder/morva/launch.sh", false}}, {}},
        {"a link into a link to the package folder",
         "Menu folder",
         "Morva game",
         {{"Package alias", "SD card/App folder/morva", false},
          {"Menu folder/Morva game", "../Package alias/launch.sh", false}}, {}},
        {"a link whose name holds an arrow",
         "",
         "/Menu folder/Morva -> game",
         {{"Menu folder/Morva -> game", "SD card/App folder/morva/launch.sh", true}},
         {}},
        {"a link in a menu folder reached through a link, with a relative target",
         "",
         "Menu link/Morva game",
         {{"SD card/App folder/Menu/Morva game", "../morva/launch.sh", false},
          {"Menu link", "SD card/App folder/Menu", false}},
         {}},
        {"the same, beside a folder where the target's \"..\" taken as text leads",
         "",
         "Menu link/Morva game",
         {{"SD card/App folder/Menu/Morva game", "../morva/launch.sh", false},
          {"Menu link", "SD card/App folder/Menu", false}},
         {"morva"}},
    };
    for (const LaunchShell& shell : launch_shells()) {
        const fs::path tools = tools_folder(shell);
        for (const LaunchCase& c : cases) {
            SCOPED_TRACE(shell.name + ": " + c.name);
            remove_case_files();
            for (const LaunchLink& link : c.links) {
                fs::create_directories((m_dir / link.path).parent_path());
                fs::create_symlink(link.absolute ? m_dir / link.target : fs::path(link.target), m_dir / link.path);
            }
            for (const char* decoy : c.decoys) {
                fs::create_directories(m_dir / decoy);
                test::write_text_file(m_dir / decoy / "morva", LAUNCH_CLIENT_STAND_IN, fs::perms(0755));
            }
            std::string start = c.start;
            if (start.starts_with('/'))
                start = (m_dir / start.substr(1)).string();
            std::vector<std::string> arguments = shell.command;
            arguments.insert(arguments.end(), {start, "two words", ""});
            const fs::path log = m_dir / "log";
            const auto status = test::run_to_exit(arguments, {"PATH=" + tools.string()}, log, m_dir / c.folder);
            ASSERT_EQ(status, 0) << test::read_text_file(log);
            EXPECT_EQ(test::read_text_file(m_package / "started"), m_package.string() + "\nlib\n2\ntwo words\n\n");
            for (const char* decoy : c.decoys)
                EXPECT_FALSE(fs::exists(m_dir / decoy / "started")) << "the client started in " << decoy;
        }
    }
}

TEST_F(LaunchScriptTest, PutsTheBundledLibrariesBeforeTheFirmwaresOwn)
{
    for (const LaunchShell& shell : launch_shells()) {
        SCOPED_TRACE(shell.name);
        std::vector<std::string> arguments = shell.command;
        arguments.push_back((m_package / "launch.sh").string());
        const fs::path log = m_dir / "log";
        const auto status = test::run_to_exit(
            arguments, {"PATH=" + tools_folder(shell).string(), "LD_LIBRARY_PATH=/firmware/lib"}, log, "/");
        ASSERT_EQ(status, 0) << test::read_text_file(log);
        EXPECT_EQ(test::read_text_file(m_package / "started"), m_package.string() + "\nlib:/firmware/lib\n0\n");
    }
}

} // namespace
} // namespace morva
