// The desktop window under a virtual X server: what it shows is the panel
// file's picture turned the right way up, and a key pressed in it reaches the
// client's input FIFO as the terminal bridge's key records would.
#include "client/input/input_device.h"
#include "client/render/framebuffer.h"
#include "client/render/panel.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"
#include "tests/tools/tools_fixtures.h"
#include "tools/desktop/key_records.h"
#include "tools/desktop/panel_file.h"

#include <gtest/gtest.h>

#include <linux/input.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace morva {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t WINDOW_TEST_PIXELS = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;

// A picture in which every pixel differs from the pixel it would land on
// after a turn or a mirror: red and green count columns, blue rows.
std::vector<u8> window_test_picture()
{
    std::vector<u8> bgra(BACK_BUFFER_BYTES);
    for (std::size_t y = 0; y < std::size_t(SCREEN_HEIGHT); ++y)
        for (std::size_t x = 0; x < std::size_t(SCREEN_WIDTH); ++x) {
            u8* pixel = &bgra[(y * SCREEN_WIDTH + x) * 4];
            pixel[0] = static_cast<u8>(y / 2);
            pixel[1] = static_cast<u8>(x & 0xFF);
            pixel[2] = static_cast<u8>((x >> 8) * 100 + (y & 0x3F));
            pixel[3] = 0xFF;
        }
    return bgra;
}

// The panel file's layout written out by hand: its first word is the
// picture's last pixel.
std::vector<u8> window_test_panel_bytes(const std::vector<u8>& picture)
{
    std::vector<u8> panel(picture.size());
    for (std::size_t i = 0; i < WINDOW_TEST_PIXELS; ++i)
        std::memcpy(&panel[i * 4], &picture[(WINDOW_TEST_PIXELS - 1 - i) * 4], 4);
    return panel;
}

