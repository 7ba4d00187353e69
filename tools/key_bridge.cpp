// A desktop stand-in for the handheld's buttons: reads keys from the terminal
// and writes them, as the device's key records, into the FIFO the client reads
// as its input device (MORVA_INPUT_DEV). scripts/run starts it where it
// cannot open the desktop window (morva_window), which does the same for the
// keys pressed in it.
//
// A terminal sends no key releases, so each key is pressed and released again
// a moment later; holding a key repeats it.
//
// With --log FILE (the client's output, which scripts/run sends there), the
// terminal shows the key list at its top and the file's latest lines below,
// redrawn as the file grows, so the client's log never scrolls the keys away.
#include "tools/desktop/key_records.h"
#include "tools/desktop/key_screen.h"
#include "tools/desktop/log_tail.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace morva {
namespace {

using BridgeClock = std::chrono::steady_clock;

// How long a key stays down before its release is sent.
constexpr std::chrono::milliseconds PRESS_MILLISECONDS{90};
// How often the log file is looked at for new lines.
constexpr std::chrono::milliseconds BRIDGE_LOG_CHECK{200};
// More lines than any terminal shows.
constexpr std::size_t BRIDGE_KEPT_LOG_LINES = 300;

termios g_saved_terminal{};
bool g_terminal_changed = false;
// Whether the screen is drawn; the shell's prompt then starts on a fresh line
// after it.
bool g_screen_drawn = false;

void restore_terminal()
{
    if (g_terminal_changed)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_terminal);
}

void on_stop_signal(int)
{
    restore_terminal();
    if (g_screen_drawn) {
        const ssize_t ignored = ::write(STDOUT_FILENO, "\r\n", 2);
        (void)ignored;
    }
    ::_exit(0);
}

// Keys arrive one at a time with no echo; output and Ctrl-C work as usual, so
// the client's log lines stay readable in the same terminal.
bool enter_key_mode()
{
    if (::tcgetattr(STDIN_FILENO, &g_saved_terminal) != 0)
        return false;
    termios keys = g_saved_terminal;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0)
        return false;
    g_terminal_changed = true;
    return true;
}

// The binding whose key sequence the pending bytes start with; `partial` is
// set when they could still grow into one (an escape sequence cut short).
std::optional<KeyBinding> match_binding(std::string_view pending, bool& partial)
{
    partial = false;
    for (const KeyBinding& binding : KEY_BINDINGS) {
        if (pending.substr(0, binding.terminal.size()) == binding.terminal)
            return binding;
        if (binding.terminal.substr(0, pending.size()) == pending)
            partial = true;
    }
    return std::nullopt;
}

void print_bindings(const char* fifo)
{
    std::printf("Buttons for the client, written into %s:\n", fifo);
    for (const KeyBinding& binding : KEY_BINDINGS)
        std::printf("  %-11s %s\n", std::string(binding.label).c_str(), button_name(binding.button));
    std::printf("Ctrl-C stops the client and this bridge.\n");
    std::fflush(stdout);
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

struct TerminalSize {
    std::size_t columns = KEY_SCREEN_DEFAULT_COLUMNS;
    std::size_t rows = KEY_SCREEN_DEFAULT_ROWS;
    bool operator==(const TerminalSize&) const = default;
};

TerminalSize terminal_size()
{
    winsize size{};
    TerminalSize terminal;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        terminal.columns = size.ws_col;
        terminal.rows = size.ws_row;
    }
    return terminal;
}

// The key list and the log's latest lines, kept on the terminal: drawn again
// when the log has new lines or the terminal changed its size.
class KeyScreen {
public:
    KeyScreen(std::string fifo, std::string log)
        : m_fifo(std::move(fifo))
        , m_log_path(log)
        , m_log(std::move(log), BRIDGE_KEPT_LOG_LINES)
    {
    }

