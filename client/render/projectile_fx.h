// Projectile and effect sprites of a dungeon run: the strips loaded once at start-up and their drawers.
//
// Enemy projectiles are 16x16 four-frame strips drawn at 32x32 with a short
// motion trail; effect sheets (vines on a rooted character, the player's
// elemental projectiles) are four-frame strips of their own frame size drawn at
// double size. Positions are screen pixels worked out by the caller; times are
// the run's clock in seconds. Every drawer returns false when its art is not
// loaded, so that the run can paint a plain shape instead.
#pragma once

#include "client/assets/image_loader.h"
#include "client/render/framebuffer.h"
#include "model/datagrams.h"
#include "model/ints.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morva {

// Every animated effect strip holds this many frames side by side.
inline constexpr u32 FX_FRAME_COUNT = 4;
inline constexpr u32 PROJECTILE_FRAME_SIDE = 16;
inline constexpr std::size_t PROJECTILE_FRAME_BYTES = std::size_t{PROJECTILE_FRAME_SIDE} * PROJECTILE_FRAME_SIDE * 4;
// An impact ring starts at this many frames left and counts down to 0.
inline constexpr u8 IMPACT_RING_FRAMES = 6;

// Lets the maps below be searched by a string_view without building a string.
struct FxNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Sprite name -> the four 16x16 frames one after another (B, G, R, A; frame f at
// byte f * 1024, rows of 64 bytes).
using ProjectileFrameMap = std::unordered_map<std::string, std::vector<u8>, FxNameHash, std::equal_to<>>;

struct EffectSheet {
    u32 frame_width = 0;
    u32 frame_height = 0;
    // Four frames of frame_width x frame_height pixels one after another.
    std::vector<u8> frames;
};

using EffectSheetMap = std::unordered_map<std::string, EffectSheet, FxNameHash, std::equal_to<>>;

struct ProjectileSprites {
    ProjectileFrameMap projectiles;
    EffectSheetMap effects;
};

struct EffectSheetSpec {
    std::string_view name;
    u32 frame_width;
    u32 frame_height;
};

// The effect sheets in loading order.
inline constexpr EffectSheetSpec EFFECT_SHEETS[] = {
    {"root_vines", 24, 20},
    {"fire_wisp", 16, 16},
    {"frost_shard", 16, 16},
    {"blight_wisp", 16, 16},
};

// The sprite name of an enemy projectile kind; empty for a kind outside the table.
std::string_view projectile_sprite_name(EnemyProjectileKind kind);

// The opaque colour of a kind's impact ring; white for a kind outside the table.
Colour impact_ring_colour(EnemyProjectileKind kind);

// Cuts a horizontal strip of four frames into the frames stored one after
// another, turning R, G, B, A into the back buffer's B, G, R, A. Nothing when
// the image is not exactly (4 * frame_width) x frame_height.
std::optional<std::vector<u8>> cut_four_frames(const DecodedImage& strip, u32 frame_width,
                                                         u32 frame_height);

// Reads "{root}/gfx/projectiles/{name}.png" for every kind and
// "{root}/gfx/fx/{name}.png" for every effect sheet; missing or wrongly sized
// images are left out without a message.
ProjectileSprites read_projectile_sprites(std::string_view root);

// Start-up: reads the sprites, logs how many projectile sprites were kept and
// puts both maps into their process-wide cells. The first load wins; a later
// call's maps are dropped.
void load_projectile_sprites(std::string_view root);

// The loaded maps, or null before load_projectile_sprites.
const ProjectileFrameMap* loaded_projectile_frames();
const EffectSheetMap* loaded_effect_sheets();

// Which of the four frames shows at `time`: projectiles play at 8 frames a
// second, grounded sheets at 4 and centred sheets at 6. A negative or NaN time
// shows frame 0.
u32 projectile_frame_at(float time);
u32 grounded_frame_at(float time);
u32 centred_frame_at(float time);

// An enemy projectile's sprite centred on (x, y) at 32x32, after two faded
// copies behind it along its velocity (opacity 90 at 6 * v, 45 at 12 * v).
bool draw_projectile(Framebuffer& framebuffer, const ProjectileFrameMap* frames, EnemyProjectileKind kind,
                     i32 x, i32 y, float vx, float vy, float time);
bool draw_projectile(Framebuffer& framebuffer, EnemyProjectileKind kind, i32 x, i32 y, float vx,
                     float vy, float time);

// The sheet's current frame at double size, centred horizontally on x with its
// bottom edge at y ("root_vines" on a rooted character).
bool draw_fx_grounded(Framebuffer& framebuffer, const EffectSheetMap* sheets, std::string_view sheet,
                      i32 x, float time, i32 y);
bool draw_fx_grounded(Framebuffer& framebuffer, std::string_view sheet, i32 x, float time, i32 y);

// The sheet's current frame at double size, centred on (x, y) (the player's
// elemental projectiles).
bool draw_fx_centred(Framebuffer& framebuffer, const EffectSheetMap* sheets, std::string_view sheet,
                     i32 x, float time, i32 y);
bool draw_fx_centred(Framebuffer& framebuffer, std::string_view sheet, i32 x, float time, i32 y);

// One step of an impact ring.
struct ImpactRingStep {
    i32 radius = 0;
    u32 dots = 0;
    u8 opacity = 0;
    // The first step also marks the point of impact.
    bool centre = false;
};

// The ring for `frames_left`, 6 down to 0; a larger count is taken as 6 so that
// a bad counter cannot turn the dot loop into billions of steps.
ImpactRingStep impact_ring_step(u8 frames_left);

// Dots on a growing, fading ring in the kind's colour around (x, y), where an
// enemy projectile vanished.
void draw_impact_ring(Framebuffer& framebuffer, EnemyProjectileKind kind, i32 x, i32 y,
                      u8 frames_left);

} // namespace morva
