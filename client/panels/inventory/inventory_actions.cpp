// The town's awaited and the run's fire-and-forget consequences of the inventory screen's actions.
#include "client/panels/inventory/inventory_actions.h"

#include "client/panels/inventory/bag_ops.h"
#include "client/render/ascii_case.h"

#include <algorithm>

namespace morva {
namespace {

using Step = TownInventoryStep;
namespace sm = server_messages;

// A kind counts as gear when its value is at or below Backpack's, the kinds the stack table lists
// from Helmet to Backpack, which never stack. The run's Equip is refused for any other kind.
bool is_gear_kind(ItemKind kind) { return static_cast<u8>(kind) <= static_cast<u8>(ItemKind::Backpack); }

// Keeps the town's record of the capacity equal to the screen's after the worn items change. For
// example, a LEGENDARY BACKPACK and a plain SASH give 10 + 20 + 5 = 35 cells.
void recompute_capacity(InventoryState& screen, TownInventorySide& town)
{
    screen.capacity = bag_capacity_for(screen.equipped);
    town.bag_capacity = screen.capacity;
}

// A step that sends the message and waits for the matching reply, with no notice to show.
Step await_step(ClientMessage message, TownInventoryAwait await)
{
    return {Step::SendAndAwait{std::move(message), await}, std::nullopt};
}

// Ends the action and carries the server's reason, upper-cased, for the town to show as a notice.
Step notice_step(const std::string& reason) { return {Step::Done{}, upper_ascii(reason)}; }

// The bag index under the grid cursor, clamped to the last item.
std::optional<std::size_t> cursor_item_index(const InventoryState& screen)
{
    if (screen.bag.empty())
        return std::nullopt;
    return std::min<std::size_t>(selected_bag_index(screen), screen.bag.size() - 1);
}

// Replaces the screen's bag with the one the server sent after a quick-slot change, and copies the
// town's quick slots into the screen. The cursor's item id is read before the bag is swapped,
// because afterwards its index may point at a different entry.
void replace_bag_after_quick_slot(InventoryState& screen, const TownInventorySide& town, std::vector<Item> bag,
                                  bool follow_cursor)
{
    const auto old_index = cursor_item_index(screen);
    const std::optional<u64> old_id = old_index ? std::optional<u64>(screen.bag[*old_index].id) : std::nullopt;
    screen.bag = std::move(bag);
    for (std::size_t i = 0; i < QUICK_SLOT_COUNT; ++i)
        screen.quick[i] = town.quick_slots[i];
    // After a clear (follow_cursor false) the cursor keeps its grid position unchanged.
    if (!follow_cursor)
        return;
    // Without `at`, this is the first entry with the id in the new bag. When that id is gone, the
    // cursor is clamped instead.
    const auto found = old_id ? find_bag_entry(screen.bag, *old_id) : std::nullopt;
    if (found)
        bag_set_cursor(screen, static_cast<u32>(*found));
    else
        bag_clamp_cursor(screen);
}

// UnequipResult says the item left its equipment slot for the bag. The screen
// moves it only when a slot holds an item of that id: a result for an item the
// screen does not show as worn changes nothing it shows, and adds nothing to
// its bag. Moved, it joins the bag unless the bag already lists it or holds
// BAG_ENTRIES_MAX entries.
Step::LeftOut apply_unequip_result(InventoryState& screen, const Item& item)
{
    const auto worn = std::find_if(screen.equipped.begin(), screen.equipped.end(),
                                   [&](const std::optional<Item>& slot) { return slot && slot->id == item.id; });
    if (worn == screen.equipped.end())
        return Step::LeftOut::UnknownUnequip;
    // The slot is emptied even when the bag then refuses the item as full. The item shows nowhere
    // until the server's next bag lists it.
    worn->reset();
    return bag_add_item(screen, item) == BagAdd::Full ? Step::LeftOut::BagFull : Step::LeftOut::Nothing;
}

} // namespace

u32 bag_bonus_of(const Item& item)
{
    const bool legendary = item.rarity == Rarity::Legendary;
    if (item.slot == ItemKind::Sash || item.slot == ItemKind::Pouch)
        return legendary ? 10 : 5;
    if (item.slot == ItemKind::Backpack)
        return legendary ? 20 : 10;
    return 0;
}

// Every filled slot counts, whatever its kind, because bag_bonus_of gives 0 to anything but a
// SASH, POUCH or BACKPACK.
u32 bag_slot_bonus(std::span<const std::optional<Item>> equipped)
{
    u32 bonus = 0;
    for (const auto& item : equipped)
        if (item)
            bonus += bag_bonus_of(*item);
    return bonus;
}

u8 bag_capacity_for(std::span<const std::optional<Item>> equipped)
{
    // The sum is clamped before it is narrowed to u8, so a large bonus stops at 255 instead of
    // wrapping. For example, 10 + 250 = 260 gives 255.
    return static_cast<u8>(std::min<u32>(10 + bag_slot_bonus(equipped), 255));
}

std::optional<u8> quick_slot_for_kind(ItemKind kind)
{
    switch (kind) {
    case ItemKind::StaminaPotion:
        return u8{0};
    case ItemKind::HealthPotion:
        return u8{1};
    case ItemKind::Food:
        return u8{2};
    // No other kind has a quick slot. Both modes then drop the SetQuickSlot action without sending
    // anything.
    default:
        return std::nullopt;
    }
}

// Nothing on the screen changes before an Equip, Unequip or quick-slot reply. Only a drop with the
// warning switched off edits the bag at once.
TownInventoryStep town_inventory_step(InventoryState& screen, const TownInventorySide& town,
                                      const InventoryAction& action)
{
    const auto& value = action.value;
    if (std::holds_alternative<InventoryAction::Close>(value))
        return {Step::CloseScreen{}, std::nullopt};
    if (const auto* equip = std::get_if<InventoryAction::Equip>(&value))
        return await_step(ClientMessage::EquipItem{equip->item_id}, TownInventoryAwait::EquipReply);
    if (const auto* unequip = std::get_if<InventoryAction::Unequip>(&value))
        return await_step(ClientMessage::UnequipItem{unequip->item_id}, TownInventoryAwait::UnequipReply);
    if (const auto* set = std::get_if<InventoryAction::SetQuickSlot>(&value)) {
        // The action's bag_index picks among entries that share the id, so the kind is read from
        // the entry the player chose. A missing entry or a kind with no quick slot returns the
        // default step, which is Done with no notice.
        const auto index = find_bag_entry(screen.bag, set->item_id, set->bag_index);
        const auto slot = index ? quick_slot_for_kind(screen.bag[*index].slot) : std::nullopt;
        if (!slot)
            return {};
        return await_step(ClientMessage::SetQuickSlot{*slot, set->item_id}, TownInventoryAwait::QuickSlotsAfterSet);
    }
    if (const auto* clear = std::get_if<InventoryAction::ClearQuickSlot>(&value))
        return await_step(ClientMessage::ClearQuickSlot{clear->slot}, TownInventoryAwait::QuickSlotsAfterClear);
    if (const auto* drop = std::get_if<InventoryAction::Drop>(&value)) {
        // With the warning on, the item stays in the bag until confirm_town_drop removes it.
        if (!town.skip_hub_drop_warning)
            return {Step::OpenDropWarning{DropWarning{drop->item, drop->bag_index, false}}, std::nullopt};
        bag_remove_item(screen, drop->item.id, drop->bag_index);
        return {Step::Send{ClientMessage::DeleteBagItem{drop->item.id}}, std::nullopt};
    }
    return {};
}

bool town_inventory_reply_matches(TownInventoryAwait await, const ServerMessage& message)
{
    switch (await) {
    case TownInventoryAwait::EquipReply:
        // A rejection also ends the wait, so each await accepts both its result and its refusal.
        return message.is<sm::EquipResult>() || message.is<sm::EquipRejected>();
    case TownInventoryAwait::UnequipReply:
        return message.is<sm::UnequipResult>() || message.is<sm::UnequipRejected>();
    case TownInventoryAwait::QuickSlotsAfterSet:
    case TownInventoryAwait::QuickSlotsAfterClear:
        return message.is<sm::QuickSlotsContents>();
    case TownInventoryAwait::BagAfterSet:
    case TownInventoryAwait::BagAfterClear:
        return message.is<sm::BagContents>();
    }
    // Reached only for a value outside the enum's named cases.
    return false;
}

TownInventoryStep apply_town_inventory_reply(std::optional<InventoryState>& screen, TownInventorySide& town,
                                             TownInventoryAwait await, const ServerMessage* reply)
{
    // A time-out (null) or a message of the wrong type changes nothing and ends the action.
    if (reply == nullptr || !town_inventory_reply_matches(await, *reply))
        return {};
    switch (await) {
    case TownInventoryAwait::EquipReply:
        if (const auto* result = reply->get_if<sm::EquipResult>()) {
            Step step;
            // A screen closed while the reply was awaited leaves both the screen and
            // town.bag_capacity as they were.
            if (screen) {
                if (!apply_equip_result(*screen, result->equipped, result->displaced))
                    step.left_out = Step::LeftOut::BagFull;
                recompute_capacity(*screen, town);
            }
            return step;
        }
        // town_inventory_reply_matches accepted the message, so when it is not an EquipResult it
        // is an EquipRejected, and get_if finds it.
        return notice_step(reply->get_if<sm::EquipRejected>()->reason);
    case TownInventoryAwait::UnequipReply:
        if (const auto* result = reply->get_if<sm::UnequipResult>()) {
            Step step;
            if (screen)
                step.left_out = apply_unequip_result(*screen, result->item);
            if (screen)
                recompute_capacity(*screen, town);
            return step;
        }
        return notice_step(reply->get_if<sm::UnequipRejected>()->reason);
    case TownInventoryAwait::QuickSlotsAfterSet:
    case TownInventoryAwait::QuickSlotsAfterClear:
        // The server's quick slots are stored first. The bag is then requested, because setting or
        // clearing a slot can change the bag's contents. The Set or Clear kind carries over into
        // the bag await.
        town.quick_slots = reply->get_if<sm::QuickSlotsContents>()->items;
        return await_step(ClientMessage::RequestBag{}, await == TownInventoryAwait::QuickSlotsAfterSet
                                                           ? TownInventoryAwait::BagAfterSet
                                                           : TownInventoryAwait::BagAfterClear);
    case TownInventoryAwait::BagAfterSet:
    case TownInventoryAwait::BagAfterClear:
        // The town keeps no bag list of its own, so with the screen closed the BagContents is
        // simply discarded.
        if (screen)
            replace_bag_after_quick_slot(*screen, town, reply->get_if<sm::BagContents>()->items,
                                         await == TownInventoryAwait::BagAfterSet);
        return {};
    }
    return {};
}

InventoryState open_town_inventory(const server_messages::BagContents* bag,
                                   const server_messages::EquippedContents* equipped,
                                   const CharacterSummary& character, TownInventorySide& town)
{
    // A missing EquippedContents reply gives a capacity of 0, and a missing BagContents reply
    // gives an empty bag.
    town.bag_capacity = equipped ? equipped->bag_capacity : 0;
    InventoryState screen = open_inventory(bag ? bag->items : std::vector<Item>{},
                                           equipped ? std::span<const Item>(equipped->items) : std::span<const Item>{},
                                           town.bag_capacity, character);
    for (std::size_t i = 0; i < QUICK_SLOT_COUNT; ++i)
        screen.quick[i] = town.quick_slots[i];
    return screen;
}

DropWarningAnswer drop_warning_input(DropWarning& warning, std::span<const RawInput> presses)
{
    // Only presses count, in order. The first A or B in the batch decides, and X presses before it
    // toggle the checkbox. Two X presses in one batch cancel out, and presses after the answer are
    // not read.
    for (const RawInput& event : presses) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        if (event.button == Button::A)
            return DropWarningAnswer::Confirmed;
        if (event.button == Button::B)
            return DropWarningAnswer::Cancelled;
        if (event.button == Button::X)
            warning.never_show = !warning.never_show;
    }
    return DropWarningAnswer::Waiting;
}