    void refresh()
    {
        const bool new_lines = m_log.poll();
        const TerminalSize size = terminal_size();
        if (m_drawn && !new_lines && size == m_size)
            return;
        m_size = size;
        m_drawn = true;
        // Every row is written over and cleared to its end, and the cursor
        // stays on the last row, so nothing scrolls.
        std::string screen = "\x1b[H";
        const auto rows = key_screen_rows(m_fifo, m_log_path, m_log.lines(), size.columns, size.rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            screen += rows[i];
            screen += i + 1 < rows.size() ? "\x1b[K\r\n" : "\x1b[K\x1b[J";
        }
        write_all(STDOUT_FILENO, screen);
        g_screen_drawn = true;
    }

private:
    std::string m_fifo;
    std::string m_log_path;
    LogTail m_log;
    TerminalSize m_size;
    bool m_drawn = false;
};

int milliseconds_until(BridgeClock::time_point when, BridgeClock::time_point now)
{
    if (when <= now)
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

int run(const char* fifo, const char* log)
{
    // Read-write, so opening never waits for the client and a client that
    // restarts finds the FIFO still open.
    const int fd = ::open(fifo, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "[keys] cannot open %s: %s\n", fifo, std::strerror(errno));
        return 1;
    }
    if (!enter_key_mode()) {
        std::fprintf(stderr, "[keys] standard input is not a terminal\n");
        return 1;
    }
    std::atexit(restore_terminal);
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    std::optional<KeyScreen> screen;
    if (log)
        screen.emplace(fifo, log);
    else
        print_bindings(fifo);

    char pending[8];
    std::size_t length = 0;
    // When the last byte arrived; a sequence cut short is dropped after a
    // key's time without more.
    BridgeClock::time_point pending_since{};
    // The button whose release is due, if any, and when.
    bool holding = false;
    Button held = Button::Up;
    BridgeClock::time_point release_at{};
    BridgeClock::time_point next_log_check = BridgeClock::now();
    for (;;) {
        BridgeClock::time_point now = BridgeClock::now();
        if (screen && now >= next_log_check) {
            screen->refresh();
            next_log_check = now + BRIDGE_LOG_CHECK;
        }
        int timeout = screen ? milliseconds_until(next_log_check, now) : -1;
        if (holding)
            timeout = timeout < 0 ? milliseconds_until(release_at, now)
                                  : std::min(timeout, milliseconds_until(release_at, now));
        if (length > 0) {
            const int until = milliseconds_until(pending_since + PRESS_MILLISECONDS, now);
            timeout = timeout < 0 ? until : std::min(timeout, until);
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, timeout);
        if (ready < 0 && errno != EINTR)
            return 1;
        now = BridgeClock::now();
        if (ready > 0) {
            char byte = 0;
            if (::read(STDIN_FILENO, &byte, 1) != 1)
                return 0;
            if (length == sizeof pending)
                length = 0;
            pending[length++] = byte;
            pending_since = now;
            bool partial = false;
            std::optional<KeyBinding> binding = match_binding({pending, length}, partial);
            if (!binding) {
                if (!partial)
                    length = 0;
                continue;
            }
            length = 0;
            const bool same = holding && held == binding->button;
            if (holding && !same && !write_button_event(fd, held, false))
                return 1;
            if (!same && !write_button_event(fd, binding->button, true))
                return 1;
            holding = true;
            held = binding->button;
            // A repeat of the held key keeps it down for another while.
            release_at = now + PRESS_MILLISECONDS;
            continue;
        }
        if (holding && now >= release_at) {
            if (!write_button_event(fd, held, false))
                return 1;
            holding = false;
        }
        // A lone escape that never grew into a sequence is dropped.
        if (length > 0 && now >= pending_since + PRESS_MILLISECONDS)
            length = 0;
    }
}

} // namespace
} // namespace morva

int main(int argc, char** argv)
{
    const char* log = nullptr;
    int first = 1;
    if (argc == 4 && std::string_view(argv[1]) == "--log") {
        log = argv[2];
        first = 3;
    }
    if (argc != first + 1) {
        std::fprintf(stderr, "usage: %s [--log FILE] <input FIFO>\n", argv[0]);
        return 2;
    }
    return morva::run(argv[first], log);
}
