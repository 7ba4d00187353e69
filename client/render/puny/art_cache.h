// The bounded cache of paper-doll art a library keeps: layer art and ramps, least recently used first.
#pragma once

#include "client/core/holdings.h"
#include "client/render/puny/layer_art.h"
#include "client/render/puny/ramp.h"
#include "model/ints.h"
#include "model/wire.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// A layer or ramp name is a file name, and no file system takes a longer one.
inline constexpr std::size_t PUNY_NAME_BYTES_AT_MOST = 255;

// A ramp image holds a row of shades for each colourway. The art's have a
// dozen shades and a few dozen rows at most, and the row bytes of a look
// choose among the first 256 rows whatever the ramp's length, so a larger
// ramp image keeps only what these bounds take in.
inline constexpr u32 PUNY_RAMP_SHADES_AT_MOST = 64;
inline constexpr u32 PUNY_RAMP_ROWS_AT_MOST = 256;

// The most a ramp holds: its list of rows, the image's rows of shades and the
// built-in rows, each block with the allocator's overhead. 77,232 bytes on a
// 64-bit machine.
inline constexpr std::size_t PUNY_RAMP_BYTES_AT_MOST = static_cast<std::size_t>(
    held_block_bytes((PUNY_RAMP_ROWS_AT_MOST + PUNY_BUILTIN_RAMP_ROWS_AT_MOST) * sizeof(RampRow)) +
    PUNY_RAMP_ROWS_AT_MOST * held_block_bytes(PUNY_RAMP_SHADES_AT_MOST * sizeof(PunyPixel)) +
    PUNY_BUILTIN_RAMP_ROWS_AT_MOST * held_block_bytes(PUNY_BUILTIN_RAMP_SHADES_AT_MOST * sizeof(PunyPixel)));

// The bytes of one entry's names, each charged as a block of its own.
constexpr std::size_t puny_art_name_bytes(std::size_t category_size, std::size_t name_size)
{
    return static_cast<std::size_t>(held_block_bytes(category_size + 1) + held_block_bytes(name_size + 1));
}

// The most one entry of the cache is charged when its layer art has at most
// 255 colours, as art painted from ramps has, names included: 241,040 bytes
// on a 64-bit machine.
inline constexpr std::size_t PUNY_NARROW_ART_ENTRY_BYTES_AT_MOST =
    puny_art_name_bytes(PUNY_NAME_BYTES_AT_MOST, PUNY_NAME_BYTES_AT_MOST) +
    std::max(PUNY_NARROW_LAYER_ART_BYTES_AT_MOST, PUNY_RAMP_BYTES_AT_MOST);

// The most one entry of the cache is charged, of however many colours: a
// layer of every pixel opaque and kept as words, 956,784 bytes on a 64-bit
// machine.
inline constexpr std::size_t PUNY_ART_ENTRY_BYTES_AT_MOST =
    puny_art_name_bytes(PUNY_NAME_BYTES_AT_MOST, PUNY_NAME_BYTES_AT_MOST) +
    std::max(PUNY_LAYER_ART_BYTES_AT_MOST, PUNY_RAMP_BYTES_AT_MOST);

enum class PunyArtKind : u8 { Layer, Ramp };

// One place of the cache. A layer is named by its folder, its file and the
// length of the substitution list applied to it (the art tables' two lists
// differ in length, so the length tells them apart); a ramp by its name.
struct PunyArtEntry {
    bool held = false;
    PunyArtKind kind = PunyArtKind::Layer;
    u32 substitutions = 0;
    std::string category; // empty for a ramp
    std::string name;     // the layer's file name without ".png", or the ramp's name
    PunyLayerArt layer;
    PaletteRamp ramp;
    std::size_t bytes = 0; // what it is charged: its names and its art
    u64 used = 0;          // when it was last asked for, on the cache's own count
    u64 build = 0;         // the last build that asked for it
};

// How many entries a cache keeps at most, and the bytes their names and art
// may hold together.
struct PunyArtCacheLimits {
    std::size_t entries = 0;
    std::size_t art_bytes = 0;
};

// What a cache of these limits holds at most: its places, reserved whole, and
// the art.
constexpr std::size_t puny_art_cache_bytes_at_most(const PunyArtCacheLimits& limits)
{
    return static_cast<std::size_t>(held_block_bytes(u64{limits.entries} * sizeof(PunyArtEntry))) + limits.art_bytes;
}

