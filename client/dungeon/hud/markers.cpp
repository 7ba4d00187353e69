// Edge arrows toward allies, the portal and the crucibles, and watcher marks.
#include "client/dungeon/hud/markers.h"

#include "client/dungeon/hud/parts.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace morva {
namespace {

// Projects off-screen targets onto the screen border and draws markers there. edge_arrow_toward
// finds where the ray from the screen centre to a pixel position leaves the screen.
// edge_arrow_shape turns that edge point into an outline triangle and an arrow triangle, and
// draw_edge_arrow paints them outline first, so the coloured triangle sits on top. The ally,
// portal and crucible passes all go through this chain. Watcher marks use their own scaling toward
// a margin 20 px inside the edges. Nothing here keeps state between calls.
constexpr double NO_EDGE = std::numeric_limits<double>::infinity();
constexpr Colour ARROW_OUTLINE = 0xDC141414;
constexpr Colour PORTAL_ARROW = 0xFFDC50B4;
constexpr Colour CRUCIBLE_ARROW = 0xFFD25014;
// A map holds a handful of crucibles; a list far past that (from a broken map)
// would only stack arrows on one another.
constexpr std::size_t MAX_CRUCIBLE_ARROWS = 64;

// The bounds are half-open: an x equal to SCREEN_WIDTH already counts as off the screen.
bool on_screen(double x, double y) { return x >= 0.0 && x < SCREEN_WIDTH && y >= 0.0 && y < SCREEN_HEIGHT; }

// The screen x (or y) of a tile's top-left corner: 32 px a tile from the camera
// centre at the screen's middle.
double tile_to_screen(f32 tile, f32 camera, i32 half) { return 32.0 * tile - 32.0 * camera + half; }

void pixel(Framebuffer& framebuffer, i32 x, i32 y, Colour colour) { fill_rect(framebuffer, x, y, 1, 1, colour); }

// A ring of 8·r single pixels at radius r.
void pixel_ring(Framebuffer& framebuffer, i32 x, i32 y, i32 radius, Colour colour)
{
    // The pixel count grows with the radius so the ring stays nearly closed. Radius 6 gives 48
    // points, 7.5 degrees apart.
    const i32 count = 8 * radius;
    for (i32 j = 0; j < count; ++j) {
        const double angle = 2.0 * std::numbers::pi * j / count;
        pixel(framebuffer, x + saturating_round<i32>(radius * std::cos(angle)),
              y + saturating_round<i32>(radius * std::sin(angle)), colour);
    }
}

} // namespace

std::optional<EdgeArrow> edge_arrow_toward(double x, double y)
{
    // A point that is not a number has no direction.
    if (on_screen(x, y) || std::isnan(x) || std::isnan(y))
        return std::nullopt;
    // These are offsets from the screen centre. The ray is centre + t·(dx, dy), with t = 1 at the
    // point itself.
    const double dx = x - SCREEN_WIDTH / 2;
    const double dy = y - SCREEN_HEIGHT / 2;
    // This is the t at which the ray meets the right column (SCREEN_WIDTH - 1) or the left column
    // (0). A zero dx never meets a side, so it gets NO_EDGE and the top or bottom edge wins.
    const double across = dx > 0.0 ? (SCREEN_WIDTH - 1 - SCREEN_WIDTH / 2) / dx : dx < 0.0 ? (-SCREEN_WIDTH / 2) / dx : NO_EDGE;
    const double down = dy > 0.0 ? (SCREEN_HEIGHT - 1 - SCREEN_HEIGHT / 2) / dy : dy < 0.0 ? (-SCREEN_HEIGHT / 2) / dy : NO_EDGE;
    // The smaller t is the edge the ray reaches first. On a tie the ray goes to the left or right
    // edge, so an exact corner direction lands on a side.
    const bool vertical = down < across;
    const double t = vertical ? down : across;
    // Rejects a t that is zero, negative, NaN or infinite. For example, an infinite x gives an
    // across of 0, so no arrow is drawn.
    if (!(t > 0.0) || std::isinf(t))
        return std::nullopt;
    EdgeArrow arrow;
    arrow.edge = vertical ? (dy > 0.0 ? ScreenEdge::Bottom : ScreenEdge::Top)
                          : (dx > 0.0 ? ScreenEdge::Right : ScreenEdge::Left);
    // The clamp keeps the rounded point from landing one pixel past the border.
    arrow.x = std::clamp(saturating_cast<i32>(SCREEN_WIDTH / 2 + t * dx), 0, SCREEN_WIDTH - 1);
    arrow.y = std::clamp(saturating_cast<i32>(SCREEN_HEIGHT / 2 + t * dy), 0, SCREEN_HEIGHT - 1);
    return arrow;
}

