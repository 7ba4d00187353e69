// The vault, the vault upgrade offer, the town crucible and the mailbox as the
// town frame drives them: buttons, requests, replies and notices.
#include "client/town/input/vault_input.h"

#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"
#include "client/town/link/requests.h"
#include "client/town/town_holdings.h"

#include <algorithm>
#include <string>

namespace morva {

namespace {

using SM = ServerMessage;
using CM = ClientMessage;

// A panel's own notice counts down while its panel holds the frame.
void tick_notice(std::optional<TownNotice>& notice, f32 dt)
{
    // The check uses `!(seconds > 0)`, so a notice at exactly zero also ends. For example, a 0.5 s
    // notice with dt 0.25 ends on the second frame.
    if (!notice)
        return;
    notice->seconds -= dt;
    if (!(notice->seconds > 0.0f))
        notice.reset();
}

// Sends the stack move, waits for the vault's answer and applies it.
void move_vault_stack(TownState& town, const VaultPress& press)
{
    const bool withdraw = press.kind == VaultPress::Kind::Withdraw;
    if (withdraw) {
        send_town_request(town, CM::VaultWithdraw{press.item_id, press.amount});
    } else {
        // Only a vault_number of 2 deposits into vault 2; every other value deposits into vault 1.
        const u8 vault_number = town.vault->vault_number == 2 ? 2 : 1;
        send_town_request(town, CM::VaultDeposit{press.item_id, press.amount, vault_number});
    }
    // The picker cue plays at once, before the server has answered.
    if (press.from_picker)
        town_cue(town, withdraw ? "B11" : "B10");

    auto reply = await_vault_reply(town);
    // With no answer, or a vault closed during the wait, nothing is applied.
    if (!reply || !town.vault)
        return;
    // Any VaultError is shown as VAULT FULL whatever its text; the text itself goes only to the
    // log, escaped.
    if (auto* error = reply->get_if<SM::VaultError>()) {
        town.vault->notice = TownNotice{"VAULT FULL", VAULT_FULL_SECONDS};
        log_line("[vault] " + escape_text(error->message));
        return;
    }
    // A reply that is not a VaultError is read as VaultContents.
    auto& contents = *reply->get_if<SM::VaultContents>();
    // A withdraw, or a deposit from the picker, fetches the whole bag again. A plain deposit
    // instead drops the entry with that id from the panel's bag, whatever the amount.
    if (withdraw || press.from_picker) {
        send_town_request(town, CM::RequestBag{});
        auto bag = await_bag_contents(town);
        // The bag wait may outlast the vault panel.
        if (!town.vault)
            return;
        if (bag)
            town.vault->bag = std::move(*bag);
    } else {
        auto& bag = town.vault->bag;
        auto it = std::find_if(bag.begin(), bag.end(), [&](const Item& item) { return item.id == press.item_id; });
        if (it != bag.end())
            bag.erase(it);
    }
    // The vault lists are applied last, after the bag side has been settled.
    apply_vault_contents(*town.vault, std::move(contents.vault1), std::move(contents.vault2));
}

// The WITHDRAW side shows what the server holds now.
void refresh_vault(TownState& town)
{
    send_town_request(town, CM::RequestVault{});
    auto contents = await_vault_contents(town);
    if (!contents || !town.vault)
        return;
    // The tier is stored both on the town and on the open panel, so a later upgrade offer starts
    // from it.
    town.vault_tier = contents->vault_tier;
    town.vault->tier = contents->vault_tier;
    apply_vault_contents(*town.vault, std::move(contents->vault1), std::move(contents->vault2));
}

void close_panel_buttons(TownState& town) { town.held_buttons = {}; }

// The crucible's cursor, one step a press; the window of 12 rows follows it.
void crucible_cursor_step(CruciblePanel& crucible, Button button)
{
    // Up stops at row 0, and the window's top is pulled up to the cursor when the cursor goes
    // above it.
    if (button == Button::Up) {
        if (crucible.cursor > 0)
            --crucible.cursor;
        crucible.scroll = std::min(crucible.scroll, crucible.cursor);
        return;
    }
    // Any other button moves the cursor down. The sum is widened to u64 so cursor + 1 is compared
    // with the row count without wrapping.
    if (static_cast<u64>(crucible.cursor) + 1 < crucible_row_count(crucible))
        ++crucible.cursor;
    // The window slides so the cursor becomes its last row. For example, with 12 visible rows,
    // scroll 0 and the cursor moving to 12, the scroll becomes 1.
    if (static_cast<u64>(crucible.cursor) >= static_cast<u64>(crucible.scroll) + CRUCIBLE_VISIBLE_ROWS)
        crucible.scroll = crucible.cursor - (CRUCIBLE_VISIBLE_ROWS - 1);
}

void crucible_confirm(TownState& town)
{
    CruciblePanel& crucible = *town.crucible;
    if (crucible.side == VaultSide::Deposit) {
        // A cursor past the bag list, which includes any cursor on an empty list, confirms
        // nothing.
        if (crucible.cursor >= crucible.bag.size())
            return;
        // The capacity check comes before anything is removed, so a full queue leaves the list
        // untouched.
        if (crucible_held_count(crucible.state) >= CRUCIBLE_CAPACITY) {
            crucible.notice = TownNotice{"QUEUE FULL (15 MAX)", CRUCIBLE_FULL_SECONDS};
            return;
        }
        const u64 id = crucible.bag[crucible.cursor].id;
        // The item leaves the panel's list before the deposit is sent and without waiting for a
        // reply; the cursor is then clamped to the shorter list.
        crucible.bag.erase(crucible.bag.begin() + crucible.cursor);
        clamp_list_cursor(crucible);
        send_town_request(town, CM::DepositTownCrucible{id});
        return;
    }
    // On the withdraw side only an Output row sends a request; any other row does nothing.
    const auto entry = crucible_withdraw_entry(crucible, crucible.cursor);
    if (entry && entry->row == CrucibleRow::Output)
        send_town_request(town, CM::WithdrawTownCrucible{{entry->item->id}});
}

} // namespace

TownOutcome vault_upgrade_offer_input(TownState& town, TownInput input, f32)
{
    for (const RawInput& event : input) {
        // A closed offer skips the rest of the presses rather than breaking the loop.
        if (!pressed(event) || !town.vault_upgrade_offer)
            continue;
        const bool can_buy = town.vault_upgrade_offer->tier < VAULT_TOP_TIER;
        // A at the top tier falls through to the branch below and closes the offer, the same as B.
        if (event.button == Button::A && can_buy) {
            send_town_request(town, CM::PurchaseVaultUpgrade{});
            auto reply = await_vault_upgrade_reply_quick(town);
            if (!reply || !town.vault_upgrade_offer)
                continue;
            if (auto* failed = reply->get_if<SM::VaultUpgradeFailed>()) {
                // A failure keeps the offer open and shows the server's reason as its status.
                town.vault_upgrade_offer->status = failed->reason;
                continue;
            }
            // A reply that is not a VaultUpgradeFailed is read as a VaultUpgradeResult, and the
            // new tier is taken from it.
            town.vault_tier = reply->get_if<SM::VaultUpgradeResult>()->new_tier;
            drain_until_vault_contents(town);
            town.vault_upgrade_offer.reset();
            close_panel_buttons(town);
        } else if (event.button == Button::A || event.button == Button::B) {
            town.vault_upgrade_offer.reset();
            close_panel_buttons(town);
        }
    }
    return stay();
}

TownOutcome vault_panel_input(TownState& town, TownInput input, f32 dt)
{
    if (!town.vault)
        return stay();
    tick_notice(town.vault->notice, dt);
    for (const RawInput& event : input) {
        if (!pressed(event) || !town.vault)
            continue;
        const VaultPress press = vault_press(*town.vault, event.button);
        switch (press.kind) {
        case VaultPress::Kind::None:
            break;
        case VaultPress::Kind::Deposit:
        case VaultPress::Kind::Withdraw:
            move_vault_stack(town, press);
            break;
        case VaultPress::Kind::RefreshVault:
            refresh_vault(town);
            break;
        case VaultPress::Kind::Close:
            // After Close, the `!town.vault` check skips the rest of the frame's presses.
            town.vault.reset();
            close_panel_buttons(town);
            break;
        }
        // One amount is confirmed a frame; the rest of the frame's presses are ignored.
        if (press.from_picker)
            break;
    }
    return stay();
}

TownOutcome crucible_panel_input(TownState& town, TownInput input, f32 dt)
{
    if (!town.crucible)
        return stay();
    tick_notice(town.crucible->notice, dt);
    for (const RawInput& event : input) {
        if (!pressed(event) || !town.crucible)
            continue;
        CruciblePanel& crucible = *town.crucible;
        switch (event.button) {
        case Button::Up:
        case Button::Down:
            crucible_cursor_step(crucible, event.button);
            break;
        case Button::A:
            crucible_confirm(town);
            break;
        case Button::X:
            send_town_request(town, CM::ToggleTownCrucible{});
            break;
        case Button::L1:
        case Button::R1:
            // L1 and R1 both flip the side and send the cursor and scroll back to the top, since
            // the two sides list different rows.
            crucible.side = crucible.side == VaultSide::Deposit ? VaultSide::Withdraw : VaultSide::Deposit;
            crucible.cursor = 0;
            crucible.scroll = 0;
            break;
        case Button::B:
            // The server is told before the panel is dropped; no reply is awaited.
            send_town_request(town, CM::CloseTownCrucible{});
            town.crucible.reset();
            close_panel_buttons(town);
            break;
        default:
            break;
        }
    }
    return stay();
}

TownOutcome mailbox_input(TownState& town, TownInput input, f32 dt)
{
    if (!town.mailbox)
        return stay();
    tick_mailbox_message(*town.mailbox, dt);
    for (const RawInput& event : input) {
        if (!pressed(event) || !town.mailbox)
            continue;
        switch (event.button) {
        case Button::Up:
            mailbox_cursor_up(*town.mailbox);
            break;
        case Button::Down:
            mailbox_cursor_down(*town.mailbox);
            break;
        case Button::A: {
            const MailboxEntry* entry = mailbox_selected_entry(*town.mailbox);
            // With no selected entry, A sends nothing.
            if (!entry)
                break;
            send_town_request(town, CM::ClaimMailboxItem{static_cast<u64>(entry->id)});
            auto reply = await_mailbox_claim_reply(town);
            if (!reply || !town.mailbox)
                break;
            // A reply that is not a MailboxClaimResult is treated as a full bag.
            if (auto* claimed = reply->get_if<SM::MailboxClaimResult>())
                apply_mailbox_claim(*town.mailbox, claimed->entry_id);
            else
                apply_mailbox_bag_full(*town.mailbox);
            break;
        }
        case Button::B:
            town.mailbox.reset();
            close_panel_buttons(town);
            break;
        default:
            break;
        }
    }
    return stay();
}

void use_vault_zone(TownState& town) { open_vault(town); }

void use_crucible_zone(TownState& town)
{
    // Both requests are sent before either wait. The panel opens even if neither answer arrives:
    // it then has an empty bag list and the default crucible state.
    send_town_request(town, CM::RequestBag{});
    send_town_request(town, CM::OpenTownCrucible{});
    auto bag = await_bag_contents(town);
    auto opened = await_crucible_opened(town);
    CruciblePanel panel;
    if (bag)
        panel.bag = smeltable_items(*bag);
    if (opened)
        panel.state = std::move(opened->state);
    panel.player_class = town.character.class_;
    town.crucible = std::move(panel);
    close_panel_buttons(town);
}

void open_vault_upgrade_offer(TownState& town)
{
    town.vault_upgrade_offer = VaultUpgradeOffer{town.vault_tier, std::nullopt};
    close_panel_buttons(town);
}

void advance_crucible_progress(TownState& town, f32 dt)
{
    // Progress moves only while the crucible is active and has a current item, and it is capped at
    // the item's total. For example, elapsed 9.9, total 10 and dt 0.2 give 10.
    if (!town.crucible || !town.crucible->state.active || !town.crucible->state.current)
        return;
    DungeonSmeltingItem& current = *town.crucible->state.current;
    const f32 next = current.elapsed_secs + dt;
    current.elapsed_secs = next > current.total_secs ? current.total_secs : next;
}

void vault_upgrade_action(TownState& town)
{
    send_town_request(town, CM::RequestVault{});
    // If no tier comes back, the stored tier is kept; the offer opens either way.
    if (auto tier = await_vault_tier(town))
        town.vault_tier = *tier;
    open_vault_upgrade_offer(town);
}

void open_mailbox_panel(TownState& town)
{
    MailboxOpening opening = open_mailbox(town);
    // The mailbox opens with its cursor on row 0 and with any notice from the opening.
    town.mailbox = MailboxPanel{std::move(opening.rows), 0, std::move(opening.notice)};
    close_panel_buttons(town);
}

void apply_town_crucible_opened(TownState& town, SM::TownCrucibleOpened& message)
{
    if (!town.crucible)
        return;
    town.crucible->state = std::move(message.state);
    clamp_list_cursor(*town.crucible);
}

void apply_town_crucible_update(TownState& town, SM::TownCrucibleUpdate& message)
{
    if (!town.crucible)
        return;
    // The cue plays only when the output list grows, not on any other update.
    if (message.state.output.size() > town.crucible->state.output.size())
        town_cue(town, "B23");
    town.crucible->state = std::move(message.state);
    clamp_list_cursor(*town.crucible);
}

void apply_town_crucible_withdraw_result(TownState& town, const SM::TownCrucibleWithdrawResult& message)
{
    // The withdraw cue plays even when the panel is closed; only the list update needs the panel.
    town_cue(town, "B24");
    if (!town.crucible)
        return;
    // The panel's bag list is what the crucible may take; finished currencies
    // coming back out of it reach the real bag, not this list. It is a copy of
    // the bag, held to the bag's bound: the stacks past it are left out and
    // said once a second, and the next bag the panel fetches shows them.
    u64 left_out = 0;
    for (const Item& item : message.items)
        if (is_smeltable(item))
            left_out += bag_insert_stacking_within_bound(town.crucible->bag, item).left_out;
    if (left_out > 0)
        note_town_entries_left_out(town, "crucible's bag list", "TownCrucibleWithdrawResult", left_out);
    clamp_list_cursor(*town.crucible);
}

} // namespace morva
