// The lines of a captured log or a program's output, each without its
// newline; a last line with no newline after it counts too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morva::test {

inline std::vector<std::string> log_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Only the lines that contain `containing`.
inline std::vector<std::string> log_lines_containing(std::string_view text, std::string_view containing)
{
    std::vector<std::string> lines = log_lines(text);
    std::erase_if(lines, [&](const std::string& line) { return line.find(containing) == std::string::npos; });
    return lines;
}

} // namespace morva::test
