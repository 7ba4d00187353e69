// Loot, chest, remains, crucible and breakable messages of a dungeon run.
#pragma once

#include "model/record.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <string>
#include <vector>

namespace morva::server_messages {

// An item now lies on the dungeon floor at (x, y).
struct LootDropped {
    Item item;
    u16 x = 0;
    u16 y = 0;
    MORVA_FIELDS(LootDropped, item, x, y)
};

// The floor item with this id is gone.
struct LootRemoved {
    u64 item_id = 0;
    MORVA_FIELDS(LootRemoved, item_id)
};

// The bag has no room for the item this player tried to take.
struct BagFull {
    MORVA_UNIT(BagFull)
};

// Reply to PickupItem: the item picked up, now in the bag.
struct ItemPickedUp {
    Item item;
    MORVA_FIELDS(ItemPickedUp, item)
};

// A chest has appeared at (chest_x, chest_y), of type chest_type.
struct ChestSpawned {
    u16 chest_x = 0;
    u16 chest_y = 0;
    u8 chest_type = 0;
    MORVA_FIELDS(ChestSpawned, chest_x, chest_y, chest_type)
};

// The chest at this position has been opened.
struct ChestOpened {
    u16 chest_x = 0;
    u16 chest_y = 0;
    MORVA_FIELDS(ChestOpened, chest_x, chest_y)
};

// The contents of the chest this player opened, and whether the bag is full.
struct ChestLoot {
    u16 chest_x = 0;
    u16 chest_y = 0;
    std::vector<Item> items;
    bool bag_full = false;
    MORVA_FIELDS(ChestLoot, chest_x, chest_y, items, bag_full)
};

// A fallen player's remains lie at (x, y): that player's id, name and sprite.
struct CorpseSpawned {
    u16 x = 0;
    u16 y = 0;
    u32 player_id = 0;
    std::string name;
    u32 sprite = 0;
    MORVA_FIELDS(CorpseSpawned, x, y, player_id, name, sprite)
};

// Reply to OpenCorpse: the items in the remains at (x, y) of the named player.
struct CorpseLoot {
    u16 x = 0;
    u16 y = 0;
    std::string name;
    std::vector<Item> items;
    MORVA_FIELDS(CorpseLoot, x, y, name, items)
};

// The chest at this position has nothing left.
struct ChestEmpty {
    u16 chest_x = 0;
    u16 chest_y = 0;
    MORVA_FIELDS(ChestEmpty, chest_x, chest_y)
};

// Reply to OpenDungeonCrucible: the crucible's state.
struct DungeonCrucibleOpened {
    DungeonCrucibleState state;
    MORVA_FIELDS(DungeonCrucibleOpened, state)
};

// The crucible this player tried to open is in use.
struct DungeonCrucibleInUse {
    MORVA_UNIT(DungeonCrucibleInUse)
};

// A new state of the open crucible.
struct DungeonCrucibleUpdate {
    DungeonCrucibleState state;
    MORVA_FIELDS(DungeonCrucibleUpdate, state)
};

// Reply to DungeonCrucibleWithdraw: the items taken out of the crucible.
struct DungeonCrucibleWithdrawResult {
    std::vector<Item> items;
    MORVA_FIELDS(DungeonCrucibleWithdrawResult, items)
};

// The crucible at this position is idle.
struct DungeonCrucibleIdle {
    u16 crucible_x = 0;
    u16 crucible_y = 0;
    MORVA_FIELDS(DungeonCrucibleIdle, crucible_x, crucible_y)
};

// The crucible at this position is working.
struct DungeonCrucibleActive {
    u16 crucible_x = 0;
    u16 crucible_y = 0;
    MORVA_FIELDS(DungeonCrucibleActive, crucible_x, crucible_y)
};

// An item given to this player from another player's loot; from_name names that player.
struct LootShareGrant {
    std::string from_name;
    Item item;
    MORVA_FIELDS(LootShareGrant, from_name, item)
};

// The breakable object at (x, y) has been destroyed.
struct BreakableDestroyed {
    u16 x = 0;
    u16 y = 0;
    MORVA_FIELDS(BreakableDestroyed, x, y)
};

// A DropItem of this item was refused.
struct DropFailed {
    u64 item_id = 0;
    MORVA_FIELDS(DropFailed, item_id)
};

} // namespace morva::server_messages
