// The escaping of outside text for log lines, as one table.
#include "client/core/escape.h"

#include <gtest/gtest.h>

#include <string_view>

namespace morva {
namespace {

using namespace std::string_view_literals;

// Each case runs through escape_text once, so the table's order and the cases themselves are
// independent of each other.
TEST(Escape, OutsideTextBecomesOnePrintableLine)
{
    // Each pair is an input and its exact escaping. Quotes and backslashes gain a backslash, and
    // every byte outside printable ASCII becomes \x plus two lowercase hex digits. So CR LF cannot
    // start a new log line, and é's two UTF-8 bytes are escaped one by one. The sv suffix keeps
    // the embedded NUL in the view.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"plain text 123", "plain text 123"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\\b", "a\\\\b"},
        {"line\nbreak", "line\\x0abreak"},
        {"a\r\nX-Evil: 1", "a\\x0d\\x0aX-Evil: 1"},
        {"a\0b"sv, "a\\x00b"},
        {"tab\there", "tab\\x09here"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"del\x7f", "del\\x7f"},
        {"caf\xC3\xA9", "caf\\xc3\\xa9"},
        {"\xff", "\\xff"},
        {"~ !#$%&'()*+,-./:;<=>?@[]^_`{|}", "~ !#$%&'()*+,-./:;<=>?@[]^_`{|}"},
    };
    for (const auto& [text, escaped] : cases) {
        const std::string out = escape_text(text);
        EXPECT_EQ(out, escaped);
        // Besides the exact match, every output byte must lie in 0x20..0x7e, independently of the
        // expected string.
        for (char c : out)
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << out;
    }
}

} // namespace
} // namespace morva
