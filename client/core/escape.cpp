// Escaping outside text for log lines and messages.
#include "client/core/escape.h"

namespace morva {

std::string escape_text(std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Compared as unsigned so that bytes from 0x80 up, which are negative in a signed char,
        // land in the \xNN branch.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            out += "\\x";
            // High nibble first in lowercase hex: byte 0x1b becomes \x1b.
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace morva
