// A desktop stand-in for the handheld's buttons: reads keys from the terminal
// and writes them, as the device's key records, into the FIFO the client reads
// as its input device (MORVA_INPUT_DEV). scripts/run starts it where it
// cannot open the desktop window (morva_window), which does the same for the
// keys pressed in it.
//
// A terminal sends no key releases, so each key is pressed and released again
// a moment later; holding a key repeats it.
#include "tools/desktop/key_records.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace morva {
namespace {

// How long a key stays down before its release is sent.
constexpr int PRESS_MILLISECONDS = 90;

termios g_saved_terminal{};
bool g_terminal_changed = false;

void restore_terminal()
{
    if (g_terminal_changed)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_terminal);
}

void on_stop_signal(int)
{
    restore_terminal();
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

int run(const char* fifo)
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
    print_bindings(fifo);

    char pending[8];
    std::size_t length = 0;
    // The button whose release is due, if any.
    bool holding = false;
    Button held = Button::Up;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, holding ? PRESS_MILLISECONDS : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (holding && !write_button_event(fd, held, false))
                return 1;
            holding = false;
            // A lone escape that never grew into a sequence is dropped.
            length = 0;
            continue;
        }
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) != 1)
            return 0;
        if (length == sizeof pending)
            length = 0;
        pending[length++] = byte;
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
    }
}

} // namespace
} // namespace morva

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <input FIFO>\n", argv[0]);
        return 2;
    }
    return morva::run(argv[1]);
}
