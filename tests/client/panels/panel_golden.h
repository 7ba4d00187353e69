// A whole panel screen checked against its golden hash, with the PNG written
// for a person to look at.
#pragma once

#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace morva::test {

inline void expect_golden(const Framebuffer& framebuffer, const std::string& name, std::uint64_t golden)
{
    save_screen(framebuffer, name + ".png");
    const std::uint64_t hash = picture_hash(framebuffer.back);
    EXPECT_EQ(hash, golden) << name << " hash 0x" << std::hex << hash;
}

} // namespace morva::test
