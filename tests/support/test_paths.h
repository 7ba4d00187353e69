// Where tests find their committed fixtures and write what a person should look at.
#pragma once

#include <filesystem>
#include <string>

namespace morva::test {

// tests/data/<name> in the source tree.
std::filesystem::path data_path(const std::string& name);
// The whole of tests/data/<name> as text; empty when it cannot be read.
std::string read_data_file(const std::string& name);
// <build>/test-output/<name>; PNGs for a person to look at go here.
std::filesystem::path output_path(const std::string& name);
// A fresh empty folder under the system's temporary folder, removed by the caller.
std::filesystem::path make_temp_dir(const std::string& prefix);

} // namespace morva::test
