// What the desktop tools' tests share: a fresh folder of their own for each
// test, removed after it.
#pragma once

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace morva::test {

class ToolsFolderTest : public ::testing::Test {
protected:
    explicit ToolsFolderTest(std::string prefix) : m_prefix(std::move(prefix)) {}
    void SetUp() override { m_dir = make_temp_dir(m_prefix); }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string m_prefix;
    std::filesystem::path m_dir;
};

} // namespace morva::test
