// The version line and the scaled title image.
#include "client/shell/shell_draw.h"
#include "model/ints.h"

#include "client/core/version.h"
#include "client/render/rect.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace morva {

void draw_version_line(Framebuffer& framebuffer)
{
    std::string line = "v" + std::string(CLIENT_VERSION);
    draw_text(framebuffer, SCREEN_WIDTH - 78, SCREEN_HEIGHT - 12, line, TextStyle::Classic, 0xFF8C7878);
}

void draw_title_image(Framebuffer& framebuffer, const Sprite& title_image)
{
    const u64 width = title_image.width;
    const u64 height = title_image.height;
    if (width == 0 || height == 0 || title_image.pixels.size() / 4 / width < height) {
        fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF000000);
        return;
    }
    // An image of the screen's own size, such as the all-zero stand-in used
    // when no title image was loaded, maps pixel for pixel: one copy, without
    // the scaling's per-pixel lookups.
    if (width == SCREEN_WIDTH && height == SCREEN_HEIGHT) {
        std::memcpy(framebuffer.back.data(), title_image.pixels.data(), BACK_BUFFER_BYTES);
        return;
    }
    // The source column of every screen column is the same on every row.
    std::array<u32, SCREEN_WIDTH> source_column;
    for (u32 x = 0; x < SCREEN_WIDTH; ++x)
        source_column[x] = static_cast<u32>(x * width / SCREEN_WIDTH);

    u8* back = framebuffer.back.data();
    for (u32 y = 0; y < SCREEN_HEIGHT; ++y) {
        const u64 source_row = y * height / SCREEN_HEIGHT;
        const u8* row = title_image.pixels.data() + source_row * width * 4;
        u8* out = back + std::size_t{y} * SCREEN_WIDTH * 4;
        for (u32 x = 0; x < SCREEN_WIDTH; ++x)
            std::memcpy(out + std::size_t{x} * 4, row + std::size_t{source_column[x]} * 4, 4);
    }
}

} // namespace morva
