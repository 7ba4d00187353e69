// scripts/run's log, build/run/client.log, is this run's from the moment the
// run starts: before the set-up and the build (seconds to minutes) it holds
// one line naming the run and nothing of the run before; a second start that
// finds a run going leaves that run's log alone. The script runs in a tree of
// its own whose set-up stand-in keeps the log as it finds it and ends the run.
#include "tests/tools/tools_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

    std::optional<int> run()
    {
        return test::run_to_exit({"/bin/bash", (m_tree / "scripts/run").string()}, {"PATH=/usr/bin:/bin"},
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