EdgeArrowShape edge_arrow_shape(const EdgeArrow& arrow)
{
    const i32 ex = arrow.x;
    const i32 ey = arrow.y;
    switch (arrow.edge) {
    case ScreenEdge::Right:
        // Each case returns the outline, then the arrow. The outline's tip is one pixel beyond the
        // edge and its base one pixel deeper and 2 px wider (30 against 28), which leaves a thin
        // dark rim around the arrow.
        return {{{{SCREEN_WIDTH, ey}, {SCREEN_WIDTH - 9, ey - 15}, {SCREEN_WIDTH - 9, ey + 15}}}, {{{SCREEN_WIDTH - 1, ey}, {SCREEN_WIDTH - 8, ey - 14}, {SCREEN_WIDTH - 8, ey + 14}}}};
    case ScreenEdge::Left:
        return {{{{-1, ey}, {8, ey - 15}, {8, ey + 15}}}, {{{0, ey}, {7, ey - 14}, {7, ey + 14}}}};
    case ScreenEdge::Bottom:
        return {{{{ex, SCREEN_HEIGHT}, {ex - 15, SCREEN_HEIGHT - 9}, {ex + 15, SCREEN_HEIGHT - 9}}}, {{{ex, SCREEN_HEIGHT - 1}, {ex - 14, SCREEN_HEIGHT - 8}, {ex + 14, SCREEN_HEIGHT - 8}}}};
    // Top breaks out to the shared return below, which also answers any value outside the four
    // enumerators.
    case ScreenEdge::Top: break;
    }
    return {{{{ex, -1}, {ex - 15, 8}, {ex + 15, 8}}}, {{{ex, 0}, {ex - 14, 7}, {ex + 14, 7}}}};
}

void draw_edge_arrow(Framebuffer& framebuffer, const EdgeArrow& arrow, Colour colour)
{
    const EdgeArrowShape shape = edge_arrow_shape(arrow);
    const auto triangle = [&](const std::array<ScreenPoint, 3>& p, Colour fill) {
        fill_triangle(framebuffer, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, fill);
    };
    triangle(shape.outline, ARROW_OUTLINE);
    triangle(shape.arrow, colour);
}

void draw_offscreen_arrow(Framebuffer& framebuffer, f32 tile_x, f32 tile_y, RunCamera camera, Colour colour)
{
    // Tile coordinates become pixels at 32 per tile. A tile on screen gets no arrow because
    // edge_arrow_toward returns none for it.
    if (const auto arrow = edge_arrow_toward(tile_to_screen(tile_x, camera.x, SCREEN_WIDTH / 2),
                                             tile_to_screen(tile_y, camera.y, SCREEN_HEIGHT / 2)))
        draw_edge_arrow(framebuffer, *arrow, colour);
}

void draw_world_markers(Framebuffer& framebuffer, const std::map<u32, Colour>& team_colours,
                        const ChatBubbles& chat_bubbles, std::span<const EntityState> entities, RunCamera camera,
                        u32 local_id)
{
    for (const EntityState& entity : entities) {
        // The local player never gets an arrow, and only entities listed in team_colours are
        // pointed at.
        if (entity.id == local_id)
            continue;
        const auto colour = team_colours.find(entity.id);
        if (colour == team_colours.end())
            continue;
        const ScreenPoint corner = world_to_screen(entity.x, entity.y, camera);
        // Aims at a point 32 px right of and below the entity's screen corner.
        const double x = static_cast<double>(corner.x) + 32.0;
        const double y = static_cast<double>(corner.y) + 32.0;
        const std::optional<EdgeArrow> arrow = edge_arrow_toward(x, y);
        if (!arrow)
            continue;
        draw_edge_arrow(framebuffer, *arrow, colour->second);
        const auto bubble = chat_bubbles.find(entity.id);
        if (bubble == chat_bubbles.end())
            continue;
        const f32 dx = static_cast<f32>(x - SCREEN_WIDTH / 2);
        const f32 dy = static_cast<f32>(y - SCREEN_HEIGHT / 2);
        // The bubble points along the unit direction from the screen centre. The length cannot be
        // zero here, because a point at the centre is on screen and got no arrow.
        const f32 length = vector_length(dx, dy);
        // The bubble hangs from the tip of the coloured arrow, which lies on the outermost row or
        // column.
        const ScreenPoint tip = edge_arrow_shape(*arrow).arrow[0];
        draw_chat_bubble(framebuffer, tip.x, tip.y, bubble->second.text, dx / length, dy / length, colour->second);
    }
}

