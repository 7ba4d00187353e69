// The run's panels: the presses the one on top takes, and what the open ones
// do every frame.
#include "client/dungeon/panels/panel_input.h"

#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/dungeon/panels/crucible_panel.h"
#include "client/dungeon/panels/drop_dialog.h"
#include "client/dungeon/input/interactions.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/link/sockets.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/inventory_actions.h"

#include <string>
#include <variant>

namespace morva {
namespace {

// Movement, attacks, the class ability and sprint all let go while a panel
// holds the character still.
void hold_still(DungeonRun& run)
{
    // Runs every frame the loot panel is open (keep_run_panels calls loot_panel_input with no
    // presses), so no held direction, attack, ability or sprint survives while the panel is up.
    run.input.dpad_held = {};
    run.input.actions.light.active = false;
    run.input.actions.heavy.active = false;
    run.input.actions.ability = {};
    run.input.sprint_held = false;
}

// Collects ids in list order: every item when marked_only is false, otherwise only marked ones. An
// item past the end of marked counts as unmarked. Example: items a, b, c with marked {false, true}
// give {b}.
std::vector<u64> chosen_ids(const LootPanel& panel, bool marked_only)
{
    std::vector<u64> ids;
    for (std::size_t i = 0; i < panel.items.size(); ++i)
        if (!marked_only || (i < panel.marked.size() && panel.marked[i]))
            ids.push_back(panel.items[i].id);
    return ids;
}

void take_from_panel(DungeonRun& run, std::vector<u64> ids)
{
    // The panel is moved out and the optional reset before sending, so the loot panel is already
    // closed when the message goes. Any caller's reference to it is dead afterwards. The corpse
    // name picks TakeCorpseItems over ConfirmChestLoot.
    const LootPanel panel = std::move(*run.panels.loot_panel);
    run.panels.loot_panel.reset();
    if (panel.corpse_name)
        send_run_message(run.link.game_stream, ClientMessage::TakeCorpseItems{panel.x, panel.y, std::move(ids)});
    else
        send_run_message(run.link.game_stream, ClientMessage::ConfirmChestLoot{panel.x, panel.y, std::move(ids)});
}

void close_loot_panel(DungeonRun& run)
{
    const LootPanel panel = std::move(*run.panels.loot_panel);
    run.panels.loot_panel.reset();
    // A chest is told that nothing was taken; remains need no answer.
    if (!panel.corpse_name)
        send_run_message(run.link.game_stream, ClientMessage::ConfirmChestLoot{panel.x, panel.y, {}});
}

void press_a_on_loot_panel(DungeonRun& run)
{
    // This reference dies once take_from_panel or close_loot_panel resets the panel, so every
    // branch ends right after calling them.
    LootPanel& panel = *run.panels.loot_panel;
    const u64 count = panel.items.size();
    const u64 row = panel.cursor;
    // The cursor row decides the action. With 3 items, rows 0 to 2 toggle a mark, 3 takes all, 4
    // takes the marked ones, and 5 or anything higher cancels.
    if (row < count) {
        if (row < panel.marked.size())
            panel.marked[row] = !panel.marked[row];
    } else if (row == count) {
        take_from_panel(run, chosen_ids(panel, false));
    } else if (row == count + 1) {
        std::vector<u64> marked = chosen_ids(panel, true);
        // LOOT SELECTED with nothing marked sends nothing and leaves the panel open.
        if (!marked.empty())
            take_from_panel(run, std::move(marked));
    } else {
        close_loot_panel(run);
    }
}

void drop_dialog_step(DungeonRun& run, std::span<const RawInput> input)
{
    // Only a drop the dialog has confirmed comes back. It is remembered, and if the inventory
    // screen is open the amount is also taken off that screen's list.
    const std::optional<DroppedItem> dropped = drop_dialog_input(run, input);
    if (!dropped)
        return;
    remember_drop(run, dropped->item, dropped->amount);
    if (run.panels.inventory)
        bag_take_amount(*run.panels.inventory, dropped->item.id, dropped->amount);
}

} // namespace

void loot_panel_input(DungeonRun& run, std::span<const RawInput> input)
{
    if (!run.panels.loot_panel)
        return;
    // Done before the presses and even with an empty span, which is how the per-frame call keeps
    // the character still.
    hold_still(run);
    for (const RawInput& event : input) {
        // A or B on an earlier press may have closed the panel. The rest of the frame's list is
        // then left unread here.
        if (!run.panels.loot_panel)
            break;
        // Only presses count, and only of buttons up to B in Button's order. The switch acts on
        // Up, Down, A and B.
        if (event.kind != RawInput::Kind::Pressed || event.button > Button::B)
            continue;
        LootPanel& panel = *run.panels.loot_panel;
        // Rows: the items, then LOOT ALL, LOOT SELECTED and CANCEL, in 64 bits
        // so that no item count can wrap them.
        const u64 rows = u64{panel.items.size()} + 3;
        switch (event.button) {
        // Up from row 0 wraps to CANCEL at rows - 1, and Down from CANCEL wraps to row 0. With 2
        // items rows is 5, so Up at 0 lands on 4.
        case Button::Up: panel.cursor = static_cast<u32>(panel.cursor == 0 ? rows - 1 : panel.cursor - 1); break;
        case Button::Down: panel.cursor = static_cast<u32>((u64{panel.cursor} + 1) % rows); break;
        case Button::A: press_a_on_loot_panel(run); break;
        case Button::B: close_loot_panel(run); break;
        default: break;
        }
    }
}

void delete_confirm_input(DungeonRun& run, std::span<const RawInput> input)
{
    for (const RawInput& event : input) {
        // A or B clears the confirmation, so any later press of the frame returns here.
        if (!run.panels.delete_confirm)
            return;
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        if (event.button == Button::B) {
            run.panels.delete_confirm.reset();
        } else if (event.button == Button::A) {
            // The item is moved out and the confirmation cleared before the bag, the screen and
            // the server are touched.
            const Item item = std::move(*run.panels.delete_confirm);
            run.panels.delete_confirm.reset();
            log_line("[client] permanently deleting soul-bound item '" + escape_text(item.name) +
                     "' id=" + std::to_string(item.id));
            // Removed from the local bag and the open screen first, then DropItem carries the
            // item's whole amount at the player's tile.
            remove_items_by_id(run.bag, item.id);
            if (run.panels.inventory)
                bag_remove_item(*run.panels.inventory, item.id);
            const MapCellPos tile = run_player_tile(run);
            send_run_message(run.link.game_stream, ClientMessage::DropItem{item.id, item.amount, tile.first, tile.second});
        }
    }
}

void run_inventory_actions(DungeonRun& run, std::span<const RawInput> input)
{
    if (!run.panels.inventory)
        return;
    InventoryState& screen = *run.panels.inventory;
    // The screen's lists are brought in line with the bag, equipped items and quick slots before
    // the input is read. The action is therefore chosen against current contents.
    bag_sync_items(screen, run.bag, run.equipped, collect_quick_slot_ids(run).view());
    const InventoryAction action = inventory_input(screen, input, run.sounds.play_cue);
    const MapCellPos tile = run_player_tile(run);
    const RunInventoryStep step = run_inventory_step(screen, RunInventorySide{run.bag, tile.first, tile.second}, action);
    // Null for any action other than Drop. The two dialogs below open only when it is set.
    const auto* drop = std::get_if<InventoryAction::Drop>(&action.value);
    switch (step.dialog) {
    // Returns before the send at the end, so a closing step never sends step.send.
    case RunInventoryStep::Dialog::CloseScreen: run.panels.inventory.reset(); return;
    case RunInventoryStep::Dialog::SoulBoundConfirm:
        if (drop)
            run.panels.delete_confirm = drop->item;
        break;
    case RunInventoryStep::Dialog::DropQuantity:
        if (drop)
            run.panels.drop_dialog = DropDialog{drop->item, 1};
        break;
    case RunInventoryStep::Dialog::None:
        // Only a direct drop that produced a message is logged and remembered, with the item's
        // full amount.
        if (drop && step.send) {
            log_line("[client] dropping item_id=" + std::to_string(drop->item.id) + " '" +
                     escape_text(drop->item.name) + "' amount=" + std::to_string(drop->item.amount));
            remember_drop(run, drop->item, drop->item.amount);
        }
        break;
    }
    if (step.send)
        send_run_message(run.link.game_stream, *step.send);
}

void keep_run_panels(DungeonRun& run)
{
    // Empty spans: the loot panel only holds the character still, and the inventory screen resyncs
    // its lists and runs its step with no presses.
    loot_panel_input(run, {});
    run_inventory_actions(run, {});
}

void press_run_panel(DungeonRun& run, RunLayer layer, const RawInput& press)
{
    // A one-element span that views the caller's press, so every panel takes the same span-based
    // path.
    const std::span<const RawInput> one{&press, 1};
    switch (layer) {
    case RunLayer::LootPanel: loot_panel_input(run, one); break;
    case RunLayer::DeleteConfirm: delete_confirm_input(run, one); break;
    case RunLayer::DropDialog: drop_dialog_step(run, one); break;
    case RunLayer::Inventory: run_inventory_actions(run, one); break;
    case RunLayer::CruciblePanel: crucible_panel_input(run, one); break;
    default: break;
    }
}

void close_run_panels(DungeonRun& run)
{
    RunPanelState& panels = run.panels;
    // Every panel is dropped and nothing is sent. An open chest panel closed this way gets no
    // ConfirmChestLoot, unlike close_loot_panel.
    panels.inventory.reset();
    panels.pause_menu.open = false;
    panels.pause_menu.frozen_frame.reset();
    panels.quick_picker_open = false;
    panels.drop_dialog.reset();
    panels.delete_confirm.reset();
    panels.loot_panel.reset();
    panels.summon_panel_open = false;
    panels.crucible_panel.reset();
    panels.spawn_menu_open = false;
    panels.spawn_requests = {};
    panels.notes_panel_open = false;
    panels.notes_detail.reset();
    panels.quick_chat.open = false;
    panels.quick_chat.mode = 0;
}

} // namespace morva
