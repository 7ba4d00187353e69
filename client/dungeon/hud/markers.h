// Markers toward what lies off the screen: the edge arrows to allies (with
// their chat bubbles), the extraction portal and the crucibles, and the
// pulsing marks of tripped watchers.
#pragma once

#include "client/dungeon/world/camera.h"
#include "client/dungeon/run_state.h"
#include "client/panels/social/quick_chat.h"
#include "client/render/framebuffer.h"

#include <array>
#include <map>
#include <optional>
#include <span>

namespace morva {

enum class ScreenEdge : u8 { Right, Left, Bottom, Top };

// Where the ray from the screen centre toward an off-screen point leaves the
// screen: the edge and the edge point.
struct EdgeArrow {
    ScreenEdge edge = ScreenEdge::Right;
    i32 x = 0;
    i32 y = 0;
};

// None for a point on the screen (or one that is not a number).
std::optional<EdgeArrow> edge_arrow_toward(double x, double y);

// The two triangles of an edge arrow, tips first: the dark outline, whose tip
// lies just off the screen, and the coloured arrow inside it, whose tip is on
// the screen's outermost row or column.
struct EdgeArrowShape {
    std::array<ScreenPoint, 3> outline;
    std::array<ScreenPoint, 3> arrow;
};
EdgeArrowShape edge_arrow_shape(const EdgeArrow& arrow);

// The dark outline, then the arrow in the colour.
void draw_edge_arrow(Framebuffer& framebuffer, const EdgeArrow& arrow, Colour colour);

// The arrow toward the top-left corner of a map tile; nothing while it is on screen.
void draw_offscreen_arrow(Framebuffer& framebuffer, f32 tile_x, f32 tile_y, RunCamera camera, Colour colour);

// The arrows toward allies off the screen, each with the ally's chat bubble.
void draw_world_markers(Framebuffer& framebuffer, const std::map<u32, Colour>& team_colours,
                        const ChatBubbles& chat_bubbles, std::span<const EntityState> entities, RunCamera camera,
                        u32 local_id);

// The portal's arrow once the portal was seen or revealed, and each seen (or
// revealed) crucible's.
void draw_portal_and_crucible_arrows(Framebuffer& framebuffer, const DungeonRun& run);

// Tripped watchers off the screen: a pulsing ring held 20 px inside its edge.
void draw_watcher_marks(Framebuffer& framebuffer, const DungeonRun& run);

} // namespace morva
