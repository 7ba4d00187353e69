// What a whole run of scripts/test makes of its device step: a device build
// that could not be made fails the run under CI, with its reason on the run's
// last lines however much the other tests print after it; a skip is left only
// where the user asks for it or, outside CI, where the machine cannot install
// armhf packages at all, and then the last line says so and the exit status
// is 77, never 0. A package start the kernel left out is said on the last
// lines too. The script runs in a tree of its own, with stand-ins for the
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
// What scripts/test-device says where the kernel gives a namespace no
// binfmt_misc of its own, and the package start is left out.
const std::string VERDICT_PACKAGE_SKIP_REASON = "no private namespace with binfmt_misc of its own here";

struct VerdictCase {
    const char* name;
    const char* ci;               // the CI variable
    const char* skip;             // MORVA_SKIP_DEVICE
    int device_exit;              // the device step's exit status, when it runs
    int tests_exit;               // CTest's, for the host builds' tests
    int expected_exit;            // scripts/test's
    const char* last_line;        // how its last line starts; nothing when every step passed
    bool device_runs;
    bool package_skipped;         // whether the device step left out the package start
};

class DeviceVerdictTest : public test::ToolsFolderTest {
protected:
    DeviceVerdictTest() : ToolsFolderTest("morva-verdict") {}

    // A tree holding scripts/test and what it sources, with stand-ins for what
    // it starts: the device step says its reason, and that it left out the
    // package start where the case says so, and ends with `device_exit`,
    // CTest prints forty lines and ends with `tests_exit`.
    fs::path make_tree(const VerdictCase& c)
    {
        const fs::path tree = m_dir / c.name;
        fs::create_directories(tree / "scripts");
        fs::create_directories(tree / "bin");
        fs::copy_file(test::script_path("test"), tree / "scripts/test");
        fs::copy_file(test::script_path("phase.sh"), tree / "scripts/phase.sh");
        test::write_text_file(tree / "scripts/setup", "#!/bin/sh\nexit 0\n", fs::perms(0755));
        const std::string package_skip =
            c.package_skipped ? "echo '[device] package start SKIPPED: " + VERDICT_PACKAGE_SKIP_REASON + "'\n" : "";
        test::write_text_file(tree / "scripts/test-device",
                              "#!/bin/sh\n: >device-ran\necho '[device] installing'\necho '" + VERDICT_DEVICE_REASON
                                  + "'\necho '== time: device build: 1.0 s wall'\n" + package_skip
                                  + "echo '[device] test programs: 3 passed, 0 failed, in 1s'\nexit "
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
        {"passed", "", "", 0, 0, 0, nullptr, true, false},
        {"failed, as a lock held past the wait fails it", "", "", 1, 0, 1,
         "== tests: device build or its tests FAILED", true, false},
        {"failed under CI", "true", "", 1, 0, 1, "== tests: device build or its tests FAILED", true, false},
        {"no armhf packages on this machine", "", "", 77, 0, 77,
         "== tests: device build SKIPPED: this machine cannot install armhf packages at all", true, false},
        {"no armhf packages under CI", "true", "", 77, 0, 1,
         "== tests: device build FAILED: this machine cannot install armhf packages", true, false},
        {"no armhf packages with CI false", "false", "", 77, 0, 77,
         "== tests: device build SKIPPED: this machine cannot install armhf packages at all", true, false},
        {"no armhf packages beside a failed test", "", "", 77, 8, 1,
         "== tests: device build SKIPPED: this machine cannot install armhf packages at all", true, false},
        {"left out as asked", "", "1", 0, 0, 77, "== tests: device build SKIPPED, as MORVA_SKIP_DEVICE=1 asked", false,
         false},
        {"left out as asked under CI", "true", "1", 0, 0, 77,
         "== tests: device build SKIPPED, as MORVA_SKIP_DEVICE=1 asked", false, false},
        {"left out as asked beside a failed test", "", "1", 0, 8, 1,
         "== tests: device build SKIPPED, as MORVA_SKIP_DEVICE=1 asked", false, false},
        {"asked with a word instead of 1", "", "yes", 0, 0, 2,
         "scripts/test: MORVA_SKIP_DEVICE=yes: set it to 1 to leave the device build out", false, false},
        {"package start left out by the kernel", "", "", 0, 0, 0,
         "== tests: device package start SKIPPED: no private namespace with binfmt_misc of its own here", true, true},
        {"package start left out by the kernel under CI", "true", "", 0, 0, 0,
         "== tests: device package start SKIPPED: no private namespace with binfmt_misc of its own here", true, true},
        {"package start left out beside a failed device test", "", "", 1, 0, 1,
         "== tests: device build or its tests FAILED", true, true},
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
        // that the other tests printed, where it did not pass; so is a
        // package start it left out.
        const std::size_t last = lines.size();
        const std::vector<std::string> tail(lines.begin() + static_cast<std::ptrdiff_t>(last > 6 ? last - 6 : 0),
                                            lines.end());
        if (c.device_runs && c.device_exit != 0) {
            EXPECT_NE(std::find(tail.begin(), tail.end(), VERDICT_DEVICE_REASON), tail.end()) << said;
        }
        if (c.package_skipped) {
            EXPECT_TRUE(std::any_of(tail.begin(), tail.end(), [](const std::string& line) {
                return line.find("package start SKIPPED: " + VERDICT_PACKAGE_SKIP_REASON) != std::string::npos;
            })) << said;
        }
    }
}

} // namespace
} // namespace morva
