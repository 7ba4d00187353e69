// Applying the run's item and appearance messages.
#include "client/dungeon/messages/item_messages.h"

#include "client/dungeon/messages/groups.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/inventory_actions.h"
#include "client/render/ascii_case.h"
#include "client/render/puny/sheet.h"

#include <algorithm>
#include <iterator>

namespace morva {

// The local player's own id is accepted even when the roster does not list it. Another id is
// accepted if either roster_names or team_colours holds it, so being known to just one of the two
// is enough.
bool is_run_player(const DungeonRun& run, u32 player_id)
{
    return player_id == run.link.player_id || run.world.roster_names.contains(player_id) ||
           run.world.team_colours.contains(player_id);
}

void apply_player_appearance(DungeonRun& run, const server_messages::PlayerAppearance& message)
{
    if (!is_run_player(run, message.player_id)) {
        run.world.ignored_appearances.note("[client] appearance for player " + std::to_string(message.player_id) +
                                               " who is not in this run — ignored",
                                           run_now(run));
        return;
    }
    // The local player's sheet is rebuilt and replaced at once. Other players only have their
    // recipe and gear kept in other_looks.
    if (message.player_id == run.link.player_id) {
        run.local_sheet = build_puny_sprite(run.world.puny, message.recipe, message.gear);
        return;
    }
    // Only the look is kept here, a few bytes: its sheet is built when a frame
    // draws the player, within the frame's builds and the cache's bytes. The
    // roster holds no more players than the looks kept, so none is refused
    // unless a roster grew past its cap.
    if (!run.world.other_looks.store(message.player_id, PlayerLook{message.recipe, message.gear}))
        run.world.ignored_appearances.note("[client] appearance for player " + std::to_string(message.player_id) +
                                               " beyond the " + std::to_string(RUN_LOOKS_KEPT) +
                                               " players' looks the run keeps — ignored",
                                           run_now(run));
}

void apply_loot_dropped(DungeonRun& run, const server_messages::LootDropped& message)
{
    // Only LootRemoved takes floor items away, so a server that never sends it
    // must not grow the list without bound.
    if (run.world.ground_loot.size() >= MAX_GROUND_LOOT)
        run.world.ground_loot.erase(run.world.ground_loot.begin());
    // Erasing the front keeps the list oldest first. Once it holds 1024 entries, each new drop
    // removes the earliest one and the size stays at 1024.
    run.world.ground_loot.push_back(GroundLoot{message.item, message.x, message.y});
}

void apply_quick_slots(DungeonRun& run, const server_messages::QuickSlotsContents& message)
{
    // The loop runs over the run's slots and reads message.items at the same index. A filled slot
    // keeps only the item's id; an empty one becomes nullopt.
    for (std::size_t i = 0; i < run.quick_slot_ids.size(); ++i)
        run.quick_slot_ids[i] = message.items[i] ? std::optional<u64>(message.items[i]->id) : std::nullopt;
}

void apply_equipped_contents(DungeonRun& run, const server_messages::EquippedContents& message)
{
    // A fresh copy: assigned into the old list, every buffer would stay at
    // the largest any worn item ever needed.
    run.equipped = std::vector<Item>(message.items);
    // The capacity is taken exactly as the server sends it, whereas EquipResult recomputes it with
    // sum_stack_weight.
    run.bag_capacity = message.bag_capacity;
}

void remove_items_by_id(std::vector<Item>& items, u64 id)
{
    std::erase_if(items, [id](const Item& item) { return item.id == id; });
}

bool add_to_run_bag(DungeonRun& run, const Item& item, std::string_view from)
{
    // At the cap the item is not stored; the caller sees false, and the noted line names the
    // message in `from`.
    if (run.bag.size() >= MAX_RUN_BAG_ENTRIES) {
        note_left_out(run, "[client] a server message " + std::string(from) + " left item " +
                               std::to_string(item.id) + " out: the run's bag keeps " +
                               std::to_string(MAX_RUN_BAG_ENTRIES) + " entries");
        return false;
    }
    run.bag.push_back(item);
    return true;
}

void keep_run_bag_within_bound(DungeonRun& run, std::string_view from)
{
    // A bag at or under the cap is left untouched and logs nothing.
    if (run.bag.size() <= MAX_RUN_BAG_ENTRIES)
        return;
    note_left_out(run, "[client] a server message " + std::string(from) + " left " +
                           std::to_string(run.bag.size() - MAX_RUN_BAG_ENTRIES) +
                           " bag entries out: the run's bag keeps " + std::to_string(MAX_RUN_BAG_ENTRIES));
    // The first MAX_RUN_BAG_ENTRIES entries are kept, so the entries appended last are the ones
    // dropped. With two entries past the cap, the line reports 2 and those two go.
    run.bag.erase(run.bag.begin() + static_cast<std::ptrdiff_t>(MAX_RUN_BAG_ENTRIES), run.bag.end());
    // The buffer the insertion grew goes back with the entries.
    run.bag.shrink_to_fit();
}

void apply_item_picked_up(DungeonRun& run, const server_messages::ItemPickedUp& message)
{
    const Item& item = message.item;
    // A zero amount of a kind whose stacks merge means the stack emptied, so every entry with the
    // id leaves. A zero-amount item of any other kind falls through and is stored as sent.
    if (item.amount == 0 && stack_limit_of(item.slot).merged) {
        remove_items_by_id(run.bag, item.id);
        return;
    }
    // A known id is overwritten whole with the server's item, so the server's amount replaces the
    // held amount rather than adding to it.
    auto found = std::find_if(run.bag.begin(), run.bag.end(), [&](const Item& entry) { return entry.id == item.id; });
    if (found != run.bag.end())
        *found = Item(item); // a fresh copy, as for the worn items
    else
        add_to_run_bag(run, item, "ItemPickedUp");
}

u8 sum_stack_weight(std::span<const Item> equipped)
{
    // The base is 10 cells plus each worn item's bag bonus. The sum is kept in u64 so it cannot
    // wrap before the clamp: bonuses of 8 and 12 give 30, and a total of 300 gives 255.
    u64 cells = 10;
    for (const Item& item : equipped)
        cells += bag_bonus_of(item);
    return static_cast<u8>(std::min<u64>(cells, 255));
}

QuickSlotIdSet collect_quick_slot_ids(const DungeonRun& run)
{
    // The assert ties the array's length to QUICK_SLOT_COUNT, so count can never index past
    // set.ids.
    static_assert(std::tuple_size_v<decltype(run.quick_slot_ids)> == QUICK_SLOT_COUNT);
    QuickSlotIdSet set;
    // Empty slots are skipped, so view() covers only the bound ids, in slot order.
    for (const auto& id : run.quick_slot_ids)
        if (id)
            set.ids[set.count++] = *id;
    return set;
}

std::string loot_share_notice(u32 gained, ItemKind kind, std::string_view from_name)
{
    // Any kind other than the three named ones is labelled CURRENCY. For example, gained 5,
    // CruxIngot and name "bo" give "+5 INGOTS (FROM BO)".
    const char* label = "CURRENCY";
    if (kind == ItemKind::CruxIngot)
        label = "INGOTS";
    else if (kind == ItemKind::CruxFragment)
        label = "FRAGS";
    else if (kind == ItemKind::Aether)
        label = "AETHER";
    return "+" + std::to_string(gained) + " " + label + " (FROM " + upper_ascii(from_name) + ")";
}

void remember_drop(DungeonRun& run, Item item, u32 amount)
{
    // At 16 pending drops the oldest is forgotten. A DropFailed for it then falls back to
    // restoring the latest drop.
    if (run.pending_drops.size() >= MAX_PENDING_DROPS)
        run.pending_drops.erase(run.pending_drops.begin());
    // The stored amount is the amount sent, not the stack's amount in the bag.
    item.amount = amount;
    run.pending_drops.push_back(std::move(item));
}

namespace {

// The sum is done in 64 bits and then clamped. For example, 4000000000 + 500000000 gives
// 4294967295 instead of wrapping.
u32 add_amount(u32 a, u32 b) { return static_cast<u32>(std::min<u64>(u64{a} + b, UINT32_MAX)); }

Item* find_by_id(std::vector<Item>& items, u64 id)
{
    const auto found = std::find_if(items.begin(), items.end(), [id](const Item& item) { return item.id == id; });
    // The pointer is into the vector, so it stays valid only until the vector is next resized or
    // erased from.
    return found == items.end() ? nullptr : &*found;
}

bool is_weapon(ItemKind kind) { return kind == ItemKind::Sword || kind == ItemKind::Bow || kind == ItemKind::Staff; }

const char* pickup_cue(const Item& item)
{
    // The kind is checked before rarity, so a rare tome still plays the tome cue. Only items of
    // other kinds choose a cue by rarity.
    switch (item.slot) {
    case ItemKind::Tome: return "I13";
    case ItemKind::CruxIngot:
    case ItemKind::CruxFragment: return "I6";
    case ItemKind::Aether:
    case ItemKind::AetherCore: return "I7";
    default: break;
    }
    switch (item.rarity) {
    case Rarity::Rare: return "I8";
    case Rarity::Epic: return "I9";
    case Rarity::Legendary: return "I10";
    // Any rarity other than Rare, Epic or Legendary shares this cue.
    default: return "I5";
    }
}

void apply_loot_removed(DungeonRun& run, u64 item_id)
{
    // Every floor entry with the id is removed; an unknown id changes nothing.
    std::erase_if(run.world.ground_loot, [item_id](const GroundLoot& loot) { return loot.item.id == item_id; });
}

void announce_item_picked_up(DungeonRun& run, const server_messages::ItemPickedUp& message)
{
    const Item& item = message.item;
    // An emptied stack (amount 0) plays no cue, but it is still logged and applied.
    if (item.amount != 0)
        play_run_cue(run.sounds, pickup_cue(item));
    log_line("[client] picked up: " + escape_text(item.name) + " x" + std::to_string(item.amount));
    apply_item_picked_up(run, message);
}

void apply_equip_result_message(DungeonRun& run, const server_messages::EquipResult& message)
{
    const Item& item = message.equipped;
    const std::optional<Item>& displaced = message.displaced;
    play_run_cue(run.sounds, is_weapon(item.slot) ? "B4" : "B5");
    log_line("[client] EquipResult: '" + escape_text(item.name) + "' slot=" + std::string(enum_name(item.slot)));
    // The displaced item joins the bag only when its id is not already there, so a repeated
    // EquipResult does not add it twice. A full bag may refuse it.
    if (displaced && !find_by_id(run.bag, displaced->id))
        add_to_run_bag(run, *displaced, "EquipResult");
    // Any worn item in the same slot is removed before the new one is added, keeping one worn item
    // per slot.
    std::erase_if(run.equipped, [&](const Item& worn) { return worn.slot == item.slot; });
    run.equipped.push_back(item);
    // Capacity is recomputed after the swap, so taking off a container shrinks it.
    run.bag_capacity = sum_stack_weight(run.equipped);
    if (!run.panels.inventory)
        return;
    // The screen shows what the bag kept: a displaced item a full bag refused
    // does not join the screen's copy either.
    const std::optional<Item>& kept = displaced && find_by_id(run.bag, displaced->id) ? displaced : std::nullopt;
    // The screen gets the same swap. Its capacity and its copy of the kept item follow, so the
    // screen's bag mirrors the run's bag.
    apply_equip_result(*run.panels.inventory, item, kept);
    run.panels.inventory->capacity = run.bag_capacity;
    if (kept)
        bag_add_item(*run.panels.inventory, *kept);
}

void apply_equip_rejected(DungeonRun& run, const server_messages::EquipRejected& message)
{
    play_run_cue(run.sounds, "A4");
    log_line("[client] EquipRejected: " + escape_text(message.reason));
    // The item left the bag when the request went out.
    if (!find_by_id(run.bag, message.item.id))
        add_to_run_bag(run, message.item, "EquipRejected");
    if (!run.panels.inventory)
        return;
    InventoryState& screen = *run.panels.inventory;
    // The pending marks are cleared only when they name this item; a pending equip of another item
    // stays.
    if (screen.pending_equip_id == message.item.id) {
        screen.pending_equip_id.reset();
        screen.pending_equip_index.reset();
    }
    // The screen's bag is rebuilt from the run's bag, worn items and bound quick-slot ids rather
    // than patched.
    bag_sync_items(screen, run.bag, run.equipped, collect_quick_slot_ids(run).view());
}

void apply_quick_slots_message(DungeonRun& run, const server_messages::QuickSlotsContents& message)
{
    apply_quick_slots(run, message);
    if (!run.panels.inventory)
        return;
    // Only as many slots as both the screen and the message hold are copied.
    for (std::size_t i = 0; i < run.panels.inventory->quick.size() && i < message.items.size(); ++i)
        run.panels.inventory->quick[i] = message.items[i];
}

// Puts a refused drop back. Several drops can be unanswered at once, so the
// refusal takes back the latest one of its item; a refusal naming no pending
// item takes back the latest drop, as a lone pending drop always was.
void apply_drop_failed(DungeonRun& run, u64 item_id)
{
    log_line("[client] DropFailed for item_id=" + std::to_string(item_id) + " — restoring to bag");
    // With nothing pending, the refusal is only logged.
    if (run.pending_drops.empty())
        return;
    // The search runs from the newest drop backwards, so the latest drop of the item is the one
    // taken back.
    auto pending = std::find_if(run.pending_drops.rbegin(), run.pending_drops.rend(),
                                [item_id](const Item& item) { return item.id == item_id; });
    if (pending == run.pending_drops.rend())
        pending = run.pending_drops.rbegin();
    const Item item = std::move(*pending);
    // std::next(pending).base() gives the forward iterator to the same element. The item was moved
    // out before the erase.
    run.pending_drops.erase(std::next(pending).base());
    // An existing stack gets the amount back, with the sum capped. Otherwise a new entry is added;
    // if the full bag refuses it, the screen is left as it was.
    if (Item* entry = find_by_id(run.bag, item.id))
        entry->amount = add_amount(entry->amount, item.amount);
    else if (!add_to_run_bag(run, item, "DropFailed"))
        return;
    if (!run.panels.inventory)
        return;
    // The screen's bag is updated the same way, so its stack matches the run's.
    if (Item* entry = find_by_id(run.panels.inventory->bag, item.id))
        entry->amount = add_amount(entry->amount, item.amount);
    else
        bag_add_item(*run.panels.inventory, item);
}

void apply_loot_share_grant(DungeonRun& run, const server_messages::LootShareGrant& message)
{
    const Item& item = message.item;
    u32 gained = item.amount;
    if (Item* entry = find_by_id(run.bag, item.id)) {
        // The gain is the rise over the held stack: holding 3 and granted 10 shows +7, and a
        // smaller grant shows +0. An item not yet held shows its full amount.
        gained = item.amount > entry->amount ? item.amount - entry->amount : 0;
        *entry = Item(item); // a fresh copy, as for the worn items
    } else {
        add_to_run_bag(run, item, "LootShareGrant");
    }
    // The notice replaces any earlier text and restarts its timer, even when the bag refused the
    // item.
    run.hud.notice.text = loot_share_notice(gained, item.slot, message.from_name);
    run.hud.notice.timer = LOOT_SHARE_NOTICE_SECONDS;
}

} // namespace

void apply_bag_message(DungeonRun& run, const ServerMessage& message)
{
    using M = ServerMessage;
    // Each type is tested in turn, and a message of any other type does nothing here. BagFull only
    // sets the HUD timer and plays its cue.
    if (const auto* loot = message.get_if<M::LootDropped>()) {
        log_line("[client] loot dropped: " + escape_text(loot->item.name) + " at (" + std::to_string(loot->x) + "," +
                 std::to_string(loot->y) + ")");
        apply_loot_dropped(run, *loot);
    } else if (const auto* removed = message.get_if<M::LootRemoved>()) {
        apply_loot_removed(run, removed->item_id);
    } else if (message.is<M::BagFull>()) {
        run.hud.bag_full_timer = BAG_FULL_SECONDS;
        play_run_cue(run.sounds, "I11");
    } else if (const auto* picked = message.get_if<M::ItemPickedUp>()) {
        announce_item_picked_up(run, *picked);
    } else if (const auto* result = message.get_if<M::EquipResult>()) {
        apply_equip_result_message(run, *result);
    } else if (const auto* rejected = message.get_if<M::EquipRejected>()) {
        apply_equip_rejected(run, *rejected);
    } else if (const auto* equipped = message.get_if<M::EquippedContents>()) {
        apply_equipped_contents(run, *equipped);
    } else if (const auto* slots = message.get_if<M::QuickSlotsContents>()) {
        apply_quick_slots_message(run, *slots);
    } else if (const auto* failed = message.get_if<M::DropFailed>()) {
        apply_drop_failed(run, failed->item_id);
    } else if (const auto* grant = message.get_if<M::LootShareGrant>()) {
        apply_loot_share_grant(run, *grant);
    }
}

} // namespace morva
