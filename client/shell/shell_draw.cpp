// Centred text, the version line and the scaled title image.
#include "client/shell/shell_draw.h"

#include "client/core/version.h"
#include "client/render/rect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace morva {

std::int32_t centred_x(std::string_view text, TextStyle style)
{
    // In 64 bits: text_width saturates, and W minus a saturated width must not wrap.
    std::int64_t x = (std::int64_t{SCREEN_W} - text_width(text, style)) / 2;
    return static_cast<std::int32_t>(std::max<std::int64_t>(x, INT32_MIN));
}

void draw_centred_text(Framebuffer& framebuffer, std::int32_t y, std::string_view text, TextStyle style,
                       Colour colour)
{
    draw_text(framebuffer, centred_x(text, style), y, text, style, colour);
}

void draw_version_line(Framebuffer& framebuffer)
{
    std::string line = "v" + std::string(CLIENT_VERSION);
    draw_text(framebuffer, SCREEN_W - 78, SCREEN_H - 12, line, TextStyle::Classic, 0xFF8C7878);
}

void draw_title_image(Framebuffer& framebuffer, const Sprite& title_image)
{
    const std::uint64_t width = title_image.width;
    const std::uint64_t height = title_image.height;
    if (width == 0 || height == 0 || title_image.pixels.size() / 4 / width < height) {
        fill_rect(framebuffer, 0, 0, SCREEN_W, SCREEN_H, 0xFF000000);
        return;
    }
    // The source column of every screen column is the same on every row.
    std::vector<std::uint32_t> source_column(SCREEN_WIDTH);
    for (std::uint32_t x = 0; x < SCREEN_WIDTH; ++x)
        source_column[x] = static_cast<std::uint32_t>(x * width / SCREEN_WIDTH);

    std::uint8_t* back = framebuffer.back.data();
    for (std::uint32_t y = 0; y < SCREEN_HEIGHT; ++y) {
        const std::uint64_t source_row = y * height / SCREEN_HEIGHT;
        const std::uint8_t* row = title_image.pixels.data() + source_row * width * 4;
        std::uint8_t* out = back + std::size_t{y} * SCREEN_WIDTH * 4;
        for (std::uint32_t x = 0; x < SCREEN_WIDTH; ++x)
            std::memcpy(out + std::size_t{x} * 4, row + std::size_t{source_column[x]} * 4, 4);
    }
}

} // namespace morva
