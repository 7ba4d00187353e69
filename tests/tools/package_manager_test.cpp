// How the scripts install packages (scripts/package-manager.sh, which
// scripts/setup and scripts/build-device both source): while another program
// holds a lock of the package manager they wait, naming the lock and its
// holder, go on once it is free, and give up with a line that says both when
// the wait is over. Each test points the routine at a lock file of its own,
// which the test process holds, so no real installation is touched.
#include "tests/support/waits.h"
#include "tests/tools/tools_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace morva {
namespace {

namespace fs = std::filesystem;

// What a wait returns when the package manager stayed busy throughout.
constexpr int PACKAGE_TEST_BUSY = 75;

// A lock of the kind dpkg and apt take (fcntl, for writing) on a file, held
// by this process until release().
class PackageTestLock {
public:
    explicit PackageTestLock(const fs::path& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        m_held = m_fd >= 0 && ::fcntl(m_fd, F_SETLK, &lock) == 0;
    }
    ~PackageTestLock() { release(); }
    PackageTestLock(const PackageTestLock&) = delete;
    PackageTestLock& operator=(const PackageTestLock&) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_held = false;
    }

private:
    int m_fd = -1;
    bool m_held = false;
};

class PackageManagerTest : public test::ToolsFolderTest {
protected:
    PackageManagerTest() : ToolsFolderTest("morva-packages") {}

    void SetUp() override
    {
        ToolsFolderTest::SetUp();
        m_lock_file = m_dir / "lock-frontend";
        m_log = m_dir / "log";
        test::write_text_file(m_lock_file, "");
    }

    // bash running `body` after sourcing the routine, with the test's lock file
    // as the package manager's only lock and `wait_seconds` as the wait.
    std::vector<std::string> command(const std::string& body) const
    {
        return {"/bin/bash", "-c",
                "package_tag=\"[test]\"; source \"$1\"; package_locks=(\"$2\"); " + body,
                "package-manager-test", test::script_path("package-manager.sh").string(), m_lock_file.string()};
    }
    std::vector<std::string> environment(int wait_seconds) const
    {
        return {"PATH=/usr/bin:/bin", "MORVA_SETUP_LOCK_WAIT=" + std::to_string(wait_seconds)};
    }

    // How the routine names the test's lock while this process holds it.
    std::string holder() const
    {
        return m_lock_file.string() + ", held by process " + std::to_string(::getpid());
    }

    // Starts `body` with a wait no test reaches; its process id.
    pid_t start(const std::string& body) const
    {
        return test::spawn_with_log(command(body), environment(600), m_log, test::LogStart::Fresh, m_dir);
    }

    // Waits until the routine says it waits for the test's lock.
    bool says_it_waits() const
    {
        const std::string waiting = "[test] another installation is running: waiting for the package manager's lock "
            + holder() + " (";
        return test::poll_until([&] { return test::read_text_file(m_log).find(waiting) != std::string::npos; });
    }

    static int exit_code(pid_t pid)
    {
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    fs::path m_lock_file;
    fs::path m_log;
};

TEST_F(PackageManagerTest, GivesUpNamingTheLockAndItsHolderWhenTheWaitIsOver)
{
    PackageTestLock lock(m_lock_file);
    ASSERT_TRUE(lock.held());
    const auto status = test::run_to_exit(command("wait_for_package_manager"), environment(0), m_log, m_dir);
    const std::string said = test::read_text_file(m_log);
    EXPECT_EQ(status, PACKAGE_TEST_BUSY) << said;
    EXPECT_NE(said.find("[test] the package manager is still busy after 0 s: " + holder() + " ("), std::string::npos)
        << said;
    EXPECT_NE(said.find("set MORVA_SETUP_LOCK_WAIT to wait longer"), std::string::npos) << said;
}

TEST_F(PackageManagerTest, WaitsWhileTheLockIsHeldAndGoesOnOnceItIsFree)
{
    PackageTestLock lock(m_lock_file);
    ASSERT_TRUE(lock.held());
    const pid_t pid = start("wait_for_package_manager");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(says_it_waits()) << test::read_text_file(m_log);
    lock.release();
    EXPECT_EQ(exit_code(pid), 0) << test::read_text_file(m_log);
    EXPECT_NE(test::read_text_file(m_log).find("[test] the package manager is free again after "), std::string::npos);
}

// A command that fails while another program holds a lock is run again once
// the lock is free: the other program took it between the wait and the command.
TEST_F(PackageManagerTest, RunsACommandAgainThatFailedWhileALockWasHeld)
{
    PackageTestLock lock(m_lock_file);
    ASSERT_TRUE(lock.held());
    const pid_t pid = start("attempt() { echo try >>tries; [ \"$(wc -l <tries)\" -ge 2 ]; }; "
                            "run_past_package_locks attempt");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(says_it_waits()) << test::read_text_file(m_log);
    lock.release();
    EXPECT_EQ(exit_code(pid), 0) << test::read_text_file(m_log);
    EXPECT_EQ(test::read_text_file(m_dir / "tries"), "try\ntry\n");
}

// With no lock held a failure is the command's own, and is not tried again.
TEST_F(PackageManagerTest, AFailureWithNoLockHeldIsReturnedAtOnce)
{
    const auto status = test::run_to_exit(command("attempt() { echo try >>tries; false; }; run_past_package_locks attempt"),
                                          environment(600), m_log, m_dir);
    EXPECT_EQ(status, 1) << test::read_text_file(m_log);
    EXPECT_EQ(test::read_text_file(m_dir / "tries"), "try\n");
}

// With every package installed, the routine says so in one line and asks
// nothing of the package manager, which it would otherwise wait for.
TEST_F(PackageManagerTest, SaysInOneLineThatEverythingIsInstalled)
{
    PackageTestLock lock(m_lock_file);
    ASSERT_TRUE(lock.held());
    const auto status = test::run_to_exit(command("install_packages bash coreutils"), environment(0), m_log, m_dir);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::read_text_file(m_log), "[test] all 2 packages are installed\n");
}

// Only a package the archive has no build of is unavailable: an installed one
// always has its installed version to offer.
TEST_F(PackageManagerTest, NamesThePackagesTheArchiveOffersNoBuildOf)
{
    const auto status = test::run_to_exit(
        command("find_unavailable_packages bash morva-no-such-package:armhf; printf '<%s>' \"${unavailable[@]}\""),
        environment(600), m_log, m_dir);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::read_text_file(m_log), "<morva-no-such-package:armhf>");
}

} // namespace
} // namespace morva
