// The dungeon's ground on the screen: the visible window of the ground picture
// (whole, or the window a run keeps of it) doubled to the back buffer, and the
// frame's two tile steps that come before and after the sprites.
#pragma once

#include "client/render/framebuffer.h"
#include "client/tiles/dungeon_cells.h"
#include "client/tiles/ground.h"

namespace morva {

// The window of the picture the doubled view copies: one pixel more than half
// the screen each way, to cover the half-pixel shift.
inline constexpr u32 MAP_VIEW_WIDTH = SCREEN_WIDTH / 2 + 1;
inline constexpr u32 MAP_VIEW_HEIGHT = SCREEN_HEIGHT / 2 + 1;

// The window of the ground image the view copies: its top-left pixel, its size
// (321 × 241, one less where it meets the image's far edge) and the half-pixel
// shifts of the doubled picture (0 or 1).
struct MapViewWindow {
    u32 x = 0;
    u32 y = 0;
    u32 width = 0;
    u32 height = 0;
    i32 shift_x = 0;
    i32 shift_y = 0;
    bool operator==(const MapViewWindow&) const = default;
};

// The window for a camera (in tiles, the world point at the screen's centre):
// from floor(cam·16) and shifted by the half pixel, held inside the image so
// that a camera past the map's edges never reads beyond it (the picture stops
// scrolling there instead).
MapViewWindow map_view_window(u32 image_width, u32 image_height, f32 cam_x, f32 cam_y);

// Copies the camera's window of the ground image to the back buffer, doubled.
void draw_map_view(Framebuffer& framebuffer, const Sprite& ground, f32 cam_x, f32 cam_y);

// Paints the cells of the camera's view that the window does not hold yet:
// none on a still frame, a row or a column as the camera walks, the whole
// view (at most 22 × 17 cells) after a jump.
void ready_ground_window(GroundWindow& ground, const DungeonCellInputs& in, f32 cam_x, f32 cam_y);

// Copies the camera's view of the window to the back buffer, doubled, exactly
// as draw_map_view copies it from the whole picture; the view's cells must be
// ready.
void draw_ground_window(Framebuffer& framebuffer, GroundWindow& ground, f32 cam_x, f32 cam_y);

// The frame's ground: the window's view (readied first) and its animated
// cells when the run has a window, otherwise passes 0 and 1 of the cells.
void draw_dungeon_ground(Framebuffer& framebuffer, const DungeonCellInputs& in, GroundWindow* ground, f32 cam_x,
                         f32 cam_y, f32 time);

// The frame's fringe, after the sprites: pass 2 with the depth test against the
// local character's y (world pixels).
void draw_dungeon_fringe(Framebuffer& framebuffer, const DungeonCellInputs& in, f32 cam_x, f32 cam_y, f32 time,
                         f32 character_y);

} // namespace morva
