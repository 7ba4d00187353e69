// Keeping paper-doll art within a count and a byte bound, never letting go of the art a build in progress uses.
#include "client/render/puny/art_cache.h"

namespace morva {

std::size_t palette_ramp_bytes(const PaletteRamp& ramp)
{
    u64 bytes = held_block_bytes(u64{ramp.rows.capacity()} * sizeof(RampRow));
    for (const RampRow& row : ramp.rows)
        bytes += held_block_bytes(u64{row.capacity()} * sizeof(PunyPixel));
    return static_cast<std::size_t>(bytes);
}

PunyArtEntry* PunyArtCache::find(PunyArtKind kind, std::string_view category, std::string_view name,
                                 u32 substitutions)
{
    // A few dozen entries, asked for only while a sheet is built: a plain walk
    // costs less than a map and allocates nothing.
    for (PunyArtEntry& entry : m_entries)
        if (entry.held && entry.kind == kind && entry.substitutions == substitutions && entry.name == name &&
            entry.category == category)
            return &entry;
    return nullptr;
}

bool PunyArtCache::pinned(const PunyArtEntry& entry) const
{
    return m_build_depth > 0 && entry.build == m_build;
}

void PunyArtCache::touch(PunyArtEntry& entry)
{
    entry.used = ++m_clock;
    if (m_build_depth > 0)
        entry.build = m_build;
}

const PunyLayerArt* PunyArtCache::find_layer(std::string_view category, std::string_view name, u32 substitutions)
{
    PunyArtEntry* entry = find(PunyArtKind::Layer, category, name, substitutions);
    if (!entry)
        return nullptr;
    touch(*entry);
    return &entry->layer;
}

const PaletteRamp* PunyArtCache::find_ramp(std::string_view name)
{
    PunyArtEntry* entry = find(PunyArtKind::Ramp, {}, name, 0);
    if (!entry)
        return nullptr;
    touch(*entry);
    return &entry->ramp;
}

void PunyArtCache::release(PunyArtEntry& entry)
{
    m_art_bytes -= entry.bytes;
    m_entry_count -= 1;
    // Assigning a new entry frees the old one's blocks.
    entry = PunyArtEntry{};
}

PunyArtEntry* PunyArtCache::room_for(std::size_t bytes)
{
    if (bytes > m_limits.art_bytes || m_limits.entries == 0)
        return nullptr;
    // Whether the entries the build does not use make room enough, before
    // any is let go: a refusal leaves the cache as it was.
    std::size_t pinned_entries = 0;
    std::size_t pinned_bytes = 0;
    for (const PunyArtEntry& entry : m_entries) {
        if (entry.held && pinned(entry)) {
            pinned_entries += 1;
            pinned_bytes += entry.bytes;
        }
    }
    if (pinned_entries + 1 > m_limits.entries || pinned_bytes > m_limits.art_bytes - bytes)
        return nullptr;

    while (m_entry_count + 1 > m_limits.entries || m_art_bytes > m_limits.art_bytes - bytes) {
        PunyArtEntry* oldest = nullptr;
        for (PunyArtEntry& entry : m_entries)
            if (entry.held && !pinned(entry) && (!oldest || entry.used < oldest->used))
                oldest = &entry;
        if (!oldest)
            return nullptr; // cannot happen after the check above; kept as the loop's guard
        release(*oldest);
    }
    for (PunyArtEntry& entry : m_entries)
        if (!entry.held)
            return &entry;
    // Reserved once, so that no entry moves while the cache fills: the
    // pointers handed out stay where they point.
    m_entries.reserve(m_limits.entries);
    return &m_entries.emplace_back();
}

PunyArtEntry* PunyArtCache::keep(PunyArtKind kind, std::string_view category, std::string_view name,
                                 u32 substitutions, std::size_t art_bytes)
{
    // Art kept again under a name already kept replaces it, unless the build
    // in progress uses it: its pointers must stay valid.
    if (PunyArtEntry* kept = find(kind, category, name, substitutions)) {
        if (pinned(*kept))
            return nullptr;
        release(*kept);
    }
    const std::size_t bytes = puny_art_name_bytes(category.size(), name.size()) + art_bytes;
    PunyArtEntry* entry = room_for(bytes);
    if (!entry)
        return nullptr;
    entry->held = true;
    entry->kind = kind;
    entry->substitutions = substitutions;
    entry->category = category;
    entry->name = name;
    entry->bytes = bytes;
    m_art_bytes += bytes;
    m_entry_count += 1;
    touch(*entry);
    return entry;
}

const PunyLayerArt* PunyArtCache::keep_layer(std::string_view category, std::string_view name, u32 substitutions,
                                             PunyLayerArt&& art)
{
    // The builds read the boxes without checking them again.
    if (!is_whole_puny_layer_art(art))
        return nullptr;
    PunyArtEntry* entry = keep(PunyArtKind::Layer, category, name, substitutions, puny_layer_art_bytes(art));
    if (!entry)
        return nullptr;
    entry->layer = std::move(art);
    return &entry->layer;
}

const PaletteRamp* PunyArtCache::keep_ramp(std::string_view name, PaletteRamp&& ramp)
{
    PunyArtEntry* entry = keep(PunyArtKind::Ramp, {}, name, 0, palette_ramp_bytes(ramp));
    if (!entry)
        return nullptr;
    entry->ramp = std::move(ramp);
    return &entry->ramp;
}

void PunyArtCache::begin_build()
{
    if (m_build_depth == 0)
        m_build += 1;
    m_build_depth += 1;
}

void PunyArtCache::end_build()
{
    if (m_build_depth > 0)
        m_build_depth -= 1;
}

std::size_t PunyArtCache::bytes() const
{
    return static_cast<std::size_t>(held_block_bytes(u64{m_entries.capacity()} * sizeof(PunyArtEntry))) +
           m_art_bytes;
}

std::size_t PunyArtCache::pinned_count() const
{
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(),
                      [&](const PunyArtEntry& entry) { return entry.held && pinned(entry); }));
}

} // namespace morva
