// Other players' looks in the town: the few bytes each player's appearance
// takes, and a bounded cache of the paper-doll sheets built from them.
#pragma once

#include "client/render/puny/library.h"
#include "client/render/sprite.h"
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
// and walking), so a cached sheet keeps only those: 160 x 256 pixels,
// 163,840 bytes, where the whole sheet is 950,272.
inline constexpr u32 TOWN_FIGURE_COLUMNS = 5;
inline constexpr u32 TOWN_FIGURE_SHEET_WIDTH = TOWN_FIGURE_COLUMNS * PUNY_FRAME_SIZE;

// The most sheets kept at once: every figure of a crowd of this many
// different looks on screen, about 31 MB at the most.
inline constexpr std::size_t TOWN_FIGURE_SHEETS = 192;
// The most sheets built for one frame: a server that changes every look on
// screen every frame slows the town down but never stops its frames. Figures
// still waiting are drawn as the plain square of a player without a sheet.
inline constexpr std::size_t TOWN_FIGURE_BUILDS_PER_FRAME = 24;
// The most players whose looks are kept. Snapshots prune the looks of players
// they do not list; between two snapshots this bounds what a flood of looks
// for new ids can keep.
inline constexpr std::size_t TOWN_LOOKS_KEPT = 4096;

// The sheet columns the town draws, copied out of a whole sheet.
Sprite town_figure_sheet(const Sprite& whole);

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

    // Starts a frame's round of ready() calls.
    void begin_frame();
    // Makes sure the player's sheet is built for the frame about to be drawn:
    // shared with an equal look when one is cached, else built, replacing the
    // sheet drawn least recently but never one this frame draws too.
    void ready(u32 player_id, PunyLibrary& library);
    // Puts a sheet already built for a look in the cache, as ready() would.
    void put_sheet(u32 player_id, const PlayerLook& look, Sprite sheet);

    // The player's sheet when it is built; none otherwise.
    const Sprite* sheet_of(u32 player_id) const;

    std::size_t look_count() const { return m_looks.size(); }
    std::size_t sheet_count() const { return m_slots.size(); }
    bool has_look(u32 player_id) const { return m_looks.contains(player_id); }

private:
    struct Entry {
        PlayerLook look;
        std::size_t slot = NO_SLOT;
    };
    struct Slot {
        PlayerLook look;
        Sprite sheet;
        u64 drawn_in = 0; // the frame that last drew it
    };
    static constexpr std::size_t NO_SLOT = static_cast<std::size_t>(-1);

    bool slot_holds(const Entry& entry) const;
    // The slot a new sheet goes into; none when every slot is drawn this frame.
    std::size_t free_slot();

    std::unordered_map<u32, Entry> m_looks;
    std::vector<Slot> m_slots;
    u64 m_frame = 1;
    std::size_t m_built_this_frame = 0;
    bool m_refusal_logged = false;
};

} // namespace morva
