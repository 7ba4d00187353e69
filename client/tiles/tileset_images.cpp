// Tileset images: loading, bounded pixel reads and the clipped tile blits.
#include "client/tiles/tileset_images.h"

#include "client/assets/image_loader.h"
#include "client/render/blit.h"
#include "client/render/pixel.h"
#include "client/shell/log.h"
#include "model/numeric.h"

#include <algorithm>
#include <string>

namespace morva {
namespace {

// The part of tile (col, row) that lies inside the image, in pixels.
struct TileSource {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::optional<TileSource> clip_tile(ImageView image, TilePos tile)
{
    const std::uint64_t x = std::uint64_t{tile.col} * TILE_SIZE;
    const std::uint64_t y = std::uint64_t{tile.row} * TILE_SIZE;
    const std::uint64_t width = image.width;
    const std::uint64_t height = image.height();
    if (x >= width || y >= height) {
        return std::nullopt;
    }
    return TileSource{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                      static_cast<std::uint32_t>(std::min<std::uint64_t>(TILE_SIZE, width - x)),
                      static_cast<std::uint32_t>(std::min<std::uint64_t>(TILE_SIZE, height - y))};
}

} // namespace

std::uint32_t ImageView::height() const
{
    if (width == 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(pixels.size() / 4 / width, UINT32_MAX));
}

ImageView view_of(const Sprite& sprite)
{
    return ImageView{sprite.pixels, sprite.width};
}

std::uint32_t read_image_pixel(ImageView image, std::uint64_t x, std::uint64_t y)
{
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

void draw_tileset_tile(Framebuffer& framebuffer, ImageView image, TilePos tile, std::int32_t x, std::int32_t y)
{
    const auto source = clip_tile(image, tile);
    if (!source) {
        return;
    }
    blit_scaled(framebuffer, image.pixels, image.width, source->x, source->y, source->width, source->height, x, y,
                source->width * 2, source->height * 2);
}

void draw_tileset_tile_alpha(Framebuffer& framebuffer, ImageView image, TilePos tile, std::int32_t x,
                             std::int32_t y, std::uint8_t opacity)
{
    const auto source = clip_tile(image, tile);
    if (!source) {
        return;
    }
    blit_scaled_alpha(framebuffer, image.pixels, image.width, source->x, source->y, source->width,
                      source->height, x, y, source->width * 2, source->height * 2, opacity);
}

std::uint32_t blend_weighted_keep_alpha(std::uint32_t dest, std::uint32_t source, float weight)
{
    std::uint32_t out = dest & ALPHA_MASK;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto d = static_cast<float>((dest >> shift) & 0xFFu);
        const auto s = static_cast<float>((source >> shift) & 0xFFu);
        const std::int32_t value = saturating_cast<std::int32_t>(s * weight + d * (1.0f - weight));
        out |= static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << shift;
    }
    return out;
}

void draw_doubled_region(Framebuffer& framebuffer, ImageView image, std::uint64_t sx, std::uint64_t sy,
                         std::uint32_t w, std::uint32_t h, std::int64_t left, std::int64_t top)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr) {
        return;
    }
    // Only the source rows and columns whose blocks can touch the screen are read.
    const std::int64_t i_begin = std::max<std::int64_t>(0, (-top - 1) / 2);
    const std::int64_t i_end = std::min<std::int64_t>(h, (std::int64_t{SCREEN_HEIGHT} - top + 1) / 2);
    const std::int64_t j_begin = std::max<std::int64_t>(0, (-left - 1) / 2);
    const std::int64_t j_end = std::min<std::int64_t>(w, (std::int64_t{SCREEN_WIDTH} - left + 1) / 2);
    for (std::int64_t i = i_begin; i < i_end; ++i) {
        for (std::int64_t j = j_begin; j < j_end; ++j) {
            const std::uint32_t word = read_image_pixel(image, sx + static_cast<std::uint64_t>(j),
                                                        sy + static_cast<std::uint64_t>(i));
            const std::uint32_t alpha = word >> 24;
            if (alpha == 0) {
                continue;
            }
            const float weight = static_cast<float>(alpha) / 255.0f;
            for (std::int64_t k = 0; k < 4; ++k) {
                const std::int64_t px = left + 2 * j + (k & 1);
                const std::int64_t py = top + 2 * i + (k >> 1);
                if (!on_surface(px, py)) {
                    continue;
                }
                std::uint8_t* destination = pixel_at(surface, px, py);
                const std::uint32_t dest = load_pixel(destination);
                store_pixel(destination, alpha == 255 ? (word & COLOUR_MASK) | (dest & ALPHA_MASK)
                                                      : blend_weighted_keep_alpha(dest, word, weight));
            }
        }
    }
}

} // namespace morva
