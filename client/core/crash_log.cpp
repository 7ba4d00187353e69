// Crash log entries and the handlers that write them.
#include "client/core/crash_log.h"
#include "model/ints.h"

#include "client/core/clock.h"
#include "client/core/version.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace morva {

namespace {

// Set by the first entry written through the panic path; later panics in the
// same dying process (an abort after a panic, a second thread) add nothing.
std::atomic<bool> g_crash_logged{false};

std::terminate_handler g_previous_terminate = nullptr;

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous_actions[NSIG];

// A stack for the signal handlers, so a stack overflow still reaches the crash log.
alignas(16) char g_signal_stack[64 * 1024];

void write_all(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Appends `text` to the bounded buffer at `used`; returns false when it does not fit.
bool append_text(char* buffer, std::size_t capacity, std::size_t& used, const char* text, std::size_t length)
{
    if (length >= capacity - used)
        return false;
    std::memcpy(buffer + used, text, length);
    used += length;
    buffer[used] = '\0';
    return true;
}

// Decimal digits of a non-negative value without the C library's formatting,
// which is not safe in a signal handler.
std::size_t format_decimal(i64 value, char* out)
{
    char reversed[24];
    std::size_t count = 0;
    u64 v = value < 0 ? 0 : static_cast<u64>(value);
    do {
        reversed[count++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

// Creates every missing folder along `path`; errors (already there, read-only
// parent) are left for the open that follows to notice.
void create_folder_path(const char* path)
{
    char partial[512];
    std::size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof(partial))
        return;
    std::memcpy(partial, path, length + 1);
    for (std::size_t i = 1; i <= length; ++i) {
        if (partial[i] == '/' || partial[i] == '\0') {
            char kept = partial[i];
            partial[i] = '\0';
            ::mkdir(partial, 0777);
            partial[i] = kept;
        }
    }
}

const char* signal_name(int signal_number)
{
    switch (signal_number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void on_fatal_signal(int signal_number)
{
    int saved_errno = errno;
    if (!g_crash_logged.exchange(true)) {
        char text[96];
        std::size_t used = 0;
        text[0] = '\0';
        char digits[24];
        std::size_t digit_count = format_decimal(signal_number, digits);
        const char* name = signal_name(signal_number);
        append_text(text, sizeof(text), used, "fatal signal ", 13);
        append_text(text, sizeof(text), used, digits, digit_count);
        append_text(text, sizeof(text), used, " (", 2);
        append_text(text, sizeof(text), used, name, std::strlen(name));
        append_text(text, sizeof(text), used, ")", 1);
        append_crash_entry(choose_save_folder(), unix_seconds_now(), text, used);
    }
    // Hand over: put back what was there before and deliver the signal again.
    // It is blocked while we run, so it arrives as this handler returns; a fault
    // simply happens again under the previous handler. An ignored fatal signal
    // would spin on the faulting instruction, so that becomes the default.
    struct sigaction previous = g_previous_actions[signal_number];
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
        previous.sa_handler = SIG_DFL;
    ::sigaction(signal_number, &previous, nullptr);
    ::raise(signal_number);
    errno = saved_errno;
}

void on_terminate()
{
    std::string text = "terminate called without an active exception";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            text = std::string("terminate called after throwing an exception: ") + error.what();
        } catch (...) {
            text = "terminate called after throwing a non-standard exception";
        }
    }
    write_crash_log(text);
    if (g_previous_terminate)
        g_previous_terminate();
    std::abort();
}

} // namespace

const char* choose_save_folder()
{
    struct stat info {};
    return ::stat(DEVICE_SD_CARD, &info) == 0 ? DEVICE_SAVE_FOLDER : ".";
}

void append_crash_entry(const char* folder, i64 unix_seconds, const char* text, std::size_t length)
{
    create_folder_path(folder);

    char path[600];
    std::size_t used = 0;
    path[0] = '\0';
    if (!append_text(path, sizeof(path), used, folder, std::strlen(folder))
        || !append_text(path, sizeof(path), used, "/crash.log", 10))
        return;
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;

    char header[96];
    used = 0;
    header[0] = '\0';
    char digits[24];
    std::size_t digit_count = format_decimal(unix_seconds, digits);
    append_text(header, sizeof(header), used, "=== panic @ unix ", 17);
    append_text(header, sizeof(header), used, digits, digit_count);
    append_text(header, sizeof(header), used, " (v", 3);
    append_text(header, sizeof(header), used, CLIENT_VERSION.data(), CLIENT_VERSION.size());
    append_text(header, sizeof(header), used, ") ===\n", 6);
    write_all(fd, header, used);
    write_all(fd, text, length);
    write_all(fd, "\n", 1);
    ::close(fd);
}

void write_crash_log(std::string_view panic_text)
{
    if (g_crash_logged.exchange(true))
        return;
    append_crash_entry(choose_save_folder(), unix_seconds_now(), panic_text.data(), panic_text.size());
}

void install_panic_hook()
{
    // A second installation would record our own handlers as "previous" and
    // hand every signal back to itself.
    static std::atomic<bool> installed{false};
    if (installed.exchange(true))
        return;
    g_previous_terminate = std::set_terminate(on_terminate);

    stack_t alternate{};
    alternate.ss_sp = g_signal_stack;
    alternate.ss_size = sizeof(g_signal_stack);
    ::sigaltstack(&alternate, nullptr);

    for (int signal_number : FATAL_SIGNALS) {
        struct sigaction action {};
        action.sa_handler = on_fatal_signal;
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, &g_previous_actions[signal_number]);
    }
}

void panic(std::string_view message, const char* file, unsigned line)
{
    std::string text = std::string("panicked at ") + file + ":" + std::to_string(line) + ":\n" + std::string(message);
    write_crash_log(text);
    std::string shown = text + "\n";
    write_all(STDERR_FILENO, shown.data(), shown.size());
    std::abort();
}

} // namespace morva
