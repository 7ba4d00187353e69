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
    // The rows the pixel buffer really holds at four bytes a pixel, so a stated height past the
    // data is never read; a width of 0 holds none and gives an empty cut.
    const u32 rows_held = sheet.width == 0 ? 0 : static_cast<u32>(sheet.pixels.size() / 4 / sheet.width);
    Sprite cut;
    cut.width = std::min(sheet.width, width);
    // The cut takes the least of the stated height, the rows held and the height asked for; for
    // example, a 300-row sheet holding only 200 rows, asked for 256, gives 200.
    cut.height = std::min({sheet.height, rows_held, height});
    cut.pixels.resize(std::size_t{cut.width} * cut.height * 4);
    // Each row copies the first cut.width pixels, while the source steps by the sheet's whole
    // width.
    for (u32 y = 0; y < cut.height; ++y)
        std::memcpy(cut.pixels.data() + std::size_t{y} * cut.width * 4,
                    sheet.pixels.data() + std::size_t{y} * sheet.width * 4, std::size_t{cut.width} * 4);
    return cut;
}

} // namespace

// A known player is updated even when the looks are full. A new one starts with no slot, so
// ready() or put_sheet() must find or build its sheet.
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
    // Only the entries go: sheets, their count and their bytes stay as they were.
    std::erase_if(m_looks, [&](const auto& entry) { return !ids.contains(entry.first); });
}

void LookCache::forget(u32 player_id) { m_looks.erase(player_id); }

void LookCache::begin_frame()
{
    // A slot records the frame that drew it, so after this step any slot with drawn_in below
    // m_frame counts as not drawn this frame and may be replaced.
    m_frame += 1;
    m_built_this_frame = 0;
}

bool LookCache::slot_holds(const Entry& entry) const
{
    // The entry's index can be stale, since its slot may have been released or refilled with
    // another look, so both held and the look are checked.
    return entry.slot < m_slots.size() && m_slots[entry.slot].held && m_slots[entry.slot].look == entry.look;
}

bool LookCache::find_cached(Entry& entry)
{
    if (slot_holds(entry))
        return true;
    // Any held slot of an equal look is shared; the entry is repointed to it, or to none when
    // nothing matches.
    const auto shared = std::find_if(m_slots.begin(), m_slots.end(),
                                     [&](const LookSheetSlot& slot) { return slot.held && slot.look == entry.look; });
    entry.slot = shared == m_slots.end() ? NO_SLOT : static_cast<std::size_t>(shared - m_slots.begin());
    return entry.slot != NO_SLOT;
}

bool LookCache::may_find_slot() const
{
    // This checks places only, not bytes; slot_for() can still refuse on bytes.
    if (m_sheet_count < m_limits.sheets)
        return true;
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [&](const LookSheetSlot& slot) { return slot.held && slot.drawn_in < m_frame; });
}

void LookCache::release(LookSheetSlot& slot)
{
    // Keeps the running count and bytes in step with the held slots.
    m_sheet_bytes -= slot.bytes;
    m_sheet_count -= 1;
    // Assigning an empty slot frees the sheet's blocks.
    slot = LookSheetSlot{};
}

