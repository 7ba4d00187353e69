// What a whole run of scripts/test makes of its device step: a device build
// that could not be made fails the run under CI, with its reason on the run's
// last lines however much the other tests print after it; a skip is left only
// where the user asks for it or, outside CI, where the machine cannot install
// armhf packages at all, and then the last line says so and the exit status
// is 77, never 0. The script runs in a tree of its own, with stand-ins for the
// set-up, the device step, CMake and CTest.
#include "tests/support/log_lines.h"
#include "tests/tools/tools_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace morva {
namespace {

namespace fs = std::filesystem;

// The line the device step stand-in ends with before its timing, as
// scripts/build-device ends with the reason it gave up.
const std::string VERDICT_DEVICE_REASON = "[device] the reason this device step ended";

struct VerdictCase {
    const char* name;
    const char* ci;               // the CI variable
    const char* skip;             // MORVA_SKIP_DEVICE
    int device_exit;              // the device step's exit status, when it runs
    int tests_exit;               // CTest's, for the host builds' tests
    int expected_exit;            // scripts/test's
    const char* last_line;        // how its last line starts; nothing when every step passed
    bool device_runs;
};

class DeviceVerdictTest : public test::ToolsFolderTest {
protected:
    DeviceVerdictTest() : ToolsFolderTest("morva-verdict") {}

    // A tree holding scripts/test and what it sources, with stand-ins for what
    // it starts: the device step says its reason and ends with `device_exit`,
    // CTest prints forty lines and ends with `tests_exit`.
    fs::path make_tree(const VerdictCase& c)
    {
        const fs::path tree = m_dir / c.name;
        fs::create_directories(tree / "scripts");
        fs::create_directories(tree / "bin");
        fs::copy_file(test::script_path("test"), tree / "scripts/test");
        fs::copy_file(test::script_path("phase.sh"), tree / "scripts/phase.sh");
        test::write_text_file(tree / "scripts/setup", "#!/bin/sh\nexit 0\n", fs::perms(0755));
        test::write_text_file(tree / "scripts/test-device",
                              "#!/bin/sh\n: >device-ran\necho '[device] installing'\necho '" + VERDICT_DEVICE_REASON
                                  + "'\necho '== time: device build: 1.0 s wall'\nexit "
                                  + std::to_string(c.device_exit) + "\n",
                              fs::perms(0755));
        test::write_text_file(tree / "bin/cmake", "#!/bin/sh\nexit 0\n", fs::perms(0755));
        test::write_text_file(tree / "bin/ctest",
                              "#!/bin/sh\nfor n in $(seq 40); do echo \"test output $n\"; done\nexit "
                                  + std::to_string(c.tests_exit) + "\n",
                              fs::perms(0755));
        return tree;
    }
};

TEST_F(DeviceVerdictTest, TheLastLinesSayWhatBecameOfTheDeviceBuildAndTheExitStatusTellsASkipFromAPass)
{
    const VerdictCase cases[] = {
        {"passed", "", "", 0, 0, 0, nullptr, true},
        {"failed, as a lock held past the wait fails it", "", "", 1, 0, 1,
         "== tests: device build or its tests FAILED", true},
        {"failed under CI", "true", "", 1, 0, 1, "== tests: device build or its tests FAILED", true},
        {"no armhf packages on this machine", "", "", 77, 0, 77,
         "== tests: device build SKIPPED: this machine cannot install armhf packages at all", true},
        {"no armhf packages under CI", "true", "", 77, 0, 1,
         "== tests: device build FAILED: this machine cannot install armhf packages", true},
        {"no armhf packages with CI false", "false", "", 77, 0, 77,
         "== tests: device build SKIPPED: this machine cannot install armhf packages at all", true},
        {"no armhf packages beside a failed test", "", "", 77, 8, 1,
         "== tests: device build SKIPPED: this machine cannot install armhf packages at all", true},
        {"left out as asked", "", "1", 0, 0, 77, "== tests: device build SKIPPED, as MORVA_SKIP_DEVICE=1 asked", false},
        {"left out as asked under CI", "true", "1", 0, 0, 77,
         "== tests: device build SKIPPED, as MORVA_SKIP_DEVICE=1 asked", false},
        {"left out as asked beside a failed test", "", "1", 0, 8, 1,
         "== tests: device build SKIPPED, as MORVA_SKIP_DEVICE=1 asked", false},
        {"asked with a word instead of 1", "", "yes", 0, 0, 2,
         "scripts/test: MORVA_SKIP_DEVICE=yes: set it to 1 to leave the device build out", false},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path tree = make_tree(c);
        const fs::path log = tree / "log";
        const auto status = test::run_to_exit(
            {"/bin/bash", (tree / "scripts/test").string()},
            {"PATH=" + (tree / "bin").string() + ":/usr/bin:/bin", std::string("CI=") + c.ci,
             std::string("MORVA_SKIP_DEVICE=") + c.skip},
            log, tree);
        const std::string said = test::read_text_file(log);
        EXPECT_EQ(status, c.expected_exit) << said;
        EXPECT_EQ(fs::exists(tree / "device-ran"), c.device_runs) << said;
        const std::vector<std::string> lines = test::log_lines(said);
        ASSERT_FALSE(lines.empty());
        if (c.last_line == nullptr) {
            EXPECT_EQ(said.find("SKIPPED"), std::string::npos) << said;
            EXPECT_EQ(said.find("FAILED"), std::string::npos) << said;
            continue;
        }
        EXPECT_TRUE(lines.back().starts_with(c.last_line)) << said;
        // The device step's own reason is among the last lines, after all
        // that the other tests printed.
        if (c.device_runs) {
            const std::size_t last = lines.size();
            const std::vector<std::string> tail(lines.begin() + static_cast<std::ptrdiff_t>(last > 6 ? last - 6 : 0),
                                                lines.end());
            EXPECT_NE(std::find(tail.begin(), tail.end(), VERDICT_DEVICE_REASON), tail.end()) << said;
        }
    }
}

} // namespace
} // namespace morva
