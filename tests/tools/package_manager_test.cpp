// How the scripts install packages (scripts/package-manager.sh, which
// scripts/setup and scripts/build-device both source): while another program
// holds a lock of the package manager they wait, naming the lock and its
// holder, go on once it is free, and give up with a line that says both when
// the wait is over. Each test points the routine at a lock file of its own,
// which the test process holds, so no real installation is touched. A lock
// counts when it is on the lock file's inode of the lock file's device: tests
// that mount filesystems of their own (as root, as CI runs) hold a lock on
// another filesystem's file with the same inode number, and one through an
// overlay, whose device stat gives differs from the one the kernel's lock
// table names.
#include "tests/support/waits.h"
#include "tests/tools/tools_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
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
    // as the package manager's only lock; `more` are its arguments from $3 on.
    std::vector<std::string> command(const std::string& body, std::initializer_list<std::string> more = {}) const
    {
        std::vector<std::string> arguments{
            "/bin/bash", "-c", "package_tag=\"[test]\"; source \"$1\"; package_locks=(\"$2\"); " + body,
            "package-manager-test", test::script_path("package-manager.sh").string(), m_lock_file.string()};
        arguments.insert(arguments.end(), more);
        return arguments;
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

    // Holds the test's lock file and runs a wait of no seconds, which gives up
    // at once naming the lock and this process; what it said.
    std::string expect_gives_up_naming_this_process() const
    {
        PackageTestLock lock(m_lock_file);
        EXPECT_TRUE(lock.held());
        const auto status = test::run_to_exit(command("wait_for_package_manager"), environment(0), m_log, m_dir);
        const std::string said = test::read_text_file(m_log);
        EXPECT_EQ(status, PACKAGE_TEST_BUSY) << said;
        EXPECT_NE(said.find("[test] the package manager is still busy after 0 s: " + holder() + " ("),
                  std::string::npos)
            << said;
        return said;
    }

    // Whether the process has not ended yet.
    static bool still_running(pid_t pid)
    {
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
    }

    // The exit code of a process that should end of itself now: -1 when it
    // has not ended within a bound far past that, and then it is stopped, so
    // a wait that goes on fails the test instead of holding it up.
    static int exit_code_soon(pid_t pid)
    {
        int status = 0;
        if (pid <= 0)
            return -1;
        if (!test::poll_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    const std::string said = expect_gives_up_naming_this_process();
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

// How the kernel's lock table names a lock its holder took on a file:
// "<major>:<minor>:<inode>" of the file's filesystem, the device in hex.
std::string package_lock_table_id(const fs::path& file)
{
    struct stat about {};
    if (::stat(file.c_str(), &about) != 0)
        return {};
    char device[32];
    std::snprintf(device, sizeof device, "%02x:%02x:", ::major(about.st_dev), ::minor(about.st_dev));
    return device + std::to_string(about.st_ino);
}

// A holder that has ended since the lock table was read holds nothing, and
// the routine says nothing of it: no "No such file or directory" for the
// process it cannot find, and no wait to the end. The table is one the test
// writes, as the kernel's would read in that moment; the same table naming a
// process that runs is waited for.
TEST_F(PackageManagerTest, AHolderThatHasEndedSinceTheTableWasReadEndsTheWaitQuietly)
{
    // A process that has ended and been waited for: its id names none.
    const pid_t gone = test::spawn_with_log({"/bin/true"}, {}, {}, test::LogStart::Fresh);
    ASSERT_EQ(exit_code(gone), 0);
    const std::string id = package_lock_table_id(m_lock_file);
    ASSERT_FALSE(id.empty());
    struct TableCase {
        const char* name;
        pid_t holder;
        int expected_exit;
        const char* said;
    };
    const TableCase cases[] = {
        {"a holder that runs", ::getpid(), PACKAGE_TEST_BUSY, "[test] the package manager is still busy after 0 s: "},
        {"a holder that has ended", gone, 0, ""},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path table = m_dir / "locks";
        test::write_text_file(table,
                              "1: POSIX  ADVISORY  WRITE " + std::to_string(c.holder) + " " + id + " 0 EOF\n");
        const auto status = test::run_to_exit(
            command("package_lock_table=\"$3\"; wait_for_package_manager", {table.string()}), environment(0), m_log,
            m_dir);
        const std::string said = test::read_text_file(m_log);
        EXPECT_EQ(status, c.expected_exit) << said;
        EXPECT_TRUE(said.starts_with(c.said)) << said;
        EXPECT_EQ(said.find("No such file"), std::string::npos) << said;
        if (*c.said == '\0') {
            EXPECT_EQ(said, "");
        }
    }
}

// Two fresh tmpfs mounts in the test's folder, which number their files each
// from the same start, and a lock file in the first. Mounting takes root: as
// another user the tests are skipped, saying so.
class PackageLockMountsTest : public PackageManagerTest {
protected:
    void SetUp() override
    {
        PackageManagerTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting the test's own filesystems takes root (CI runs as root)";
        for (const fs::path& folder : {m_dir / "first", m_dir / "second"}) {
            const std::string why_not = mount_here("tmpfs", folder, "tmpfs", "size=64k");
            if (!why_not.empty())
                GTEST_SKIP() << "no tmpfs of the test's own: " << why_not;
        }
        m_lock_file = m_dir / "first/lock-frontend";
        m_unrelated = m_dir / "second/unrelated";
        test::write_text_file(m_lock_file, "");
        test::write_text_file(m_unrelated, "");
    }

    void TearDown() override
    {
        // The last mounted first: an overlay rests on the tmpfs mounts.
        for (auto mount = m_mounted.rbegin(); mount != m_mounted.rend(); ++mount)
            ::umount2(mount->c_str(), MNT_DETACH);
        PackageManagerTest::TearDown();
    }

    // Mounts a filesystem on `folder`, made for it; why not, or nothing.
    std::string mount_here(const char* source, const fs::path& folder, const char* type, const std::string& options)
    {
        fs::create_directories(folder);
        if (::mount(source, folder.c_str(), type, 0, options.c_str()) != 0)
            return std::strerror(errno);
        m_mounted.push_back(folder);
        return {};
    }

    static ino_t inode_of(const fs::path& file)
    {
        struct stat about {};
        return ::stat(file.c_str(), &about) == 0 ? about.st_ino : 0;
    }
    static dev_t device_of(const fs::path& file)
    {
        struct stat about {};
        return ::stat(file.c_str(), &about) == 0 ? about.st_dev : 0;
    }

    // Whether the unrelated file shares the lock file's inode number, on
    // another device, as two fresh tmpfs mounts give their first files on a
    // kernel that numbers each mount's files apart (Linux 5.9 on).
    bool same_inode_elsewhere() const
    {
        return inode_of(m_lock_file) != 0 && inode_of(m_lock_file) == inode_of(m_unrelated)
            && device_of(m_lock_file) != device_of(m_unrelated);
    }

    fs::path m_unrelated;
    std::vector<fs::path> m_mounted;
};

TEST_F(PackageLockMountsTest, ALockOnAnotherFilesystemsFileWithTheLockFilesInodeNumberIsNotWaitedFor)
{
    if (!same_inode_elsewhere())
        GTEST_SKIP() << "this kernel numbers the files of two tmpfs mounts apart, so none share an inode number";
    PackageTestLock unrelated(m_unrelated);
    ASSERT_TRUE(unrelated.held());
    const auto status = test::run_to_exit(command("wait_for_package_manager"), environment(0), m_log, m_dir);
    EXPECT_EQ(status, 0) << test::read_text_file(m_log);
    EXPECT_EQ(test::read_text_file(m_log), "");
}

// Beside the unrelated lock, a lock on the lock file itself is waited for as
// long as it is held: past the routine's next look, until it is released.
TEST_F(PackageLockMountsTest, ALockOnTheLockFileItselfIsStillWaitedFor)
{
    if (!same_inode_elsewhere())
        GTEST_SKIP() << "this kernel numbers the files of two tmpfs mounts apart, so none share an inode number";
    PackageTestLock unrelated(m_unrelated);
    PackageTestLock lock(m_lock_file);
    ASSERT_TRUE(unrelated.held());
    ASSERT_TRUE(lock.held());
    const pid_t pid = start("wait_for_package_manager");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(says_it_waits()) << test::read_text_file(m_log);
    // The routine looks every 2 s; whatever the load, it cannot end while the
    // lock is held.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(still_running(pid)) << test::read_text_file(m_log);
    lock.release();
    EXPECT_EQ(exit_code_soon(pid), 0) << test::read_text_file(m_log);
    const std::string said = test::read_text_file(m_log);
    const std::size_t waiting = said.find("[test] another installation is running: ");
    const std::size_t free = said.find("[test] the package manager is free again after ");
    ASSERT_NE(waiting, std::string::npos) << said;
    ASSERT_NE(free, std::string::npos) << said;
    EXPECT_LT(waiting, free) << said;
}

// Through an overlay, stat gives a file the device of the layer it comes
// from, while the kernel's lock table names the overlay's own: the lock is
// found by the device of the filesystem the file is on.
TEST_F(PackageLockMountsTest, ALockOnAFileThroughAnOverlayIsWaitedFor)
{
    fs::create_directories(m_dir / "first/lower");
    fs::create_directories(m_dir / "second/upper");
    fs::create_directories(m_dir / "second/work");
    test::write_text_file(m_dir / "first/lower/lock-frontend", "");
    const std::string why_not =
        mount_here("overlay", m_dir / "merged", "overlay",
                   "lowerdir=" + (m_dir / "first/lower").string() + ",upperdir=" + (m_dir / "second/upper").string()
                       + ",workdir=" + (m_dir / "second/work").string());
    if (!why_not.empty())
        GTEST_SKIP() << "no overlay of the test's own: " << why_not;
    m_lock_file = m_dir / "merged/lock-frontend";
    expect_gives_up_naming_this_process();
}

} // namespace
} // namespace morva
