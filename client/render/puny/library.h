// The paper-doll asset library a screen keeps: its bounded cache of ramps and layer art, and headwear offsets.
#pragma once

#include "client/assets/image_loader.h"
#include "client/core/repeated_log_line.h"
#include "client/render/puny/art_cache.h"
#include "client/render/puny/geometry.h"
#include "client/render/puny/layer_art.h"
#include "client/render/puny/ramp.h"
#include "model/ints.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// Owns everything it caches, within the cache's bounds
// (PUNY_LAYER_CACHE_BYTES_AT_MOST): art that no longer fits beside newer art
// is let go and read again from its file when a build needs it. A failed load
// is not cached, so a later call tries the file again.
struct PunyLibrary {
    std::string dir; // "{asset root}/puny"
    PunyArtCache art;
    // Layer and ramp files decoded since the library began: each is decoded
    // once while it stays cached.
    u64 files_decoded = 0;
    // Art cut, refused or left out, at most a line a second.
    RepeatedLogLine art_notes;
};

PunyLibrary new_puny_library(std::string dir, const PunyArtCacheLimits& limits = PUNY_LAYER_CACHE_LIMITS);

// One build of a sheet, a figure or a layer list: while it is alive, every
// pointer the library hands out stays valid, because nothing the build has
// asked for is let go. Outside a build, a pointer stays valid only until the
// next load from the library. A look's build asks for at most
// PUNY_LOOK_ART_ENTRIES_AT_MOST entries, which the cache always has room for;
// past the room, a layer is left out and a ramp treated as missing, with a
// line in the log.
class PunyBuild {
public:
    explicit PunyBuild(PunyLibrary& library) : m_cache(library.art) { m_cache.begin_build(); }
    ~PunyBuild() { m_cache.end_build(); }
    PunyBuild(const PunyBuild&) = delete;
    PunyBuild& operator=(const PunyBuild&) = delete;

private:
    PunyArtCache& m_cache;
};

// Names from the townsfolk file end up in file paths, so only plain file names
// are accepted: letters, digits, '-', '_' and '.', not starting with '.', and
// at most 255 bytes.
bool is_plain_puny_name(std::string_view name);

// "{dir}/palettes/{name}-ramps.png" with the built-in rows appended; null when
// the image cannot be read or the name is not a plain file name. A larger
// image than a ramp may be keeps only its first PUNY_RAMP_ROWS_AT_MOST rows of
// PUNY_RAMP_SHADES_AT_MOST shades, with a line in the log. The pointer stays
// valid as PunyBuild says.
const PaletteRamp* load_palette_ramp(PunyLibrary& library, std::string_view ramp_name);

// Keeps a decoded ramp image as the ramp of that name, as a load from its
// file does; null, logged, when it finds no room.
const PaletteRamp* keep_palette_ramp(PunyLibrary& library, std::string_view ramp_name, DecodedImage&& image);

// "{dir}/layers/{category}/{asset}.png" with the substitutions applied to fully
// opaque pixels (first matching pair wins), kept as layer art; null when
// missing. An image larger than the sheet keeps only the sheet's part, with a
// line in the log; every colour is kept exact, however many. The pointer
// stays valid as PunyBuild says.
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
