// Text assets and the UTF-8 rules they are held to.
#include "client/assets/text_loader.h"

#include "client/assets/utf8.h"
#include "tests/client/assets/pak_fixture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

TEST(IsValidUtf8, AcceptsWellFormedTextOnly)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    // Only shortest-form encodings of scalar values up to U+10FFFF pass. Each rejected case breaks
    // exactly one of those rules or the lead and continuation byte pattern. The NUL string is
    // built with an explicit length of 10, so the embedded zero byte is kept, and it counts as
    // valid.
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x90\x89", true}, // é, em dash, a dragon
        {"\xC3", false},                                     // cut short
        {"\xC0\xAF", false},                                 // overlong '/'
        {"\xE0\x80\xAF", false},                             // overlong '/'
        {"\xED\xA0\x80", false},                             // a surrogate
        {"\xF4\x90\x80\x80", false},                         // past U+10FFFF
        {"\xFF", false},
        {"\x80", false}, // a lone continuation byte
        {std::string("nul\0inside", 10), true},
    };
    // PrintToString shows the bytes escaped, so a failing case is readable.
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST(LoadTextAsset, GivesTheTextOrSaysWhyNot)
{
    auto dir = test::make_temp_dir("morva_text_");
    test::write_text(dir / "hub_npcs.json", "{\"name\":\"Mira\"}");
    // "caf" followed by the single byte 0xE9 leaves a lead byte with no continuation bytes, so the
    // UTF-8 check fails.
    test::write_text(dir / "latin1.json", "caf\xE9");

    EXPECT_EQ(load_text_asset((dir / "hub_npcs.json").string()).value(), "{\"name\":\"Mira\"}");
    std::string latin1 = (dir / "latin1.json").string();
    // The owned and the plain loader are both checked. A bad encoding gives "not utf8: " followed
    // by the path.
    EXPECT_EQ(load_text_asset_owned(latin1).error(), "not utf8: " + latin1);
    std::string missing = (dir / "missing.json").string();
    EXPECT_EQ(load_text_asset(missing).error(), "asset not found: " + missing);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace morva
