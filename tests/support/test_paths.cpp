// Fixture and output folders for the tests.
#include "tests/support/test_paths.h"

#include "test_locations.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace morva::test {

std::filesystem::path data_path(const std::string& name)
{
    // The name is joined unchecked, so it may hold subfolders or "..": the handbook test reaches
    // the source tree's root through "../..".
    return std::filesystem::path(MORVA_TEST_DATA_DIR) / name;
}

std::filesystem::path output_path(const std::string& name)
{
    std::filesystem::path dir(MORVA_TEST_OUTPUT_DIR);
    // Made, with its parents, on each call; when the folder is already there this does nothing.
    std::filesystem::create_directories(dir);
    return dir / name;
}

std::filesystem::path make_temp_dir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-ended copy of the
    // pattern, and the made path is read back from that copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    return std::filesystem::path(buffer.data());
}

std::string read_data_file(const std::string& name)
{
    std::ifstream file(data_path(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace morva::test
