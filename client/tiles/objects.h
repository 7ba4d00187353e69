// Things standing on map cells: the cell-keyed maps of their run state, animated objects and the label pill.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "model/records/dungeon_map.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace morva {

struct CellPosHash {
    std::size_t operator()(const MapCellPos& cell) const noexcept
    {
        return std::hash<std::uint32_t>{}((std::uint32_t{cell.first} << 16) | cell.second);
    }
};

// Run state kept per map cell (hit counts, wobble and opening timers, opened flags).
template <class Value>
using CellMap = std::unordered_map<MapCellPos, Value, CellPosHash>;

// A per-pixel weight for an animated object: size × size bytes, row-major, in the
// drawn square's space (make_light_mask gives one).
struct ObjectMask {
    std::span<const std::uint8_t> bytes;
    std::uint32_t size = 0;
};

// The frames of an animated object are 64×64 squares (a larger sprite shows its
// top-left 64×64).
inline constexpr std::uint32_t OBJECT_FRAME_SIZE = 64;

// Draws an animated object standing on cell (x, y) (the exit portal, the town's
// map lights), its top-left corner at the cell's screen corner, scaled to
// size × size. The opacity is (0.3 + glow·0.39999998)·255, held within 0..255.
// The picture is frame (clock as an unsigned integer) mod (frame count) when
// there is no default sprite or the glow is not 0, and there are frames;
// otherwise the default sprite; nothing when there is neither. The source square
// is clipped to the picture (its scale kept). With a mask, its weights apply
// too; a mask that is not size × size draws nothing.
void draw_animated_object(Framebuffer& framebuffer, std::uint16_t x, std::uint16_t y, std::span<const Sprite> frames,
                          float cam_x, float cam_y, float clock, float glow, const Sprite* default_sprite,
                          std::uint32_t size, std::optional<ObjectMask> mask);

// The opacity of an animated object at a glow value.
std::uint8_t animated_object_alpha(float glow);

// A rounded label with its text centred on `centre_x` and its base line at
// `baseline_y`: an outer pill of radius 9 in the outline colour, an inner pill
// of radius 8 in 0xEB373C6E (both stored as given, not blended), then the text in
// the 8×8 font in 0xFFF0E1E6. Names above characters and markers use it.
void draw_label_pill(Framebuffer& framebuffer, std::int32_t centre_x, std::int32_t baseline_y, std::string_view label,
                     Colour outline);

} // namespace morva
