// The safe-relative-path rule, as one table of paths and the reason each is refused.
#include "client/core/relative_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace morva {
namespace {

using namespace std::string_view_literals;

TEST(RelativePath, EachPathIsAcceptedOrRefusedForItsReason)
{
    // One row per path, with reason being the exact text unsafe_relative_path gives, compared as
    // an optional so a safe path must yield no reason at all.
    struct Case {
        std::string_view path;
        std::optional<std::string_view> reason; // nothing when the path is safe
    };
    // ".." is refused only as a whole component, so "a..b", "..c", "d.." and "..." pass, and a
    // leading "./" passes too. Space and UTF-8 bytes fall outside printable ASCII, while bytes
    // below 0x20 and 0x7f count as control characters. A trailing or doubled slash leaves an empty
    // component. "a\x7f" "b" is split so the hex escape cannot take the b, and the sv suffix keeps
    // the NUL.
    const Case cases[] = {
        {"morva", std::nullopt},
        {"data/a.png", std::nullopt},
        {"a/b/c/d.e", std::nullopt},
        {"assets/maps/hub.json", std::nullopt},
        {"gfx/icons/icons.png", std::nullopt},
        {"./x", std::nullopt},
        {"./icon.png", std::nullopt},
        {".hidden", std::nullopt},
        {"a-b_c~d+e=f", std::nullopt},
        {"a..b/..c/d..", std::nullopt},
        {"...", std::nullopt},
        {"", "empty path"},
        {"/etc/passwd", "absolute path"},
        {"/", "absolute path"},
        {"/tmp/outside.txt", "absolute path"},
        {"..", "\"..\" in path"},
        {"../morva", "\"..\" in path"},
        {"assets/../../morva", "\"..\" in path"},
        {"gfx/../../x", "\"..\" in path"},
        {"a/../../b", "\"..\" in path"},
        {"assets/..", "\"..\" in path"},
        {"assets\\art.pak", "backslash in path"},
        {"..\\morva", "backslash in path"},
        {"a\r\nHost: evil", "control character in path"},
        {"a\nb", "control character in path"},
        {"a\0b"sv, "control character in path"},
        {"a\tb", "control character in path"},
        {"a\x7f" "b", "control character in path"},
        {"\x7f", "control character in path"},
        {"a b", "byte outside printable ASCII"},
        {"assets/sfx/door open.wav", "byte outside printable ASCII"},
        {"\xC3\xA9", "byte outside printable ASCII"},
        {"caf\xC3\xA9.txt", "byte outside printable ASCII"},
        {"a//b", "empty path component"},
        {"a/", "empty path component"},
        {"data//c.txt", "empty path component"},
    };
    // The path is quoted in the failure message so an empty path or one with spaces stays visible.
    for (const Case& c : cases)
        EXPECT_EQ(unsafe_relative_path(c.path), c.reason) << '"' << c.path << '"';
}

} // namespace
} // namespace morva
