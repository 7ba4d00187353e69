// Effect strips for the effect tests: a throw-away asset root and small PNG strips written into it.
#pragma once

#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morva::test {

// R = 40 + 50 * frame, G = row, B = column within the frame, A = 255: every
// byte of a cut frame tells where it came from.
inline std::vector<std::uint8_t> strip_rgba(std::uint32_t width, std::uint32_t height, std::uint32_t frame_width)
{
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = rgba.data() + (std::size_t{y} * width + x) * 4;
            pixel[0] = static_cast<std::uint8_t>(40 + 50 * (x / frame_width));
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = static_cast<std::uint8_t>(x % frame_width);
            pixel[3] = 255;
        }
    }
    return rgba;
}

// A fresh asset root, removed with the value.
class FxAssetRoot {
public:
    FxAssetRoot() : m_path(make_temp_dir("morva_fx_")) {}
    ~FxAssetRoot() { std::filesystem::remove_all(m_path); }
    FxAssetRoot(const FxAssetRoot&) = delete;
    FxAssetRoot& operator=(const FxAssetRoot&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string text() const { return m_path.string(); }

    void write_bytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
    {
        const auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A strip of `frames` frames side by side; see strip_rgba for the pixels.
    void write_strip(const std::string& relative, std::uint32_t width, std::uint32_t height,
                     std::uint32_t frame_width) const
    {
        const auto rgba = strip_rgba(width, height, frame_width);
        write_bytes(relative, encode_rgba_png(rgba.data(), width, height));
    }

private:
    std::filesystem::path m_path;
};

} // namespace morva::test
