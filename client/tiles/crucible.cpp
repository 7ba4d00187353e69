// Crucibles: the block drawer, the plain stand-in box and the crucible light.
#include "client/tiles/crucible.h"
#include "model/ints.h"

#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/tiles/tile_screen.h"
#include "client/tiles/torches.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace morva {
namespace {

// 128 pixels: four cells of 32.
constexpr i32 BLOCK_PIXELS = static_cast<i32>(CRUCIBLE_SIDE * SCREEN_TILE_SIZE);
constexpr Colour BOX_ACTIVE_COLOUR = 0xFF6E5A50u;
constexpr Colour BOX_IDLE_COLOUR = 0xFF41322Du;
constexpr Colour BOX_BORDER_COLOUR = 0xFF91786Eu;
constexpr Colour BOX_LABEL_COLOUR = 0xFFDCAA00u;

// The stand-in for a tileset without a crucible: a filled, bordered, labelled box.
void draw_crucible_box(Framebuffer& framebuffer, ScreenPoint corner, bool active)
{
    // The body is filled first and the four one-pixel edges are drawn over it, so the border lies
    // inside the 128-pixel square.
    fill_rect(framebuffer, corner.x, corner.y, BLOCK_PIXELS, BLOCK_PIXELS,
              active ? BOX_ACTIVE_COLOUR : BOX_IDLE_COLOUR);
    fill_rect(framebuffer, corner.x, corner.y, BLOCK_PIXELS, 1, BOX_BORDER_COLOUR);
    fill_rect(framebuffer, corner.x, corner.y + BLOCK_PIXELS - 1, BLOCK_PIXELS, 1, BOX_BORDER_COLOUR);
    fill_rect(framebuffer, corner.x, corner.y, 1, BLOCK_PIXELS, BOX_BORDER_COLOUR);
    fill_rect(framebuffer, corner.x + BLOCK_PIXELS - 1, corner.y, 1, BLOCK_PIXELS, BOX_BORDER_COLOUR);
    draw_text(framebuffer, corner.x + 40, corner.y + 61, "CRUCIBLE", TextStyle::PixelSmall, BOX_LABEL_COLOUR);
}

// Whether any pixel of the crucible's block can be on the screen. Each cell's
// corner is truncated on its own, which keeps it within the block's square.
bool block_on_screen(ScreenPoint corner)
{
    // One pixel of margin on each side, so the tested square is 130 pixels wide.
    return rect_reaches_screen(ScreenPoint{corner.x - 1, corner.y - 1}, BLOCK_PIXELS + 2, BLOCK_PIXELS + 2);
}

std::size_t used_cells(const CrucibleConfig& crucible)
{
    // Cells past 16 are ignored; a shorter list leaves the rest of the block undrawn.
    return std::min(crucible.cells.size(), CRUCIBLE_CELLS);
}

// Brightens the screen under one flicker frame by `brightness`·alpha out of 255
// per pixel, blended in float; the destination's alpha byte stays.
void draw_light_frame(Framebuffer& framebuffer, const Sprite& frame, i64 left, i64 top,
                      float brightness)
{
    u8* surface = surface_bytes(framebuffer);
    // Nothing is drawn without a surface, or when the frame holds fewer than width·height·4 bytes.
    if (surface == nullptr || frame.pixels.size() < std::size_t{frame.width} * frame.height * 4) {
        return;
    }
    // The blend weight of each source alpha: N = b·alpha truncated, at most 255,
    // as N / 255; worked out once per frame drawn.
    std::array<u8, 256> amounts{};
    // For example, brightness 0.5 and alpha 200 give 100, a weight of 100/255. Brightness 2 gives
    // 400, which is held at 255 for a full blend.
    for (u32 alpha = 0; alpha < 256; ++alpha) {
        amounts[alpha] = static_cast<u8>(std::clamp<i64>(
            saturating_cast<i64>(brightness * static_cast<float>(alpha)), 0, 255));
    }
    // These ranges clip the frame to the screen. A frame with top = −10 starts at its row 10, and
    // one running past the bottom stops at the screen's last row, so every pixel_at below lands on
    // the screen.
    const i64 v_begin = std::max<i64>(0, -top);
    const i64 v_end = std::min<i64>(frame.height, i64{SCREEN_HEIGHT} - top);
    const i64 u_begin = std::max<i64>(0, -left);
    const i64 u_end = std::min<i64>(frame.width, i64{SCREEN_WIDTH} - left);
    for (i64 v = v_begin; v < v_end; ++v) {
        for (i64 u = u_begin; u < u_end; ++u) {
            const u32 word =
                load_pixel(frame.pixels.data() + (static_cast<std::size_t>(v) * frame.width + u) * 4);
            // The source's top byte is its alpha; a zero weight leaves the destination untouched.
            const u32 amount = amounts[word >> 24];
            if (amount == 0) {
                continue;
            }
            u8* destination = pixel_at(surface, left + u, top + v);
            store_pixel(destination, blend_weighted_keep_alpha(load_pixel(destination), word,
                                                               static_cast<float>(amount) / 255.0f));
        }
    }
}

} // namespace

