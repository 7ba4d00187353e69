// Other players' looks, a few bytes each, and a bounded cache of the paper-doll sheets built from them.
#pragma once

#include "client/core/holdings.h"
#include "client/render/indexed_sprite.h"
#include "client/render/puny/library.h"
#include "client/render/sprite.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/wire.h"

#include <cstddef>
#include <string_view>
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

// The bytes of one sheet's pixels at one byte a pixel, `columns` frames wide.
constexpr std::size_t look_sheet_pixels(u32 columns)
{
    return std::size_t{columns} * PUNY_FRAME_SIZE * PUNY_SHEET_HEIGHT;
}

// The bytes `sheets` sheets of at most 255 colours hold, `columns` frames
// wide: each one byte a pixel in one block.
constexpr std::size_t look_sheets_bytes(u32 columns, std::size_t sheets)
{
    return sheets * static_cast<std::size_t>(held_block_bytes(look_sheet_pixels(columns)));
}

// What one cache keeps and does: the frame columns each sheet is composed to
// (the first ones, all 29 at most), the most sheets it keeps, the most it
// builds for one frame, the most players whose looks it keeps, the tag its
// log lines start with, and the bytes its sheets' pixels may hold together.
// A sheet of at most 255 colours keeps one byte a pixel; one of more keeps
// each frame's opaque box at two bytes a pixel (or four past 65,535
// colours) and its palette, and is charged what it holds. The town and the
// run each have their own.
struct LookCacheLimits {
    u32 columns = PUNY_SHEET_COLUMNS;
    std::size_t sheets = 0;
    std::size_t builds_per_frame = 0;
    std::size_t looks_kept = 0;
    std::string_view log_tag;
    std::size_t sheet_bytes = 0;
};

// One sheet of the cache and the look it shows.
struct LookSheetSlot {
    bool held = false;
    PlayerLook look;
    IndexedSprite sheet;
    std::size_t bytes = 0; // what the sheet's blocks hold
    u64 drawn_in = 0;      // the frame that last drew it
};

// The most a cache of these limits holds in its sheets, by the rule every held
// figure of the client follows (held_block_bytes: each block with the
// allocator's overhead): the slots' one block, reserved whole, and the
// sheets' blocks, which never pass the limits' bytes.
constexpr std::size_t look_cache_bytes_at_most(const LookCacheLimits& limits)
{
    return static_cast<std::size_t>(held_block_bytes(u64{limits.sheets} * sizeof(LookSheetSlot))) +
           limits.sheet_bytes;
}

// The looks by player, and the sheets built only for players a frame draws.
// A sheet is shared by every player of the same look, and replaced least
// recently drawn first, never one the current frame draws.
class LookCache {
    static constexpr std::size_t NO_SLOT = static_cast<std::size_t>(-1);
    struct Entry {
        PlayerLook look;
        std::size_t slot = NO_SLOT;
    };

public:
    explicit LookCache(const LookCacheLimits& limits) : m_limits(limits) {}

    // Keeps a player's look, replacing an earlier one. False, and nothing
    // kept, when the player is new and the limits' number of looks is kept.
    bool store(u32 player_id, const PlayerLook& look);
    // Forgets the looks of the players not in `ids`; their sheets stay cached
    // for anyone else with the same look until the space is needed.
    void keep_only(const std::unordered_set<u32>& ids);
    void forget(u32 player_id);

    // Starts a frame's round of keep_drawn() and ready() calls: keep_drawn()
    // for every player the frame draws, then ready() for each of them.
    void begin_frame();
    // Marks the player's sheet, when one is cached, as drawn by this frame, so
    // that no ready() of the same frame replaces it.
    void keep_drawn(u32 player_id);
    // Makes sure the player's sheet is built for the frame about to be drawn:
    // shared with an equal look when one is cached, else built (within the
    // frame's builds), replacing the sheets drawn least recently that it
    // needs the place and the bytes of, but never one this frame draws too.
    // A sheet that finds no room is not kept, with a line in the log.
    void ready(u32 player_id, PunyLibrary& library);
    // Keeps the player's look and puts a sheet already built for it in the
    // cache, as ready() would; only the columns the limits compose are kept.
    void put_sheet(u32 player_id, const PlayerLook& look, const Sprite& sheet);

    // The player's sheet when it is built for the look kept; none otherwise.
    const IndexedSprite* sheet_of(u32 player_id) const;
    // The player's look when one is kept.
    const PlayerLook* look_of(u32 player_id) const;

    // The players whose looks are kept, in increasing order.
    std::vector<u32> look_ids() const;
    std::size_t look_count() const { return m_looks.size(); }
    std::size_t sheet_count() const { return m_sheet_count; }
    bool has_look(u32 player_id) const { return m_looks.contains(player_id); }
    // The sheets built since the cache began.
    u64 sheets_built() const { return m_sheets_built; }
    // What the sheets hold now, by the rule of look_cache_bytes_at_most.
    std::size_t sheet_bytes() const;
    // The sheets' blocks alone, within the limits' sheet bytes.
    std::size_t sheet_pixel_bytes() const { return m_sheet_bytes; }
    // What the kept looks hold now, by the rule of looks_bytes_at_most.
    std::size_t look_bytes() const;
    // The most store() adds to look_bytes() for this player: nothing for a
    // player whose look is kept, else a node and, when the map must grow its
    // buckets for it, the new array beside the old.
    std::size_t store_growth_at_most(u32 player_id) const;
    // The most the kept looks hold: a map of at most the limits' looks.
    static constexpr std::size_t looks_bytes_at_most(const LookCacheLimits& limits)
    {
        return holding_bytes::hash_map<std::pair<const u32, Entry>>(limits.looks_kept);
    }
    // The most store() adds for any player to looks of these limits.
    static constexpr std::size_t store_growth_at_most(const LookCacheLimits& limits)
    {
        return holding_bytes::hash_map_insert_at_most<std::pair<const u32, Entry>>(limits.looks_kept);
    }
    const LookCacheLimits& limits() const { return m_limits; }

private:
    bool slot_holds(const Entry& entry) const;
    // Points the entry at a cached sheet of its look, when there is one.
    bool find_cached(Entry& entry);
    // Whether a slot could be found for a new sheet at all: not when every
    // place holds a sheet this frame draws.
    bool may_find_slot() const;
    // The slot a new sheet of `bytes` goes into, once the sheets drawn least
    // recently have made room; none, and nothing let go, when the sheets
    // this frame draws leave no room for it.
    std::size_t slot_for(std::size_t bytes);
    void release(LookSheetSlot& slot);
    // Keeps the sheet for the look; the slot it went into, or none.
    std::size_t keep_sheet(const PlayerLook& look, const Sprite& sheet);

    LookCacheLimits m_limits;
    std::unordered_map<u32, Entry> m_looks;
    std::vector<LookSheetSlot> m_slots;
    u64 m_frame = 1;
    std::size_t m_built_this_frame = 0;
    u64 m_sheets_built = 0;
    std::size_t m_sheet_count = 0;
    std::size_t m_sheet_bytes = 0;
    bool m_room_logged = false;
};

} // namespace morva
