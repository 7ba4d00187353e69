// Animated tileset tiles and the eight swaying frames of a flicker light.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/sprite.h"
#include "client/tiles/tileset_images.h"
#include "model/ints.h"

#include <cstddef>
#include <vector>

namespace morva {

// One animation: every frame's tile and the frames per second.
struct TileAnimation {
    TilePos first; // the tile that names the animation: its first frame
    std::vector<TilePos> frames;
    f32 fps = 0.0f;
};

// The animations keyed by their first frame, sorted by (col, row) with one entry
// per key, so a lookup is a binary search and allocates nothing.
struct AnimationTable {
    std::vector<TileAnimation> entries;
};

// Builds the table from the tileset's animations. A definition without frames is
// left out; a later definition with the same first frame replaces an earlier one.
AnimationTable build_animation_table(const TilesetConfig& config);

// The animation whose first frame is `tile`, or null.
const TileAnimation* find_animation(const AnimationTable& table, TilePos tile);

// The frame of `tile` to show at `time` seconds: the tile itself when it starts no
// animation, else frame trunc(fmod(time·fps, n)) of its n frames, held within
// 0..n−1 (a negative, infinite or NaN product shows frame 0).
TilePos anim_frame(const AnimationTable& table, TilePos tile, f32 time);

// Every flicker light has this many frames.
inline constexpr std::size_t FLICKER_FRAME_COUNT = 8;
// The side of the doubled square the frames are turned from.
inline constexpr u32 FLICKER_SOURCE_SIZE = 64;

// The largest side of a flicker frame at any angle: ceil(64·√2) + 1, the side
// of the square turned by 45 degrees.
inline constexpr u32 FLICKER_FRAME_SIDE_AT_MOST = 92;

// The eight frames of a flicker light: the 32×32 pixels whose top-left corner is
// at (col·16, row·16) of the image (parts outside it transparent), doubled to
// 64×64, then turned by rotation + ((i / 7)·2 − 1)·15 degrees for frame i, so the
// frames sweep from rotation − 15° to rotation + 15°. Positive angles turn
// clockwise on the screen. Built once when a run or the town is loaded.
std::vector<Sprite> build_flicker_frames(ImageView image, TilePos tile, f32 rotation_degrees);

// One frame: the 64×64 source turned by `degrees`, sized ceil(|cos|·64 + |sin|·64)
// + 1 each way, every pixel sampling the source by nearest neighbour at its centre
// turned back about the source's centre; samples off the source stay transparent.
Sprite rotate_flicker_source(const std::vector<u8>& source, f32 degrees);

} // namespace morva
