// Whole-word wrapping at white space, the Unicode spaces included.
#include "client/panels/wrap_text.h"

#include <array>

namespace morva {

namespace {

// The UTF-8 encodings of the white space characters above ASCII: U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
constexpr std::array<std::string_view, 19> WIDE_SPACES{
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// The byte length of the white space character starting at `at`, or 0.
std::size_t space_length(std::string_view text, std::size_t at)
{
    const char c = text[at];
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    const std::string_view rest = text.substr(at);
    for (std::string_view space : WIDE_SPACES)
        if (rest.starts_with(space))
            return space.size();
    return 0;
}

} // namespace

std::vector<std::string> wrap_text(std::string_view text, std::size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        if (const std::size_t space = space_length(text, at)) {
            at += space;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && space_length(text, at) == 0)
            ++at;
        const std::string_view word = text.substr(start, at - start);
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= width) {
            line += ' ';
            line += word;
        } else {
            lines.push_back(std::move(line));
            line = word;
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

std::vector<WrappedSection> collect_wrapped_lines(std::span<const TextSection> sections, std::size_t width)
{
    std::vector<WrappedSection> wrapped;
    wrapped.reserve(sections.size());
    for (const TextSection& section : sections)
        wrapped.push_back({section.label, wrap_text(section.text, width)});
    return wrapped;
}

} // namespace morva
