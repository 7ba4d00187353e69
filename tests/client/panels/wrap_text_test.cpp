/*
 * Checks that wrap_text breaks text into whole words at white space, joining them with one space
 * into lines no longer than the width wherever a word allows. It also checks that
 * collect_wrapped_lines wraps each labelled section in the order given.
 */
#include "client/panels/wrap_text.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using Lines = std::vector<std::string>;

struct WrapCase {
    std::string text;
    std::size_t width;
    Lines expected;
};

TEST(WrapText, WholeWordsAtWhiteSpace)
{
    // Runs of white space become one space. A word longer than the width, or any word at width 0,
    // stands on its own line, and text made only of white space gives no lines.
    const WrapCase cases[] = {
        {"A  B", 3, {"A B"}},
        {"A  B", 2, {"A", "B"}},
        {std::string(50, 'x'), 10, {std::string(50, 'x')}},
        {"go " + std::string(12, 'w') + " on", 5, {"go", std::string(12, 'w'), "on"}},
        {"", 10, {}},
        {" \t\r\n\v\f ", 10, {}},
        {"one two three four", 9, {"one two", "three", "four"}},
        {"one two", 0, {"one", "two"}},
        // Unicode spaces split words too: no-break, en quad, ideographic, next line.
        {"a\xC2\xA0" "b\xE2\x80\x80" "c\xE3\x80\x80" "d\xC2\x85" "e", 1, {"a", "b", "c", "d", "e"}},
        {"a\xE2\x80\xAF" "b", 3, {"a b"}},
        // Other multi-byte characters stay inside their word and count by bytes.
        {"\xC3\xA9\xC3\xA9 x", 4, {"\xC3\xA9\xC3\xA9", "x"}},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(wrap_text(c.text, c.width), c.expected) << c.text << " at " << c.width;
}

TEST(WrapText, CollectKeepsSectionOrderAndLabels)
{
    // A section of only spaces keeps its place and label but has no lines.
    const TextSection sections[] = {{"FIRST", "aa bb cc"}, {"EMPTY", "  "}, {"LAST", "z"}};
    const std::vector<WrappedSection> wrapped = collect_wrapped_lines(sections, 5);
    ASSERT_EQ(wrapped.size(), 3u);
    EXPECT_EQ(wrapped[0].label, "FIRST");
    EXPECT_EQ(wrapped[0].lines, (Lines{"aa bb", "cc"}));
    EXPECT_TRUE(wrapped[1].lines.empty());
    EXPECT_EQ(wrapped[2].lines, Lines{"z"});
}

} // namespace
} // namespace morva
