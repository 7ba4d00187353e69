// Folding text from data files to the printable ASCII the bitmap fonts can draw.
#pragma once

#include <string>
#include <string_view>

namespace morva {

// Appends one byte to `output` for each character of the UTF-8 `text`: dashes and
// the minus sign become '-', curly quotes and the modifier apostrophe straight
// ones, the ellipsis one '.', the no-break space a space; other ASCII stays and
// every other character becomes '?'. A byte that does not start a valid UTF-8
// sequence counts as one unknown character.
void fold_to_font_ascii(std::string_view text, std::string& output);

} // namespace morva
