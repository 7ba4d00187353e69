// Applying the run's item and appearance messages.
#include "client/dungeon/run_item_messages.h"

#include "client/dungeon/run_message_groups.h"
#include "client/core/log.h"
#include "client/panels/bag_ops.h"
#include "client/render/puny_sheet.h"

#include <algorithm>

namespace morva {

// A player counts as part of the run if the id is the local one, has a roster name or has a team
// colour; any one of the three is enough.
bool is_run_player(const DungeonRun& run, u32 player_id)
{
    return player_id == run.player_id || run.roster_names.contains(player_id) ||
           run.team_colours.contains(player_id);
}

void apply_player_appearance(DungeonRun& run, const server_messages::PlayerAppearance& message)
{
    // This check comes before the sheet is built, so an unknown id costs no sheet build and adds
    // no key to remote_sheets or remote_weapons.
    if (!is_run_player(run, message.player_id)) {
        log_line("[client] appearance for player " + std::to_string(message.player_id) +
                 " who is not in this run — ignored");
        return;
    }
    // The sheet is built once from the run's puny library, the recipe and the gear, and then goes
    // to the local or the remote slot.
    Sprite sheet = build_puny_sprite(run.puny, message.recipe, message.gear);
    // The local player's sheet only replaces local_sheet and records no weapon. Remote players are
    // keyed by id, so a repeated message replaces that player's older look and weapon.
    if (message.player_id == run.player_id) {
        run.local_sheet = std::move(sheet);
        return;
    }
    run.remote_sheets[message.player_id] = std::move(sheet);
    run.remote_weapons[message.player_id] = message.gear.weapon;
}

void apply_loot_dropped(DungeonRun& run, const server_messages::LootDropped& message)
{
    // Every drop is appended, even at a spot that already holds loot; nothing here merges entries
    // or checks for duplicates.
    run.ground_loot.push_back(GroundLoot{message.item, message.x, message.y});
}

void apply_quick_slots(DungeonRun& run, const server_messages::QuickSlotsContents& message)
{
    // Only the ids are kept, with nullopt for an empty slot. The message's items are read at the
    // same positions, so they must cover all of the run's quick slots.
    for (std::size_t i = 0; i < run.quick_slot_ids.size(); ++i)
        run.quick_slot_ids[i] = message.items[i] ? std::optional<u64>(message.items[i]->id) : std::nullopt;
}

void apply_equipped_contents(DungeonRun& run, const server_messages::EquippedContents& message)
{
    // Both the worn list and the capacity are replaced whole, with no per-item merge.
    run.equipped = message.items;
    run.bag_capacity = message.bag_capacity;
}

void remove_items_by_id(std::vector<Item>& items, u64 id)
{
    // Every entry with the id is erased in one pass, so duplicates go together; an id that is
    // absent leaves the vector unchanged.
    std::erase_if(items, [id](const Item& item) { return item.id == id; });
}

void apply_item_picked_up(DungeonRun& run, const server_messages::ItemPickedUp& message)
{
    const Item& item = message.item;
    // For example, item 7 with amount 0, of a kind whose limit is merged, removes every id-7
    // entry. The same item with amount 3 replaces the first id-7 entry instead.
    if (item.amount == 0 && stack_limit_of(item.slot).merged) {
        remove_items_by_id(run.bag, item.id);
        return;
    }
    // Only the first entry with the id is overwritten. A zero amount on a kind that is not merged
    // is stored like any other update.
    auto found = std::find_if(run.bag.begin(), run.bag.end(), [&](const Item& entry) { return entry.id == item.id; });
    if (found != run.bag.end())
        *found = item;
    else
        run.bag.push_back(item);
}

void apply_bag_message(DungeonRun& run, const ServerMessage& message)
{
    // The messages the loading phase already understands are applied the same
    // way here; the rest of the group is still to come.
    if (const auto* loot = message.get_if<ServerMessage::LootDropped>())
        apply_loot_dropped(run, *loot);
    else if (const auto* slots = message.get_if<ServerMessage::QuickSlotsContents>())
        apply_quick_slots(run, *slots);
    else if (const auto* equipped = message.get_if<ServerMessage::EquippedContents>())
        apply_equipped_contents(run, *equipped);
    else if (const auto* picked = message.get_if<ServerMessage::ItemPickedUp>())
        apply_item_picked_up(run, *picked);
}

} // namespace morva
