// The golden value of a drawn picture, and saving a screen for a person to look at.
#pragma once

#include "client/render/framebuffer.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morva::test {

// FNV-1a over the bytes: the golden value of a drawn picture.
inline std::uint64_t picture_hash(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// Writes the back buffer as an opaque PNG under the test-output folder for a person to look at.
inline void save_screen(const Framebuffer& framebuffer, const std::string& name)
{
    write_bgra_png_opaque(output_path(name), framebuffer.back.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
}

} // namespace morva::test
