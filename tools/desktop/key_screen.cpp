// The terminal bridge's screen, composed as rows.
#include "tools/desktop/key_screen.h"

#include "tools/desktop/key_records.h"

#include "model/utf8.h"

#include <algorithm>

namespace morva {

namespace {

// The key list is indented under its heading.
constexpr std::string_view KEY_SCREEN_INDENT = "  ";

// The length of the UTF-8 character that starts `bytes` when it is one a
// terminal shows in one column (the letters, punctuation, arrows and signs a
// log line uses); 0 for anything else: a broken sequence, a control
// character, or a character that may take two columns or none.
std::size_t key_screen_narrow_character(std::string_view bytes)
{
    u32 code = 0;
    const std::size_t length = decode_utf8(bytes, code);
    const bool narrow = (code >= 0xA0 && code < 0x300) || (code >= 0x370 && code < 0x1100)
        || (code >= 0x2010 && code < 0x2300);
    return length > 1 && narrow ? length : 0;
}

} // namespace

std::string terminal_row(std::string_view line, std::size_t width)
{
    std::string row;
    std::size_t columns = 0;
    std::size_t at = 0;
    while (at < line.size() && columns < width) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
            row += byte == '\t' ? ' ' : static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length = key_screen_narrow_character(line.substr(at))) {
            row.append(line.substr(at, length));
            at += length;
        } else {
            row += '?';
            ++at;
        }
        ++columns;
    }
    return row;
}

std::vector<std::string> key_screen_rows(std::string_view fifo, std::string_view log_path,
                                         const std::deque<std::string>& log_lines, std::size_t width,
                                         std::size_t height)
{
    std::vector<std::string> heading;
    heading.push_back("Buttons for the client, written into " + std::string(fifo) + ":");
    const std::size_t list_width = width > KEY_SCREEN_INDENT.size() ? width - KEY_SCREEN_INDENT.size() : 1;
    for (const std::string& line : key_list_lines(list_width))
        heading.push_back(std::string(KEY_SCREEN_INDENT) + line);
    heading.push_back("Ctrl-C stops the client. Its whole log: " + std::string(log_path));
    heading.push_back("-- the client's latest log lines --");

    std::vector<std::string> rows;
    rows.reserve(height);
    for (const std::string& line : heading) {
        if (rows.size() == height)
            return rows;
        rows.push_back(terminal_row(line, width));
    }
    const std::size_t room = height - rows.size();
    const std::size_t shown = std::min(room, log_lines.size());
    for (std::size_t i = log_lines.size() - shown; i < log_lines.size(); ++i)
        rows.push_back(terminal_row(log_lines[i], width));
    rows.resize(height);
    return rows;
}

} // namespace morva
