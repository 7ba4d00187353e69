// The paper-doll asset library a screen keeps: cached palette ramps and layer art, and the headwear offsets.
#pragma once

#include "client/assets/image_loader.h"
#include "client/core/repeated_log_line.h"
#include "client/render/puny/geometry.h"
#include "client/render/puny/layer_art.h"
#include "client/render/puny/ramp.h"
#include "model/ints.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morva {

struct Rgb {
    u8 r = 0;
    u8 g = 0;
    u8 b = 0;
    bool operator==(const Rgb&) const = default;
};

// One recolouring applied to layer art as it is loaded.
struct ColourSubstitution {
    Rgb from;
    Rgb to;
    bool operator==(const ColourSubstitution&) const = default;
};

// Owns everything it caches. Both caches only grow; a failed load is not
// cached, so a later call tries the file again.
struct PunyLibrary {
    std::string dir; // "{asset root}/puny"
    std::unordered_map<std::string, PaletteRamp> ramps;
    // Key "{category}/{asset}/{substitution count}". The substitution lists are
    // the module's two fixed lists, whose lengths differ, so the count tells
    // them apart.
    std::unordered_map<std::string, PunyLayerArt> images;
    // Layer art cut or indexed to the nearest colours, at most a line a second.
    RepeatedLogLine art_notes;
};

PunyLibrary new_puny_library(std::string dir);

// Names from the townsfolk file end up in file paths, so only plain file names
// are accepted: letters, digits, '-', '_' and '.', not starting with '.'.
bool is_plain_puny_name(std::string_view name);

// "{dir}/palettes/{name}-ramps.png" with the built-in rows appended; null when
// the image cannot be read or the name is not a plain file name. The pointer
// stays valid as long as the library.
const PaletteRamp* load_palette_ramp(PunyLibrary& library, std::string_view ramp_name);

// Keeps a decoded ramp image as the ramp of that name, as a load from its
// file does.
const PaletteRamp* keep_palette_ramp(PunyLibrary& library, std::string_view ramp_name, DecodedImage&& image);

// "{dir}/layers/{category}/{asset}.png" with the substitutions applied to fully
// opaque pixels (first matching pair wins), kept as layer art; null when
// missing. An image larger than the sheet keeps only the sheet's part, and one
// of more colours than a palette holds draws the rest as the nearest kept,
// each with a line in the log. The pointer stays valid as long as the library.
const PunyLayerArt* load_puny_image(PunyLibrary& library, std::string_view category, std::string_view asset,
                                    std::span<const ColourSubstitution> substitutions = {});

// Keeps a decoded layer image under those names, as a load from its file does.
const PunyLayerArt* keep_puny_image(PunyLibrary& library, std::string_view category, std::string_view asset,
                                    std::span<const ColourSubstitution> substitutions, DecodedImage&& image);

// The pixels of one image row as ramp entries, left to right.
RampRow ramp_row_pixels(const DecodedImage& image, u32 y);

// For every frame of the art, the first row (0 to 31) holding an opaque pixel;
// none for an empty frame or a frame outside the image.
std::array<std::optional<u8>, PUNY_FRAME_COUNT> frame_top_rows(PunyLibrary& library,
                                                                         std::string_view category,
                                                                         std::string_view asset);

// Per-frame vertical shifts that make a headwear layer follow the body's head:
// each sheet row is measured against its column 1.
std::vector<i32> headwear_frame_offsets(PunyLibrary& library, std::string_view category,
                                                 std::string_view asset);

} // namespace morva