bool window_test_write(const fs::path& path, const std::vector<u8>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The window tool beside this test program in the build tree; nothing when
// the build had no SDL2 and so made none.
std::optional<fs::path> window_tool()
{
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    fs::path tool = self.parent_path().parent_path() / "tools" / "morva_window";
    if (!fs::exists(tool))
        return std::nullopt;
    return tool;
}

std::optional<fs::path> window_test_find_program(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// A started program, asked to stop (SIGTERM) when it goes out of scope and
// killed if it does not within a few seconds.
class WindowTestProcess {
public:
    WindowTestProcess() = default;
    WindowTestProcess(const WindowTestProcess&) = delete;
    WindowTestProcess& operator=(const WindowTestProcess&) = delete;
    ~WindowTestProcess() { stop(); }

    // Starts `arguments[0]` with the environment, where `extra` ("NAME=value")
    // adds or replaces entries, its output into
    // `log` (or /dev/null). Descriptors opened without close-on-exec stay open in it.
    bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& extra,
               const fs::path& log)
    {
        std::vector<std::string> entries;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view existing(*entry);
            bool replaced = false;
            for (const std::string& entry_extra : extra)
                replaced = replaced || existing.starts_with(entry_extra.substr(0, entry_extra.find('=') + 1));
            if (!replaced)
                entries.emplace_back(existing);
        }
        for (const std::string& entry : extra)
            entries.push_back(entry);
        m_pid = test::spawn_with_log(arguments, std::move(entries), log, test::LogStart::Appended);
        return m_pid > 0;
    }

    // Its exit code (or 128 + the signal that ended it) once it has ended by
    // itself within `timeout`; nothing while it still runs.
    std::optional<int> wait_for_exit(std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_pid > 0 ? std::nullopt : m_status;
    }

    // Its exit code (or 128 + the signal that ended it) once stopped.
    std::optional<int> stop()
    {
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// A virtual X server on a display number it chooses itself (-displayfd), so
// parallel tests never collide.
class VirtualDisplay {
public:
    bool start(const fs::path& xvfb, const fs::path& log)
    {
        int number_pipe[2];
        if (::pipe(number_pipe) != 0)
            return false;
        const bool started = m_server.start({xvfb.string(), "-displayfd", std::to_string(number_pipe[1]), "-screen",
                                             "0", "800x600x24", "-nolisten", "tcp"},
                                            {}, log);
        ::close(number_pipe[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (started && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{number_pipe[0], POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            char byte = 0;
            if (::read(number_pipe[0], &byte, 1) != 1 || byte == '\n')
                break;
            number += byte;
        }
        ::close(number_pipe[0]);
        if (number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }

    const std::string& name() const { return m_display; }

private:
    WindowTestProcess m_server;
    std::string m_display;
};

struct WindowTestPpm {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<u8> rgb;
};

std::optional<WindowTestPpm> window_test_read_ppm(const fs::path& path)
{
    const std::string bytes = test::read_text_file(path);
    std::istringstream header(bytes);
    std::string magic;
    int maximum = 0;
    WindowTestPpm ppm;
    if (!(header >> magic >> ppm.width >> ppm.height >> maximum) || magic != "P6" || maximum != 255)
        return std::nullopt;
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    if (bytes.size() != start + ppm.width * ppm.height * 3)
        return std::nullopt;
    ppm.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    return ppm;
}

bool window_test_wait_for(const fs::path& path, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Up to `length` bytes from a non-blocking descriptor, waiting up to `timeout`.
std::vector<u8> window_test_read_bytes(int fd, std::size_t length, std::chrono::seconds timeout)
{
    std::vector<u8> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < length && std::chrono::steady_clock::now() < deadline) {
        u8 buffer[256];
        const std::size_t want = std::min(sizeof buffer, length - bytes.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return bytes;
}

// The records' type, code and value, without the time stamps that differ
// from one write to the next.
std::vector<std::string> window_test_records(const std::vector<u8>& bytes)
{
    std::vector<std::string> records;
    for (std::size_t at = 0; at + sizeof(input_event) <= bytes.size(); at += sizeof(input_event)) {
        input_event event;
        std::memcpy(&event, &bytes[at], sizeof event);
        records.push_back(std::to_string(event.type) + "/" + std::to_string(event.code) + "/"
                          + std::to_string(event.value));
    }
    return records;
}

// The sanitizer options for the window: under the sanitizers, SDL's system
// libraries (libdbus, and the X libraries it loads and unloads again) leave a
// few blocks behind at exit that are none of this program's; the window's own
// memory errors are still caught.
std::string window_sanitizer_options()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + (options && *options ? std::string(options) + ":" : std::string()) + "detect_leaks=0";
}

// A display number no X server listens on here, neither on its socket file
// nor on the abstract socket of the same name.
std::string window_test_display_without_server()
{
    const std::string sockets = test::read_text_file("/proc/net/unix");
    for (int number = 871;; ++number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (!fs::exists(socket) && sockets.find(socket + "\n") == std::string::npos)
            return ":" + std::to_string(number);
    }
}

class DesktopWindow : public test::ToolsFolderTest {
protected:
    DesktopWindow() : ToolsFolderTest("morva-window") {}
};

TEST_F(DesktopWindow, ShowsThePanelFileUprightAndSendsKeysAsTheBridgeDoes)
{
    const std::optional<fs::path> tool = window_tool();
    if (!tool)
        GTEST_SKIP() << "the window tool was not built (no SDL2 when the build was configured)";
    const std::optional<fs::path> xvfb = window_test_find_program("Xvfb");
    if (!xvfb)
        GTEST_SKIP() << "no Xvfb to show the window on (Debian package xvfb)";

    const std::vector<u8> picture = window_test_picture();
    const std::vector<u8> panel_bytes = window_test_panel_bytes(picture);
    const fs::path frame_file = m_dir / "framebuffer.raw";
    ASSERT_TRUE(window_test_write(frame_file, panel_bytes));
    {
        // The hand-written layout is the one the client writes.
        const fs::path presented_file = m_dir / "presented.raw";
        ASSERT_TRUE(window_test_write(presented_file, {}));
        auto panel = open_panel(presented_file.string());
        ASSERT_TRUE(panel.has_value()) << panel.error();
        Framebuffer framebuffer;
        framebuffer.back = picture;
        present_frame(framebuffer, *panel);
        ASSERT_EQ(std::memcmp(panel->mapping, panel_bytes.data(), panel_bytes.size()), 0);
    }

    const fs::path fifo = m_dir / "buttons";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int fifo_fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo_fd, 0);

    VirtualDisplay display;
    ASSERT_TRUE(display.start(*xvfb, m_dir / "xvfb.log")) << test::read_text_file(m_dir / "xvfb.log");

    const fs::path screenshot = m_dir / "window.ppm";
    const fs::path log = m_dir / "window.log";
    const fs::path ready = m_dir / "window.ready";
    WindowTestProcess window;
    ASSERT_TRUE(window.start({tool->string(), "--ready-file", ready.string(), "--screenshot", screenshot.string(),
                              "--press-key", "Z", frame_file.string(), fifo.string()},
                             {"DISPLAY=" + display.name(), window_sanitizer_options()}, log));
    ASSERT_TRUE(window_test_wait_for(screenshot, std::chrono::seconds(30))) << test::read_text_file(log);
    // The first picture shown is the one the screenshot holds, so the window
    // has said it is up by now.
    EXPECT_TRUE(window_test_wait_for(ready, std::chrono::seconds(10))) << test::read_text_file(log);
    EXPECT_FALSE(fs::exists(m_dir / "window.ready.part"));

    std::optional<WindowTestPpm> shown = window_test_read_ppm(screenshot);
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(shown->width, std::size_t(SCREEN_WIDTH));
    ASSERT_GE(shown->height, std::size_t(SCREEN_HEIGHT));
    {
        // For a person to look at: the whole window, key strip included.
        std::vector<u8> bgra(shown->width * shown->height * 4, 0xFF);
        for (std::size_t i = 0; i < shown->width * shown->height; ++i) {
            bgra[i * 4] = shown->rgb[i * 3 + 2];
            bgra[i * 4 + 1] = shown->rgb[i * 3 + 1];
            bgra[i * 4 + 2] = shown->rgb[i * 3];
        }
        test::write_bgra_png_opaque(test::output_path("desktop_window.png"), bgra.data(),
                                    static_cast<std::uint32_t>(shown->width),
                                    static_cast<std::uint32_t>(shown->height));
    }
    std::size_t wrong = 0;
    std::string first_wrong;
    for (std::size_t i = 0; i < WINDOW_TEST_PIXELS; ++i) {
        const u8* expected = &picture[i * 4];
        const u8* got = &shown->rgb[i * 3];
        if (got[0] == expected[2] && got[1] == expected[1] && got[2] == expected[0])
            continue;
        if (wrong++ == 0)
            first_wrong = "(" + std::to_string(i % SCREEN_WIDTH) + ", " + std::to_string(i / SCREEN_WIDTH) + ")";
    }
    EXPECT_EQ(wrong, 0u) << "pixels unlike the picture, the first at " << first_wrong;

    // The window pressed and released z: the records the bridge writes for A.
    const std::vector<u8> sent = window_test_read_bytes(fifo_fd, 4 * sizeof(input_event), std::chrono::seconds(10));
    int bridge_pipe[2];
    ASSERT_EQ(::pipe2(bridge_pipe, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_TRUE(write_button_event(bridge_pipe[1], Button::A, true));
    ASSERT_TRUE(write_button_event(bridge_pipe[1], Button::A, false));
    const std::vector<u8> bridge = window_test_read_bytes(bridge_pipe[0], 4 * sizeof(input_event),
                                                          std::chrono::seconds(1));
    ASSERT_EQ(sent.size(), bridge.size()) << test::read_text_file(log);
    const std::string press = "1/" + std::to_string(key_code_for_button(Button::A)) + "/1";
    const std::string release = "1/" + std::to_string(key_code_for_button(Button::A)) + "/0";
    EXPECT_EQ(window_test_records(sent), (std::vector<std::string>{press, "0/0/0", release, "0/0/0"}));
    EXPECT_EQ(window_test_records(sent), window_test_records(bridge));

    // And the client's own reader takes them as a press and a release of A.
    ASSERT_EQ(::write(bridge_pipe[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    EXPECT_EQ(poll_input_events(bridge_pipe[0]),
              (std::vector<RawInput>{RawInput::pressed(Button::A), RawInput::released(Button::A)}));
    ::close(bridge_pipe[0]);
    ::close(bridge_pipe[1]);
    ::close(fifo_fd);

    // scripts/run stops the window with SIGTERM; that is a clean stop.
    EXPECT_EQ(window.stop(), 0) << test::read_text_file(log);
}

// With DISPLAY naming no X server, SDL would fall back to a driver that draws
// nowhere anyone looks; the window ends instead, saying why, so the run can
// use the terminal.
TEST_F(DesktopWindow, EndsWithAReasonWhenDisplayNamesNoServer)
{
    const std::optional<fs::path> tool = window_tool();
    if (!tool)
        GTEST_SKIP() << "the window tool was not built (no SDL2 when the build was configured)";
    const fs::path fifo = m_dir / "buttons";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path ready = m_dir / "window.ready";
    const fs::path log = m_dir / "window.log";
    const std::string display = window_test_display_without_server();
    WindowTestProcess window;
    ASSERT_TRUE(window.start({tool->string(), "--ready-file", ready.string(), (m_dir / "framebuffer.raw").string(),
                              fifo.string()},
                             {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + m_dir.string(),
                              window_sanitizer_options()},
                             log));
    // It ends by itself (the test stops it if it hangs).
    const std::optional<int> status = window.wait_for_exit(std::chrono::seconds(30));
    const std::string said = test::read_text_file(log);
    EXPECT_EQ(status, std::optional<int>(1)) << said;
    const std::string expected = "[window] no X server or Wayland compositor answers (DISPLAY=" + display
        + ", WAYLAND_DISPLAY=(unset))";
    EXPECT_NE(said.find(expected), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(ready));
}

TEST(DesktopKeys, TheWindowAndTheBridgeShareOneKeyList)
{
    EXPECT_EQ(key_list_line(), "arrows D-pad, z A, x B, a X, s Y, q L1, w R1, 1 L2, 2 R2, Enter Start, "
                               "Space Select, m Menu");
    ASSERT_NE(binding_for_terminal_keys("\x1b[A"), nullptr);
    EXPECT_EQ(binding_for_terminal_keys("\x1b[A")->button, Button::Up);
    ASSERT_NE(binding_for_terminal_keys("\n"), nullptr);
    EXPECT_EQ(binding_for_terminal_keys("\n")->button, Button::Start);
    EXPECT_EQ(binding_for_terminal_keys("\x1b["), nullptr);
    EXPECT_EQ(binding_for_terminal_keys("k"), nullptr);
}

TEST(DesktopKeys, TheListBreaksAfterItsCommasToFitAWidth)
{
    for (std::size_t width : {std::size_t{1}, std::size_t{20}, std::size_t{40}, std::size_t{80}, std::size_t{200}}) {
        const std::vector<std::string> lines = key_list_lines(width);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_TRUE(line.size() <= width || line.find(", ") == std::string::npos)
                << "width " << width << ": \"" << line << "\" is longer and holds more than one entry";
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, key_list_line()) << "width " << width;
    }
    EXPECT_EQ(key_list_lines(200).size(), 1u);
    EXPECT_EQ(key_list_lines(40), (std::vector<std::string>{"arrows D-pad, z A, x B, a X, s Y, q L1,",
                                                             "w R1, 1 L2, 2 R2, Enter Start,",
                                                             "Space Select, m Menu"}));
}

TEST(DesktopPanelFile, AShortOrMissingFileGivesNoPictureAndLeavesTheLastOne)
{
    const fs::path dir = test::make_temp_dir("morva-panel-file");
    PanelFile panel((dir / "framebuffer.raw").string());
    std::vector<u8> picture(4, 7);
    EXPECT_FALSE(panel.read_picture(picture));
    EXPECT_EQ(picture, std::vector<u8>(4, 7));
    ASSERT_TRUE(window_test_write(dir / "framebuffer.raw", std::vector<u8>(BACK_BUFFER_BYTES - 1, 1)));
    EXPECT_FALSE(panel.read_picture(picture));
    EXPECT_EQ(picture, std::vector<u8>(4, 7));

    const std::vector<u8> upright = window_test_picture();
    ASSERT_TRUE(window_test_write(dir / "framebuffer.raw", window_test_panel_bytes(upright)));
    ASSERT_TRUE(panel.read_picture(picture));
    EXPECT_EQ(picture, upright);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace
} // namespace morva