void draw_portal_and_crucible_arrows(Framebuffer& framebuffer, const DungeonRun& run)
{
    const RunCamera camera = run_camera(run.world);
    // While the orb-spent timer runs, or once the portal is revealed, targets show whether or not
    // they were seen.
    const bool revealed = run.input.orb_spent_timer > 0.0f || run.portal_revealed;
    // The portal arrow aims 2 tiles in from its top-left tile, and each crucible arrow aims 1 tile
    // in.
    if (run.world.portal_tile && (run.world.portal_seen || revealed))
        draw_offscreen_arrow(framebuffer, static_cast<f32>(run.world.portal_tile->first) + 2.0f,
                             static_cast<f32>(run.world.portal_tile->second) + 2.0f, camera, PORTAL_ARROW);
    const std::size_t count = std::min(run.world.map.crucibles.size(), MAX_CRUCIBLE_ARROWS);
    for (std::size_t i = 0; i < count; ++i) {
        // Without a reveal, a crucible is shown only if its index is in crucibles_seen.
        if (!revealed && !run.world.crucibles_seen.contains(static_cast<u32>(i)))
            continue;
        const MapCellPos& crucible = run.world.map.crucibles[i];
        draw_offscreen_arrow(framebuffer, static_cast<f32>(crucible.first) + 1.0f,
                             static_cast<f32>(crucible.second) + 1.0f, camera, CRUCIBLE_ARROW);
    }
}

void draw_watcher_marks(Framebuffer& framebuffer, const DungeonRun& run)
{
    const RunCamera camera = run_camera(run.world);
    for (const WatcherMark& mark : run.world.watcher_marks) {
        const ScreenPoint at = world_to_screen(mark.x, mark.y, camera);
        // Marks on screen are skipped; only off-screen marks are pulled in to the border.
        if (on_screen(at.x, at.y))
            continue;
        const double dx = static_cast<double>(at.x) - SCREEN_WIDTH / 2;
        const double dy = static_cast<double>(at.y) - SCREEN_HEIGHT / 2;
        // k shrinks the offset so it stops 20 px inside the tighter half-extent, and it never
        // exceeds 1. An axis whose offset is 1 px or less sets no limit, which avoids a near-zero
        // divide. Example: dx = 3·(SCREEN_WIDTH/2 - 20) with a small dy gives k = 1/3.
        double k = 1.0;
        if (std::fabs(dx) > 1.0)
            k = std::min(k, (SCREEN_WIDTH / 2 - 20) / std::fabs(dx));
        if (std::fabs(dy) > 1.0)
            k = std::min(k, (SCREEN_HEIGHT / 2 - 20) / std::fabs(dy));
        const i32 x = saturating_cast<i32>(SCREEN_WIDTH / 2 + k * dx);
        const i32 y = saturating_cast<i32>(SCREEN_HEIGHT / 2 + k * dy);
        const f32 life = mark.life;
        // pulse swings between 0 and 1 with the life value, so the radius below ranges from 6 to 9
        // px.
        const f32 pulse = 0.5f + 0.5f * std::sin(8.0f * life);
        const i32 radius = saturating_cast<i32>(3.0f * pulse) + 6;
        // fade is life / 0.4, capped at 1; a life of 0.1 gives a quarter of full strength.
        const f32 fade = std::min(life, 0.4f) / 0.4f;
        // The alpha runs from 140 to 255 with the pulse, is scaled by fade, clamped to a byte,
        // then shifted into the colour's top byte below.
        const u32 alpha = static_cast<u32>(std::clamp(saturating_cast<i32>(fade * (140.0f + 115.0f * pulse)), 0, 255));
        // Two rings one pixel apart give a two-pixel-thick outline around the diamond.
        pixel_ring(framebuffer, x, y, radius, alpha << 24 | 0xFFBE50);
        pixel_ring(framebuffer, x, y, radius - 1, alpha << 24 | 0xFFBE50);
        draw_hud_diamond(framebuffer, x, y, alpha << 24 | 0xFFDC78);
    }
}

} // namespace morva
