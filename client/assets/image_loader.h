// Decoding PNG assets into 8-bit R, G, B, A pixels.
#pragma once

#include "model/expected.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// Images larger than this are refused rather than decoded: the handheld has
// little memory and no asset of the game comes close.
inline constexpr std::uint32_t MAX_IMAGE_SIDE = 8192;
inline constexpr std::uint64_t MAX_IMAGE_PIXELS = 4096ull * 4096ull;

// Whatever the file's colour type (palette, grey, RGB, with or without
// transparency, 1 to 16 bits), the pixels come out as 8-bit R, G, B, A, with
// no gamma or colour-space change: the art's exact values are kept.
struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes, top row first
};

// The decoder's message on failure.
Expected<DecodedImage, std::string> decode_png(std::span<const std::uint8_t> bytes);

// Reads the asset and decodes it. Errors: "asset not found: {path}" or "{path}: {decoder message}".
Expected<DecodedImage, std::string> load_image_asset(std::string_view path);
Expected<DecodedImage, std::string> load_image_asset_owned(std::string path);

} // namespace morva
