// The panic path: every way of dying appends exactly one entry to crash.log in
// the save folder and still ends the program; a folder that cannot be written
// loses the entry and nothing else.
#include "client/core/crash_log.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace morva {
namespace {

// DropToNobody is for the read-only test, where a root user could still write.
enum class Privilege { Keep, DropToNobody };

struct ChildEnd {
    // True only when the child reached _exit(0), that is, when die() returned without ending the
    // program.
    bool exited_cleanly = false;
};

// Runs `die` in a child process whose working directory (the save folder off the
// handheld) is `folder`, with the panic path installed as start-up installs it.
ChildEnd run_dying_child(const std::filesystem::path& folder, const std::function<void()>& die,
                         Privilege privilege = Privilege::Keep)
{
    // Each death runs in its own process, so the test process survives it.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Stderr goes to /dev/null to keep the child's dying messages out of the test output.
        int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(quiet, STDERR_FILENO);
        // crash.log is written into the working directory, so the child moves into the test folder
        // first and exits with 90 if it cannot.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(90);
        if (privilege == Privilege::DropToNobody && ::geteuid() == 0) {
            // Root writes into read-only folders, so the child becomes an
            // ordinary user first.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(91);
        }
        install_panic_hook();
        // An exception must not unwind into the test framework's own handlers
        // in the child: escaping this noexcept call it ends in terminate, as
        // an uncaught exception in the program would.
        [&]() noexcept { die(); }();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status, so it counts as unclean, like a nonzero exit.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

std::string read_text(const std::filesystem::path& path)
{
    // A missing file gives a failed stream and so an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t count_headers(const std::string& log)
{
    // Counts whole header lines, one per entry.
    static const std::regex header(R"(=== panic @ unix \d+ \(v0\.5\.565\) ===\n)");
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(log.begin(), log.end(), header), std::sregex_iterator()));
}

// Seconds since the Unix epoch, the unit stamped in each header.
std::int64_t unix_now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class CrashLog : public ::testing::Test {
protected:
    void SetUp() override { folder = test::make_temp_dir("morva_crash_"); }
    void TearDown() override
    {
        // One test makes the folder read-only; owner rights are restored first so remove_all can
        // delete it.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(CrashLog, PanicAppendsOneEntryInTheDocumentedFormat)
{
    // The stamp must fall between these two readings, taken on either side of the child's run.
    std::int64_t before = unix_now();
    ChildEnd end = run_dying_child(folder, [] { panic("back buffer write out of range"); });
    std::int64_t after = unix_now();
    EXPECT_FALSE(end.exited_cleanly);

    std::string log = read_text(folder / "crash.log");
    std::smatch match;
    // regex_match must cover the whole file, so a second entry or any stray byte fails. The
    // location must name this test file, where panic was called.
    ASSERT_TRUE(std::regex_match(log, match,
                                 std::regex(R"(=== panic @ unix (\d+) \(v0\.5\.565\) ===\n)"
                                            R"(panicked at .*crash_log_test\.cpp:\d+:\n)"
                                            R"(back buffer write out of range\n)")))
        << log;
    std::int64_t stamped = std::stoll(match[1].str());
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
}

TEST_F(CrashLog, EachPanicAppendsItsOwnEntry)
{
    run_dying_child(folder, [] { panic("first"); });
    run_dying_child(folder, [] { panic("second"); });
    std::string log = read_text(folder / "crash.log");
    EXPECT_EQ(count_headers(log), 2u) << log;
    // Appending keeps the older entry first.
    EXPECT_LT(log.find("\nfirst\n"), log.find("\nsecond\n"));
}

TEST_F(CrashLog, EveryWayOfDyingWritesExactlyOneEntry)
{
    struct Case {
        const char* name;
        std::function<void()> die;
        const char* expected_text;
    };
    const Case cases[] = {
        {"uncaught exception", [] { throw std::runtime_error("socket table corrupt"); },
         "terminate called after throwing an exception: socket table corrupt"},
        {"segmentation fault", [] { ::raise(SIGSEGV); }, "fatal signal 11 (SIGSEGV)"},
        {"abort", [] { std::abort(); }, "fatal signal 6 (SIGABRT)"},
        {"panic on another thread", [] { std::thread([] { panic("worker invariant"); }).join(); },
         "worker invariant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no log, so its count is its own.
        std::filesystem::remove(folder / "crash.log");
        ChildEnd end = run_dying_child(folder, c.die);
        // Every case must still end the child abnormally, including the panic raised on a worker
        // thread.
        EXPECT_FALSE(end.exited_cleanly);
        std::string log = read_text(folder / "crash.log");
        EXPECT_EQ(count_headers(log), 1u) << log;
        EXPECT_NE(log.find(c.expected_text), std::string::npos) << log;
    }
}

TEST_F(CrashLog, ReadOnlyFolderLosesTheEntryAndTheProgramStillStops)
{
    // Read and execute only: the folder can be entered, but no file can be created in it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                                             | std::filesystem::perms::group_read | std::filesystem::perms::group_exec
                                             | std::filesystem::perms::others_read
                                             | std::filesystem::perms::others_exec);
    ChildEnd end = run_dying_child(folder, [] { panic("nowhere to write"); }, Privilege::DropToNobody);
    EXPECT_FALSE(end.exited_cleanly);
    // The entry is lost and no file is left, yet the child above still stopped abnormally.
    EXPECT_FALSE(std::filesystem::exists(folder / "crash.log"));
}

TEST_F(CrashLog, EntryCreatesTheMissingSaveFolders)
{
    // None of these nested folders exist yet.
    std::filesystem::path save = folder / "Saves" / "CurrentProfile" / "saves" / "MORVA";
    const char text[] = "panicked at here:1:\nwhy";
    // The length passed excludes the terminator; the entry's closing newline comes from
    // append_crash_entry, as the expected text shows.
    append_crash_entry(save.c_str(), 1700000000, text, sizeof(text) - 1);
    // A stamp of 0 is written as given, and the second entry follows the first in the same file.
    append_crash_entry(save.c_str(), 0, "again", 5);
    EXPECT_EQ(read_text(save / "crash.log"),
              "=== panic @ unix 1700000000 (v0.5.565) ===\npanicked at here:1:\nwhy\n"
              "=== panic @ unix 0 (v0.5.565) ===\nagain\n");
}

TEST(CrashLogFolder, OffTheHandheldTheSaveFolderIsTheWorkingDirectory)
{
    // Skipped where that SD card path exists, since the expected "." holds only off the handheld.
    if (std::filesystem::exists("/mnt/SDCARD"))
        GTEST_SKIP() << "running on a machine with the handheld's SD card";
    EXPECT_STREQ(choose_save_folder(), ".");
}

} // namespace
} // namespace morva
