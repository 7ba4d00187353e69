// The terminal bridge's screen: the key list stays on top whatever the log
// does, and the log file is followed a bounded read at a time.
#include "tests/tools/tools_fixtures.h"
#include "tools/desktop/key_records.h"
#include "tools/desktop/key_screen.h"
#include "tools/desktop/log_tail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morva {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// This copies whatever range lines() returns into a vector, so EXPECT_EQ can compare it with a
// Lines literal.
Lines key_screen_test_lines(const LogTail& tail)
{
    return Lines(tail.lines().begin(), tail.lines().end());
}

void key_screen_test_append(const fs::path& path, const std::string& text)
{
    // Append mode creates the file when it is absent and writes at its end. The stream closes on
    // return, so the bytes are in the file before the next poll.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

class KeyScreenLogTail : public test::ToolsFolderTest {
protected:
    KeyScreenLogTail() : ToolsFolderTest("morva-log-tail") {}
};

TEST_F(KeyScreenLogTail, FollowsWholeLinesKeepsTheLastOnesAndStartsAgainOnANewFile)
{
    const fs::path log = m_dir / "client.log";
    // The 3 is why only three, four and four are left after the second append, out of the five
    // whole lines by then.
    LogTail tail(log.string(), 3);
    EXPECT_FALSE(tail.poll()) << "no file yet";
    EXPECT_TRUE(tail.lines().empty());

    // "thr" has no newline yet and is held back. "\r\n" ends "two" without leaving its '\r' in the
    // line.
    key_screen_test_append(log, "one\ntwo\r\nthr");
    EXPECT_TRUE(tail.poll());
    EXPECT_EQ(key_screen_test_lines(tail), (Lines{"one", "two"})) << "a line still being written waits";
    EXPECT_FALSE(tail.poll()) << "nothing new";

    // The held "thr" and the new "ee" join into "three".
    key_screen_test_append(log, "ee\nfour\nfour\n");
    EXPECT_TRUE(tail.poll());
    EXPECT_EQ(key_screen_test_lines(tail), (Lines{"three", "four", "four"}));
    key_screen_test_append(log, "four\n");
    EXPECT_TRUE(tail.poll()) << "the same text again is still a new line";

    // The next run's log, made anew and shorter.
    { std::ofstream fresh(log, std::ios::binary | std::ios::trunc); fresh << "again\n"; }
    // The file is now shorter than what was already read, so the tail drops its old lines and
    // reads from the start.
    EXPECT_TRUE(tail.poll());
    EXPECT_EQ(key_screen_test_lines(tail), (Lines{"again"}));
}

TEST_F(KeyScreenLogTail, ALogFarAheadIsTakenUpAtItsEndInOneBoundedRead)
{
    const fs::path log = m_dir / "client.log";
    LogTail tail(log.string(), 1000);
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "[fps] line " + std::to_string(i) + "\n";
    // This is more than three reads' worth of text, so the checks below show that the tail jumped
    // to the end instead of reading all of it.
    ASSERT_GT(many.size(), 3 * LOG_TAIL_READ_BYTES);
    key_screen_test_append(log, many);
    EXPECT_TRUE(tail.poll());
    const Lines lines = key_screen_test_lines(tail);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[fps] line 19999");
    // rfind(..., 0) == 0 tests for a prefix: the first kept line begins where a line began, not
    // partway through one.
    EXPECT_EQ(lines.front().rfind("[fps] line ", 0), 0u) << "the first kept line is whole: " << lines.front();
    std::size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size() + 1;
    // Each line is counted with its newline. The total stays within one read, so only the last
    // read's worth was kept.
    EXPECT_LE(bytes, LOG_TAIL_READ_BYTES);

    key_screen_test_append(log, std::string(5000, 'x') + "\nlast\n");
    EXPECT_TRUE(tail.poll());
    const Lines after = key_screen_test_lines(tail);
    ASSERT_GE(after.size(), 2u);
    // The 5000-byte line is kept as only its first LOG_TAIL_LINE_BYTES bytes.
    EXPECT_EQ(after[after.size() - 2], std::string(LOG_TAIL_LINE_BYTES, 'x')) << "a long line is kept cut";
    EXPECT_EQ(after.back(), "last");
}

TEST(KeyScreenRow, ControlBytesCannotMoveTheCursorAndTheRowFitsItsWidth)
{
    // ESC, CR and BEL each become '?', and the tab becomes one space.
    EXPECT_EQ(terminal_row("\x1b[2J\x1b[Hboom\ttab\r\x07", 80), "?[2J?[Hboom tab??");
    // One column each: é, ×, the em dash and the arrow; the cut counts them so.
    EXPECT_EQ(terminal_row("caf\xc3\xa9 640\xc3\x97" "480 \xe2\x80\x94 a\xe2\x86\x92" "b", 80),
              "caf\xc3\xa9 640\xc3\x97" "480 \xe2\x80\x94 a\xe2\x86\x92" "b");
    // The width counts columns, not bytes: width 2 keeps two em dashes, which is six bytes.
    EXPECT_EQ(terminal_row("\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94", 2), "\xe2\x80\x94\xe2\x80\x94");
    // A C1 control (the eight-bit escape), a wide character, a combining mark,
    // a four-byte character and broken sequences are not shown as they are.
    EXPECT_EQ(terminal_row("\xc2\x9b" "2J", 80), "??2J");
    // Each byte gets a '?': three for the wide character, two for the combining mark, four for the
    // four-byte one.
    EXPECT_EQ(terminal_row("\xe6\x97\xa5|\xcc\x81|\xf0\x9f\x98\x80|", 80), "???|??|????|");
    // A lone lead byte and a cut three-byte sequence are replaced byte by byte.
    EXPECT_EQ(terminal_row("\xc3|\xe2\x80|\xc3", 80), "?|??|?");
    EXPECT_EQ(terminal_row("0123456789", 4), "0123");
    EXPECT_EQ(terminal_row("", 4), "");
}

struct KeyScreenSize {
    std::size_t columns;
    std::size_t rows;
};

class KeyScreenLayout : public ::testing::TestWithParam<KeyScreenSize> {};

// However much the client logs, the key list is on the screen and the latest
// log line is its last row.
TEST_P(KeyScreenLayout, TheKeysStayOnTopAndTheLatestLogLinesFillTheRest)
{
    const auto [columns, rows] = GetParam();
    std::deque<std::string> log;
    // Each line is over 100 characters, longer than every width tested, so every log row is cut.
    for (int i = 0; i < 1000; ++i)
        log.push_back("[fps] 30.0 frames a second, line " + std::to_string(i) + std::string(100, '.'));
    const std::vector<std::string> screen
        = key_screen_rows("build/run/buttons", "build/run/client.log", log, columns, rows);
    ASSERT_EQ(screen.size(), rows);
    for (const std::string& row : screen)
        EXPECT_LE(row.size(), columns) << row;
    EXPECT_EQ(screen[0], terminal_row("Buttons for the client, written into build/run/buttons:", columns));
    // columns - 2 leaves room for the two-space indent that each key row gets.
    const std::vector<std::string> keys = key_list_lines(columns - 2);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(screen[1 + i], terminal_row("  " + keys[i], columns));
    EXPECT_EQ(screen[1 + keys.size()].rfind("Ctrl-C stops the client.", 0), 0u) << screen[1 + keys.size()];
    // With k key lines, row 1+k holds the Ctrl-C line and row 2+k is not checked; the log starts
    // at row k+3.
    const std::size_t heading = keys.size() + 3;
    ASSERT_LT(heading, rows);
    for (std::size_t row = heading; row < rows; ++row)
        EXPECT_EQ(screen[row], terminal_row(log[log.size() - (rows - row)], columns)) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyScreenLayout,
                         ::testing::Values(KeyScreenSize{80, 24}, KeyScreenSize{40, 12}, KeyScreenSize{200, 50},
                                           KeyScreenSize{132, 8}),
                         [](const auto& info) {
                             // Each size runs as its own test, named like "80x24".
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

TEST(KeyScreenShortTerminal, AShortTerminalKeepsTheKeysAndAFewLogLinesOnlyWhenThereIsRoom)
{
    const std::deque<std::string> log{"first", "second"};
    // Three rows hold only the heading and the start of the key list.
    const std::vector<std::string> three = key_screen_rows("b", "l", log, 80, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], "Buttons for the client, written into b:");
    EXPECT_EQ(three[1].rfind("  arrows D-pad", 0), 0u);

    const std::vector<std::string> tall = key_screen_rows("b", "l", log, 80, 30);
    ASSERT_EQ(tall.size(), 30u);
    // 78 is the 80 columns less the two-space indent, the same count the layout test uses to find
    // where the log starts.
    const std::size_t heading = key_list_lines(78).size() + 3;
    EXPECT_EQ(tall[heading], "first");
    EXPECT_EQ(tall[heading + 1], "second");
    // With only two lines, the log fills its area from the top rather than ending at the last row.
    EXPECT_EQ(tall[heading + 2], "") << "the rows below the log are blank";
}

} // namespace
} // namespace morva
