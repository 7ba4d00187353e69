// Animated objects on map cells and the rounded label pill.
#include "client/tiles/objects.h"
#include "model/ints.h"

#include "client/render/blit.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"
#include "client/tiles/tile_screen.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>

namespace morva {
namespace {

constexpr Colour PILL_INNER_COLOUR = 0xEB373C6Eu;
constexpr Colour PILL_TEXT_COLOUR = 0xFFF0E1E6u;
constexpr i64 PILL_CLASSIC_ADVANCE = 9;

// The picture an animated object shows, or null.
const Sprite* object_picture(std::span<const Sprite> frames, float clock, float glow, const Sprite* default_sprite)
{
    if ((default_sprite == nullptr || glow != 0.0f) && !frames.empty()) {
        return &frames[saturating_cast<u64>(clock) % frames.size()];
    }
    return default_sprite;
}

// Half the width a pill row adds beyond the text on each side, for the
// pill's radius and d = i + 13: floor(sqrt(r² − d²)), or −1 where the row lies
// outside the pill.
constexpr i64 pill_reach(i64 radius, i64 d)
{
    const i64 room = radius * radius - d * d;
    if (room < 0) {
        return -1;
    }
    i64 m = 0;
    while ((m + 1) * (m + 1) <= room) {
        ++m;
    }
    return m;
}

constexpr i64 PILL_FIRST_ROW = -22;
constexpr i64 PILL_LAST_ROW = -4;

// pill_reach for both radii, worked out once.
struct PillReaches {
    std::array<i64, 19> outer{};
    std::array<i64, 19> inner{};
};

constexpr PillReaches PILL_REACHES = [] {
    PillReaches reaches;
    for (i64 d = -9; d <= 9; ++d) {
        reaches.outer[static_cast<std::size_t>(d + 9)] = pill_reach(9, d);
        reaches.inner[static_cast<std::size_t>(d + 9)] = pill_reach(8, d);
    }
    return reaches;
}();

// One row of the pill, clipped to the screen's columns.
void fill_pill_span(Framebuffer& framebuffer, i64 from, i64 to, i64 y, Colour colour)
{
    from = std::max<i64>(from, 0);
    to = std::min<i64>(to, i64{SCREEN_WIDTH} - 1);
    if (from <= to) {
        fill_area(framebuffer, from, y, to + 1, y + 1, colour);
    }
}

// The outer pill (radius 9) for rows y + i, i in [−22, −4], spans xl − m9 to
// xr + m9; the inner one (radius 8) covers rows [−21, −5] from xl − m8 to
// xr + m8 on top of it. Both are stored, not blended, so each pixel is
// written once with the colour that ends up there.
void fill_pills(Framebuffer& framebuffer, i64 xl, i64 xr, i64 baseline, Colour outline)
{
    for (i64 i = PILL_FIRST_ROW; i <= PILL_LAST_ROW; ++i) {
        const i64 d = i + 13;
        const auto row = static_cast<std::size_t>(d + 9);
        const i64 outer = PILL_REACHES.outer[row];
        const i64 inner = i == PILL_FIRST_ROW || i == PILL_LAST_ROW ? -1 : PILL_REACHES.inner[row];
        const i64 y = baseline + i;
        if (outer < 0) {
            continue;
        }
        if (inner < 0) {
            fill_pill_span(framebuffer, xl - outer, xr + outer, y, outline);
            continue;
        }
        fill_pill_span(framebuffer, xl - outer, xl - inner - 1, y, outline);
        fill_pill_span(framebuffer, xl - inner, xr + inner, y, PILL_INNER_COLOUR);
        fill_pill_span(framebuffer, xr + inner + 1, xr + outer, y, outline);
    }
}

} // namespace

u8 animated_object_alpha(float glow)
{
    const float value = (0.3f + glow * 0.39999998f) * 255.0f;
    return static_cast<u8>(std::clamp(saturating_cast<i32>(value), 0, 255));
}

void draw_animated_object(Framebuffer& framebuffer, u16 x, u16 y, std::span<const Sprite> frames,
                          float cam_x, float cam_y, float clock, float glow, const Sprite* default_sprite,
                          u32 size, std::optional<ObjectMask> mask)
{
    const ScreenPoint corner = cell_screen_position(x, y, cam_x, cam_y);
    if (!rect_reaches_screen(corner, size, size)) {
        return;
    }
    const Sprite* picture = object_picture(frames, clock, glow, default_sprite);
    if (picture == nullptr || picture->width == 0) {
        return;
    }
    // The 64×64 source square, clipped to the picture; the scale stays size / 64.
    const u32 rows_held = static_cast<u32>(
        std::min<u64>(picture->pixels.size() / 4 / picture->width, picture->height));
    const u32 source_width = std::min(OBJECT_FRAME_SIZE, picture->width);
    const u32 source_height = std::min(OBJECT_FRAME_SIZE, rows_held);
    const auto drawn_width = static_cast<u32>(u64{size} * source_width / OBJECT_FRAME_SIZE);
    const auto drawn_height = static_cast<u32>(u64{size} * source_height / OBJECT_FRAME_SIZE);
    const u8 alpha = animated_object_alpha(glow);
    if (mask) {
        if (mask->size != size || u64{size} * size > mask->bytes.size()) {
            return;
        }
        if (drawn_width != size || drawn_height != size) {
            // A clipped picture would read the mask with the wrong row length.
            return;
        }
        // The picture lies inside its pixels here, so no window means it is wholly
        // transparent; its clear margin is never visited.
        const SourceRect from{0, 0, source_width, source_height};
        const DestRect to{corner.x, corner.y, drawn_width, drawn_height};
        if (const auto window = opaque_window(picture->pixels, picture->width, from, to)) {
            blit_scaled_masked(framebuffer, picture->pixels, picture->width, from, to, alpha, mask->bytes, *window);
        }
        return;
    }
    blit_scaled_alpha(framebuffer, picture->pixels, picture->width, {0, 0, source_width, source_height},
                      {corner.x, corner.y, drawn_width, drawn_height}, alpha);
}

void draw_label_pill(Framebuffer& framebuffer, i32 centre_x, i32 baseline_y, std::string_view label,
                     Colour outline)
{
    const FittedText fitted = fit_text(label, TextStyle::Classic, CHAT_BUBBLE_TEXT_MAX_WIDTH);
    const i64 text_width = fitted_text_width(fitted, TextStyle::Classic);
    const i64 xl = i64{centre_x} - (text_width + 16) / 2 + 8;
    const i64 xr = i64{centre_x} - (text_width + 16) / 2 + text_width + 7;
    fill_pills(framebuffer, xl, xr, baseline_y, outline);
    if (xl >= INT32_MIN && xl <= INT32_MAX && i64{baseline_y} - 16 >= INT32_MIN) {
        draw_text_in_span(framebuffer, {static_cast<i32>(xl), static_cast<i32>(text_width)}, baseline_y - 16, label,
                          TextStyle::Classic, PILL_TEXT_COLOUR);
    }
}

} // namespace morva
