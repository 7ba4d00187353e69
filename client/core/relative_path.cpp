// The safe-relative-path rule.
#include "client/core/relative_path.h"

namespace morva {

// Returns the first reason found, checking in the order the returns appear, or nothing once every
// check has passed.
std::optional<std::string_view> unsafe_relative_path(std::string_view path)
{
    if (path.empty())
        return "empty path";
    if (path.front() == '/')
        return "absolute path";
    // Every byte is checked before any component, so the first offending byte decides the reason:
    // for "a\\.." the backslash is named, not the "..".
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            return "backslash in path";
        if (byte < 0x20 || byte == 0x7f)
            return "control character in path";
        // This catches the space and every byte of a multi-byte UTF-8 character.
        if (byte == 0x20 || byte > 0x7f)
            return "byte outside printable ASCII";
    }
    std::size_t start = 0;
    // Walks the "/"-separated components: "a//b" yields "a", then "" at start 2, and "a/" yields
    // "" last; both are refused as empty.
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string_view component =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (component.empty())
            return "empty path component";
        if (component == "..")
            return "\"..\" in path";
        if (slash == std::string_view::npos)
            return std::nullopt;
        start = slash + 1;
    }
}

} // namespace morva