std::size_t LookCache::slot_for(std::size_t bytes)
{
    // A sheet larger than the whole budget never fits. It also makes sheet_bytes - bytes below
    // never wrap.
    if (m_limits.sheets == 0 || bytes > m_limits.sheet_bytes)
        return NO_SLOT;
    // Whether letting go of every sheet this frame does not draw makes room,
    // before any is let go: a refusal leaves the cache as it was.
    std::size_t drawn_count = 0;
    std::size_t drawn_bytes = 0;
    for (const LookSheetSlot& slot : m_slots) {
        if (slot.held && slot.drawn_in >= m_frame) {
            drawn_count += 1;
            drawn_bytes += slot.bytes;
        }
    }
    // Subtracting rather than adding avoids overflow. For example, with 1000 bytes allowed and 700
    // drawn this frame, a 400-byte sheet is refused, since 700 > 600.
    if (drawn_count + 1 > m_limits.sheets || drawn_bytes > m_limits.sheet_bytes - bytes)
        return NO_SLOT;
    // Releases the least recently drawn sheet not drawn this frame, one at a time, until both the
    // count and the bytes fit; on a tie the lowest index goes first.
    while (m_sheet_count + 1 > m_limits.sheets || m_sheet_bytes > m_limits.sheet_bytes - bytes) {
        std::size_t oldest = NO_SLOT;
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].held && m_slots[i].drawn_in < m_frame &&
                (oldest == NO_SLOT || m_slots[i].drawn_in < m_slots[oldest].drawn_in))
                oldest = i;
        if (oldest == NO_SLOT)
            return NO_SLOT; // cannot happen after the check above; kept as the loop's guard
        release(m_slots[oldest]);
    }
    // A freed place is reused before the vector grows.
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (!m_slots[i].held)
            return i;
    // Reserved once, so the sheets never move while the cache fills.
    m_slots.reserve(m_limits.sheets);
    m_slots.emplace_back();
    return m_slots.size() - 1;
}

std::size_t LookCache::keep_sheet(const PlayerLook& look, const Sprite& sheet)
{
    // Sheets are many and drawn a cell at a time: their places are named by frame.
    IndexedSprite picture = index_sprite(sheet, WidePlaces::ByFrame);
    const std::size_t bytes = indexed_sprite_block_bytes(picture);
    const std::size_t slot = slot_for(bytes);
    if (slot == NO_SLOT) {
        if (!m_room_logged)
            log_line(std::string(m_limits.log_tag) + " a player's figure of " + std::to_string(bytes) +
                     " bytes finds no room beside the figures on screen (" + std::to_string(m_limits.sheet_bytes) +
                     " bytes for all): not kept this frame");
        m_room_logged = true;
        return NO_SLOT;
    }
    // Stamped with the current frame, so later ready() calls in this frame never replace it.
    m_slots[slot] = LookSheetSlot{true, look, std::move(picture), bytes, m_frame};
    m_sheet_bytes += bytes;
    m_sheet_count += 1;
    return slot;
}

void LookCache::keep_drawn(u32 player_id)
{
    const auto found = m_looks.find(player_id);
    // May repoint the entry to another player's equal sheet before marking it.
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
    // may_find_slot() skips building a figure when every place holds a sheet drawn this frame; a
    // build refused later on bytes still uses up one of the frame's builds.
    if (m_built_this_frame >= m_limits.builds_per_frame || !may_find_slot())
        return;
    m_built_this_frame += 1;
    m_sheets_built += 1;
    // Becomes none when no room is found, so a later frame tries again.
    entry.slot = keep_sheet(entry.look, build_puny_figure(library, entry.look.recipe, entry.look.gear, m_limits.columns));
}

void LookCache::put_sheet(u32 player_id, const PlayerLook& look, const Sprite& sheet)
{
    // A player refused a look gets no sheet either.
    if (!store(player_id, look))
        return;
    Entry& entry = m_looks.at(player_id);
    const u32 width = m_limits.columns * PUNY_FRAME_SIZE;
    // Sheets wider or taller than a built figure are cut to its columns and height, so put sheets
    // match built ones; unlike ready(), this uses none of the frame's builds.
    if (sheet.width <= width && sheet.height <= PUNY_SHEET_HEIGHT)
        entry.slot = keep_sheet(look, sheet);
    else
        entry.slot = keep_sheet(look, top_left_of(sheet, width, PUNY_SHEET_HEIGHT));
}

const IndexedSprite* LookCache::sheet_of(u32 player_id) const
{
    const auto found = m_looks.find(player_id);
    // slot_holds() keeps a stale or reused slot from being returned for this player.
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
    // The slots' block is charged by capacity, which the reserve in slot_for() fixes at the
    // limits' sheet count.
    std::size_t bytes = static_cast<std::size_t>(held_block_bytes(u64{m_slots.capacity()} * sizeof(LookSheetSlot)));
    for (const LookSheetSlot& slot : m_slots)
        bytes += indexed_sprite_block_bytes(slot.sheet);
    return bytes;
}

} // namespace morva
