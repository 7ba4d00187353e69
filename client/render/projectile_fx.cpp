// Projectile and effect sprites: loading the strips into set-once cells, and the per-frame drawers.
#include "client/render/projectile_fx.h"
#include "model/ints.h"

#include "client/core/log.h"
#include "client/render/blit.h"
#include "client/render/rect.h"
#include "client/render/set_once.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <span>

namespace morva {
namespace {

// One row per enemy projectile kind: the name is both the PNG file stem under gfx/projectiles and
// the key in the loaded frame map, and ring is the colour of that kind's impact ring.
struct ProjectileLook {
    std::string_view name;
    Colour ring;
};

// Indexed by EnemyProjectileKind.
constexpr std::array<ProjectileLook, 9> PROJECTILE_LOOKS = {{
    {"fireball", 0xFFFFAA3C},
    {"necrotic_bolt", 0xFFBE5AE6},
    {"magic_bolt", 0xFF96F0FF},
    {"vine_shot", 0xFF5AC850},
    {"web_shot", 0xFFE6E6E6},
    {"void_bolt", 0xFFBE6EFA},
    {"spore_glob", 0xFF6EC850},
    {"magma_glob", 0xFFFF9628},
    {"song_note", 0xFFFFAADC},
}};

// look_of indexes this table by the kind's numeric value, so the table needs exactly one row per
// enumerator; a kind added without a row fails to compile here.
static_assert(PROJECTILE_LOOKS.size() == enum_count<EnemyProjectileKind>());

// Null for a value past the table's end, which is what lets projectile_sprite_name,
// impact_ring_colour and draw_projectile fall back to an empty name, white or false.
const ProjectileLook* look_of(EnemyProjectileKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return index < PROJECTILE_LOOKS.size() ? &PROJECTILE_LOOKS[index] : nullptr;
}

// The process-wide cells: set once at start-up, read without locks afterwards,
// and never freed, so a pointer read from them stays valid.
std::atomic<const ProjectileFrameMap*> g_projectile_frames{nullptr};
std::atomic<const EffectSheetMap*> g_effect_sheets{nullptr};

// The frame playing at `rate` frames a second.
u32 frame_at(float time, float rate)
{
    // The modulo keeps the frame in 0..3, which the callers' size checks rely on before
    // frame_bytes takes a subspan; e.g. 1.3 s at 8 frames a second gives 10, so frame 2.
    return saturating_cast<u32>(time * rate) % FX_FRAME_COUNT;
}

// Screen positions are worked out in 64 bits and brought back into the range a
// blit takes; anything this far out is off the surface either way.
i32 to_blit_position(i64 position)
{
    // 2^30 lies far beyond any surface yet leaves room for the blit to add a width of 64 without
    // leaving the i32 range.
    constexpr i64 LIMIT = i64{1} << 30;
    return static_cast<i32>(std::clamp(position, -LIMIT, LIMIT));
}

// An offset from a float (a velocity from the server can be anything), kept
// small enough that adding it to a screen position cannot overflow.
i64 offset_from(float value)
{
    // Clamped to 2^40 so that an i32 position plus or minus this offset stays well inside i64.
    constexpr i64 LIMIT = i64{1} << 40;
    return std::clamp(saturating_cast<i64>(value), -LIMIT, LIMIT);
}

std::span<const u8> frame_bytes(std::span<const u8> frames, std::size_t frame_size,
                                          u32 frame)
{
    // The caller has already checked that frames holds frame_size * FX_FRAME_COUNT bytes and
    // frame_at keeps frame below 4, so this subspan stays in range.
    return frames.subspan(frame * frame_size, frame_size);
}

enum class Anchor { Feet, Centre };

bool draw_effect(Framebuffer& framebuffer, const EffectSheetMap* sheets, std::string_view name, i32 x,
                 i32 y, u32 frame, Anchor anchor)
{
    if (sheets == nullptr) {
        return false;
    }
    const auto found = sheets->find(name);
    if (found == sheets->end()) {
        return false;
    }
    const EffectSheet& sheet = found->second;
    // Four bytes a pixel; for root_vines (24 x 20) that is 1920 bytes a frame.
    const std::size_t frame_size = std::size_t{sheet.frame_width} * sheet.frame_height * 4;
    // A sheet too short for four whole frames is not drawn, so any frame 0..3 can be sliced from
    // it.
    if (sheet.frames.size() < frame_size * FX_FRAME_COUNT) {
        return false;
    }
    // Drawn at double size, the sprite is 2 * frame_width wide, so starting frame_width to the
    // left centres it on x.
    const i64 left = i64{x} - sheet.frame_width;
    // Feet puts the bottom of the doubled sprite on y; Centre puts its middle there. For
    // root_vines at (100, 200) with Feet the sprite covers 76..124 across and 160..200 down.
    const i64 height = anchor == Anchor::Feet ? 2 * i64{sheet.frame_height} : sheet.frame_height;
    blit_scaled(framebuffer, frame_bytes(sheet.frames, frame_size, frame), sheet.frame_width,
                {0, 0, sheet.frame_width, sheet.frame_height},
                {to_blit_position(left), to_blit_position(y - height), 2 * sheet.frame_width, 2 * sheet.frame_height});
    return true;
}

} // namespace

std::string_view projectile_sprite_name(EnemyProjectileKind kind)
{
    const ProjectileLook* look = look_of(kind);
    return look ? look->name : std::string_view{};
}

Colour impact_ring_colour(EnemyProjectileKind kind)
{
    const ProjectileLook* look = look_of(kind);
    return look ? look->ring : Colour{0xFFFFFFFF};
}

std::optional<std::vector<u8>> cut_four_frames(const DecodedImage& strip, u32 frame_width,
                                                         u32 frame_height)
{
    // Computed in 64 bits so that frame_width * 4 and the byte count compared below cannot wrap.
    const u64 width = u64{frame_width} * FX_FRAME_COUNT;
    if (frame_width == 0 || frame_height == 0 || strip.width != width || strip.height != frame_height ||
        strip.rgba.size() != width * frame_height * 4) {
        return std::nullopt;
    }
    const std::size_t row_bytes = std::size_t{frame_width} * 4;
    std::vector<u8> frames;
    frames.reserve(strip.rgba.size());
    for (u32 frame = 0; frame < FX_FRAME_COUNT; ++frame) {
        for (u32 row = 0; row < frame_height; ++row) {
            // Byte offset of this frame's row in the strip; with 16-pixel frames (strip width 64),
            // frame 2 row 3 starts at (3 * 64 + 32) * 4 = 896.
            const std::size_t start = (std::size_t{row} * width + std::size_t{frame} * frame_width) * 4;
            for (std::size_t offset = start; offset < start + row_bytes; offset += 4) {
                // R and B change places (source bytes 2, 1, 0, 3) to give B, G, R, A.
                frames.push_back(strip.rgba[offset + 2]);
                frames.push_back(strip.rgba[offset + 1]);
                frames.push_back(strip.rgba[offset]);
                frames.push_back(strip.rgba[offset + 3]);
            }
        }
    }
    return frames;
}

ProjectileSprites read_projectile_sprites(std::string_view root)
{
    ProjectileSprites sprites;
    for (const ProjectileLook& look : PROJECTILE_LOOKS) {
        // A missing or undecodable file leaves this name out of the map, and draw_projectile then
        // returns false for it.
        auto image = load_image_asset_owned(std::string(root) + "/gfx/projectiles/" + std::string(look.name) + ".png");
        if (!image) {
            continue;
        }
        if (auto frames = cut_four_frames(*image, PROJECTILE_FRAME_SIDE, PROJECTILE_FRAME_SIDE)) {
            sprites.projectiles.emplace(look.name, std::move(*frames));
        }
    }
    for (const EffectSheetSpec& spec : EFFECT_SHEETS) {
        auto image = load_image_asset_owned(std::string(root) + "/gfx/fx/" + std::string(spec.name) + ".png");
        if (!image) {
            continue;
        }
        // Each sheet is cut by its own frame size from EFFECT_SHEETS, so a PNG of any other size
        // is left out.
        if (auto frames = cut_four_frames(*image, spec.frame_width, spec.frame_height)) {
            sprites.effects.emplace(spec.name, EffectSheet{spec.frame_width, spec.frame_height, std::move(*frames)});
        }
    }
    return sprites;
}

void load_projectile_sprites(std::string_view root)
{
    ProjectileSprites sprites = read_projectile_sprites(root);
    // Only the projectile count is logged; the effect sheets are stored without a message.
    log_line("[projectile_fx] " + std::to_string(sprites.projectiles.size()) + " projectile sprites loaded");
    set_once(g_projectile_frames, std::move(sprites.projectiles));
    set_once(g_effect_sheets, std::move(sprites.effects));
}

// Read with acquire ordering; the result is null until the cell has been set.
const ProjectileFrameMap* loaded_projectile_frames() { return g_projectile_frames.load(std::memory_order_acquire); }

const EffectSheetMap* loaded_effect_sheets() { return g_effect_sheets.load(std::memory_order_acquire); }

// The three clocks differ only in speed; all of them cycle through the same four frames.
u32 projectile_frame_at(float time) { return frame_at(time, 8.0f); }
u32 grounded_frame_at(float time) { return frame_at(time, 4.0f); }
u32 centred_frame_at(float time) { return frame_at(time, 6.0f); }

bool draw_projectile(Framebuffer& framebuffer, const ProjectileFrameMap* frames, EnemyProjectileKind kind,
                     i32 x, i32 y, float vx, float vy, float time)
{
    const ProjectileLook* look = look_of(kind);
    if (frames == nullptr || look == nullptr) {
        return false;
    }
    const auto found = frames->find(look->name);
    // Same guard as in draw_effect: a short buffer is not drawn rather than being sliced out of
    // range.
    if (found == frames->end() || found->second.size() < PROJECTILE_FRAME_BYTES * FX_FRAME_COUNT) {
        return false;
    }
    const auto frame = frame_bytes(found->second, PROJECTILE_FRAME_BYTES, projectile_frame_at(time));
    constexpr u32 SIDE = PROJECTILE_FRAME_SIDE;
    constexpr u32 DRAWN = 2 * SIDE;
    // Subtracting SIDE centres the 32 x 32 drawing on (x, y).
    const i64 x0 = i64{x} - SIDE;
    const i64 y0 = i64{y} - SIDE;
    // The trail points back along the velocity; the sprite itself never turns.
    struct Echo {
        float reach;
        u8 opacity;
    };
    // The faded copies are drawn before the sprite so that the opaque sprite lands on top of them.
    // Each reach is doubled on the next line, so with vx = 2 the copies sit 12 and 24 pixels
    // behind.
    for (const Echo echo : {Echo{3.0f, 90}, Echo{6.0f, 45}}) {
        const i64 back_x = offset_from(vx * echo.reach + vx * echo.reach);
        const i64 back_y = offset_from(vy * echo.reach + vy * echo.reach);
        blit_scaled_alpha(framebuffer, frame, SIDE, {0, 0, SIDE, SIDE},
                          {to_blit_position(x0 - back_x), to_blit_position(y0 - back_y), DRAWN, DRAWN}, echo.opacity);
    }
    // Drawn with full opacity from the same frame as both echoes.
    blit_scaled(framebuffer, frame, SIDE, {0, 0, SIDE, SIDE},
                {to_blit_position(x0), to_blit_position(y0), DRAWN, DRAWN});
    return true;
}

bool draw_projectile(Framebuffer& framebuffer, EnemyProjectileKind kind, i32 x, i32 y, float vx,
                     float vy, float time)
{
    // Reads the process-wide cell on every call, so this returns false until the sprites have been
    // loaded.
    return draw_projectile(framebuffer, loaded_projectile_frames(), kind, x, y, vx, vy, time);
}

bool draw_fx_grounded(Framebuffer& framebuffer, const EffectSheetMap* sheets, std::string_view sheet,
                      i32 x, float time, i32 y)
{
    return draw_effect(framebuffer, sheets, sheet, x, y, grounded_frame_at(time), Anchor::Feet);
}

bool draw_fx_grounded(Framebuffer& framebuffer, std::string_view sheet, i32 x, float time, i32 y)
{
    return draw_fx_grounded(framebuffer, loaded_effect_sheets(), sheet, x, time, y);
}

bool draw_fx_centred(Framebuffer& framebuffer, const EffectSheetMap* sheets, std::string_view sheet,
                     i32 x, float time, i32 y)
{
    return draw_effect(framebuffer, sheets, sheet, x, y, centred_frame_at(time), Anchor::Centre);
}

bool draw_fx_centred(Framebuffer& framebuffer, std::string_view sheet, i32 x, float time, i32 y)
{
    return draw_fx_centred(framebuffer, loaded_effect_sheets(), sheet, x, time, y);
}

ImpactRingStep impact_ring_step(u8 frames_left)
{
    // Clamping first makes age run from 0 (frames_left 6 or more) up to 6 (frames_left 0).
    const i32 age = IMPACT_RING_FRAMES - std::min(frames_left, IMPACT_RING_FRAMES);
    ImpactRingStep step;
    // At age 0 this gives radius 3, 12 dots and opacity 230; at age 6 it gives radius 21, 84 dots
    // and opacity 230 - 228 = 2. With four dots per pixel of radius, the spacing stays about the
    // same as the ring grows.
    step.radius = 3 * age + 3;
    step.dots = static_cast<u32>(4 * step.radius);
    step.opacity = static_cast<u8>(std::max(0, 230 - 38 * age));
    step.centre = age == 0;
    return step;
}

void draw_impact_ring(Framebuffer& framebuffer, EnemyProjectileKind kind, i32 x, i32 y,
                      u8 frames_left)
{
    const ImpactRingStep step = impact_ring_step(frames_left);
    const Colour ring = impact_ring_colour(kind);
    const auto radius = static_cast<float>(step.radius);
    for (u32 i = 0; i < step.dots; ++i) {
        // The dots are spaced evenly around the full circle, starting on the positive x axis.
        const float angle = static_cast<float>(i) / static_cast<float>(step.dots) * 6.2831855f;
        const i64 dot_x = x + offset_from(std::cos(angle) * radius);
        const i64 dot_y = y + offset_from(std::sin(angle) * radius);
        blend_rect(framebuffer, to_blit_position(dot_x), to_blit_position(dot_y), 2, 2, ring, step.opacity);
    }
    // Only the first step (age 0) adds the white 4 x 4 core and the wider tinted 8 x 8 square at
    // the point of impact.
    if (step.centre) {
        fill_rect(framebuffer, to_blit_position(i64{x} - 2), to_blit_position(i64{y} - 2), 4, 4,
                  0xFFFFFFFF);
        blend_rect(framebuffer, to_blit_position(i64{x} - 4), to_blit_position(i64{y} - 4), 8, 8,
                   ring, 140);
    }
}

} // namespace morva
