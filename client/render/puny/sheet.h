// Composing paper-doll sheets from layers, the character and townsfolk builders, and dye swatches.
#pragma once

#include "client/data/npc_defs.h"
#include "client/render/framebuffer.h"
#include "client/render/puny/layers.h"
#include "client/render/sprite.h"
#include "model/ints.h"

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace morva {

// Receives k / n before layer k of n is drawn (0 for the first, never 1).
using PunyProgress = std::function<void(float)>;

// Draws the layers in order into a 928 x 256 R, G, B, A sheet (950,272 bytes,
// transparent where no layer is opaque). Each opaque pixel of a layer replaces
// the sheet's pixel whole, alpha included; a layer whose art is missing is
// left out. An empty progress callback is not called.
std::vector<u8> compose_puny_sheet(PunyLibrary& library, std::span<const PunyLayer> layers,
                                             const PunyProgress& progress = {});

// A character's sheet in the back buffer's byte order. Screens call this when a
// character's looks change, never per frame.
Sprite build_puny_sprite(PunyLibrary& library, const CharacterRecipe& recipe, const GearVisual& gear);

// The first `columns` frame columns of the same sheet (all 29 at most), composed
// only that far: for a screen that draws no other frame, a fraction of the
// work and of the bytes.
Sprite build_puny_figure(PunyLibrary& library, const CharacterRecipe& recipe, const GearVisual& gear, u32 columns);

// The same, reporting progress while a dungeon run loads.
Sprite build_puny_sprite_with(PunyLibrary& library, const CharacterRecipe& recipe, const GearVisual& gear,
                              const PunyProgress& progress);

// The layers of a townsperson from the townsfolk file, in the file's order;
// entries without an asset are skipped and "skin" names the body's folder "race".
std::vector<PunyLayer> npc_puny_layers(PunyLibrary& library, std::span<const NpcPunyLayer> entries);

// A townsperson's sheet in the back buffer's byte order.
Sprite build_npc_puny_sprite(PunyLibrary& library, std::span<const NpcPunyLayer> entries);

// The entries of row r that are opaque and differ from row 0's entry in the
// same column by 49 or more (|dR| + |dG| + |dB|), in column order; only the
// columns both rows have are compared.
std::vector<PunyPixel> distinct_ramp_entries(const RampRow& row0, const RampRow& row);

// The swatch the dye shop shows for a ramp row: row 0's middle entry, or the
// median by brightness of the entries that really change colour. None when the
// ramp cannot be loaded or has no such row.
std::optional<Colour> ramp_swatch_colour(PunyLibrary& library, std::string_view ramp_name, u32 row);

} // namespace morva