u8 crucible_light_alpha(u32 cell_x, u32 cell_y, float time)
{
    // The products wrap in 32 bits before the mod, so h lies in 0..65535. Cell (1, 0) gives h =
    // 31153, a phase offset of about 0.475 of a turn.
    const u32 h = ((cell_x * 31153u) ^ (cell_y * 723u)) % 65536u;
    const float wave = std::sin(time * TWO_PI * 0.8f + TWO_PI * static_cast<float>(h) / 65535.0f);
    // A sine of −1 gives 255·0.4 = 102 and a sine of 1 gives 255, the pulse's range.
    const float value = 255.0f * (0.4f + 0.6f * (0.5f + 0.5f * wave));
    return static_cast<u8>(std::clamp(saturating_cast<i32>(value), 0, 255));
}

void draw_crucible(Framebuffer& framebuffer, u16 x, u16 y, bool active, float cam_x, float cam_y,
                   float time, u32 first_row, u32 end_row, const TilesetConfig& config,
                   ImageView tileset, const AnimationTable& animations)
{
    // The window is widened by the block's side, because the block reaches four cells right and
    // down from its anchor.
    if (!cell_window(cam_x, cam_y, CRUCIBLE_SIDE).contains(x, y)) {
        return;
    }
    const ScreenPoint corner = cell_screen_position(x, y, cam_x, cam_y);
    if (!block_on_screen(corner)) {
        return;
    }
    if (!config.crucible) {
        // The box is painted only on the call that covers all four rows, so it is not drawn twice.
        if (first_row == 0 && end_row == CRUCIBLE_SIDE) {
            draw_crucible_box(framebuffer, corner, active);
        }
        return;
    }
    const CrucibleConfig& crucible = *config.crucible;
    const std::size_t count = used_cells(crucible);
    const auto draw = [&](TilePos tile, u32 c, u32 r) {
        const ScreenPoint at = cell_screen_position(static_cast<float>(x + c), static_cast<float>(y + r), cam_x, cam_y);
        draw_tileset_tile(framebuffer, tileset, anim_frame(animations, tile, time), at.x, at.y);
    };
    // An end_row past 4 is held at 4; a first_row at or past end_row draws nothing.
    for (u32 r = first_row; r < end_row && r < CRUCIBLE_SIDE; ++r) {
        for (u32 c = 0; c < CRUCIBLE_SIDE; ++c) {
            const std::size_t i = std::size_t{r} * CRUCIBLE_SIDE + c;
            // Cells are read four to a row: with 10 cells, row 2 keeps only columns 0 and 1, and
            // row 3 stays empty.
            if (i >= count) {
                continue;
            }
            const CrucibleCell& cell = crucible.cells[i];
            if (cell.tile_ground) {
                draw(*cell.tile_ground, c, r);
            }
            // An active crucible always takes tile; an idle one takes tile_alt when present, else
            // tile.
            const std::optional<TilePos>& top = (!active && cell.tile_alt) ? cell.tile_alt : cell.tile;
            if (top) {
                draw(*top, c, r);
            }
        }
    }
}

