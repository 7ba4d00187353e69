// Upper- and lower-casing of ASCII letters, leaving every other byte alone.
#include "client/render/ascii_case.h"

namespace morva {

std::string upper_ascii(std::string_view text)
{
    std::string result;
    append_upper_ascii(result, text);
    return result;
}

void append_upper_ascii(std::string& out, std::string_view text)
{
    for (char c : text)
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

std::string lower_ascii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

} // namespace morva
