// The town's side of the inventory screen: it carries out the screen's
// actions (sending, waiting for the replies and feeding them back), opens the
// screen from the world, and runs the drop warning.
#include "client/town/input/inventory_input.h"

#include "client/core/log.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"
#include "client/town/town_holdings.h"

#include <chrono>
#include <utility>

namespace morva {

namespace {

using SM = ServerMessage;
using Step = TownInventoryStep;

TownInventorySide side_of(const TownState& town)
{
    return {town.quick_slots, town.bag_capacity, town.skip_hub_drop_warning};
}

void store_side(TownState& town, TownInventorySide& side)
{
    town.quick_slots = std::move(side.quick_slots);
    town.bag_capacity = side.bag_capacity;
    town.skip_hub_drop_warning = side.skip_hub_drop_warning;
}

// Waits for the reply a step names; none after its time-out.
std::optional<ServerMessage> await_inventory_reply(TownState& town, TownInventoryAwait await)
{
    const auto timeout = std::chrono::duration_cast<Nanoseconds>(
        std::chrono::duration<f32>(TOWN_INVENTORY_REPLY_SECONDS));
    return await_reply(
        town,
        [await](ServerMessage& message) -> std::optional<ServerMessage> {
            if (town_inventory_reply_matches(await, message))
                return std::move(message);
            return std::nullopt;
        },
        timeout);
}

// Says once a second what a reply could not keep: an item for a bag at its
// bound, or an unequip of an item no slot holds.
void note_left_out(TownState& town, const Step& step, const ServerMessage* reply)
{
    if (reply == nullptr)
        return;
    switch (step.left_out) {
    case Step::LeftOut::Nothing:
        return;
    case Step::LeftOut::BagFull:
        note_town_entries_left_out(town, "inventory's bag", reply->name(), 1);
        return;
    case Step::LeftOut::UnknownUnequip:
        if (const auto* unequipped = reply->get_if<SM::UnequipResult>())
            note_unknown_unequip(town, unequipped->item.id);
        return;
    }
}

// Carries a step out, and every step that follows from its reply.
void carry_out(TownState& town, TownInventorySide& side, Step step)
{
    for (;;) {
        if (step.notice)
            town.town_notice = TownNotice{std::move(*step.notice), TOWN_INVENTORY_NOTICE_SECONDS};
        if (auto* wait = std::get_if<Step::SendAndAwait>(&step.value)) {
            send_town_request(town, wait->message);
            const TownInventoryAwait await = wait->await;
            std::optional<ServerMessage> reply = await_inventory_reply(town, await);
            step = apply_town_inventory_reply(town.inventory, side, await, reply ? &*reply : nullptr);
            note_left_out(town, step, reply ? &*reply : nullptr);
            continue;
        }
        if (std::holds_alternative<Step::CloseScreen>(step.value)) {
            town.inventory.reset();
            town.held_buttons = {};
        } else if (auto* send = std::get_if<Step::Send>(&step.value)) {
            send_town_request(town, send->message);
        } else if (auto* warning = std::get_if<Step::OpenDropWarning>(&step.value)) {
            town.drop_warning = std::move(warning->warning);
        }
        return;
    }
}

} // namespace

TownOutcome inventory_screen_input(TownState& town, TownInput input, f32)
{
    if (!town.inventory)
        return {TownOutcome::Stay{}};
    const InventoryAction action = inventory_input(*town.inventory, input, town.play_cue);
    // A frame without an action copies nothing, so an idle screen costs no allocation.
    if (std::holds_alternative<InventoryAction::Nothing>(action.value))
        return {TownOutcome::Stay{}};
    TownInventorySide side = side_of(town);
    carry_out(town, side, town_inventory_step(*town.inventory, side, action));
    store_side(town, side);
    return {TownOutcome::Stay{}};
}

TownOutcome drop_warning_input(TownState& town, TownInput input, f32)
{
    if (!town.drop_warning)
        return {TownOutcome::Stay{}};
    switch (drop_warning_input(*town.drop_warning, input)) {
    case DropWarningAnswer::Waiting:
        break;
    case DropWarningAnswer::Cancelled:
        town.drop_warning.reset();
        town.held_buttons = {};
        break;
    case DropWarningAnswer::Confirmed: {
        const DropWarning warning = std::move(*town.drop_warning);
        town.drop_warning.reset();
        town.held_buttons = {};
        TownInventorySide side = side_of(town);
        // The choice goes into the program's own configuration, so its later
        // saves keep it; a town without one only stops warning itself.
        ClientConfig unsaved;
        ClientConfig& config = town.config ? *town.config : unsaved;
        const ConfigSaver no_saver;
        carry_out(town, side, confirm_town_drop(warning, town.inventory, side, config,
                                                town.config ? town.save_config : no_saver));
        store_side(town, side);
        break;
    }
    }
    return {TownOutcome::Stay{}};
}

void open_inventory_screen(TownState& town)
{
    send_town_request(town, ClientMessage::RequestBag{});
    std::optional<SM::BagContents> bag;
    if (auto items = await_bag_for_inventory(town))
        bag = SM::BagContents{std::move(*items)};
    send_town_request(town, ClientMessage::RequestEquipped{});
    const std::optional<SM::EquippedContents> equipped = await_equipped_contents(town);
    TownInventorySide side = side_of(town);
    InventoryState screen =
        open_town_inventory(bag ? &*bag : nullptr, equipped ? &*equipped : nullptr, town.character, side);
    if (equipped)
        town.bag_capacity = equipped->bag_capacity;
    town.inventory = std::move(screen);
}

void apply_late_inventory_reply(TownState& town, const ServerMessage& message)
{
    if (!town.inventory)
        return;
    const TownInventoryAwait await =
        message.is<SM::EquipResult>() ? TownInventoryAwait::EquipReply : TownInventoryAwait::UnequipReply;
    TownInventorySide side = side_of(town);
    note_left_out(town, apply_town_inventory_reply(town.inventory, side, await, &message), &message);
    town.bag_capacity = side.bag_capacity;
}

} // namespace morva