TownInventoryStep confirm_town_drop(const DropWarning& warning, std::optional<InventoryState>& screen,
                                    TownInventorySide& town, ClientConfig& config, const ConfigSaver& save)
{
    // The bag index picks the entry the item was dropped from, among entries sharing its id.
    if (screen)
        bag_remove_item(*screen, warning.item.id, warning.bag_index);
    if (warning.never_show) {
        town.skip_hub_drop_warning = true;
        config.skip_hub_drop_warning = true;
        // An empty saver leaves the change in memory only, in both the town's record and the
        // configuration.
        if (save)
            save(config);
    }
    return {Step::Send{ClientMessage::DeleteBagItem{warning.item.id}}, std::nullopt};
}

// RunInventorySide is passed by value, but its bag is a reference, so each erase here edits the
// run's own list. Nothing waits for a reply, so the run's list changes before the server answers.
RunInventoryStep run_inventory_step(InventoryState& screen, RunInventorySide run, const InventoryAction& action)
{
    using Dialog = RunInventoryStep::Dialog;
    const auto& value = action.value;
    if (std::holds_alternative<InventoryAction::Close>(value))
        return {std::nullopt, Dialog::CloseScreen};
    if (const auto* equip = std::get_if<InventoryAction::Equip>(&value)) {
        // The index recorded by the previous equip serves as the hint among entries sharing the
        // id. It is read before being overwritten below.
        const auto index = find_bag_entry(run.bag, equip->item_id, screen.pending_equip_index);
        if (!index || !is_gear_kind(run.bag[*index].slot))
            return {};
        run.bag.erase(run.bag.begin() + static_cast<std::ptrdiff_t>(*index));
        // The id and the cursor's bag index are recorded together, so that a later equip result
        // can be tied to this entry.
        screen.pending_equip_id = equip->item_id;
        screen.pending_equip_index = selected_bag_index(screen);
        return {ClientMessage::EquipItem{equip->item_id}, Dialog::None};
    }
    if (const auto* set = std::get_if<InventoryAction::SetQuickSlot>(&value)) {
        // Unlike the town step, no bag index is used here, so the kind comes from the first entry
        // with the id.
        const auto index = find_bag_entry(run.bag, set->item_id);
        const auto slot = index ? quick_slot_for_kind(run.bag[*index].slot) : std::nullopt;
        if (!slot)
            return {};
        return {ClientMessage::SetQuickSlot{*slot, set->item_id}, Dialog::None};
    }
    if (const auto* clear = std::get_if<InventoryAction::ClearQuickSlot>(&value))
        return {ClientMessage::ClearQuickSlot{clear->slot}, Dialog::None};
    if (const auto* drop = std::get_if<InventoryAction::Drop>(&value)) {
        const Item& item = drop->item;
        // The item is put back into the screen's bag unless an entry with its id is still there,
        // and nothing is sent until the dialog is answered.
        if (item.soul_bound) {
            bag_add_item(screen, item);
            return {std::nullopt, Dialog::SoulBoundConfirm};
        }
        // Only a stack of two or more of a kind whose limit exceeds 1 asks for a quantity. For
        // example, 3 HEALTH POTIONs open DropQuantity, while a single one is dropped at once.
        if (item.amount >= 2 && stack_limit_of(item.slot).limit > 1) {
            bag_add_item(screen, item);
            return {std::nullopt, Dialog::DropQuantity};
        }
        bag_remove_item(screen, item.id, drop->bag_index);
        // The run's list loses the first entry with the id, and the whole amount is dropped at the
        // player's tile.
        if (const auto index = find_bag_entry(run.bag, item.id))
            run.bag.erase(run.bag.begin() + static_cast<std::ptrdiff_t>(*index));
        return {ClientMessage::DropItem{item.id, item.amount, run.tile_x, run.tile_y}, Dialog::None};
    }
    return {};
}

} // namespace morva
