// Key records for the client's input FIFO.
#include "tools/desktop/key_records.h"
#include "model/ints.h"

#include <linux/input.h>

#include <sys/time.h>
#include <unistd.h>

namespace morva {

namespace {

// One write per record; false when fewer than a whole record's bytes go out, as when a full
// non-blocking FIFO takes part or none.
bool key_records_write(int fd, u16 type, u16 code, i32 value)
{
    const input_event event = stamped_input_record(type, code, value);
    const ssize_t written = ::write(fd, &event, sizeof event);
    return written == static_cast<ssize_t>(sizeof event);
}

// The four arrows read as one entry of the key list.
bool key_records_is_arrow(const KeyBinding& binding)
{
    // Arrows are the multi-byte entries starting with ESC; single-byte keys such as "z" or "\n"
    // are not.
    return binding.terminal.size() > 1 && binding.terminal[0] == '\x1b';
}

} // namespace

input_event stamped_input_record(u16 type, u16 code, i32 value)
{
    input_event event{};
    timeval now{};
    ::gettimeofday(&now, nullptr);
    event.input_event_sec = now.tv_sec;
    event.input_event_usec = now.tv_usec;
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

const KeyBinding* binding_for_terminal_keys(std::string_view keys)
{
    // Table order, first exact match, so a prefix such as "\x1b[" matches nothing.
    for (const KeyBinding& binding : KEY_BINDINGS)
        if (binding.terminal == keys)
            return &binding;
    return nullptr;
}

std::string key_list_line()
{
    std::string line = "arrows D-pad";
    for (const KeyBinding& binding : KEY_BINDINGS) {
        if (key_records_is_arrow(binding))
            continue;
        line += ", ";
        line += binding.label;
        line += ' ';
        line += button_name(binding.button);
    }
    return line;
}

std::vector<std::string> key_list_lines(std::size_t width)
{
    // Starting with one empty line lets the first piece land there even when it is wider than
    // `width`.
    std::vector<std::string> lines(1);
    const std::string all = key_list_line();
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t comma = all.find(", ", start);
        // A piece keeps its comma but not the space after it; the space comes back as the joining
        // ' '.
        const std::size_t end = comma == std::string::npos ? all.size() : comma + 1;
        const std::string_view piece(all.data() + start, end - start);
        // With width 40, "arrows D-pad, z A, x B, a X, s Y, q L1," is 39 long, so adding " w R1,"
        // (39 + 1 + 5 = 45) starts a new line.
        if (!lines.back().empty() && lines.back().size() + 1 + piece.size() > width)
            lines.emplace_back();
        if (!lines.back().empty())
            lines.back() += ' ';
        lines.back() += piece;
        start = comma == std::string::npos ? all.size() : comma + 2;
    }
    return lines;
}

bool write_button_event(int fd, Button button, bool pressed)
{
    // The synchronisation record is written only after the key record went out whole.
    return key_records_write(fd, EV_KEY, key_code_for_button(button), pressed ? 1 : 0)
        && key_records_write(fd, EV_SYN, SYN_REPORT, 0);
}

} // namespace morva
