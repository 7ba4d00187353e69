// Things standing on map cells: the cell-keyed maps of their run state, animated objects and the label pill.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "model/ints.h"
#include "model/movement.h"
#include "model/records/dungeon_map.h"

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace morva {

// Run state kept per map cell (hit counts, wobble and opening timers, opened flags).
template <class Value>
using CellMap = std::unordered_map<MapCellPos, Value, CellPosHash>;

// A per-pixel weight for an animated object: size × size bytes, row-major, in the
// drawn square's space (make_light_mask gives one).
struct ObjectMask {
    std::span<const u8> bytes;
    u32 size = 0;
};

// The frames of an animated object are 64×64 squares (a larger sprite shows its
// top-left 64×64).
inline constexpr u32 OBJECT_FRAME_SIZE = 64;

// Draws an animated object standing on cell (x, y) (the exit portal, the town's
// map lights), its top-left corner at the cell's screen corner, scaled to
// size × size. The opacity is (0.3 + glow·0.39999998)·255, held within 0..255.
// The picture is frame (clock as an unsigned integer) mod (frame count) when
// there is no default sprite or the glow is not 0, and there are frames;
// otherwise the default sprite; nothing when there is neither. The source square
// is clipped to the picture (its scale kept). With a mask, its weights apply
// too; a mask that is not size × size draws nothing.
void draw_animated_object(Framebuffer& framebuffer, u16 x, u16 y, std::span<const Sprite> frames,
                          float cam_x, float cam_y, float clock, float glow, const Sprite* default_sprite,
                          u32 size, std::optional<ObjectMask> mask);

// The opacity of an animated object at a glow value.
u8 animated_object_alpha(float glow);

// The widest name tag over a character or remains in the world: sixty-four
// cells of the small font; a longer name from the server is cut with the mark.
inline constexpr i32 NAME_TAG_MAX_WIDTH = 64 * 6;

// The widest text a chat bubble holds: thirty cells of the 8×8 font, room
// for every phrase of the quick-chat table; a longer text from the server is
// cut to it with the mark.
inline constexpr i32 CHAT_BUBBLE_TEXT_MAX_WIDTH = 30 * 9;

// A rounded label with its text centred on `centre_x` and its base line at
// `baseline_y`: an outer pill of radius 9 in the outline colour, an inner pill
// of radius 8 in 0xEB373C6E (both stored as given, not blended), then the text in
// the 8×8 font in 0xFFF0E1E6, cut to CHAT_BUBBLE_TEXT_MAX_WIDTH. Names above
// characters and markers use it.
void draw_label_pill(Framebuffer& framebuffer, i32 centre_x, i32 baseline_y, std::string_view label,
                     Colour outline);

} // namespace morva
