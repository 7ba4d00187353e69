// Runs the real client binary the way a player's handheld would, for screen
// tests: a fresh working folder with its own assets and config.toml, buttons
// written as evdev records into a FIFO (MORVA_INPUT_DEV), the picture read back
// from a file standing in for the panel (MORVA_FB_DEV), and the client's
// diagnostic lines collected as they arrive.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace morva::test {

// The goal for the client's peak resident memory. A client built with
// AddressSanitizer carries its shadow memory and quarantine, so the goal holds
// only for a plain build, and such a client cannot run under an address-space
// limit at all.
//
// What a walk's peak is made of, each part bounded by the client and none by
// how fast its frames run:
// - the client at rest: code, the back buffer and the frame file, fonts and
//   art, in a run its baked ground; about 18 MB over the whole-game walk;
// - one server message at a time while it is taken in: its frame, at most
//   8 MiB (MAX_SERVER_FRAME_BYTES), and what it decodes to, at most 12 MiB
//   (DECODE_BUDGET_BYTES; the hostile town's loot that asks for more is
//   refused); the largest a walk decodes is the hostile town's snapshot of
//   196,000 players of 64 bytes, 12 MiB besides its frame;
// - in a run, the reader's queue: at most 4 MiB of cut messages and the one
//   that crossed it (RUN_MESSAGE_QUEUE_BYTES); the hostile run's flood of
//   60 loot with texts of 2 MiB adds about 4 MB (the test checks its share);
// - in a run, what it keeps from the server's messages: at most 6 MiB
//   (RUN_HOLDINGS_BUDGET); the hostile loot of 780,000 empty sigil entries
//   and the chest of 2,800 full socket lists, cut as they are taken in, peak
//   at their decode's 12 MiB on top of the run at rest;
// - in the town, what it keeps from the server's messages: at most its
//   budget (TOWN_HOLDINGS_BUDGET), above its table's sum with every store
//   full, of which the figure sheets are 256 of 41,984 bytes
//   (TOWN_FIGURE_SHEETS); the crowd tests peak at 24 to 31 MB, the town's
//   hostile walk at 35 to 38 MB;
// - in a run, the other players' sheets: at most 16 of 232 KiB, about 3.8 MB
//   (RUN_FIGURE_SHEET_BYTES_AT_MOST); a run of 128 players with a look each
//   peaks at about 24 MB.
// The largest sum, the hostile town's 50 MB, leaves 14 MB for what the
// machine's load can move: the allocator keeps freed blocks in a cache per
// thread, and how much stays there depends on the order in which the threads
// happen to allocate and free.
inline constexpr std::uint64_t CLIENT_MEMORY_GOAL_KB = 64 * 1024;
// The limit the handheld's launcher gives the client, as `ulimit -v`.
inline constexpr std::uint64_t HANDHELD_ADDRESS_SPACE_KB = 160 * 1024;
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool INSTRUMENTED_CLIENT = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool INSTRUMENTED_CLIENT = true;
#else
inline constexpr bool INSTRUMENTED_CLIENT = false;
#endif
#else
inline constexpr bool INSTRUMENTED_CLIENT = false;
#endif

// The handheld's buttons; the ids are the client's button ids.
enum class PadButton : std::uint8_t {
    Up = 0, Down = 1, Left = 2, Right = 3, A = 4, B = 5, X = 6, Y = 7,
    L1 = 8, R1 = 9, L2 = 10, R2 = 11, Start = 12, Select = 13, Menu = 14,
};

// The evdev key code the handheld sends for a button (Menu sends 1; 139 also means Menu).
std::uint16_t evdev_key_code(PadButton button);

struct ClientSetup {
    // Files placed under <work>/assets, by path relative to it ("title_screen.png",
    // "sfx/manifest.json"). Without any, the folder is still created.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> assets;
    // Written to <work>/config.toml when set.
    std::optional<std::string> config_toml;
    // Extra environment for the client, on top of the test's own; the harness
    // sets MORVA_FB_DEV and MORVA_INPUT_DEV itself.
    std::vector<std::pair<std::string, std::string>> environment;
    // The client's address-space limit (as `ulimit -v`), set once it has
    // started; none leaves it as the test's own. When it cannot be set the
    // client still runs and start_error() says why.
    std::optional<std::uint64_t> address_space_limit_kb;
};

