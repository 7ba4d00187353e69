// Other players' looks and the bounded cache of their sheets.
#include "client/town/world/remote_looks.h"

#include "client/core/log.h"
#include "client/render/puny/sheet.h"

#include <algorithm>
#include <string>

namespace morva {

// A known player only gets the new look and keeps the old slot index; find_cached later notices
// when the slot no longer matches. When the table is full, it is first trimmed to the players the
// snapshot lists. If it is still full, the look is dropped, and the refusal is logged once until
// keep_listed makes room.
void RemoteLooks::store(u32 player_id, const PlayerLook& look, std::span<const HubPlayerState> listed)
{
    if (auto found = m_looks.find(player_id); found != m_looks.end()) {
        found->second.look = look;
        return;
    }
    if (m_looks.size() >= TOWN_LOOKS_KEPT) {
        std::unordered_set<u32> ids;
        ids.reserve(listed.size());
        for (const HubPlayerState& player : listed)
            ids.insert(player.player_id);
        keep_listed(ids);
    }
    if (m_looks.size() >= TOWN_LOOKS_KEPT) {
        if (!m_refusal_logged)
            log_line("[hub] " + std::to_string(m_looks.size()) + " players' looks kept already — look of player " +
                     std::to_string(player_id) + " dropped, and any more until a snapshot lists fewer");
        m_refusal_logged = true;
        return;
    }
    m_looks.emplace(player_id, Entry{look, NO_SLOT});
}

// The log flag is reset only when there is room again, so each run of refusals logs a single line.
void RemoteLooks::keep_listed(const std::unordered_set<u32>& listed)
{
    std::erase_if(m_looks, [&](const auto& entry) { return !listed.contains(entry.first); });
    if (m_looks.size() < TOWN_LOOKS_KEPT)
        m_refusal_logged = false;
}

void RemoteLooks::forget(u32 player_id) { m_looks.erase(player_id); }

// The frame counter orders slot eviction, and the build counter caps how many sheets are built in
// one frame.
void RemoteLooks::begin_frame()
{
    m_frame += 1;
    m_built_this_frame = 0;
}

// Slots are reused for other looks, so a stored index counts only while the slot still holds the
// entry's look.
bool RemoteLooks::slot_holds(const Entry& entry) const
{
    return entry.slot < m_slots.size() && m_slots[entry.slot].look == entry.look;
}

// Players with identical looks share one slot. On a miss, entry.slot is reset to NO_SLOT.
bool RemoteLooks::find_cached(Entry& entry)
{
    if (slot_holds(entry))
        return true;
    const auto shared =
        std::find_if(m_slots.begin(), m_slots.end(), [&](const Slot& slot) { return slot.look == entry.look; });
    entry.slot = shared == m_slots.end() ? NO_SLOT : static_cast<std::size_t>(shared - m_slots.begin());
    return entry.slot != NO_SLOT;
}

// Until the cap is reached, a new slot is added. After that, the slot drawn least recently before
// this frame is taken. The result is NO_SLOT when every slot was drawn this frame, so nothing on
// screen loses its sheet.
std::size_t RemoteLooks::free_slot()
{
    if (m_slots.size() < TOWN_FIGURE_SHEETS) {
        // Reserved once, so the sheets never move while the cache fills.
        m_slots.reserve(TOWN_FIGURE_SHEETS);
        m_slots.emplace_back();
        return m_slots.size() - 1;
    }
    std::size_t oldest = NO_SLOT;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].drawn_in < m_frame && (oldest == NO_SLOT || m_slots[i].drawn_in < m_slots[oldest].drawn_in))
            oldest = i;
    return oldest;
}

void RemoteLooks::fill_slot(std::size_t slot, const PlayerLook& look, const Sprite& sheet)
{
    m_slots[slot] = Slot{look, index_sprite(sheet), m_frame};
    const u32 nearest = m_slots[slot].sheet.nearest_colours;
    if (nearest > 0 && !m_colours_logged) {
        log_line("[hub] a player's figure holds more colours than its palette: " + std::to_string(nearest) +
                 " drawn as the nearest kept");
        m_colours_logged = true;
    }
}

void RemoteLooks::keep_drawn(u32 player_id)
{
    const auto found = m_looks.find(player_id);
    if (found != m_looks.end() && find_cached(found->second))
        m_slots[found->second.slot].drawn_in = m_frame;
}

// On a miss, the build waits for a later frame when this frame's build quota is spent or no slot
// can be freed. The player then has no sheet yet, and sheet_of returns null.
void RemoteLooks::ready(u32 player_id, PunyLibrary& library)
{
    const auto found = m_looks.find(player_id);
    if (found == m_looks.end())
        return;
    Entry& entry = found->second;
    if (find_cached(entry)) {
        m_slots[entry.slot].drawn_in = m_frame;
        return;
    }
    if (m_built_this_frame >= TOWN_FIGURE_BUILDS_PER_FRAME)
        return;
    const std::size_t slot = free_slot();
    if (slot == NO_SLOT)
        return;
    m_built_this_frame += 1;
    m_sheets_built += 1;
    fill_slot(slot, entry.look, build_puny_figure(library, entry.look.recipe, entry.look.gear, TOWN_FIGURE_COLUMNS));
    entry.slot = slot;
}

// operator[] creates a missing entry, so this path is not held to the TOWN_LOOKS_KEPT cap that
// store applies.
void RemoteLooks::put_sheet(u32 player_id, const PlayerLook& look, const Sprite& sheet)
{
    Entry& entry = m_looks[player_id];
    entry.look = look;
    entry.slot = free_slot();
    if (entry.slot != NO_SLOT)
        fill_slot(entry.slot, look, sheet);
}

std::size_t RemoteLooks::look_bytes() const { return map_bytes(m_looks); }

// Adds one entry's bytes, plus a new bucket array when the insert would go past the load factor
// and so rehash.
std::size_t RemoteLooks::store_growth_at_most(u32 player_id) const
{
    if (m_looks.contains(player_id))
        return 0;
    std::size_t growth = map_entry_bytes<decltype(m_looks)>();
    if (static_cast<float>(m_looks.size() + 1) > m_looks.max_load_factor() * static_cast<float>(m_looks.bucket_count()))
        growth += static_cast<std::size_t>(held_block_bytes((4 * u64{m_looks.bucket_count()} + 16) * sizeof(void*)));
    return growth;
}

std::size_t RemoteLooks::sheet_bytes() const
{
    std::size_t total = static_cast<std::size_t>(held_block_bytes(u64{m_slots.capacity()} * sizeof(Slot)));
    for (const Slot& slot : m_slots)
        total += static_cast<std::size_t>(held_block_bytes(slot.sheet.indices.capacity()));
    return total;
}

// Returns null for an unknown player or a look not cached now.
const IndexedSprite* RemoteLooks::sheet_of(u32 player_id) const
{
    const auto found = m_looks.find(player_id);
    if (found == m_looks.end() || !slot_holds(found->second))
        return nullptr;
    return &m_slots[found->second.slot].sheet;
}

} // namespace morva
