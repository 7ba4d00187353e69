// Helpers for the shell's screen tests: a back buffer with a panel file behind
// it (screens that block present their picture first), a check that a text
// was drawn at a place in a colour, and PNGs for a person to look at.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/panel.h"
#include "client/render/text.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace morva::test {

// A framebuffer presented on a regular file in a fresh temporary folder.
struct PanelFile {
    std::filesystem::path folder = make_temp_dir("morva_screens_");
    Framebuffer framebuffer;
    Panel panel;

    PanelFile()
    {
        std::ofstream(folder / "panel.raw", std::ios::binary) << std::string(BACK_BUFFER_BYTES, '\0');
        auto opened = open_panel((folder / "panel.raw").string());
        if (opened)
            panel = std::move(*opened);
        else
            ADD_FAILURE() << opened.error();
    }
    ~PanelFile() { std::filesystem::remove_all(folder); }
    PanelFile(const PanelFile&) = delete;
    PanelFile& operator=(const PanelFile&) = delete;
};

// Every pixel the text sets when drawn alone at (x, y) holds the colour in
// `framebuffer`: the text is there, at that place, in that colour (whatever
// else surrounds it).
inline ::testing::AssertionResult text_drawn_at(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y,
                                                std::string_view text, TextStyle style, Colour colour)
{
    Framebuffer reference;
    draw_text(reference, x, y, text, style, colour);
    std::size_t set = 0;
    // Only the text's own cells can hold its pixels.
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + text_width(text, style), SCREEN_WIDTH);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + text_height(style), SCREEN_HEIGHT);
    for (std::int64_t row = std::max(y, 0); row < bottom; ++row) {
        for (std::int64_t column = std::max(x, 0); column < right; ++column) {
            if (pixel(reference, column, row) != colour)
                continue;
            ++set;
            std::uint32_t found = pixel(framebuffer, column, row);
            if (found != colour)
                return ::testing::AssertionFailure()
                       << "\"" << text << "\" at (" << x << ", " << y << "): pixel (" << column << ", " << row
                       << ") is " << std::hex << found << " instead of " << colour;
        }
    }
    if (set == 0)
        return ::testing::AssertionFailure() << "\"" << text << "\" draws nothing on screen";
    return ::testing::AssertionSuccess();
}

// Nothing in the rectangle has the colour.
inline bool colour_absent(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w,
                          std::int32_t h, Colour colour)
{
    for (std::int32_t row = y; row < y + h; ++row)
        for (std::int32_t column = x; column < x + w; ++column)
            if (pixel(framebuffer, column, row) == colour)
                return false;
    return true;
}

inline void write_screen_png(const Framebuffer& framebuffer, const std::string& name)
{
    EXPECT_TRUE(write_bgra_png_opaque(output_path(name), framebuffer.back.data(), SCREEN_WIDTH, SCREEN_HEIGHT))
        << name;
}

} // namespace morva::test
