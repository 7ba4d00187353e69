// What the terminal bridge shows while the client runs: the key list on top,
// where it stays, and the client's latest log lines below it, so the keys are
// never scrolled away by the log.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// The size assumed when the terminal does not tell its own.
inline constexpr std::size_t KEY_SCREEN_DEFAULT_COLUMNS = 80;
inline constexpr std::size_t KEY_SCREEN_DEFAULT_ROWS = 24;

// A line as one terminal row: printable ASCII and the UTF-8 characters that
// take one column (letters, dashes, arrows) as they are, a tab as a space,
// every other byte (control bytes, the start of an escape sequence, broken
// UTF-8, characters that may take two columns or none) as '?', so nothing in
// a log line can move the cursor, change the terminal or wrap; cut to `width`
// columns.
std::string terminal_row(std::string_view line, std::size_t width);

// The whole screen, `height` rows of at most `width` columns: the keys written
// into `fifo` and how to stop, then as many of the latest `log_lines` as fit.
// A terminal too short for both keeps the keys.
std::vector<std::string> key_screen_rows(std::string_view fifo, std::string_view log_path,
                                         const std::deque<std::string>& log_lines, std::size_t width,
                                         std::size_t height);

} // namespace morva