// Every screen's library keeps at most 128 entries, far more than the 68 the
// art tables name (53 layer files, two of them recoloured as well, and 13
// ramps), so that a town of honest looks keeps all its art once decoded, and
// at most 20 entries of the largest charge of art of at most 255 colours: a
// build of a look takes at most 19 at once (the layers' rule,
// PUNY_LOOK_ART_ENTRIES_AT_MOST), so one build's art of ramp-painted layers
// always fits. A screen's whole memory sum leaves no room for more of the
// largest; art that fills only part of its frames (as all painted art does)
// fits several times as many entries.
// Layer art keeps only the boxes its figures fill (the test art's body a third
// of the sheet, its hair a tenth), so the same bytes hold several times as
// many entries of such art as of the largest. Shaded art of more colours is
// charged its true size in the same bytes, two bytes a pixel of its boxes and
// its palette (the shaded test art's body about 140 kB); art of every pixel
// opaque and kept as words takes 956,784 bytes, five to the bytes, and past
// that a build leaves a layer out, with a line in the log.
inline constexpr std::size_t PUNY_LAYER_CACHE_ENTRIES = 128;
inline constexpr std::size_t PUNY_LAYER_CACHE_LARGEST_ENTRIES = 20;
inline constexpr PunyArtCacheLimits PUNY_LAYER_CACHE_LIMITS{
    PUNY_LAYER_CACHE_ENTRIES, PUNY_LAYER_CACHE_LARGEST_ENTRIES * PUNY_NARROW_ART_ENTRY_BYTES_AT_MOST};
static_assert(PUNY_ART_ENTRY_BYTES_AT_MOST <= PUNY_LAYER_CACHE_LIMITS.art_bytes, "the largest entry always fits");

// The most one library's art holds, however many looks name however large
// art: about 4.7 MiB (4,902,400 bytes of art and the places of 128 entries on
// a 64-bit machine), where keeping the 55 layers the tables name decoded took
// about 52 MB.
inline constexpr std::size_t PUNY_LAYER_CACHE_BYTES_AT_MOST = puny_art_cache_bytes_at_most(PUNY_LAYER_CACHE_LIMITS);
static_assert(PUNY_LAYER_CACHE_BYTES_AT_MOST <= 6 * 1024 * 1024);

// One library's art as the holdings tables list it; measure() reports it by
// the same name.
inline constexpr std::string_view PUNY_LAYER_CACHE_HOLDING_NAME = "paper-doll art";
inline constexpr HoldingBound PUNY_LAYER_CACHE_HOLDING{PUNY_LAYER_CACHE_HOLDING_NAME, PUNY_LAYER_CACHE_ENTRIES,
                                                       PUNY_LAYER_CACHE_BYTES_AT_MOST};

// Layer art and ramps by name, within the limits' entries and bytes. A new
// entry replaces the least recently used ones it needs the room of, never one
// the build in progress has asked for: while a build is open (begin_build),
// every entry it finds or keeps stays where it is until the build ends.
class PunyArtCache {
public:
    explicit PunyArtCache(const PunyArtCacheLimits& limits = PUNY_LAYER_CACHE_LIMITS) : m_limits(limits) {}

    // The entry when it is kept, marked as used now (and by the build in
    // progress); null otherwise.
    const PunyLayerArt* find_layer(std::string_view category, std::string_view name, u32 substitutions);
    const PaletteRamp* find_ramp(std::string_view name);

    // Keeps the art under its name, in the room of the least recently used
    // entries the build in progress does not use. Null, and nothing kept, when
    // even without those the limits leave no room for it (the entries the
    // build uses stay as they are), or when the layer art is not whole.
    const PunyLayerArt* keep_layer(std::string_view category, std::string_view name, u32 substitutions,
                                   PunyLayerArt&& art);
    const PaletteRamp* keep_ramp(std::string_view name, PaletteRamp&& ramp);

    // A build opens before its first look-up and ends after its last; builds
    // may nest, and the outermost one decides.
    void begin_build();
    void end_build();

    std::size_t entry_count() const { return m_entry_count; }
    // What the cache holds now: its places and every entry's charge.
    std::size_t bytes() const;
    // The entries' charges alone, within the limits' art bytes.
    std::size_t art_bytes() const { return m_art_bytes; }
    // The entries the build in progress uses; none outside a build.
    std::size_t pinned_count() const;
    HoldingMeasure measure() const { return {PUNY_LAYER_CACHE_HOLDING_NAME, entry_count(), bytes()}; }
    const PunyArtCacheLimits& limits() const { return m_limits; }

private:
    PunyArtEntry* find(PunyArtKind kind, std::string_view category, std::string_view name, u32 substitutions);
    bool pinned(const PunyArtEntry& entry) const;
    void touch(PunyArtEntry& entry);
    // A free place once the art of `bytes` fits, after replacing what must go;
    // null when it cannot fit.
    PunyArtEntry* room_for(std::size_t bytes);
    void release(PunyArtEntry& entry);
    PunyArtEntry* keep(PunyArtKind kind, std::string_view category, std::string_view name, u32 substitutions,
                       std::size_t art_bytes);

    PunyArtCacheLimits m_limits;
    std::vector<PunyArtEntry> m_entries;
    std::size_t m_entry_count = 0;
    std::size_t m_art_bytes = 0;
    u64 m_clock = 0;
    u64 m_build = 0;
    u32 m_build_depth = 0;
};

// The bytes a ramp's rows hold, by the rule of PUNY_RAMP_BYTES_AT_MOST.
std::size_t palette_ramp_bytes(const PaletteRamp& ramp);

} // namespace morva
