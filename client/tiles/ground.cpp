// The ground picture: the map's tile passes composited 1:1, whole or as a window.
#include "client/tiles/ground.h"

#include "client/render/pixel.h"
#include "client/tiles/dungeon_cells_pass.h"
#include "client/tiles/map_view.h"

namespace morva {

namespace {

// Paints a pass into the cell's block of the ground image.
struct GroundSink {
    // The image being painted; the block's top-left pixel is (x, y).
    Sprite& image;
    ImageView tileset;
    u32 x;
    u32 y;

    // An animated tile's first frame is the tile itself.
    void tile(TilePos tile) { blit_tile_to_layer(image, tileset, tile, x, y); }
    // Overwrites every pixel of the 16 × 16 block without blending and without bounds checks, so
    // the block must lie inside the image.
    void fill(Colour colour)
    {
        for (u32 row = 0; row < TILE_SIZE; ++row) {
            u8* out = image.pixels.data() + (std::size_t{y + row} * image.width + x) * 4;
            for (u32 column = 0; column < TILE_SIZE; ++column)
                store_pixel(out + column * 4, colour);
        }
    }
};

// Alpha 0 leaves the pixel as it was, 255 copies the tileset pixel, and anything else blends it
// over the pixel already there.
void composite(u8* out, u32 word)
{
    const u32 alpha = colour_alpha(word);
    if (alpha == 0)
        return;
    store_pixel(out, alpha == 255 ? word : blend_opaque(load_pixel(out), word, alpha));
}

} // namespace

void blit_tile_to_layer(Sprite& image, ImageView tileset, TilePos tile, u32 x, u32 y)
{
    // An image whose buffer is shorter than width·height·4 is left untouched, so the row pointers
    // below stay inside it.
    if (image.pixels.size() < std::size_t{image.width} * image.height * 4)
        return;
    const u64 left = u64{tile.col} * TILE_SIZE;
    const u64 top = u64{tile.row} * TILE_SIZE;
    // Decides between reading whole rows and reading each pixel: with a 256-pixel-wide tileset,
    // column 15 starts at 240 and fits, while column 16 starts at 256 and falls back to per-pixel
    // reads.
    const bool whole = left + TILE_SIZE <= tileset.width && top + TILE_SIZE <= tileset.height();
    for (u32 v = 0; v < TILE_SIZE; ++v) {
        // Rows past the image's bottom end the block early; columns past its right edge are cut
        // off in the inner loop.
        if (u64{y} + v >= image.height)
            break;
        u8* out = image.pixels.data() + (std::size_t{y + v} * image.width + x) * 4;
        const u8* in = whole ? tileset.pixels.data() + ((top + v) * tileset.width + left) * 4 : nullptr;
        for (u32 u = 0; u < TILE_SIZE && u64{x} + u < image.width; ++u) {
            // A tile wholly inside the tileset is read straight from its rows.
            const u32 word = in != nullptr ? load_pixel(in + u * 4) : read_image_pixel(tileset, left + u, top + v);
            composite(out + u * 4, word);
        }
    }
}

void paint_ground_cell(Sprite& image, const DungeonCellInputs& in, u32 x, u32 y, u32 left, u32 top)
{
    GroundSink sink{image, in.tileset, left, top};
    // The void fill comes first so that transparent pixels of every pass show the void colour and
    // not what the block held before, which matters when a window place is painted again.
    sink.fill(VOID_FILL);
    // The same row-major index as cell_index; the caller guarantees (x, y) lies inside the map.
    const std::size_t i = std::size_t{y} * in.map.width + x;
    // Ground, then mask, then fringe, so each later pass composites over the ones before it.
    for (u8 pass : {LAYER_GROUND, LAYER_MASK, LAYER_FRINGE})
        paint_cell_pass(in, i, pass, PassTarget::GroundImage, sink);
}

std::vector<AnimatedCell> list_animated_cells(const DungeonCellInputs& in)
{
    std::vector<AnimatedCell> cells;
    const BakedLayers& l = in.layers;
    for (u32 y = 0; y < in.map.height; ++y) {
        for (u32 x = 0; x < in.map.width; ++x) {
            const std::size_t i = std::size_t{y} * in.map.width + x;
            const bool water = l.canal_mask[i] && l.water[i].present;
            // A torch on a canal cell is never listed, matching draw_anim_cells, which reads only
            // the water on canal cells.
            const bool torch = !l.canal_mask[i] && l.torch[i].present;
            if (water || torch)
                cells.push_back(AnimatedCell{static_cast<u16>(x), static_cast<u16>(y)});
        }
    }
    cells.shrink_to_fit();
    return cells;
}

Expected<GroundImage, std::string> prerender_layers(const DungeonCellInputs& in)
{
    if (!cell_inputs_fit(in))
        return unexpected(std::string("the baked layers do not fit the map"));
    const u32 width = in.map.width;
    const u32 height = in.map.height;
    GroundImage ground;
    Sprite& image = ground.image;
    // For a 200 × 200 map this gives 3520 × 3440 pixels, about 48 MB at four bytes a pixel.
    image.width = width * TILE_SIZE + 2 * GROUND_MARGIN_X;
    image.height = height * TILE_SIZE + 2 * GROUND_MARGIN_Y;
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    // The whole image starts with the void fill so that the margin, which no cell covers, shows
    // it.
    for (std::size_t p = 0; p < image.pixels.size(); p += 4)
        store_pixel(image.pixels.data() + p, VOID_FILL);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            paint_ground_cell(image, in, x, y, x * TILE_SIZE + GROUND_MARGIN_X, y * TILE_SIZE + GROUND_MARGIN_Y);
    ground.animated = list_animated_cells(in);
    return ground;
}

Expected<GroundWindow, std::string> make_ground_window(const DungeonCellInputs& in)
{
    if (!cell_inputs_fit(in))
        return unexpected(std::string("the baked layers do not fit the map"));
    GroundWindow ground;
    ground.cells.width = GROUND_WINDOW_PIXELS;
    ground.cells.height = GROUND_WINDOW_PIXELS;
    ground.cells.pixels.resize(std::size_t{GROUND_WINDOW_PIXELS} * GROUND_WINDOW_PIXELS * 4);
    // Every place starts as GROUND_WINDOW_NOTHING, so no place matches a cell key until it has
    // been painted.
    ground.kept.assign(std::size_t{GROUND_WINDOW_CELLS} * GROUND_WINDOW_CELLS, GROUND_WINDOW_NOTHING);
    ground.view.resize(std::size_t{MAP_VIEW_WIDTH} * MAP_VIEW_HEIGHT * 4);
    ground.animated = list_animated_cells(in);
    // The size of the whole picture, kept although it is never allocated, so window coordinates
    // can be mapped from picture pixels.
    ground.picture_width = in.map.width * TILE_SIZE + 2 * GROUND_MARGIN_X;
    ground.picture_height = in.map.height * TILE_SIZE + 2 * GROUND_MARGIN_Y;
    return ground;
}

} // namespace morva
