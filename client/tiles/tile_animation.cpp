// Animated tileset tiles: the animation table, the frame clock and the flicker-light frames.
#include "client/tiles/tile_animation.h"

#include "client/render/pixel.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morva {
namespace {

// Orders tiles by column, then row. The table is kept sorted in this order, so the insertion
// search and the lookup search agree.
bool tile_less(TilePos a, TilePos b)
{
    return a.col != b.col ? a.col < b.col : a.row < b.row;
}

constexpr f32 DEGREES_TO_RADIANS = 0.017453292f;
// Frames turn up to this many degrees either side of the requested rotation.
constexpr f32 FLICKER_SWEEP_DEGREES = 15.0f;

// The 32×32 cut doubled to 64×64 (each pixel a 2×2 block), B, G, R, A.
std::vector<std::uint8_t> doubled_flicker_source(ImageView image, TilePos tile)
{
    const std::uint64_t left = std::uint64_t{tile.col} * TILE_SIZE;
    const std::uint64_t top = std::uint64_t{tile.row} * TILE_SIZE;
    std::vector<std::uint8_t> source(std::size_t{FLICKER_SOURCE_SIZE} * FLICKER_SOURCE_SIZE * 4, 0);
    for (std::uint32_t v = 0; v < FLICKER_SOURCE_SIZE; ++v) {
        for (std::uint32_t u = 0; u < FLICKER_SOURCE_SIZE; ++u) {
            // Output pixel (u, v) reads image pixel (u/2, v/2) of the cut, so each image pixel
            // fills a 2×2 block.
            const std::uint32_t word = read_image_pixel(image, left + u / 2, top + v / 2);
            store_pixel(source.data() + (std::size_t{v} * FLICKER_SOURCE_SIZE + u) * 4, word);
        }
    }
    return source;
}

// The turned frame's side for a source side of 64 on both axes.
std::uint32_t turned_side(f32 along, f32 across)
{
    // The turned square's bounding side, rounded up, plus one pixel. At 0° this gives 64 + 1 = 65;
    // at 45° it gives ceil(2·0.7071·64) + 1 = ceil(90.51) + 1 = 92.
    const f32 side = std::fabs(along) * static_cast<f32>(FLICKER_SOURCE_SIZE) +
                     std::fabs(across) * static_cast<f32>(FLICKER_SOURCE_SIZE);
    return saturating_ceil<std::uint32_t>(side) + 1;
}

} // namespace

AnimationTable build_animation_table(const TilesetConfig& config)
{
    AnimationTable table;
    // Entries are keyed by their first frame. A later definition with the same first frame
    // replaces the earlier one, and a definition with no frames is skipped.
    for (const AnimationDef& definition : config.animations) {
        if (definition.frames.empty()) {
            continue;
        }
        const TilePos first = definition.frames.front();
        auto at = std::lower_bound(table.entries.begin(), table.entries.end(), first,
                                   [](const TileAnimation& entry, TilePos key) { return tile_less(entry.first, key); });
        TileAnimation animation{first, definition.frames, definition.fps};
        if (at != table.entries.end() && at->first == first) {
            *at = std::move(animation);
        } else {
            table.entries.insert(at, std::move(animation));
        }
    }
    return table;
}

const TileAnimation* find_animation(const AnimationTable& table, TilePos tile)
{
    // Searches by first frame only, so a tile that appears only as a later frame of an animation
    // is not found.
    auto at = std::lower_bound(table.entries.begin(), table.entries.end(), tile,
                               [](const TileAnimation& entry, TilePos key) { return tile_less(entry.first, key); });
    if (at == table.entries.end() || !(at->first == tile)) {
        return nullptr;
    }
    return &*at;
}

TilePos anim_frame(const AnimationTable& table, TilePos tile, f32 time)
{
    const TileAnimation* animation = find_animation(table, tile);
    if (animation == nullptr) {
        return tile;
    }
    const std::size_t count = animation->frames.size();
    // For example, 4 frames at 8 fps at time 1.3 give 10.4 mod 4 = 2.4, so frame 2. A tile with no
    // animation comes back unchanged.
    const f32 position = std::fmod(time * animation->fps, static_cast<f32>(count));
    // The unsigned integer part: a negative or NaN position gives frame 0.
    const std::uint64_t index = std::min<std::uint64_t>(saturating_cast<std::uint64_t>(position), count - 1);
    return animation->frames[static_cast<std::size_t>(index)];
}

Sprite rotate_flicker_source(const std::vector<std::uint8_t>& source, f32 degrees)
{
    const f32 radians = degrees * DEGREES_TO_RADIANS;
    const f32 cosine = std::cos(radians);
    const f32 sine = std::sin(radians);
    Sprite frame;
    frame.width = turned_side(cosine, sine);
    frame.height = turned_side(sine, cosine);
    // A NaN angle gives sides of 1 and samples that all miss: a transparent pixel.
    frame.pixels.assign(std::size_t{frame.width} * frame.height * 4, 0);
    // The output centre is matched to the source centre, so the turned picture stays centred in
    // its larger frame.
    const f32 out_centre_x = static_cast<f32>(frame.width) * 0.5f;
    const f32 out_centre_y = static_cast<f32>(frame.height) * 0.5f;
    const f32 source_centre = static_cast<f32>(FLICKER_SOURCE_SIZE) * 0.5f;
    for (std::uint32_t j = 0; j < frame.height; ++j) {
        const f32 dy = (static_cast<f32>(j) + 0.5f) - out_centre_y;
        for (std::uint32_t i = 0; i < frame.width; ++i) {
            const f32 dx = (static_cast<f32>(i) + 0.5f) - out_centre_x;
            // The output is the source turned clockwise, so each output point
            // turns back anticlockwise to find its sample.
            const f32 u = cosine * dx + sine * dy + source_centre;
            const f32 v = -sine * dx + cosine * dy + source_centre;
            if (!(u >= 0.0f && v >= 0.0f && u < static_cast<f32>(FLICKER_SOURCE_SIZE) &&
                  v < static_cast<f32>(FLICKER_SOURCE_SIZE))) {
                continue;
            }
            // Nearest-neighbour sampling by truncation; points that fall outside the source leave
            // the output pixel transparent.
            const auto su = static_cast<std::size_t>(u);
            const auto sv = static_cast<std::size_t>(v);
            std::memcpy(frame.pixels.data() + (std::size_t{j} * frame.width + i) * 4,
                        source.data() + (sv * FLICKER_SOURCE_SIZE + su) * 4, 4);
        }
    }
    return frame;
}

std::vector<Sprite> build_flicker_frames(ImageView image, TilePos tile, f32 rotation_degrees)
{
    // The doubled source is built once, and every frame is turned from it.
    const std::vector<std::uint8_t> source = doubled_flicker_source(image, tile);
    std::vector<Sprite> frames;
    frames.reserve(FLICKER_FRAME_COUNT);
    for (std::size_t i = 0; i < FLICKER_FRAME_COUNT; ++i) {
        // sweep is −1 at i = 0 and +1 at i = 7, so frame i turns by rotation_degrees + 15·sweep:
        // frame 0 at rotation − 15° and frame 7 at rotation + 15°.
        const f32 sweep = (static_cast<f32>(i) / 7.0f) * 2.0f - 1.0f;
        frames.push_back(rotate_flicker_source(source, rotation_degrees + sweep * FLICKER_SWEEP_DEGREES));
    }
    return frames;
}

} // namespace morva
