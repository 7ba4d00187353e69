// Folding UTF-8 text to the fonts' ASCII: one output byte per character.
#include "client/render/font_ascii.h"
#include "model/ints.h"


namespace morva {
namespace {

constexpr char32_t INVALID = 0xFFFFFFFF;

// Decodes the character starting at `at` and moves `at` past it. A byte that does
// not begin a well-formed sequence (a stray continuation byte, a truncated or
// overlong sequence, a surrogate, a value past U+10FFFF) yields INVALID and is
// skipped alone, so the next byte starts afresh.
char32_t decode_utf8(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<u8>(text[at]);
    ++at;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return INVALID;
    }
    if (text.size() - at < length) {
        return INVALID;
    }
    for (std::size_t k = 0; k < length; ++k) {
        const auto next = static_cast<u8>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return INVALID;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return INVALID;
    }
    at += length;
    return value;
}

char fold_character(char32_t character)
{
    switch (character) {
    case U'\u2013': // en dash
    case U'\u2014': // em dash
    case U'\u2212': // minus sign
        return '-';
    case U'\u2018': // left single quotation mark
    case U'\u2019': // right single quotation mark
    case U'\u02BC': // modifier letter apostrophe
        return '\'';
    case U'\u201C': // left double quotation mark
    case U'\u201D': // right double quotation mark
        return '"';
    case U'\u2026': // horizontal ellipsis
        return '.';
    case U'\u00A0': // no-break space
        return ' ';
    default:
        return character < 0x80 ? static_cast<char>(character) : '?';
    }
}

} // namespace

void fold_to_font_ascii(std::string_view text, std::string& output)
{
    std::size_t at = 0;
    while (at < text.size()) {
        output.push_back(fold_character(decode_utf8(text, at)));
    }
}

} // namespace morva
