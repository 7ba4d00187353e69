// scripts/run's log, build/run/client.log, is this run's from the moment the
// run starts: before the set-up and the build (seconds to minutes) it holds
// one line naming the run and nothing of the run before; a run that stops
// before the client starts says why in the log, after that line, as in the
// terminal; a second start that finds a run going leaves that run's log alone.
// The script runs in a tree of its own whose set-up stand-in keeps the log as
// it finds it and ends the run.
#include "tests/support/log_lines.h"
#include "tests/tools/tools_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace morva {
namespace {

namespace fs = std::filesystem;

const std::string RUN_LOG_EARLIER = "a line of the run before\n";

class RunLogTest : public test::ToolsFolderTest {
protected:
    RunLogTest() : ToolsFolderTest("morva-run-log") {}

    void SetUp() override
    {
        ToolsFolderTest::SetUp();
        m_tree = m_dir / "tree";
        fs::create_directories(m_tree / "scripts");
        fs::create_directories(m_tree / "build/run");
        fs::copy_file(test::script_path("run"), m_tree / "scripts/run");
        fs::copy_file(test::script_path("phase.sh"), m_tree / "scripts/phase.sh");
        test::write_text_file(m_tree / "scripts/setup",
                              "#!/bin/sh\ncp build/run/client.log build/run/log-at-set-up\nexit 1\n", fs::perms(0755));
        test::write_text_file(m_tree / "build/run/client.log", RUN_LOG_EARLIER);
    }

    std::optional<int> run(std::vector<std::string> environment = {"PATH=/usr/bin:/bin"})
    {
        return test::run_to_exit({"/bin/bash", (m_tree / "scripts/run").string()}, std::move(environment),
                                 m_dir / "said", m_tree);
    }

    fs::path m_tree;
};

TEST_F(RunLogTest, TheLogNamesThisRunAndHoldsNothingEarlierBeforeTheSetUpStarts)
{
    EXPECT_EQ(run(), 1) << test::read_text_file(m_dir / "said");
    const std::string at_set_up = test::read_text_file(m_tree / "build/run/log-at-set-up");
    EXPECT_TRUE(at_set_up.starts_with("[run] ")) << at_set_up;
    EXPECT_NE(at_set_up.find("scripts/run (process "), std::string::npos) << at_set_up;
    EXPECT_EQ(at_set_up.find(RUN_LOG_EARLIER), std::string::npos) << at_set_up;
    EXPECT_EQ(at_set_up.find('\n'), at_set_up.size() - 1) << "one line: " << at_set_up;
}

// Before the client starts the run can stop for an asset folder that is not
// there, or a set-up, a build configuration or a build that failed (stand-ins
// of the set-up and of CMake here); the log then holds the run's line and
// the reason the terminal gives.
TEST_F(RunLogTest, ARunThatStopsBeforeTheClientSaysWhyInTheLog)
{
    struct StopCase {
        const char* name;
        std::string assets;     // MORVA_ASSETS
        int setup_exit;
        const char* cmake;      // the CMake stand-in's script; none when not reached
        int expected_exit;
        std::string reason;
    };
    const std::string nowhere = (m_dir / "no assets here").string();
    const StopCase cases[] = {
        {"an asset folder that is not there", nowhere, 0, nullptr, 1,
         "MORVA_ASSETS=" + nowhere + ": no such folder. Name the asset folder, or leave MORVA_ASSETS unset."},
        {"a set-up that fails", "", 1, nullptr, 1, "the set-up (scripts/setup) failed with status 1: "},
        {"a build configuration that fails", "", 0, "exit 3", 3,
         "the build's configuration (cmake) failed with status 3: "},
        {"a build that fails", "", 0, "case \"$*\" in *help*) exit 0 ;; --build*) exit 2 ;; esac", 2,
         "the build failed with status 2: "},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_text_file(m_tree / "build/run/client.log", RUN_LOG_EARLIER);
        test::write_text_file(m_tree / "scripts/setup",
                              "#!/bin/sh\nexit " + std::to_string(c.setup_exit) + "\n", fs::perms(0755));
        fs::create_directories(m_dir / "bin");
        fs::remove(m_dir / "bin/cmake");
        if (c.cmake != nullptr)
            test::write_text_file(m_dir / "bin/cmake", std::string("#!/bin/sh\n") + c.cmake + "\nexit 0\n",
                                  fs::perms(0755));

        EXPECT_EQ(run({"PATH=" + (m_dir / "bin").string() + ":/usr/bin:/bin", "MORVA_ASSETS=" + c.assets}),
                  c.expected_exit)
            << test::read_text_file(m_dir / "said");
        const std::string said = test::read_text_file(m_dir / "said");
        const std::string log = test::read_text_file(m_tree / "build/run/client.log");
        const std::vector<std::string> lines = test::log_lines(log);
        ASSERT_EQ(lines.size(), 2u) << log;
        EXPECT_TRUE(lines[0].starts_with("[run] ")) << log;
        EXPECT_NE(lines[0].find("is setting up and building"), std::string::npos) << log;
        EXPECT_TRUE(lines[1].starts_with("[run] " + c.reason)) << log;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

TEST_F(RunLogTest, ASecondStartLeavesTheRunningRunsLogAlone)
{
    const int held = ::open((m_tree / "build/run/run.lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(run(), 1);
    ::close(held);
    EXPECT_NE(test::read_text_file(m_dir / "said").find("scripts/run is already running"), std::string::npos)
        << test::read_text_file(m_dir / "said");
    EXPECT_EQ(test::read_text_file(m_tree / "build/run/client.log"), RUN_LOG_EARLIER);
    EXPECT_FALSE(fs::exists(m_tree / "build/run/log-at-set-up"));
}

} // namespace
} // namespace morva
