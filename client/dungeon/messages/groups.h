// The run's server messages sorted into the groups that handle them: run
// control and party here in the dispatch, the rest each in its own handler.
#pragma once

#include "client/dungeon/run_state.h"
#include "model/server_message.h"

namespace morva {

enum class RunMessageGroup : u8 {
    Ignored,   // town, lobby and account messages a run drops
    Control,   // death, extraction, failure, logout, shutdown, readiness, downed, appearance, bounty, tutorial
    Bag,       // bag, equipment, quick slots, ground loot and drops
    Chest,     // chests, corpses, breakables and the dungeon crucible
    Combat,    // spell impacts, effects, zones, beams, bosses, traps, summons
    QuickChat, // another player's quick-chat bubble
};

RunMessageGroup run_message_group(const ServerMessage& message);

// Bag, equipment, quick slots, ground loot and drops.
void apply_bag_message(DungeonRun& run, const ServerMessage& message);
// Chests, corpses, breakables and the dungeon crucible.
void apply_chest_message(DungeonRun& run, const ServerMessage& message);
// Spell impacts, status effects, zones, beams, boss moves, traps and summons.
void apply_combat_message(DungeonRun& run, const ServerMessage& message);
// The quick-chat bubble over the speaking player, with its cue for other players.
void apply_quick_chat_message(DungeonRun& run, const ServerMessage& message);

} // namespace morva
