// Other players' looks in the town: how many looks and figures it keeps, and
// whose looks go first when a flood of them comes.
#pragma once

#include "client/render/puny/look_cache.h"
#include "client/town/world/player.h"
#include "model/ints.h"
#include "model/records/town_records.h"

#include <span>
#include <unordered_set>

namespace morva {

// The town draws a figure from the first five columns of its sheet (standing
// and walking), so only those are built: 160 x 256 pixels where the whole
// sheet is 928 x 256.
inline constexpr u32 TOWN_FIGURE_COLUMNS = 5;
inline constexpr u32 TOWN_FIGURE_SHEET_WIDTH = TOWN_FIGURE_COLUMNS * PUNY_FRAME_SIZE;

// The most sheets kept at once: one for every player the town keeps, so a
// frame that draws every one of them finds a sheet for each, however many
// looks go by. A sheet of ramp-painted art keeps one byte a pixel (40,976
// bytes, where four bytes a pixel took 163,840) and a sheet of shaded art,
// of more colours, each frame's opaque box at a byte a pixel naming a place
// in the frame's own list (the shaded test art's about 34,700 bytes). The
// sheets' bytes are those of all of them at a byte a pixel (10,489,856): the
// whole crowd fits, in either art; past the bytes, a sheet that finds no
// room beside the ones the frame draws waits, its player drawn as the plain
// square of one without a sheet.
inline constexpr std::size_t TOWN_FIGURE_SHEETS = MAX_TOWN_PLAYERS;
// The most sheets built for one frame: a server that changes every look on
// screen every frame slows the town down but never stops its frames. Figures
// still waiting are drawn as the plain square of a player without a sheet.
inline constexpr std::size_t TOWN_FIGURE_BUILDS_PER_FRAME = 24;
// Every player a frame draws has a figure within a second of frames.
static_assert((TOWN_FIGURE_SHEETS + TOWN_FIGURE_BUILDS_PER_FRAME - 1) / TOWN_FIGURE_BUILDS_PER_FRAME <= 30);
// The most players whose looks are kept. Snapshots prune the looks of players
// they do not list; between two snapshots this bounds what a flood of looks
// for new ids can keep.
inline constexpr std::size_t TOWN_LOOKS_KEPT = 4096;

// How the town keeps its looks and sheets.
inline constexpr std::size_t TOWN_FIGURE_SHEET_PIXEL_BYTES = look_sheets_bytes(TOWN_FIGURE_COLUMNS, TOWN_FIGURE_SHEETS);
inline constexpr LookCacheLimits TOWN_LOOK_LIMITS{TOWN_FIGURE_COLUMNS,         TOWN_FIGURE_SHEETS,
                                                  TOWN_FIGURE_BUILDS_PER_FRAME, TOWN_LOOKS_KEPT,
                                                  "[hub]",                      TOWN_FIGURE_SHEET_PIXEL_BYTES};

// The town's looks: the shared cache, with the snapshot's list deciding whose
// looks go first when too many are kept.
class RemoteLooks : public LookCache {
public:
    RemoteLooks() : LookCache(TOWN_LOOK_LIMITS) {}

    // Keeps a player's look, replacing an earlier one. When TOWN_LOOKS_KEPT
    // looks are kept already, the looks of players the snapshot does not list
    // go first; if that frees nothing the new look is dropped and logged.
    void store(u32 player_id, const PlayerLook& look, std::span<const HubPlayerState> listed);
    // Forgets the looks of players not listed; their sheets stay cached for
    // anyone else with the same look until the space is needed.
    void keep_listed(const std::unordered_set<u32>& listed);

private:
    bool m_refusal_logged = false;
};

} // namespace morva
