// PNG files for tests: pictures written for a person to look at, and read back for checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace morva::test {

// Writes width x height pixels given in the back buffer's byte order (B, G, R, A)
// as an 8-bit RGBA PNG. Returns false when the file cannot be written.
bool write_bgra_png(const std::filesystem::path& path, const std::uint8_t* bgra, std::uint32_t width,
                    std::uint32_t height);

// Same, but the picture is opaque: the alpha byte is ignored and written as 255,
// which is how the panel shows it.
bool write_bgra_png_opaque(const std::filesystem::path& path, const std::uint8_t* bgra,
                           std::uint32_t width, std::uint32_t height);

// Encodes 8-bit RGBA pixels as PNG bytes in memory (for fixtures fed to loaders).
std::vector<std::uint8_t> encode_rgba_png(const std::uint8_t* rgba, std::uint32_t width,
                                          std::uint32_t height);

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads any PNG into 8-bit RGBA.
std::optional<RgbaImage> read_png_rgba(const std::filesystem::path& path);

} // namespace morva::test
