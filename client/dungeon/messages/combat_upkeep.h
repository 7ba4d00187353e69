// The local upkeep's share for what the combat messages left in the run:
// beams, roar rings, traps, telegraphs, watcher marks, wind-ups, the roar
// tint, the three timed notices, the summoning circle's glow and the corpses.
#pragma once

#include "client/dungeon/run_state.h"

#include <unordered_map>
#include <vector>

namespace morva {

// A radius from the server is held to this many world pixels before anything
// loops over it: twice the screen's width at the run's double scale.
inline constexpr f32 MAX_EFFECT_RADIUS = 640.0f;
// The most entries one of the short-lived effect lists or wind-up maps keeps.
inline constexpr std::size_t MAX_EFFECT_ENTRIES = 256;

// Adds an entry to one of the short-lived lists (effects, particles, numbers,
// falling enemies), which keep at most MAX_EFFECT_ENTRIES: a flood within one
// frame, from messages or from a snapshot of many entities, drops the oldest.
template <class T>
void push_capped(std::vector<T>& list, T entry)
{
    if (list.size() >= MAX_EFFECT_ENTRIES)
        list.erase(list.begin());
    list.push_back(std::move(entry));
}

// An area strike whose warning ran out.
struct ExpiredTelegraph {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 radius = 0.0f;
    bool operator==(const ExpiredTelegraph&) const = default;
};

// Counts the telegraphs down by 30·dt ticks and takes out the expired ones,
// returned in list order.
std::vector<ExpiredTelegraph> tick_pending_effects(std::vector<Telegraph>& telegraphs, f32 dt);

// Counts each id's ticks down by 30·dt and drops the ids that reached 0.
void prune_tick_timers(std::unordered_map<u32, f32>& timers, f32 dt);

// One frame of the combat records' ageing, in the main block of the local upkeep.
void age_combat_records(DungeonRun& run, f32 dt);

} // namespace morva
