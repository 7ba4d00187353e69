// The UTF-8 decoder.
#include "model/utf8.h"

namespace morva {

// Lead bytes 0x80 to 0xc1 and 0xf5 to 0xff take the last branch and give 0: continuation bytes
// cannot start a sequence, and 0xc0 and 0xc1 could start only overlong forms.
std::size_t decode_utf8(std::string_view text, u32& code_point)
{
    auto byte = [&](std::size_t i) { return static_cast<u8>(text[i]); };
    u8 lead = byte(0);
    std::size_t length;
    u32 minimum;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code_point = lead & 0x1f;
        minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code_point = lead & 0x0f;
        minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code_point = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop so that byte(i) never reads past the end of text.
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        code_point = (code_point << 6) | (byte(i) & 0x3f);
    }
    // For example E0 80 80 decodes to 0, below 0x800, so this overlong form is refused.
    if (code_point < minimum || code_point > 0x10ffff || (code_point >= 0xd800 && code_point <= 0xdfff))
        return 0;
    return length;
}

} // namespace morva