// A presented frame turned back the right way up: 640x480, B, G, R, A, top row first.
struct CapturedFrame {
    std::vector<std::uint8_t> bgra;
    // The pixel word 0xAARRGGBB at (x, y).
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const;
};

class ClientProcess {
public:
    // Prepares the working folder and starts the client in it; started() tells
    // whether that worked and start_error() why not.
    explicit ClientProcess(const ClientSetup& setup = {});
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool started() const { return m_pid > 0; }
    const std::string& start_error() const { return m_start_error; }
    const std::filesystem::path& work_dir() const { return m_work_dir; }
    const std::filesystem::path& frame_file() const { return m_frame_file; }

    // One button event as the device delivers it: the key record and a
    // synchronisation record. False when the FIFO cannot take it.
    bool press(PadButton button);
    bool release(PadButton button);
    // A press and its release in one write, so both land in the same frame.
    bool click(PadButton button);

    // Every line the client wrote to standard error (and standard output) so far.
    std::vector<std::string> lines() const;
    std::size_t line_count() const;
    // The first line at index `from_line` or later that contains `text`; waits up
    // to `timeout` for it. Nothing when it does not come or the client ends first.
    std::optional<std::string> wait_for_line(std::string_view text,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                             std::size_t from_line = 0);

    // Waits until the client has presented its first frame into the frame file.
    bool wait_for_frame(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The frame on the panel now, un-rotated. Nothing when the file cannot be read.
    std::optional<CapturedFrame> capture_frame() const;
    // The same, written as an opaque PNG under the test output folder for a
    // person to look at; returns its path.
    std::optional<std::filesystem::path> capture_png(const std::string& file_name) const;
    // A frame captured earlier, written the same way.
    static std::optional<std::filesystem::path> save_png(const CapturedFrame& frame, const std::string& file_name);

    // The client's peak resident memory in kB, VmHWM of /proc/<pid>/status:
    // read now while it runs; once stop() has been called, the figure it read
    // just before stopping the client. Nothing when it cannot be read.
    std::optional<std::uint64_t> peak_resident_kb() const;
    // The client's resident memory now in kB (VmRSS). Nothing when it cannot be read.
    std::optional<std::uint64_t> resident_kb() const;
    // Starts the peak over from the resident memory now, so that a test can
    // measure one part of a walk on its own. False when the kernel refuses.
    bool restart_peak_resident();

    // Asks the client to stop (SIGTERM) and waits for it; kills it after the
    // time-out. Returns its exit code, or 128 + the signal that ended it.
    std::optional<int> stop(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the client to end on its own; same result as stop().
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    bool prepare(const ClientSetup& setup);
    bool spawn(const ClientSetup& setup);
    bool write_events(const void* data, std::size_t length);
    bool send_key(PadButton button, std::int32_t value, bool with_release);
    void read_output(int fd);
    void wait_for_output_end(std::chrono::milliseconds timeout);

    std::filesystem::path m_work_dir;
    std::filesystem::path m_frame_file;
    std::filesystem::path m_input_fifo;
    std::string m_start_error;
    pid_t m_pid = -1;
    std::optional<int> m_exit_status;
    std::optional<std::uint64_t> m_peak_at_stop;
    bool m_stop_requested = false;
    int m_input_fd = -1;
    std::thread m_reader;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_output_closed = false;
};

// A memory figure in kB from /proc/<process>/status ("self" for this test
// program): "VmRSS" resident now, "VmHWM" the peak. Nothing when unreadable.
std::optional<std::uint64_t> memory_status_kb(const std::string& process, std::string_view field);
// Starts the process's peak resident figure over from its resident memory now.
// False when the kernel refuses.
bool restart_peak_resident(const std::string& process);

// True when the tests start the client through an emulator (the handheld's
// build on this machine): its resident figures are then the emulator's, whose
// own code and translations come on top of whatever the client holds.
bool client_runs_under_an_emulator();

// Prints the client's peak resident memory, checks it against the goal where
// the goal holds (a plain build started directly) and that no crash was
// logged; returns the peak, 0 when it could not be read (a failure of its own).
std::uint64_t expect_peak_within_goal(const ClientProcess& client, std::string_view what);

} // namespace morva::test
