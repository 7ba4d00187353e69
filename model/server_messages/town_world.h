// Town world and progression messages: the town snapshot, spawn, appearance, flowers, bounties and the tutorial.
#pragma once

#include "model/record.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <string>
#include <vector>

namespace morva::server_messages {

// The players in the town with their positions and facing, and the counts of players in the town and in
// dungeons.
struct HubSnapshot {
    std::vector<HubPlayerState> players;
    u32 players_in_hub = 0;
    u32 players_in_dungeon = 0;
    MORVA_FIELDS(HubSnapshot, players, players_in_hub, players_in_dungeon)
};

// The town spawn zone given to this player when entering the town: its index among the town map's spawn
// zones, the spawn position in pixels, the tile of the zone's chest and whether that chest is already open.
struct SpawnZoneAssigned {
    u8 zone_idx = 0;
    f32 spawn_x = 0;
    f32 spawn_y = 0;
    u16 chest_tx = 0;
    u16 chest_ty = 0;
    bool chest_open = false;
    MORVA_FIELDS(SpawnZoneAssigned, zone_idx, spawn_x, spawn_y, chest_tx, chest_ty, chest_open)
};

// The player's position in the town, in pixels, when entering the town.
struct HubPosition {
    f32 x = 0;
    f32 y = 0;
    MORVA_FIELDS(HubPosition, x, y)
};

// Reply to OpenSpawnChest: the items the spawn chest gave; they are added to the bag.
struct SpawnChestOpened {
    std::vector<Item> items;
    MORVA_FIELDS(SpawnChestOpened, items)
};

// A player's body appearance and worn-gear appearance.
struct PlayerAppearance {
    u32 player_id = 0;
    CharacterRecipe recipe;
    GearVisual gear;
    MORVA_FIELDS(PlayerAppearance, player_id, recipe, gear)
};

// Reply to GiveFlowers: the character's donated total, the everbloom colour bits, what this donation
// unlocked, the flowers the character has left, the garden's total and bounty_delta.
struct FlowersAccepted {
    u32 donated_total = 0;
    u32 everbloom_colors = 0;
    std::vector<FlowerUnlock> unlocks;
    u32 flowers_left = 0;
    u64 garden_total = 0;
    u32 bounty_delta = 0;
    MORVA_FIELDS(FlowersAccepted, donated_total, everbloom_colors, unlocks, flowers_left, garden_total, bounty_delta)
};

// The character's flower donations so far (flowers_donated) and everbloom colour bits (everbloom_colors, as
// in FlowersAccepted).
struct ElowenState {
    u32 flowers_donated = 0;
    u32 everbloom_colors = 0;
    MORVA_FIELDS(ElowenState, flowers_donated, everbloom_colors)
};

// The bounty postings with their progress, and the time left until the daily and the weekly reset; it also
// answers RequestBounties.
struct BountyState {
    std::vector<BountyStatus> bounties;
    u64 daily_reset_in = 0;
    u64 weekly_reset_in = 0;
    MORVA_FIELDS(BountyState, bounties, daily_reset_in, weekly_reset_in)
};

// The set of townsfolk the character has met, as bits.
struct MetNpcs {
    u32 mask = 0;
    MORVA_FIELDS(MetNpcs, mask)
};

// The character's tutorial step.
struct TutorialState {
    u8 step = 0;
    MORVA_FIELDS(TutorialState, step)
};

// The tutorial's objective bits and its light_hits counter.
struct TutorialObjectives {
    u8 mask = 0;
    u8 light_hits = 0;
    MORVA_FIELDS(TutorialObjectives, mask, light_hits)
};

// Reply to ClaimBounty: the bounty's key, its reward, whether the claim succeeded, and the sweep bonus.
struct BountyClaimed {
    std::string key;
    BountyReward reward;
    bool ok = false;
    u32 sweep_bonus = 0;
    MORVA_FIELDS(BountyClaimed, key, reward, ok, sweep_bonus)
};

} // namespace morva::server_messages
