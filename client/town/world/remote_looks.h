// Other players' looks in the town: the few bytes each player's appearance
// takes, and a bounded cache of the paper-doll figures built from them.
#pragma once

#include "client/core/holdings.h"
#include "client/render/indexed_sprite.h"
#include "client/render/puny/library.h"
#include "client/render/sprite.h"
#include "client/town/world/player.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace morva {

// What another player looks like, as the server sent it. Two players with
// equal looks are drawn from one sheet.
struct PlayerLook {
    CharacterRecipe recipe;
    GearVisual gear;
    bool operator==(const PlayerLook&) const = default;
};

// The town draws a figure from the first five columns of its sheet (standing
// and walking), so only those are built: 160 x 256 pixels where the whole
// sheet is 928 x 256.
inline constexpr u32 TOWN_FIGURE_COLUMNS = 5;
inline constexpr u32 TOWN_FIGURE_SHEET_WIDTH = TOWN_FIGURE_COLUMNS * PUNY_FRAME_SIZE;

// The most sheets kept at once: one for every player the town keeps, so a
// frame that draws every one of them finds a sheet for each, however many
// looks go by. A sheet keeps one byte a pixel and its palette (41,984 bytes,
// where four bytes a pixel took 163,840): about 10.7 MB for all of them.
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

class RemoteLooks {
public:
    // Keeps a player's look, replacing an earlier one. When TOWN_LOOKS_KEPT
    // looks are kept already, the looks of players the snapshot does not list
    // go first; if that frees nothing the new look is dropped and logged.
    void store(u32 player_id, const PlayerLook& look, std::span<const HubPlayerState> listed);
    // Forgets the looks of players not listed; their sheets stay cached for
    // anyone else with the same look until the space is needed.
    void keep_listed(const std::unordered_set<u32>& listed);
    void forget(u32 player_id);

    // Starts a frame's round of keep_drawn() and ready() calls: keep_drawn()
    // for every player the frame draws, then ready() for each of them.
    void begin_frame();
    // Marks the player's sheet, when one is cached, as drawn by this frame, so
    // that no ready() of the same frame replaces it.
    void keep_drawn(u32 player_id);
    // Makes sure the player's sheet is built for the frame about to be drawn:
    // shared with an equal look when one is cached, else built, replacing the
    // sheet drawn least recently but never one this frame draws too.
    void ready(u32 player_id, PunyLibrary& library);
    // Puts a sheet already built for a look in the cache, as ready() would.
    void put_sheet(u32 player_id, const PlayerLook& look, const Sprite& sheet);

    // The player's sheet when it is built; none otherwise.
    const IndexedSprite* sheet_of(u32 player_id) const;

    std::size_t look_count() const { return m_looks.size(); }
    std::size_t sheet_count() const { return m_slots.size(); }
    bool has_look(u32 player_id) const { return m_looks.contains(player_id); }
    // The sheets built since the town began.
    u64 sheets_built() const { return m_sheets_built; }

    // What the looks and the sheets hold, buffers and nodes with the
    // allocator's overhead, as the town's table of holdings counts them; and
    // the most they can hold, TOWN_LOOKS_KEPT looks and TOWN_FIGURE_SHEETS
    // sheets of a figure's size.
    std::size_t look_bytes() const;
    std::size_t sheet_bytes() const;
    // The most store() adds to look_bytes() for this player: nothing for a
    // player whose look is kept, else a node and, when the map must grow its
    // buckets for it, the new array beside the old.
    std::size_t store_growth_at_most(u32 player_id) const;
    static constexpr std::size_t look_bytes_at_most();
    static constexpr std::size_t sheet_bytes_at_most();

private:
    struct Entry {
        PlayerLook look;
        std::size_t slot = NO_SLOT;
    };
    struct Slot {
        PlayerLook look;
        IndexedSprite sheet;
        u64 drawn_in = 0; // the frame that last drew it
    };
    static constexpr std::size_t NO_SLOT = static_cast<std::size_t>(-1);

    bool slot_holds(const Entry& entry) const;
    // Points the entry at a cached sheet of its look, when there is one.
    bool find_cached(Entry& entry);
    // The slot a new sheet goes into; none when every slot is drawn this frame.
    std::size_t free_slot();
    void fill_slot(std::size_t slot, const PlayerLook& look, const Sprite& sheet);

    std::unordered_map<u32, Entry> m_looks;
    std::vector<Slot> m_slots;
    u64 m_frame = 1;
    std::size_t m_built_this_frame = 0;
    u64 m_sheets_built = 0;
    bool m_refusal_logged = false;
    bool m_colours_logged = false;
};

constexpr std::size_t RemoteLooks::look_bytes_at_most()
{
    return map_bytes_at_most<decltype(m_looks)>(TOWN_LOOKS_KEPT);
}

constexpr std::size_t RemoteLooks::sheet_bytes_at_most()
{
    // The slots are reserved whole with the first sheet; each sheet keeps a
    // byte a pixel of the columns the town draws.
    constexpr u64 pixels = u64{TOWN_FIGURE_SHEET_WIDTH} * PUNY_SHEET_HEIGHT;
    return static_cast<std::size_t>(held_block_bytes(TOWN_FIGURE_SHEETS * sizeof(Slot)) +
                                    TOWN_FIGURE_SHEETS * held_block_bytes(pixels));
}

} // namespace morva
