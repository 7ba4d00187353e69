// Folding UTF-8 text to the fonts' ASCII: one byte per character, '?' for the rest.
#include "client/render/font_ascii.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

struct FoldCase {
    const char* text;
    const char* folded;
};

const FoldCase FOLD_CASES[] = {
    {"\u201CHello\u201D\u2026", "\"Hello\"."},
    {"caf\u00E9", "caf?"},
    {"a\u2013b\u2014c\u2212d", "a-b-c-d"},
    {"it\u2019s \u2018x\u2019 don\u02BCt", "it's 'x' don't"},
    {"10\u00A0km", "10 km"},
    {"plain ASCII ~!@#$%^&*()", "plain ASCII ~!@#$%^&*()"},
    {"tab\tand\nnewline", "tab\tand\nnewline"},
    {"\U0001F600!", "?!"},          // a four-byte character is one '?'
    {"\u4E2D\u6587", "??"},         // three-byte characters
    {"\xFF" "A", "?A"},             // a byte that starts nothing
    {"\xC3", "?"},                  // a sequence cut off at the end
    {"\xC3" "A", "?A"},             // a lead byte followed by a non-continuation
    {"\xC0\x80", "??"},             // an overlong NUL: each byte on its own
    {"\xED\xA0\x80", "???"},        // a surrogate half
    {"\xF4\x90\x80\x80", "????"},   // past U+10FFFF
    {"\x80\xBF", "??"},             // stray continuation bytes
    {"", ""},
};

TEST(FoldToFontAscii, OneByteForEachCharacter)
{
    for (const FoldCase& c : FOLD_CASES) {
        std::string output;
        fold_to_font_ascii(c.text, output);
        EXPECT_EQ(output, c.folded) << "input " << testing::PrintToString(std::string(c.text));
    }
}

TEST(FoldToFontAscii, AppendsToWhatTheOutputHolds)
{
    std::string output = "NPC: ";
    fold_to_font_ascii("\u201CHi\u201D", output);
    EXPECT_EQ(output, "NPC: \"Hi\"");
}

TEST(FoldToFontAscii, EmbeddedNulIsKept)
{
    std::string output;
    fold_to_font_ascii(std::string_view("a\0b", 3), output);
    EXPECT_EQ(output, std::string("a\0b", 3));
}

} // namespace
} // namespace morva
