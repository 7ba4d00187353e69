// Ground zones of a dungeon run: animated textures seen through soft, wobbling circular masks.
//
// Each zone's shape comes from a seed derived from its id, in four animation
// steps that play back and forth; the zone grows from a quarter of its size to
// full size during its first 0.35 s on screen. The textures are loaded once at
// start-up; the masks live in a cache the run owns and passes in.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/projectile_fx.h"
#include "model/datagrams.h"
#include "model/ints.h"

#include <array>
#include <cstddef>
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
// All masks of the cache together stay under this; a zone that would pass it is
// not drawn (and logged once), so many large zones cannot exhaust memory. Only
// zones that reach the screen take masks: two of the largest (1.7 MB each,
// covering the whole screen) or a few dozen of a usual size fit, and the run's
// memory sum keeps room for exactly this much.
inline constexpr std::size_t MAX_ZONE_MASK_BYTES = std::size_t{4} << 20;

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

struct ZoneMasks {
    std::array<std::vector<u8>, ZONE_MASK_STEPS> masks;
    u32 width = 0;
    u32 height = 0;
    // The run time at which the zone was first drawn.
    float born = 0.0f;
};

// The masks of the zones on screen, by zone id. An entry stays unchanged (a
// zone whose radius changes keeps its first masks) until a ground-layer call no
// longer sees its id, or a call gets no zones at all.
struct ZoneMaskCache {
    std::unordered_map<u32, ZoneMasks> zones;
    // The bytes of every mask held, kept under MAX_ZONE_MASK_BYTES.
    std::size_t mask_bytes = 0;
    bool budget_logged = false;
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
