// Other players' looks and the bounded cache of their sheets.
#include "client/render/puny/look_cache.h"

#include "client/core/log.h"
#include "client/render/puny/sheet.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace morva {
namespace {

// The top-left part of a sheet at most `width` x `height` pixels large.
Sprite top_left_of(const Sprite& sheet, u32 width, u32 height)
{
    const u32 rows_held = sheet.width == 0 ? 0 : static_cast<u32>(sheet.pixels.size() / 4 / sheet.width);
    Sprite cut;
    cut.width = std::min(sheet.width, width);
    cut.height = std::min({sheet.height, rows_held, height});
    cut.pixels.resize(std::size_t{cut.width} * cut.height * 4);
    for (u32 y = 0; y < cut.height; ++y)
        std::memcpy(cut.pixels.data() + std::size_t{y} * cut.width * 4,
                    sheet.pixels.data() + std::size_t{y} * sheet.width * 4, std::size_t{cut.width} * 4);
    return cut;
}

} // namespace

bool LookCache::store(u32 player_id, const PlayerLook& look)
{
    if (auto found = m_looks.find(player_id); found != m_looks.end()) {
        found->second.look = look;
        return true;
    }
    if (m_looks.size() >= m_limits.looks_kept)
        return false;
    m_looks.emplace(player_id, Entry{look, NO_SLOT});
    return true;
}

void LookCache::keep_only(const std::unordered_set<u32>& ids)
{
    std::erase_if(m_looks, [&](const auto& entry) { return !ids.contains(entry.first); });
}

void LookCache::forget(u32 player_id) { m_looks.erase(player_id); }

void LookCache::begin_frame()
{
    m_frame += 1;
    m_built_this_frame = 0;
}

bool LookCache::slot_holds(const Entry& entry) const
{
    return entry.slot < m_slots.size() && m_slots[entry.slot].look == entry.look;
}

bool LookCache::find_cached(Entry& entry)
{
    if (slot_holds(entry))
        return true;
    const auto shared = std::find_if(m_slots.begin(), m_slots.end(),
                                     [&](const LookSheetSlot& slot) { return slot.look == entry.look; });
    entry.slot = shared == m_slots.end() ? NO_SLOT : static_cast<std::size_t>(shared - m_slots.begin());
    return entry.slot != NO_SLOT;
}

std::size_t LookCache::free_slot()
{
    if (m_slots.size() < m_limits.sheets) {
        // Reserved once, so the sheets never move while the cache fills.
        m_slots.reserve(m_limits.sheets);
        m_slots.emplace_back();
        return m_slots.size() - 1;
    }
    std::size_t oldest = NO_SLOT;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].drawn_in < m_frame && (oldest == NO_SLOT || m_slots[i].drawn_in < m_slots[oldest].drawn_in))
            oldest = i;
    return oldest;
}

void LookCache::fill_slot(std::size_t slot, const PlayerLook& look, const Sprite& sheet)
{
    m_slots[slot] = LookSheetSlot{look, index_sprite(sheet), m_frame};
    const u32 nearest = m_slots[slot].sheet.nearest_colours;
    if (nearest > 0 && !m_colours_logged) {
        log_line(std::string(m_limits.log_tag) + " a player's figure holds more colours than its palette: " +
                 std::to_string(nearest) + " drawn as the nearest kept");
        m_colours_logged = true;
    }
}

void LookCache::keep_drawn(u32 player_id)
{
    const auto found = m_looks.find(player_id);
    if (found != m_looks.end() && find_cached(found->second))
        m_slots[found->second.slot].drawn_in = m_frame;
}

void LookCache::ready(u32 player_id, PunyLibrary& library)
{
    const auto found = m_looks.find(player_id);
    if (found == m_looks.end())
        return;
    Entry& entry = found->second;
    if (find_cached(entry)) {
        m_slots[entry.slot].drawn_in = m_frame;
        return;
    }
    if (m_built_this_frame >= m_limits.builds_per_frame)
        return;
    const std::size_t slot = free_slot();
    if (slot == NO_SLOT)
        return;
    m_built_this_frame += 1;
    m_sheets_built += 1;
    fill_slot(slot, entry.look, build_puny_figure(library, entry.look.recipe, entry.look.gear, m_limits.columns));
    entry.slot = slot;
}

void LookCache::put_sheet(u32 player_id, const PlayerLook& look, const Sprite& sheet)
{
    if (!store(player_id, look))
        return;
    Entry& entry = m_looks.at(player_id);
    entry.slot = free_slot();
    if (entry.slot == NO_SLOT)
        return;
    const u32 width = m_limits.columns * PUNY_FRAME_SIZE;
    if (sheet.width <= width && sheet.height <= PUNY_SHEET_HEIGHT)
        fill_slot(entry.slot, look, sheet);
    else
        fill_slot(entry.slot, look, top_left_of(sheet, width, PUNY_SHEET_HEIGHT));
}

const IndexedSprite* LookCache::sheet_of(u32 player_id) const
{
    const auto found = m_looks.find(player_id);
    if (found == m_looks.end() || !slot_holds(found->second))
        return nullptr;
    return &m_slots[found->second.slot].sheet;
}

const PlayerLook* LookCache::look_of(u32 player_id) const
{
    const auto found = m_looks.find(player_id);
    return found == m_looks.end() ? nullptr : &found->second.look;
}

std::vector<u32> LookCache::look_ids() const
{
    std::vector<u32> ids;
    ids.reserve(m_looks.size());
    for (const auto& entry : m_looks)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end()); // a hash map has no order of its own
    return ids;
}

std::size_t LookCache::look_bytes() const { return holding_bytes::hash_map_of(m_looks); }

std::size_t LookCache::store_growth_at_most(u32 player_id) const
{
    return m_looks.contains(player_id) ? 0 : holding_bytes::hash_map_insert_at_most(m_looks);
}

std::size_t LookCache::sheet_bytes() const
{
    std::size_t bytes = static_cast<std::size_t>(held_block_bytes(u64{m_slots.capacity()} * sizeof(LookSheetSlot)));
    for (const LookSheetSlot& slot : m_slots)
        bytes += static_cast<std::size_t>(held_block_bytes(slot.sheet.indices.capacity()));
    return bytes;
}

} // namespace morva
