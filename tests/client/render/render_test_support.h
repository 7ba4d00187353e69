// Small helpers shared by the drawing tests: reading pixels, seeded backgrounds
// and random source images.
#pragma once

#include "client/render/framebuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace morva::test {

inline std::uint32_t pixel(const Framebuffer& framebuffer, std::int64_t x, std::int64_t y)
{
    std::uint32_t word;
    std::memcpy(&word, framebuffer.back.data() + (y * SCREEN_WIDTH + x) * 4, 4);
    return word;
}

inline void set_pixel(Framebuffer& framebuffer, std::int64_t x, std::int64_t y, std::uint32_t word)
{
    std::memcpy(framebuffer.back.data() + (y * SCREEN_WIDTH + x) * 4, &word, 4);
}

// Fills the whole surface with one word: the first row pixel by pixel, then row
// copies, which keeps the sanitizer build quick.
inline void clear(Framebuffer& framebuffer, std::uint32_t word)
{
    std::uint8_t* bytes = framebuffer.back.data();
    for (std::size_t offset = 0; offset < std::size_t{SCREEN_WIDTH} * 4; offset += 4) {
        std::memcpy(bytes + offset, &word, 4);
    }
    for (std::size_t row = 1; row < SCREEN_HEIGHT; ++row) {
        std::memcpy(bytes + row * SCREEN_WIDTH * 4, bytes, std::size_t{SCREEN_WIDTH} * 4);
    }
}

// Random bytes everywhere, alpha included, so that a primitive that touches the
// wrong byte or the wrong pixel shows up.
inline void fill_noise(Framebuffer& framebuffer, std::mt19937& random)
{
    for (std::size_t offset = 0; offset + 4 <= framebuffer.back.size(); offset += 4) {
        const std::uint32_t word = static_cast<std::uint32_t>(random());
        std::memcpy(framebuffer.back.data() + offset, &word, 4);
    }
}

// Random B, G, R, A pixels where a third of the alphas are 0, a third 255 and a
// third anything, so every branch of the alpha handling is taken.
inline std::vector<std::uint8_t> random_image(std::mt19937& random, std::size_t pixels)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 2);
    std::vector<std::uint8_t> image(pixels * 4);
    for (std::size_t k = 0; k < pixels; ++k) {
        image[k * 4] = static_cast<std::uint8_t>(byte(random));
        image[k * 4 + 1] = static_cast<std::uint8_t>(byte(random));
        image[k * 4 + 2] = static_cast<std::uint8_t>(byte(random));
        const int which = kind(random);
        image[k * 4 + 3] = static_cast<std::uint8_t>(which == 0 ? 0 : which == 1 ? 255 : byte(random));
    }
    return image;
}

// The blend rule written out for one colour byte.
inline std::uint32_t reference_blend(std::uint32_t dest, std::uint32_t source, std::uint32_t alpha)
{
    return (dest * (255 - alpha) + source * alpha) / 255;
}

// Blends B, G, R of `source` over `dest` and puts `alpha_byte` in the top byte.
inline std::uint32_t reference_blend_word(std::uint32_t dest, std::uint32_t source, std::uint32_t alpha,
                                          std::uint32_t alpha_byte)
{
    std::uint32_t out = alpha_byte << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        out |= reference_blend((dest >> shift) & 0xFF, (source >> shift) & 0xFF, alpha) << shift;
    }
    return out;
}

// Counts the pixels that differ between two surfaces.
inline std::size_t count_differences(const Framebuffer& a, const Framebuffer& b)
{
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < a.back.size(); offset += 4) {
        if (std::memcmp(a.back.data() + offset, b.back.data() + offset, 4) != 0) {
            ++count;
        }
    }
    return count;
}

// The smallest rectangle holding every pixel where two surfaces differ: left
// and top inclusive, right and bottom exclusive; empty when they are alike.
struct PixelBox {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
};

inline PixelBox difference_box(const Framebuffer& a, const Framebuffer& b)
{
    PixelBox box{SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0};
    for (std::int64_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (std::int64_t x = 0; x < SCREEN_WIDTH; ++x) {
            if (pixel(a, x, y) != pixel(b, x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box;
}

// Empty when the surfaces are equal, else where and how they first differ.
inline std::string first_difference(const Framebuffer& expected, const Framebuffer& actual)
{
    if (expected.back == actual.back) {
        return {};
    }
    for (std::size_t offset = 0; offset < expected.back.size(); offset += 4) {
        if (std::memcmp(expected.back.data() + offset, actual.back.data() + offset, 4) != 0) {
            const std::size_t index = offset / 4;
            std::ostringstream text;
            text << "pixel (" << index % SCREEN_WIDTH << ", " << index / SCREEN_WIDTH << "): expected 0x" << std::hex
                 << pixel(expected, index % SCREEN_WIDTH, index / SCREEN_WIDTH) << ", got 0x"
                 << pixel(actual, index % SCREEN_WIDTH, index / SCREEN_WIDTH);
            return text.str();
        }
    }
    return "sizes differ";
}

} // namespace morva::test