void draw_crucible_light(Framebuffer& framebuffer, u16 x, u16 y, const TilesetConfig& config,
                         float cam_x, float cam_y, float time, ImageView tileset, std::span<const Sprite> frames)
{
    if (!config.crucible) {
        return;
    }
    // The light tiles lie on the block; a flicker frame is centred on it and
    // reaches at most half its size beyond.
    u32 largest = 0;
    // This finds the largest side of any frame. Dividing it by 64 turns half of it, in pixels,
    // into cells, so a 96-pixel frame widens the window by 1.5 cells.
    for (const Sprite& frame : frames) {
        largest = std::max({largest, frame.width, frame.height});
    }
    if (!cell_window(cam_x, cam_y, static_cast<float>(CRUCIBLE_SIDE) + static_cast<float>(largest) / 64.0f)
             .contains(x, y)) {
        return;
    }
    const CrucibleConfig& crucible = *config.crucible;
    const std::size_t count = used_cells(crucible);
    if (frames.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            const CrucibleCell& cell = crucible.cells[i];
            // A cell needs both its light flag and a light tile.
            if (!cell.light || !cell.tile_light) {
                continue;
            }
            const auto cell_x = static_cast<u32>(x + i % CRUCIBLE_SIDE);
            const auto cell_y = static_cast<u32>(y + i / CRUCIBLE_SIDE);
            const ScreenPoint at =
                cell_screen_position(static_cast<float>(cell_x), static_cast<float>(cell_y), cam_x, cam_y);
            if (!rect_reaches_screen(at, SCREEN_TILE_SIZE, SCREEN_TILE_SIZE)) {
                continue;
            }
            draw_tileset_tile_alpha(framebuffer, tileset, *cell.tile_light, at.x, at.y,
                                    crucible_light_alpha(cell_x, cell_y, time));
        }
        return;
    }
    float sum_x = 0.0f;
    float sum_y = 0.0f;
    std::size_t lights = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (crucible.cells[i].light) {
            // Cell centres are measured in cells from the anchor: light cells 5 and 6 give (1.5,
            // 1.5) and (2.5, 1.5), a mean of (2, 1.5).
            sum_x += static_cast<float>(i % CRUCIBLE_SIDE) + 0.5f;
            sum_y += static_cast<float>(i / CRUCIBLE_SIDE) + 0.5f;
            ++lights;
        }
    }
    if (lights == 0) {
        return;
    }
    const float mean_x = sum_x / static_cast<float>(lights);
    const float mean_y = sum_y / static_cast<float>(lights);
    // The phase depends only on the anchor cell, so the whole crucible shares one frame and one
    // brightness.
    const FlickerPhase phase = flicker_phase(x, y);
    const Sprite& frame = frames[flicker_frame_index(phase, time, frames.size())];
    if (frame.width == 0 || frame.height == 0) {
        return;
    }
    // The position is the screen centre plus 32 pixels per cell of offset from the camera,
    // truncated, then moved back by half the frame so its centre lands on the mean. A 96-pixel
    // frame moves 48 pixels left.
    const i64 left =
        i64{saturating_cast<i32>(static_cast<float>(SCREEN_WIDTH) / 2.0f +
                                                   32.0f * (static_cast<float>(x) + mean_x) - cam_x * 32.0f)} -
        frame.width / 2;
    const i64 top =
        i64{saturating_cast<i32>(static_cast<float>(SCREEN_HEIGHT) / 2.0f +
                                                   32.0f * (static_cast<float>(y) + mean_y) - cam_y * 32.0f)} -
        frame.height / 2;
    if (!rect_reaches_screen(left, top, frame.width, frame.height)) {
        return;
    }
    draw_light_frame(framebuffer, frame, left, top, flicker_brightness(phase, time));
}

} // namespace morva
