// The Aether Forge's rules, reducer and reply handling.
#include "client/panels/shops/forge_panel.h"

#include "client/core/log.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/render/ascii_case.h"

#include <algorithm>

namespace morva {

namespace {

// The three menu rows, in the order press_a maps them to steps: craft, apply, remove.
constexpr u32 MENU_ROWS = 3;
constexpr u32 MAX_SOCKET_INDEX = 255; // RemoveSigil carries the socket in one byte

bool is_gear(ItemKind kind)
{
    // This relies on the enum order: every kind up to and including Backpack counts as gear.
    return static_cast<u8>(kind) <= static_cast<u8>(ItemKind::Backpack);
}

std::string_view farewell_for_apply()
{
    return "Bound and holding. The sigil is part of the gear now - treat it well.";
}

std::string_view farewell_for_removal(bool returned)
{
    return returned ? "Came out clean. You're lucky - the sigil is in your bag."
                    : "The binding fought back. The sigil is gone - your gear survived. I did warn you.";
}

void return_to_entry(ForgePanel& forge)
{
    // Back to the step the panel opened on, with no gear chosen and the cursor on the first row.
    forge.step = ForgeStep{forge.entry_step, 0};
    forge.cursor = 0;
}

void go_to(ForgePanel& forge, ForgeStepKind kind, u64 gear_id = 0)
{
    // Every change of step resets the cursor, so it never points past the new step's rows.
    forge.step = ForgeStep{kind, gear_id};
    forge.cursor = 0;
}

ForgeAction press_a(ForgePanel& forge)
{
    switch (forge.step.kind) {
    case ForgeStepKind::Menu: {
        static constexpr std::array<ForgeStepKind, MENU_ROWS> choices{
            ForgeStepKind::CraftCore, ForgeStepKind::ApplyChooseGear, ForgeStepKind::RemoveChooseGear};
        if (forge.cursor < MENU_ROWS)
            go_to(forge, choices[forge.cursor]);
        return {};
    }
    case ForgeStepKind::CraftCore:
        // Sent whatever the bag holds: the server has the last word on the ingredients.
        if (forge.awaiting_reply)
            return {};
        // The second field is false: the panel stays open.
        return {ClientMessage{ClientMessage::CraftAetherCore{1}}, false};
    case ForgeStepKind::ApplyChooseGear:
    case ForgeStepKind::RemoveChooseGear: {
        const bool apply = forge.step.kind == ForgeStepKind::ApplyChooseGear;
        // The rows are rebuilt on each press, worn items first and then the bag, the same order
        // forge_step_row_count counts. The cursor indexes them directly.
        const std::vector<ForgeGearRow> rows = forge_gear_rows(forge, apply);
        if (forge.cursor < rows.size())
            go_to(forge, apply ? ForgeStepKind::ApplyChooseSigil : ForgeStepKind::RemoveChooseSocket,
                  rows[forge.cursor].item->id);
        return {};
    }
    case ForgeStepKind::ApplyChooseSigil: {
        if (forge.awaiting_reply)
            return {};
        const Item* gear = find_forge_gear(forge, forge.step.gear_id);
        const std::vector<const Item*> sigils = forge_sigils(forge);
        // The request is only sent while the gear can still be found, the cursor is on a sigil,
        // and the sigil's first stat fits the gear's kind.
        if (gear == nullptr || forge.cursor >= sigils.size())
            return {};
        const Item& sigil = *sigils[forge.cursor];
        const std::optional<AffixStat> stat = sigil_stat(sigil);
        if (!stat || !stat_fits_gear(gear->slot, *stat))
            return {};
        // Remembered so that the reply can take this sigil out of the bag and charge its fee.
        forge.pending_sigil = sigil.id;
        return {ClientMessage{ClientMessage::ApplySigil{gear->id, sigil.id}}, false};
    }
    case ForgeStepKind::RemoveChooseSocket: {
        if (forge.awaiting_reply)
            return {};
        const Item* gear = find_forge_gear(forge, forge.step.gear_id);
        if (gear == nullptr)
            return {};
        const std::vector<FilledSocket> sockets = filled_sockets(*gear);
        if (forge.cursor >= sockets.size())
            return {};
        // The socket sent is the sigil's position in the item's list, not the row number, because
        // empty sockets have no row.
        return {ClientMessage{ClientMessage::RemoveSigil{gear->id, sockets[forge.cursor].index}}, false};
    }
    }
    return {};
}

ForgeAction press_b(ForgePanel& forge)
{
    switch (forge.step.kind) {
    case ForgeStepKind::ApplyChooseSigil:
        // B steps back one level. From the panel's entry step it leaves; from any other step it
        // returns to the menu. For example, a panel opened on ApplyChooseGear leaves from there,
        // while one opened on Menu goes back to Menu.
        go_to(forge, ForgeStepKind::ApplyChooseGear);
        return {};
    case ForgeStepKind::RemoveChooseSocket:
        go_to(forge, ForgeStepKind::RemoveChooseGear);
        return {};
    default:
        if (forge.step.kind == forge.entry_step)
            return {std::nullopt, true};
        go_to(forge, ForgeStepKind::Menu);
        return {};
    }
}

// Any answer, result or refusal, ends the wait for the request that was sent.
// The forge's copy of the bag takes what a reply brings unless it holds
// BAG_ENTRIES_MAX entries already: the item is the server's either way, and
// the next bag the forge fetches shows it. False when it was left out.
bool append_to_forge_bag(ForgePanel& forge, const Item& item)
{
    if (forge.bag.size() >= BAG_ENTRIES_MAX)
        return false;
    forge.bag.push_back(item);
    return true;
}

void answered(ForgePanel& forge)
{
    forge.awaiting_reply = false;
}

void set_message(ForgePanel& forge, std::string text)
{
    forge.message = TownNotice{std::move(text), FORGE_MESSAGE_SECONDS};
}

void replace_in_both(ForgePanel& forge, const Item& item)
{
    // Both lists are searched, so an item that is worn and also listed in the bag is updated in
    // each.
    const bool in_bag = replace_item_by_id(forge.bag, item);
    const bool worn = replace_item_by_id(forge.equipped, item);
    if (!in_bag && !worn)
        log_line("[hub] forge result for an item the forge does not list");
}

} // namespace

ForgePanel open_forge_panel(ForgeStepKind entry_step, std::vector<Item> bag, std::vector<Item> equipped,
                            std::optional<u32> return_to)
{
    ForgePanel forge;
    // Cursor 0, no pending sigil and no reply awaited.
    forge.step = ForgeStep{entry_step, 0};
    forge.entry_step = entry_step;
    forge.return_to = return_to;
    forge.bag = std::move(bag);
    forge.equipped = std::move(equipped);
    return forge;
}

std::optional<AffixStat> sigil_stat(const Item& sigil)
{
    // A sigil with no affixes has no stat and cannot be applied.
    if (sigil.affixes.empty())
        return std::nullopt;
    return sigil.affixes.front().stat;
}

bool stat_fits_gear(ItemKind gear, AffixStat stat)
{
    const auto kind = static_cast<std::size_t>(gear);
    const auto bit = static_cast<u32>(stat);
    // The table is indexed by gear kind and holds one bit per stat. Kinds past the table and stats
    // from 8 up are refused.
    if (kind >= SIGIL_COMPATIBILITY.size() || bit >= 8)
        return false;
    return (SIGIL_COMPATIBILITY[kind] >> bit) & 1u;
}

u32 sigil_apply_fee(Rarity sigil_rarity)
{
    // Rarities other than Epic and Legendary cost 20.
    switch (sigil_rarity) {
    case Rarity::Epic:
        return 40;
    case Rarity::Legendary:
        return 60;
    default:
        return 20;
    }
}

u32 sigil_survival_percent(Rarity sigil_rarity)
{
    // Rarities other than Epic and Legendary give 50.
    switch (sigil_rarity) {
    case Rarity::Epic:
        return 65;
    case Rarity::Legendary:
        return 80;
    default:
        return 50;
    }
}

bool gear_has_empty_socket(const Item& item)
{
    // Non-gear items and gear with no sockets never count.
    if (!is_gear(item.slot) || item.augment_slots == 0)
        return false;
    // Any entry without a sigil is an empty socket, and so is a socket the
    // server has not listed an entry for yet.
    const bool empty_entry = std::any_of(item.sigils.begin(), item.sigils.end(),
                                         [](const std::optional<SigilEntry>& s) { return !s.has_value(); });
    return empty_entry || item.sigils.size() < item.augment_slots;
}

bool gear_has_sigil(const Item& item)
{
    return std::any_of(item.sigils.begin(), item.sigils.end(),
                       [](const std::optional<SigilEntry>& s) { return s.has_value(); });
}

std::vector<FilledSocket> filled_sockets(const Item& item)
{
    std::vector<FilledSocket> out;
    // Capped at 256 entries so that every index fits the byte it is sent in. For sigils [empty, A,
    // B] the result is {1, A} and {2, B}.
    const std::size_t count = std::min<std::size_t>(item.sigils.size(), MAX_SOCKET_INDEX + 1);
    for (std::size_t j = 0; j < count; ++j)
        if (item.sigils[j])
            out.push_back({static_cast<u8>(j), *item.sigils[j]});
    return out;
}

std::vector<ForgeGearRow> forge_gear_rows(const ForgePanel& forge, bool apply)
{
    std::vector<ForgeGearRow> rows;
    // Apply lists gear with room for a sigil; removal lists gear holding one. The pointers refer
    // to the forge's own vectors and stay valid only until those vectors change.
    const auto eligible = [apply](const Item& item) { return apply ? gear_has_empty_socket(item) : gear_has_sigil(item); };
    for (const Item& item : forge.equipped)
        if (eligible(item))
            rows.push_back({&item, true});
    for (const Item& item : forge.bag)
        if (eligible(item))
            rows.push_back({&item, false});
    return rows;
}

std::vector<const Item*> forge_sigils(const ForgePanel& forge)
{
    std::vector<const Item*> out;
    // Every sigil in bag order, the order ApplyChooseSigil counts and indexes.
    for (const Item& item : forge.bag)
        if (item.slot == ItemKind::Sigil)
            out.push_back(&item);
    return out;
}

const Item* find_forge_gear(const ForgePanel& forge, u64 id)
{
    // Worn items are searched before the bag.
    for (const std::vector<Item>* list : {&forge.equipped, &forge.bag})
        for (const Item& item : *list)
            if (item.id == id)
                return &item;
    return nullptr;
}

u32 forge_row_count(const ForgePanel& forge)
{
    return forge_step_row_count(forge.step.kind, forge.equipped, forge.bag, forge.step.gear_id);
}

u32 forge_step_row_count(ForgeStepKind step, std::span<const Item> equipped, std::span<const Item> bag,
                         u64 gear_id)
{
    const auto count_both = [&](auto&& eligible) {
        return static_cast<std::size_t>(std::count_if(equipped.begin(), equipped.end(), eligible) +
                                        std::count_if(bag.begin(), bag.end(), eligible));
    };
    std::size_t rows = 1;
    switch (step) {
    case ForgeStepKind::Menu:
        rows = MENU_ROWS;
        break;
    case ForgeStepKind::CraftCore:
        rows = 1;
        break;
    case ForgeStepKind::ApplyChooseGear:
        rows = count_both(gear_has_empty_socket);
        break;
    case ForgeStepKind::RemoveChooseGear:
        rows = count_both(gear_has_sigil);
        break;
    case ForgeStepKind::ApplyChooseSigil:
        rows = static_cast<std::size_t>(
            std::count_if(bag.begin(), bag.end(), [](const Item& item) { return item.slot == ItemKind::Sigil; }));
        break;
    case ForgeStepKind::RemoveChooseSocket:
        // The chosen gear by id, the worn items first, as the panel finds it.
        for (std::span<const Item> list : {equipped, bag}) {
            const auto gear =
                std::find_if(list.begin(), list.end(), [gear_id](const Item& item) { return item.id == gear_id; });
            if (gear != list.end()) {
                rows = filled_sockets(*gear).size();
                break;
            }
        }
        break;
    }
    // At least one row, even for an empty list, so Down cannot move and the cursor stays at 0.
    return static_cast<u32>(std::clamp<std::size_t>(rows, 1, 0xFFFF'FFFFu));
}

ForgeAction forge_press(ForgePanel& forge, Button button)
{
    switch (button) {
    case Button::Up:
        if (forge.cursor > 0)
            --forge.cursor;
        return {};
    case Button::Down:
        // The count is taken from the current lists on each press.
        if (forge.cursor + 1 < forge_row_count(forge))
            ++forge.cursor;
        return {};
    case Button::A:
        return press_a(forge);
    case Button::B:
        return press_b(forge);
    default:
        return {};
    }
}

void age_forge_message(ForgePanel& forge, f32 dt)
{
    age_notice(forge.message, dt);
}

void take_from_stacks(std::vector<Item>& bag, ItemKind kind, u32 amount)
{
    u32 remaining = amount;
    // Takes from matching stacks in bag order until the amount is met. If the bag holds less, all
    // of it is taken and the rest is ignored.
    for (Item& item : bag) {
        if (remaining == 0)
            break;
        if (item.slot != kind)
            continue;
        const u32 taken = std::min(remaining, item.amount);
        item.amount -= taken;
        remaining -= taken;
    }
    // Only emptied entries of a kind that merges stacks are removed. This scan runs over the whole
    // bag.
    std::erase_if(bag, [](const Item& item) { return item.amount == 0 && stack_limit_of(item.slot).merged; });
}

bool replace_item_by_id(std::vector<Item>& items, const Item& item)
{
    // Replaces the first item with the same id only.
    const auto found = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.id == item.id; });
    if (found == items.end())
        return false;
    *found = item;
    return true;
}

ForgeReplyOutcome apply_core_crafted(ForgePanel& forge, const Item& core)
{
    answered(forge);
    // The local bag drops the fixed ingredient amounts the craft uses before the core is added.
    take_from_stacks(forge.bag, ItemKind::CruxIngot, FORGE_CORE_INGOTS);
    take_from_stacks(forge.bag, ItemKind::Aether, FORGE_CORE_AETHER);
    take_from_stacks(forge.bag, ItemKind::VoidStone, FORGE_CORE_VOID_STONES);
    ForgeReplyOutcome outcome;
    outcome.bag_entry_left_out = !append_to_forge_bag(forge, core);
    go_to(forge, ForgeStepKind::Menu);
    set_message(forge, "AETHER CORE CRAFTED!");
    return outcome;
}

ForgeReplyOutcome apply_sigil_applied(ForgePanel& forge, const Item& updated_item)
{
    answered(forge);
    if (forge.pending_sigil) {
        const u64 sigil_id = *forge.pending_sigil;
        const auto sigil = std::find_if(forge.bag.begin(), forge.bag.end(),
                                        [&](const Item& i) { return i.id == sigil_id; });
        // If the sigil is no longer in the bag, the fee of a common sigil is charged.
        u32 fee = sigil_apply_fee(Rarity::Common);
        if (sigil != forge.bag.end()) {
            fee = sigil_apply_fee(sigil->rarity);
            forge.bag.erase(sigil);
        }
        take_from_stacks(forge.bag, ItemKind::CruxIngot, fee);
    }
    forge.pending_sigil.reset();
    replace_in_both(forge, updated_item);
    return_to_entry(forge);
    set_message(forge, "SIGIL APPLIED!");
    // A farewell line is returned only when the panel has a place to return to.
    if (forge.return_to)
        return {farewell_for_apply()};
    return {};
}

ForgeReplyOutcome apply_sigil_removed(ForgePanel& forge, const Item& updated_item,
                                      const std::optional<Item>& returned_sigil)
{
    answered(forge);
    // The removal fee is taken whether the sigil came back or was destroyed.
    take_from_stacks(forge.bag, ItemKind::CruxIngot, FORGE_REMOVE_FEE);
    replace_in_both(forge, updated_item);
    ForgeReplyOutcome outcome;
    if (returned_sigil)
        outcome.bag_entry_left_out = !append_to_forge_bag(forge, *returned_sigil);
    set_message(forge, returned_sigil ? "SIGIL REMOVED & RETURNED" : "SIGIL REMOVED (DESTROYED)");
    return_to_entry(forge);
    if (forge.return_to)
        outcome.farewell_line = farewell_for_removal(returned_sigil.has_value());
    return outcome;
}

void apply_forge_failed(ForgePanel& forge, std::string_view reason)
{
    answered(forge);
    set_message(forge, upper_ascii(reason));
    // A failed craft goes back to the menu; other steps stay where they were so that the player
    // can choose again.
    if (forge.step.kind == ForgeStepKind::CraftCore)
        go_to(forge, ForgeStepKind::Menu);
}

} // namespace morva
