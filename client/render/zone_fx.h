// Ground zones of a dungeon run: animated textures seen through soft, wobbling circular masks.
//
// Each zone's shape comes from a seed derived from its id, in four animation
// steps that play back and forth; the zone grows from a quarter of its size to
// full size during its first 0.35 s on screen. The textures are loaded once at
// start-up; the masks live in a cache the run owns and passes in.
#pragma once

#include "client/core/repeated_log_line.h"
#include "client/render/framebuffer.h"
#include "client/render/projectile_fx.h"
#include "model/datagrams.h"
#include "model/ints.h"
#include "model/wire.h"

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morva {

inline constexpr u32 ZONE_MASK_STEPS = 4;
// The soft edge of a zone, in screen pixels.
inline constexpr float ZONE_EDGE_WIDTH = 10.0f;
// The grow-in lasts this long from the zone's first drawing.
inline constexpr float ZONE_GROW_SECONDS = 0.35f;

// A radius from the server is capped here (world pixels): a zone this large
// already spans the whole 320x240 world view, and the cap keeps one zone's four
// masks under 2 MB whatever the server sends.
inline constexpr float MAX_ZONE_RADIUS = 160.0f;
// The largest mask side: a zone at the radius cap.
inline constexpr u32 MAX_ZONE_MASK_SIZE = static_cast<u32>(4.0f * MAX_ZONE_RADIUS) + 16;
// The masks held together stay within this many bytes, 2.75 MiB (their blocks
// counted as the run's memory sum counts them). Masks are kept compact, so this
// holds the masks of eight zones at the radius cap (108 kB each) and sixty-four
// of radius 40 (27 kB each) on the screen at once, 2.57 MB, with room to spare;
// past it the masks of zones off the screen go first, and a zone on the screen
// that still finds no room is not drawn (and counted in a log line once a
// second).
inline constexpr std::size_t MAX_ZONE_MASK_BYTES = std::size_t{11} << 18;
// Mask rows made in one frame at most (a zone makes as many as its mask's
// side): enough for eight zones at the radius cap and sixty-four of radius 40
// to appear together, so the frames in which zones appear stay short when a
// server stacks hundreds. A zone left over is tried again the next frame.
inline constexpr u32 MAX_ZONE_MASK_ROWS_MADE_PER_FRAME = 8 * MAX_ZONE_MASK_SIZE + 64 * (4 * 40 + 16);
// Screen pixels of zones drawn in one frame at most, each zone counted by the
// part of its square on the screen: eight zones covering the whole screen and
// sixty-four of radius 40 fit with room to spare. A server stacking hundreds of
// zones on the screen costs the frame no more than this; the zones past it are
// not drawn (and counted in the log line).
inline constexpr u64 MAX_ZONE_PIXELS_DRAWN_PER_FRAME = u64{16} * SCREEN_WIDTH * SCREEN_HEIGHT;
// The band of pixels worked out while a zone's masks are made, all four steps,
// at most (at the radius cap, with a margin): the scratch kept for making them.
inline constexpr std::size_t ZONE_BAND_BYTES_AT_MOST = 168 * 1024;

// Texture name -> four 16x16 frames one after another (B, G, R, A; frame f at byte f * 1024).
using ZoneTextureMap = std::unordered_map<std::string, std::vector<u8>, FxNameHash, std::equal_to<>>;

// The texture name of a zone kind; empty for a kind outside the table.
std::string_view zone_texture_name(GroundZoneKind kind);

enum class ZoneLayer : u8 {
    // Drawn before the characters.
    Ground,
    // Drawn over the characters: webs, clouds and fire breath.
    Upper,
};

// The layer a zone kind belongs to.
ZoneLayer zone_layer(GroundZoneKind kind);

// Reads "{root}/gfx/zones/{name}.png" for every kind; missing images and images
// that are not exactly 64x16 are left out without a message.
ZoneTextureMap read_zone_textures(std::string_view root);

// Start-up: reads the textures, logs how many were kept and puts the map into
// its process-wide cell; the first load wins.
void load_zone_textures(std::string_view root);

// The loaded textures, or null before load_zone_textures.
const ZoneTextureMap* loaded_zone_textures();

// What a zone's masks are made from.
struct ZoneShape {
    // Phases of the three wobbles, in radians.
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    // The masks are size x size bytes.
    u32 size = 0;
    float centre = 0.0f;
    // The radius in screen pixels before the wobble.
    float base_radius = 0.0f;
};

// The shape of zone `id` with the server's `radius` (world pixels, capped to
// 0..MAX_ZONE_RADIUS; NaN counts as 0). The same id always wobbles the same way.
ZoneShape zone_shape(u32 id, float radius);

// The coverage (0 to 255) of animation step `step` (0 to 3), size x size bytes row by row.
std::vector<u8> make_zone_mask(const ZoneShape& shape, u32 step);

// The masks of all four steps, the same bytes as make_zone_mask gives each, made
// in one pass (the steps share every pixel's distance and direction) into
// `masks`, whose storage is reused when it is large enough.
void make_zone_masks(const ZoneShape& shape, std::array<std::vector<u8>, ZONE_MASK_STEPS>& masks);

// Where one row's band lies: columns [band_begin, full_begin) and [full_end,
// band_end) are worked out pixel by pixel, [full_begin, full_end) is full for
// every step and the rest empty.
struct ZoneBandRow {
    u32 band_begin = 0;
    u32 full_begin = 0;
    u32 full_end = 0;
    u32 band_end = 0;
};

// One row of one step of a compact mask: empty before ring_begin and from
// ring_end on, full in [full_begin, full_end); the bytes of [ring_begin,
// full_begin) and then of [full_end, ring_end) are kept one after another from
// `offset` in the masks' ring bytes.
struct ZoneMaskRow {
    u32 offset = 0;
    u16 ring_begin = 0;
    u16 full_begin = 0;
    u16 full_end = 0;
    u16 ring_end = 0;
};

// A zone seen on the screen: when it was first drawn, the radius its masks
// follow, and its four masks while they are held. A mask is 255 inside, 0
// outside and varies only in a ring about the edge, so each row keeps only
// the ring's bytes: a fraction of width x height.
struct ZoneMasks {
    // Row i of step k at k * height + i; empty while the masks are not held.
    std::vector<ZoneMaskRow> rows;
    std::vector<u8> ring;
    u32 width = 0;
    u32 height = 0;
    // The run time at which the zone was first drawn; masks made again keep it.
    float born = 0.0f;
    // The radius at the first drawing: a zone whose radius changes keeps its
    // first masks, and masks made again are the same bytes.
    float radius = 0.0f;
    // The bytes the masks take when held, once they have been made (0 before).
    std::size_t bytes = 0;
    // Set by the ground-layer call: the frame that last listed the zone, and
    // whether the zone reaches the screen in it.
    u32 listed_frame = 0;
    bool on_screen = false;
};

// What making masks reuses: reserved at its bound on first use.
struct ZoneMaskScratch {
    std::vector<ZoneBandRow> band_rows;
    std::vector<u8> band;
    std::vector<ZoneMaskRow> rows;
    // The ring bytes of the masks made last, at the start of `band`.
    std::size_t ring_bytes = 0;
};

// The bytes of the scratch at most, as the run's memory sum counts them.
constexpr std::size_t zone_mask_scratch_bytes_at_most()
{
    return static_cast<std::size_t>(held_block_bytes(u64{MAX_ZONE_MASK_SIZE} * sizeof(ZoneBandRow)) +
                                    held_block_bytes(ZONE_BAND_BYTES_AT_MOST) +
                                    held_block_bytes(u64{MAX_ZONE_MASK_SIZE} * ZONE_MASK_STEPS * sizeof(ZoneMaskRow)));
}

// The pixels of the band of one step of the masks of `shape`.
std::size_t zone_band_pixels(const ZoneShape& shape);

// Makes the compact masks of `shape` into `scratch`; returns the bytes they
// take once kept (keep_zone_masks), or 0 when their band passes the scratch's
// bound, which no radius up to the cap does.
std::size_t prepare_zone_masks(const ZoneShape& shape, ZoneMaskScratch& scratch);

// Copies the masks prepare_zone_masks made into `masks`, at their exact size.
void keep_zone_masks(const ZoneShape& shape, const ZoneMaskScratch& scratch, ZoneMasks& masks);

// The compact masks of `shape`, the same coverage as make_zone_mask gives.
ZoneMasks make_compact_zone_masks(const ZoneShape& shape);

// The bytes the held masks take: their blocks, as the memory sums count them.
std::size_t held_zone_mask_bytes(const ZoneMasks& masks);

// Writes row `row` of step `step` of held masks, `masks.width` bytes, to `out`.
void read_zone_mask_row(const ZoneMasks& masks, u32 step, u32 row, u8* out);

// The whole width x height mask of step `step` of held masks.
std::vector<u8> expand_zone_mask(const ZoneMasks& masks, u32 step);

// The zones seen on the screen, by zone id. An entry lives until a ground-layer
// call no longer sees its id or a call gets no zones at all; its masks are
// made when it is first drawn and made again, the same, after they were let go
// for room while the zone was off the screen.
struct ZoneMaskCache {
    std::unordered_map<u32, ZoneMasks> zones;
    // The bytes of every mask held, kept within MAX_ZONE_MASK_BYTES.
    std::size_t mask_bytes = 0;
    ZoneMaskScratch scratch;
    // Counts ground-layer calls, one a frame.
    u32 frame = 0;
    // Mask rows made in this frame, and the clock of the call that counted them.
    u32 rows_made = 0;
    // Screen pixels of the zones drawn in this frame, counted as the budget counts them.
    u64 pixels_drawn = 0;
    float rows_made_time = 0.0f;
    // The narrowest masks made in this frame that found no room.
    u32 no_room_size = std::numeric_limits<u32>::max();
    RepeatedLogLine not_drawn_log;
};

// The mask index at `time`: steps of 0.14 s running 0, 1, 2, 3, 2, 1 and again.
u32 zone_mask_step_at(float time);

// The texture frame at `time`: four a second.
u32 zone_texture_frame_at(float time);

// The zone's size factor `elapsed` seconds after its first drawing: 0.25 at
// first, easing to 1 at 0.35 s.
float zone_grow_scale(float elapsed);

// Draws the zones of one layer. The camera (camera_x, camera_y) is the view's
// centre in 16-pixel tiles; the world shows at double scale. The run calls this
// twice a frame, for the ground layer before the characters and for the upper
// layer after them.
void draw_ground_zones(Framebuffer& framebuffer, const ZoneTextureMap* textures,
                       std::span<const GroundZoneSnapshot> zones, ZoneMaskCache& cache, float camera_x,
                       float camera_y, float time, ZoneLayer layer);
void draw_ground_zones(Framebuffer& framebuffer, std::span<const GroundZoneSnapshot> zones, ZoneMaskCache& cache,
                       float camera_x, float camera_y, float time, ZoneLayer layer);

} // namespace morva
