// Word wrapping for the journals, the job panel, conversations and lesson notes:
// whole words only, never cut, widths counted in bytes.
#pragma once

#include "model/ints.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// Splits the text into words at white space (ASCII and the Unicode space
// characters, runs counting as one) and fills lines of at most `width` bytes with
// one space between words. A word longer than the width stands alone on its line,
// whole. No line is empty; an empty or all-blank text gives no lines.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width);

// A labelled text and its wrapped lines.
struct WrappedSection {
    std::string_view label;
    std::vector<std::string> lines;
};

struct TextSection {
    std::string_view label;
    std::string_view text;
};

// Each section with wrap_text(text, width), in order. The labels are borrowed
// from the input.
std::vector<WrappedSection> collect_wrapped_lines(std::span<const TextSection> sections, std::size_t width);

} // namespace morva
