// Decoding PNG assets into 8-bit R, G, B, A pixels.
#pragma once

#include "model/expected.h"
#include "model/ints.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// Images larger than this are refused rather than decoded: the handheld has
// little memory and no asset of the game comes close.
// 2048 x 2048 pixels take 16 MiB decoded.
inline constexpr u32 MAX_IMAGE_SIDE = 8192;
inline constexpr u64 MAX_IMAGE_PIXELS = 2048ull * 2048ull;

// Whatever the file's colour type (palette, grey, RGB, with or without
// transparency, 1 to 16 bits), the pixels come out as 8-bit R, G, B, A, with
// no gamma or colour-space change: the art's exact values are kept.
struct DecodedImage {
    u32 width = 0;
    u32 height = 0;
    std::vector<u8> rgba; // width * height * 4 bytes, top row first
};

// The decoder's message on failure.
Expected<DecodedImage, std::string> decode_png(std::span<const u8> bytes);

// Reads the asset and decodes it. Errors: "asset not found: {path}" or "{path}: {decoder message}".
Expected<DecodedImage, std::string> load_image_asset(std::string_view path);
Expected<DecodedImage, std::string> load_image_asset_owned(std::string path);

} // namespace morva
