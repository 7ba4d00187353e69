// The small marks drawn on and around the run's figures: the Arcanist's ward
// bubble, the charge's afterimages and chevron, the buff drops of other
// players and the particles that allied summons carry.
#include "client/dungeon/world/figure_marks.h"

#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace morva {
namespace {

// The disc and both rim arcs share this radius, and the on-screen test in draw_ward_bubble is
// built from it, so changing it moves all three together.
constexpr i32 WARD_RADIUS = 38;
constexpr u8 WARD_DISC_ALPHA = 90;
constexpr u8 WARD_ARC_ALPHA = 140;
constexpr i32 WARD_ARC_THICKNESS = 3;
constexpr Colour WARD_LAST_HIT = 0xFF783C8Cu;
constexpr Colour WARD_STRONG = 0xFFC864DCu;

constexpr Colour AFTERIMAGE_NEAR = 0x5AC85A28u;
constexpr Colour AFTERIMAGE_FAR = 0x32C85A28u;
// blend_mark takes the top byte of these chevron colours as the blend alpha, so each colour
// carries its own opacity.
constexpr Colour CHEVRON_TIP = 0xE6FFBE5Au;
constexpr Colour CHEVRON_TAIL = 0xA0DC6E28u;

// This colour has no alpha byte of its own; blend_at is given the fading alpha separately for each
// drop.
constexpr Colour BUFF_DROP = 0x3CD228u;

// The only summon kinds that draw_summon_particles draws anything for; every other kind falls
// through all three branches.
constexpr u32 SPARK_KIND = 54;
constexpr u32 FROST_KIND = 109;
constexpr u32 VENOM_KIND = 110;
constexpr Colour SPARK_ODD = 0xFFD250u;
constexpr Colour SPARK_EVEN = 0xFF9628u;
constexpr Colour FROST_MOTE = 0xBEE6FFu;
constexpr Colour FROST_GLINT = 0xF0FFFFu;
constexpr Colour VENOM_MOTE = 0x50BE3Cu;

i32 whole(f32 value) { return saturating_cast<i32>(value); }

// Clamps a 64-bit coordinate into i32 range, so an afterimage far off screen is pinned at the i32
// limit instead of wrapping when narrowed.
i32 held_to_i32(i64 value)
{
    return static_cast<i32>(std::clamp<i64>(value, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

// A small rectangle blended at the colour's own alpha byte.
void blend_mark(Framebuffer& framebuffer, i64 x, i64 y, i32 w, i32 h, Colour colour)
{
    // Positions are worked out in i64 and tested before the narrowing cast below, so only
    // rectangles that reach the screen are ever cast to i32.
    if (!rect_reaches_screen(x, y, w, h))
        return;
    blend_rect(framebuffer, static_cast<i32>(x), static_cast<i32>(y), w, h, colour, static_cast<u8>(colour >> 24));
}

void blend_at(Framebuffer& framebuffer, i64 x, i64 y, i32 w, i32 h, Colour rgb, u8 alpha)
{
    // A fully faded particle is skipped before any screen test or blend.
    if (alpha == 0 || !rect_reaches_screen(x, y, w, h))
        return;
    blend_rect(framebuffer, static_cast<i32>(x), static_cast<i32>(y), w, h, rgb, alpha);
}

} // namespace

void draw_ward_bubble(Framebuffer& framebuffer, ScreenPoint at, u8 ward_hits)
{
    if (ward_hits == 0)
        return;
    // The bubble's centre sits 32 pixels right of and 28 down from the corner of the figure's
    // cell.
    const i64 cx = i64{at.x} + 32;
    const i64 cy = i64{at.y} + 28;
    // The tested box runs from cx−40 to cx+41 (2·38+5 = 81 wide), covering the disc plus room for
    // the 3-pixel arcs on its rim.
    if (!rect_reaches_screen(cx - WARD_RADIUS - 2, cy - WARD_RADIUS - 2, 2 * WARD_RADIUS + 5, 2 * WARD_RADIUS + 5))
        return;
    const Colour colour = ward_hits == 1 ? WARD_LAST_HIT : WARD_STRONG;
    const i32 x = static_cast<i32>(cx);
    const i32 y = static_cast<i32>(cy);
    fill_soft_disc(framebuffer, x, y, WARD_RADIUS, WARD_RADIUS, y + WARD_RADIUS, WARD_DISC_ALPHA, colour);
    // 6.283 is about 2π, so this arc and the next one continue each other across the zero angle:
    // one rim span drawn as two arcs.
    draw_arc(framebuffer, x, y, WARD_RADIUS, WARD_RADIUS, 2.618f, 6.283f, WARD_ARC_THICKNESS, WARD_ARC_ALPHA, colour);
    draw_arc(framebuffer, x, y, WARD_RADIUS, WARD_RADIUS, 0.0f, 0.524f, WARD_ARC_THICKNESS, WARD_ARC_ALPHA, colour);
}

void draw_charge_afterimages(Framebuffer& framebuffer, PlayerSheet sheet, ScreenPoint at, SheetCell cell, f32 dx,
                             f32 dy)
{
    // Steps back from the figure by `distance` along (dx, dy), truncating each offset and clamping
    // the sum to i32.
    const auto behind = [&](f32 distance) {
        return ScreenPoint{held_to_i32(i64{at.x} - whole(distance * dx)),
                           held_to_i32(i64{at.y} - whole(distance * dy))};
    };
    draw_player_cell_tinted(framebuffer, sheet, behind(20.0f), cell, AFTERIMAGE_NEAR, PLAYER_DRAWN);
    draw_player_cell_tinted(framebuffer, sheet, behind(40.0f), cell, AFTERIMAGE_FAR, PLAYER_DRAWN);
}

void draw_charge_chevron(Framebuffer& framebuffer, ScreenPoint at, f32 dx, f32 dy, f32 anim_clock)
{
    // The chevron steps one pixel forward and back 9 times a second.
    const f32 p = saturating_cast<i64>(18.0f * anim_clock) % 2 == 0 ? 0.0f : 1.0f;
    const i64 cx = i64{at.x} + 32;
    const i64 cy = i64{at.y} + 32;
    // Seven pairs of marks mirrored about the direction. With dx=1, dy=0: k=0 puts both marks at
    // (cx+48+p, cy); k=6 gives d≈21.6+p and q=28, putting them at (cx+21, cy±28) when p=0, so the
    // pair narrows to a tip ahead of the figure.
    for (i32 k = 0; k <= 6; ++k) {
        const f32 a = static_cast<f32>(k) / 6.0f;
        const f32 d = p + 48.0f * (1.0f - 0.55f * a);
        const f32 q = 28.0f * a;
        // Marks k=0..2 take the tip colour and k=3..6 the tail colour.
        const Colour colour = k < 3 ? CHEVRON_TIP : CHEVRON_TAIL;
        blend_mark(framebuffer, cx + whole(dx * d - dy * q), cy + whole(dy * d + dx * q), 2, 2, colour);
        blend_mark(framebuffer, cx + whole(dx * d + dy * q), cy + whole(dy * d - dx * q), 2, 2, colour);
    }
}

void draw_buff_drops(Framebuffer& framebuffer, ScreenPoint at, f32 clock)
{
    // The two drops share a period of 1/1.8 s and are 0.53 of a cycle apart, so they never slide
    // in step.
    const f32 f = fractional_part(1.8f * clock);
    const f32 g = fractional_part(1.8f * clock + 0.53f);
    // Each drop falls 14 pixels over its cycle while its alpha drops from 190 toward 0, then jumps
    // back to the top.
    blend_at(framebuffer, i64{at.x} + 46, i64{at.y} + 32 + whole(14.0f * f), 2, 3, BUFF_DROP,
             clamped_alpha((1.0f - f) * 190.0f));
    blend_at(framebuffer, i64{at.x} + 50, i64{at.y} + 32 + whole(14.0f * g), 2, 3, BUFF_DROP,
             clamped_alpha((1.0f - g) * 190.0f));
}

void draw_summon_particles(Framebuffer& framebuffer, u32 kind, ScreenPoint at, f32 clock)
{
    const f32 t = clock;
    const i64 sx = at.x;
    const i64 sy = at.y;
    if (kind == SPARK_KIND) {
        // Three sparks start at x offsets 7, 16 and 25, wobble ±3 pixels, rise 26 pixels over a
        // cycle and fade from alpha 200.
        for (i32 i = 0; i <= 2; ++i) {
            const f32 fi = static_cast<f32>(i);
            const f32 f = fractional_part(1.4f * t + 0.41f * fi);
            blend_at(framebuffer, sx + 7 + 9 * i + whole(3.0f * std::sin(fi + 5.0f * t)), sy + 26 - whole(26.0f * f),
                     2, 2, i % 2 == 1 ? SPARK_ODD : SPARK_EVEN, clamped_alpha((1.0f - f) * 200.0f));
        }
    } else if (kind == FROST_KIND) {
        for (i32 i = 0; i <= 1; ++i) {
            // The two motes are half a turn apart on a 13-by-8 ellipse around (16, 16), each with
            // a 1-pixel glint offset one pixel down and right.
            const f32 a = 1.1f * t + static_cast<f32>(i) * std::numbers::pi_v<f32>;
            const i64 x = sx + 16 + whole(13.0f * std::cos(a));
            const i64 y = sy + 16 + whole(8.0f * std::sin(a));
            blend_at(framebuffer, x, y, 2, 2, FROST_MOTE, 190);
            blend_at(framebuffer, x + 1, y + 1, 1, 1, FROST_GLINT, 220);
        }
    } else if (kind == VENOM_KIND) {
        for (i32 i = 0; i <= 2; ++i) {
            // Each mote spirals outward from radii 6×4 to 16×11 while rising 6 pixels and fading
            // from alpha 170, with the three phases 0.37 of a cycle apart.
            const f32 f = fractional_part(0.9f * t + 0.37f * static_cast<f32>(i));
            const f32 theta = 2.1f * static_cast<f32>(i) + 1.5f * f;
            blend_at(framebuffer, sx + 16 + whole((6.0f + 10.0f * f) * std::cos(theta)),
                     sy + 16 + whole((4.0f + 7.0f * f) * std::sin(theta)) - whole(6.0f * f), 2, 2, VENOM_MOTE,
                     clamped_alpha((1.0f - f) * 170.0f));
        }
    }
}

} // namespace morva
