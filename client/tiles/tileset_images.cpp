// Tileset images: loading, bounded pixel reads and the clipped tile blits.
#include "client/tiles/tileset_images.h"
#include "model/ints.h"

#include "client/assets/image_loader.h"
#include "client/render/blit.h"
#include "client/render/pixel.h"
#include "client/core/log.h"
#include "model/numeric.h"

#include <algorithm>
#include <string>

namespace morva {
namespace {

// The part of tile (col, row) that lies inside the image, in pixels.
struct TileSource {
    u32 x = 0;
    u32 y = 0;
    u32 width = 0;
    u32 height = 0;
};

// Works in u64 so that col·16 cannot wrap before the compare. A tile starting at or past the right
// or bottom edge gives nothing; otherwise the part inside is kept. Example: in an image 40 pixels
// wide, column 2 starts at x 32 and keeps min(16, 8) = 8 pixels.
std::optional<TileSource> clip_tile(ImageView image, TilePos tile)
{
    const u64 x = u64{tile.col} * TILE_SIZE;
    const u64 y = u64{tile.row} * TILE_SIZE;
    const u64 width = image.width;
    const u64 height = image.height();
    if (x >= width || y >= height) {
        return std::nullopt;
    }
    return TileSource{static_cast<u32>(x), static_cast<u32>(y),
                      static_cast<u32>(std::min<u64>(TILE_SIZE, width - x)),
                      static_cast<u32>(std::min<u64>(TILE_SIZE, height - y))};
}

} // namespace

// Counts only whole rows (bytes / 4 / width), so 100 bytes with width 3 give 25 / 3 = 8 rows and
// the odd last pixel is never read. A zero width gives 0 rather than dividing by zero.
u32 ImageView::height() const
{
    if (width == 0) {
        return 0;
    }
    return static_cast<u32>(std::min<u64>(pixels.size() / 4 / width, UINT32_MAX));
}

ImageView view_of(const Sprite& sprite)
{
    return ImageView{sprite.pixels, sprite.width};
}

u32 read_image_pixel(ImageView image, u64 x, u64 y)
{
    // Testing x against the row width, and not only the byte offset, is what keeps a point past a
    // row's end from reading the next row. With y below height(), the offset always lies inside
    // the buffer.
    if (x >= image.width || y >= image.height()) {
        return 0;
    }
    return load_pixel(image.pixels.data() + (y * image.width + x) * 4);
}

std::optional<Sprite> load_tileset_image(std::string_view path)
{
    auto image = load_image_asset(path);
    if (!image) {
        log_line("[tiles] tileset image not loaded: " + image.error());
        return std::nullopt;
    }
    return sprite_from_rgba(image->width, image->height, image->rgba);
}

void draw_tileset_tile(Framebuffer& framebuffer, ImageView image, TilePos tile, i32 x, i32 y)
{
    const auto source = clip_tile(image, tile);
    if (!source) {
        return;
    }
    // The destination is twice the clipped source, so a clipped 8×16 tile draws 16×32 and leaves
    // the rest of its 32×32 square untouched.
    blit_scaled(framebuffer, image.pixels, image.width, {source->x, source->y, source->width, source->height},
                {x, y, source->width * 2, source->height * 2});
}

void draw_tileset_tile_alpha(Framebuffer& framebuffer, ImageView image, TilePos tile, i32 x,
                             i32 y, u8 opacity)
{
    const auto source = clip_tile(image, tile);
    if (!source) {
        return;
    }
    blit_scaled_alpha(framebuffer, image.pixels, image.width, {source->x, source->y, source->width, source->height},
                      {x, y, source->width * 2, source->height * 2}, opacity);
}

// Each of the three colour bytes (shifts 0, 8 and 16) is blended on its own. The truncation and
// the clamp keep a weight outside 0..1 from spilling into the next byte. Example: d 100, s 200,
// weight 0.5 gives 150.
u32 blend_weighted_keep_alpha(u32 dest, u32 source, float weight)
{
    u32 out = dest & ALPHA_MASK;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto d = static_cast<float>((dest >> shift) & 0xFFu);
        const auto s = static_cast<float>((source >> shift) & 0xFFu);
        const i32 value = saturating_cast<i32>(s * weight + d * (1.0f - weight));
        out |= static_cast<u32>(std::clamp(value, 0, 255)) << shift;
    }
    return out;
}

void draw_doubled_region(Framebuffer& framebuffer, ImageView image, u64 sx, u64 sy,
                         u32 w, u32 h, i64 left, i64 top)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr) {
        return;
    }
    // Only the source rows and columns whose blocks can touch the screen are read.
    const i64 i_begin = std::max<i64>(0, (-top - 1) / 2);
    // Truncating division makes these bounds keep at most one extra row or column, never drop one;
    // the per-pixel clip below discards the extra. Example: top = −3 gives i_begin 1, since row 0
    // would cover only screen rows −3 and −2. A top past the screen makes i_end negative and the
    // loop empty.
    const i64 i_end = std::min<i64>(h, (i64{SCREEN_HEIGHT} - top + 1) / 2);
    const i64 j_begin = std::max<i64>(0, (-left - 1) / 2);
    const i64 j_end = std::min<i64>(w, (i64{SCREEN_WIDTH} - left + 1) / 2);
    for (i64 i = i_begin; i < i_end; ++i) {
        for (i64 j = j_begin; j < j_end; ++j) {
            // A point outside the image reads 0 and falls into the alpha-0 skip.
            const u32 word = read_image_pixel(image, sx + static_cast<u64>(j),
                                                        sy + static_cast<u64>(i));
            const u32 alpha = word >> 24;
            if (alpha == 0) {
                continue;
            }
            const float weight = static_cast<float>(alpha) / 255.0f;
            // k walks the 2×2 block: bit 0 picks the column, bit 1 the row.
            for (i64 k = 0; k < 4; ++k) {
                const i64 px = left + 2 * j + (k & 1);
                const i64 py = top + 2 * i + (k >> 1);
                if (!on_surface(px, py)) {
                    continue;
                }
                u8* destination = pixel_at(surface, px, py);
                const u32 dest = load_pixel(destination);
                // An opaque pixel copies its colour bits exactly instead of going through the
                // float blend.
                store_pixel(destination, alpha == 255 ? (word & COLOUR_MASK) | (dest & ALPHA_MASK)
                                                      : blend_weighted_keep_alpha(dest, word, weight));
            }
        }
    }
}

} // namespace morva
