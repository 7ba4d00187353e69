// The headless client harness: working folder, process, FIFO buttons, frame file.
#include "tests/support/harness.h"

#include "test_locations.h"

#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"
#include "tools/desktop/key_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, copied in spawn as the base of the client's own.
extern char** environ;

namespace morva::test {

namespace {

constexpr std::uint32_t FRAME_WIDTH = 640;
constexpr std::uint32_t FRAME_HEIGHT = 480;
// 640 * 480 pixels at four bytes each: 1,228,800 bytes, which is 307,200 words.
constexpr std::size_t FRAME_BYTES = std::size_t{FRAME_WIDTH} * FRAME_HEIGHT * 4;
// The frame file starts filled with this byte, so the first presented frame
// (even a black one) is told apart from a file nobody has drawn into.
constexpr std::uint8_t UNPRESENTED_FILL = 0xA5;

// Indexed by PadButton's value in evdev_key_code, so the order of entries must follow the
// enumeration's order.
constexpr std::uint16_t KEY_CODES[] = {103, 108, 105, 106, 57, 29, 42, 56, 18, 20, 15, 14, 28, 97, 1};

// Files are opened close-on-exec so no client started meanwhile inherits them.
bool write_file(const std::filesystem::path& path, const void* data, std::size_t length)
{
    // Returns true only when every byte was written and close succeeded. A zero length leaves an
    // empty file and returns true.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        // A write interrupted by a signal is retried. A short write advances and loops, and an
        // error or zero write stops with bytes still left.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return ::close(fd) == 0 && length == 0;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // Read in 64 KiB chunks. An empty file gives an empty vector, and only a failed open or read
    // gives nullopt.
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

// A relative path that stays inside the folder it is joined to.
bool is_contained_relative(const std::filesystem::path& path)
{
    if (path.empty() || path.is_absolute())
        return false;
    // Any ".." part is refused, even one that would land back inside: "a/../b" is rejected.
    return std::none_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
}

int decode_wait_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

std::uint16_t evdev_key_code(PadButton button)
{
    return KEY_CODES[static_cast<std::size_t>(button)];
}

std::uint32_t CapturedFrame::pixel(std::uint32_t x, std::uint32_t y) const
{
    // Row-major BGRA. For x 1 and y 2 the offset is (2 * 640 + 1) * 4 = 5124. at() throws if the
    // offset runs past bgra's size.
    std::size_t at = (std::size_t{y} * FRAME_WIDTH + x) * 4;
    // Byte 0 lands in the low bits, so the word reads 0xAARRGGBB.
    return std::uint32_t{bgra.at(at)} | std::uint32_t{bgra.at(at + 1)} << 8 | std::uint32_t{bgra.at(at + 2)} << 16
           | std::uint32_t{bgra.at(at + 3)} << 24;
}

ClientProcess::ClientProcess(const ClientSetup& setup)
{
    // A failed prepare leaves m_start_error set and starts no process.
    if (prepare(setup))
        spawn(setup);
}

ClientProcess::~ClientProcess()
{
    // The client is stopped first, so it closes its end of the output pipe and the reader thread
    // sees end-of-file; only then can join return.
    if (started() && !m_exit_status)
        stop();
    if (m_reader.joinable())
        m_reader.join();
    if (m_input_fd >= 0)
        ::close(m_input_fd);
    if (!m_work_dir.empty()) {
        std::error_code ignored;
        // Errors are ignored, so a destructor never throws over a folder that is partly gone.
        std::filesystem::remove_all(m_work_dir, ignored);
    }
}

bool ClientProcess::prepare(const ClientSetup& setup)
{
    m_work_dir = make_temp_dir("morva_client_");
    m_frame_file = m_work_dir / "framebuffer.raw";
    m_input_fifo = m_work_dir / "input.fifo";

    std::filesystem::create_directories(m_work_dir / "assets");
    // Each asset name is checked before anything is written, so no name writes outside the work
    // folder's assets.
    for (const auto& [name, bytes] : setup.assets) {
        std::filesystem::path relative(name);
        if (!is_contained_relative(relative)) {
            m_start_error = "asset path leaves the assets folder: " + name;
            return false;
        }
        std::filesystem::path target = m_work_dir / "assets" / relative;
        std::filesystem::create_directories(target.parent_path());
        if (!write_file(target, bytes.data(), bytes.size())) {
            m_start_error = "cannot write asset " + target.string();
            return false;
        }
    }
    if (setup.config_toml
        && !write_file(m_work_dir / "config.toml", setup.config_toml->data(), setup.config_toml->size())) {
        m_start_error = "cannot write config.toml";
        return false;
    }

    // Written before the client starts, so wait_for_frame can treat any byte other than
    // UNPRESENTED_FILL as a presented frame.
    std::vector<std::uint8_t> fill(FRAME_BYTES, UNPRESENTED_FILL);
    if (!write_file(m_frame_file, fill.data(), fill.size())) {
        m_start_error = "cannot write the frame file";
        return false;
    }

    if (::mkfifo(m_input_fifo.c_str(), 0600) != 0) {
        m_start_error = std::string("mkfifo: ") + std::strerror(errno);
        return false;
    }
    // Read and write: the FIFO then always has a writer, so the client never
    // sees end-of-file, and opening never waits for the other side.
    m_input_fd = ::open(m_input_fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_input_fd < 0) {
        m_start_error = std::string("open fifo: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool ClientProcess::spawn(const ClientSetup& setup)
{
    std::map<std::string, std::string> environment;
    // Entries without '=' are dropped. The map makes later settings replace earlier ones: the
    // parent's values, then the frame and input paths, then setup.environment, which can override
    // even those two.
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        std::size_t equals = text.find('=');
        if (equals != std::string_view::npos)
            environment[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
    environment["MORVA_FB_DEV"] = m_frame_file.string();
    environment["MORVA_INPUT_DEV"] = m_input_fifo.string();
    for (const auto& [name, value] : setup.environment)
        environment[name] = value;
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment)
        entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into entries, which must stay alive until posix_spawn has returned.
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int output[2];
    // Both ends are close-on-exec so no client inherits the read end. The dup2 actions give the
    // child's stdout and stderr copies without that flag.
    if (::pipe2(output, O_CLOEXEC) != 0) {
        m_start_error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    // The client starts in the work folder, where prepare wrote assets and config.toml.
    posix_spawn_file_actions_addchdir_np(&actions, m_work_dir.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The child gets an empty signal mask and default SIGINT, SIGTERM and SIGPIPE, so a mask or
    // ignored disposition in the test process does not carry over. stop relies on SIGTERM reaching
    // it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string binary = MORVA_CLIENT_BINARY;
    char* const arguments[] = {binary.data(), nullptr};
    pid_t pid = -1;
    int error = ::posix_spawn(&pid, binary.c_str(), &actions, &attributes, arguments, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(output[1]);
    if (error != 0) {
        ::close(output[0]);
        m_start_error = "spawn " + binary + ": " + std::strerror(error);
        return false;
    }
    m_pid = pid;
    // The reader thread owns the read end and closes it when output ends.
    m_reader = std::thread([this, fd = output[0]] { read_output(fd); });
    // Set on the started process: a fresh client maps far less than any limit
    // a test gives, so nothing it does before this is affected.
    if (setup.address_space_limit_kb) {
        // 262144 kB becomes 268435456 bytes. A failed prlimit only records m_start_error; the
        // process stays started and spawn still returns true.
        const rlim_t bytes = static_cast<rlim_t>(*setup.address_space_limit_kb) * 1024;
        const struct rlimit limit{bytes, bytes};
        if (::prlimit(pid, RLIMIT_AS, &limit, nullptr) != 0)
            m_start_error = std::string("limit the client's address space: ") + std::strerror(errno);
    }
    return true;
}

void ClientProcess::read_output(int fd)
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t newline;
        // Each complete line is stored without its newline and wakes the waiters. A partial line
        // stays in pending until more bytes arrive.
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(pending.substr(0, newline));
            pending.erase(0, newline + 1);
            m_changed.notify_all();
        }
    }
    ::close(fd);
    std::lock_guard lock(m_mutex);
    // At end-of-file an unterminated last line is kept as a line of its own, and m_output_closed
    // ends every wait early.
    if (!pending.empty())
        m_lines.push_back(pending);
    m_output_closed = true;
    m_changed.notify_all();
}

std::vector<std::string> ClientProcess::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::size_t ClientProcess::line_count() const
{
    std::lock_guard lock(m_mutex);
    return m_lines.size();
}

std::optional<std::string> ClientProcess::wait_for_line(std::string_view text, std::chrono::milliseconds timeout,
                                                        std::size_t from_line)
{
    std::unique_lock lock(m_mutex);
    std::optional<std::string> found;
    auto search = [&] {
        // from_line lets a caller skip what it saw before, for instance line_count() taken before
        // an action.
        for (std::size_t i = from_line; i < m_lines.size(); ++i) {
            if (m_lines[i].find(text) != std::string::npos) {
                found = m_lines[i];
                return true;
            }
        }
        // The predicate also stops the wait once output has closed, so a dead client returns
        // nullopt at once rather than after the timeout.
        return m_output_closed;
    };
    m_changed.wait_for(lock, timeout, search);
    return found;
}

bool ClientProcess::write_events(const void* data, std::size_t length)
{
    if (m_input_fd < 0)
        return false;
    // Records of a few dozen bytes are written whole or not at all on a FIFO.
    return ::write(m_input_fd, data, length) == static_cast<ssize_t>(length);
}

bool ClientProcess::send_key(PadButton button, std::int32_t value, bool with_release)
{
    std::uint16_t code = evdev_key_code(button);
    std::vector<input_event> records;
    // Value 1 presses and 0 releases. Each key record is followed by a SYN_REPORT, and a click
    // sends both pairs in one write.
    records.push_back(stamped_input_record(EV_KEY, code, value));
    records.push_back(stamped_input_record(EV_SYN, SYN_REPORT, 0));
    if (with_release) {
        records.push_back(stamped_input_record(EV_KEY, code, 0));
        records.push_back(stamped_input_record(EV_SYN, SYN_REPORT, 0));
    }
    return write_events(records.data(), records.size() * sizeof(input_event));
}

bool ClientProcess::press(PadButton button)
{
    return send_key(button, 1, false);
}

bool ClientProcess::release(PadButton button)
{
    return send_key(button, 0, false);
}

bool ClientProcess::click(PadButton button)
{
    return send_key(button, 1, true);
}

bool ClientProcess::wait_for_frame(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto bytes = read_file(m_frame_file);
        // A missing or unreadable file counts as not drawn yet. The file is polled every 10 ms
        // until the deadline.
        if (bytes && std::any_of(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b != UNPRESENTED_FILL; }))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<CapturedFrame> ClientProcess::capture_frame() const
{
    // The client writes the file while we read it; two equal reads in a row are
    // one whole frame rather than the halves of two.
    std::optional<std::vector<std::uint8_t>> previous;
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto bytes = read_file(m_frame_file);
        // A file shorter than one frame gives nullopt, and any bytes past one frame are dropped
        // before comparing.
        if (!bytes || bytes->size() < FRAME_BYTES)
            return std::nullopt;
        bytes->resize(FRAME_BYTES);
        if (previous && *previous == *bytes)
            break;
        previous = std::move(bytes);
    }
    // After 20 reads with no two equal in a row, the last read is used.
    if (!previous)
        return std::nullopt;
    // The panel shows the picture turned by 180 degrees: its first word is the
    // back buffer's last.
    CapturedFrame frame;
    frame.bgra.resize(FRAME_BYTES);
    std::size_t words = FRAME_BYTES / 4;
    for (std::size_t i = 0; i < words; ++i)
        std::memcpy(&frame.bgra[(words - 1 - i) * 4], &(*previous)[i * 4], 4);
    return frame;
}

std::optional<std::filesystem::path> ClientProcess::capture_png(const std::string& file_name) const
{
    auto frame = capture_frame();
    if (!frame)
        return std::nullopt;
    return save_png(*frame, file_name);
}

std::optional<std::filesystem::path> ClientProcess::save_png(const CapturedFrame& frame, const std::string& file_name)
{
    // A frame shorter than 640 by 480 is refused before any file is made.
    if (frame.bgra.size() < FRAME_BYTES)
        return std::nullopt;
    auto path = output_path(file_name);
    if (!write_bgra_png_opaque(path, frame.bgra.data(), FRAME_WIDTH, FRAME_HEIGHT))
        return std::nullopt;
    return path;
}

// The reader may still hold the client's last lines when the process has
// ended: wait until it has seen the end of the output, so a caller that looks
// at lines() after an exit sees all of them.
void ClientProcess::wait_for_output_end(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // Returns at the timeout even if output has not closed.
    m_changed.wait_for(lock, timeout, [&] { return m_output_closed; });
}

std::optional<int> ClientProcess::wait_for_exit(std::chrono::milliseconds timeout)
{
    // Once reaped, the status is kept and returned on every later call. A client never started
    // returns nullopt.
    if (m_exit_status || !started())
        return m_exit_status;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the client runs. A negative result, as for a child
        // that is gone, ends with nullopt.
        pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_exit_status = decode_wait_status(status);
            wait_for_output_end(std::chrono::seconds(2));
            return m_exit_status;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<std::uint64_t> memory_status_kb(const std::string& process, std::string_view field)
{
    auto status = read_file("/proc/" + process + "/status");
    if (!status)
        return std::nullopt;
    // The line reads the field, a colon, then spaces, the figure and " kB".
    const std::string text(status->begin(), status->end());
    // The leading newline makes the field match only at the start of a line, so a label that
    // merely ends with the field's name does not match. "VmRSS:\t  1234 kB" gives 1234.
    const std::string label = "\n" + std::string(field) + ":";
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t digits = text.find_first_not_of(" \t", at + label.size());
    if (digits == std::string::npos || text[digits] < '0' || text[digits] > '9')
        return std::nullopt;
    std::uint64_t kb = 0;
    // Digits are read up to the first other character.
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        kb = kb * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    return kb;
}

std::optional<std::uint64_t> ClientProcess::peak_resident_kb() const
{
    // Once a stop is requested the process may be gone, so the figure taken just before SIGTERM is
    // returned.
    if (m_stop_requested)
        return m_peak_at_stop;
    if (!started() || m_exit_status)
        return std::nullopt;
    return memory_status_kb(std::to_string(m_pid), "VmHWM");
}

std::optional<std::uint64_t> ClientProcess::resident_kb() const
{
    if (!started() || m_exit_status)
        return std::nullopt;
    return memory_status_kb(std::to_string(m_pid), "VmRSS");
}

bool restart_peak_resident(const std::string& process)
{
    // "5" sets the process's peak resident figure back to its resident memory now.
    const std::string path = "/proc/" + process + "/clear_refs";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return written;
}

bool ClientProcess::restart_peak_resident()
{
    // Refused once the client has exited or a stop was requested.
    if (!started() || m_exit_status || m_stop_requested)
        return false;
    return test::restart_peak_resident(std::to_string(m_pid));
}

std::optional<int> ClientProcess::stop(std::chrono::milliseconds timeout)
{
    if (m_exit_status || !started())
        return m_exit_status;
    // The peak is recorded only on the first stop, so a repeated stop keeps the figure from before
    // the first SIGTERM.
    if (!m_stop_requested) {
        m_peak_at_stop = peak_resident_kb();
        m_stop_requested = true;
    }
    ::kill(m_pid, SIGTERM);
    if (auto status = wait_for_exit(timeout))
        return status;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // After SIGKILL the wait blocks until the client is reaped. Even so, nullopt is returned
    // although m_exit_status is set.
    if (::waitpid(m_pid, &status, 0) == m_pid) {
        m_exit_status = decode_wait_status(status);
        wait_for_output_end(std::chrono::seconds(2));
    }
    // Killed because it would not stop: report that as no clean exit.
    return std::nullopt;
}

// Fixed when the tests are built.
bool client_runs_under_an_emulator() { return MORVA_CLIENT_EMULATED != 0; }

std::uint64_t expect_peak_within_goal(const ClientProcess& client, std::string_view what)
{
    const auto peak = client.peak_resident_kb();
    // The figure is printed even when missing (as 0). The goal is checked only on a native build
    // without instrumentation, where the figure is comparable.
    EXPECT_TRUE(peak) << what << ": no peak resident figure";
    std::printf("[memory] %.*s: peak resident %llu kB\n", static_cast<int>(what.size()), what.data(),
                static_cast<unsigned long long>(peak.value_or(0)));
    if (!INSTRUMENTED_CLIENT && !client_runs_under_an_emulator()) {
        EXPECT_LE(peak.value_or(0), CLIENT_MEMORY_GOAL_KB) << what;
    }
    // A crash.log in the work folder fails the check, whatever the peak.
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log")) << what;
    return peak.value_or(0);
}

} // namespace morva::test
