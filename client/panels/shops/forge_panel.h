// The Aether Forge: its state, the sigil rules, the button reducer, the
// replies that change it, and its drawers. The town sends what the reducer
// asks for and hands the server's replies back in.
#pragma once

#include "client/input/button.h"
#include "client/panels/panel_records.h"
#include "client/render/framebuffer.h"
#include "model/client_message.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

enum class ForgeStepKind : u8 {
    Menu = 0,
    CraftCore = 1,
    ApplyChooseGear = 2,
    ApplyChooseSigil = 3,
    RemoveChooseGear = 4,
    RemoveChooseSocket = 5,
};

// A forge step with its payload: the chosen gear's id in ApplyChooseSigil and
// RemoveChooseSocket, 0 in the others.
struct ForgeStep {
    ForgeStepKind kind = ForgeStepKind::Menu;
    u64 gear_id = 0;
    bool operator==(const ForgeStep&) const = default;
};

struct ForgePanel {
    std::optional<u64> pending_sigil; // the sigil of the last ApplySigil sent
    ForgeStep step;
    ForgeStepKind entry_step = ForgeStepKind::Menu; // Menu, ApplyChooseGear or RemoveChooseGear
    std::optional<u32> return_to;                   // the conversation's NPC index
    std::optional<TownNotice> message;
    std::vector<Item> bag;      // the forge's copy of the bag
    std::vector<Item> equipped; // and of the worn items
    u32 cursor = 0;
    // A craft, apply or removal was sent and nothing has answered it yet. A
    // takes no further request meanwhile, so a repeated press cannot spend
    // the ingredients or the fee twice.
    bool awaiting_reply = false;
};

// The forge as an NPC action opens it: at its entry step, with the copies.
ForgePanel open_forge_panel(ForgeStepKind entry_step, std::vector<Item> bag, std::vector<Item> equipped,
                            std::optional<u32> return_to);

// Which sigil stats each gear kind takes, HELMET to BACKPACK in kind order, as
// a bit set over AffixStat (bit n for stat n). Every other kind takes none.
inline constexpr u8 STAT_BIT_ATTACK = 1u << 0;
inline constexpr u8 STAT_BIT_DEFENSE = 1u << 1;
inline constexpr u8 STAT_BIT_WARD = 1u << 2;
inline constexpr u8 STAT_BIT_AGILITY = 1u << 3;
inline constexpr u8 STAT_BIT_HEALTH = 1u << 4;
inline constexpr u8 STAT_BITS_ARMOUR = STAT_BIT_DEFENSE | STAT_BIT_WARD | STAT_BIT_HEALTH;
inline constexpr u8 STAT_BITS_WEAPON = STAT_BIT_ATTACK | STAT_BIT_AGILITY | STAT_BIT_HEALTH;
inline constexpr u8 STAT_BITS_BAG = STAT_BIT_DEFENSE | STAT_BIT_WARD | STAT_BIT_AGILITY | STAT_BIT_HEALTH;
inline constexpr u8 STAT_BITS_ANY = STAT_BITS_WEAPON | STAT_BITS_BAG;
inline constexpr std::array<u8, 13> SIGIL_COMPATIBILITY = {
    STAT_BITS_ARMOUR, STAT_BITS_ARMOUR, STAT_BITS_ARMOUR, STAT_BITS_ARMOUR, STAT_BITS_ARMOUR, // HELMET..BOOTS
    STAT_BITS_WEAPON, STAT_BITS_WEAPON, STAT_BITS_WEAPON,                                     // SWORD, BOW, STAFF
    0,                                                                                        // SHIELD
    STAT_BITS_ANY,                                                                            // TOME
    STAT_BITS_BAG,    STAT_BITS_BAG,    STAT_BITS_BAG,                                        // SASH, POUCH, BACKPACK
};

inline constexpr u32 FORGE_CORE_INGOTS = 20;
inline constexpr u32 FORGE_CORE_AETHER = 100;
inline constexpr u32 FORGE_CORE_VOID_STONES = 1;
inline constexpr u32 FORGE_REMOVE_FEE = 25;
inline constexpr f32 FORGE_MESSAGE_SECONDS = 3.0f;

// A sigil's stat is the stat of its first affix; none without affixes.
std::optional<AffixStat> sigil_stat(const Item& sigil);
bool stat_fits_gear(ItemKind gear, AffixStat stat);
// The ingots an apply costs: 40 for an EPIC sigil, 60 for a LEGENDARY one, else 20.
u32 sigil_apply_fee(Rarity sigil_rarity);
// The chance, in percent, that a removed sigil comes back.
u32 sigil_survival_percent(Rarity sigil_rarity);

// A gear piece (HELMET to BACKPACK) with at least one augment slot and a
// socket to fill: an empty socket entry, or fewer entries than augment slots
// (a socket the server has not listed yet).
bool gear_has_empty_socket(const Item& item);
// Any socket entry holds a sigil.
bool gear_has_sigil(const Item& item);

// One filled socket: its index among all the item's sockets, and its sigil.
struct FilledSocket {
    u8 index = 0;
    SigilEntry sigil;
};
std::vector<FilledSocket> filled_sockets(const Item& item);

// A row of a choose-gear step: the piece and whether it is worn.
struct ForgeGearRow {
    const Item* item = nullptr;
    bool equipped = false;
};
// The pieces a choose-gear step lists: worn ones first, then the bag's, each
// in its own order; with `apply` those with an empty socket, else those
// carrying a sigil. Borrows from the panel.
std::vector<ForgeGearRow> forge_gear_rows(const ForgePanel& forge, bool apply);
// The bag's SIGIL items, in bag order. Borrows from the panel.
std::vector<const Item*> forge_sigils(const ForgePanel& forge);
// The chosen gear by id: the worn items first, then the bag. Borrows.
const Item* find_forge_gear(const ForgePanel& forge, u64 id);
// The rows the current step offers, never below 1.
u32 forge_row_count(const ForgePanel& forge);
// The same over item lists: the rows `step` offers with these worn and bag
// items and, in RemoveChooseSocket, the chosen gear's id.
u32 forge_step_row_count(ForgeStepKind step, std::span<const Item> equipped, std::span<const Item> bag,
                         u64 gear_id);

// What one press asks of the town.
struct ForgeAction {
    std::optional<ClientMessage> request; // to send
    bool close = false;                   // B on the entry step
};

// One pressed button. A request is only asked for while no earlier one waits
// for its answer.
ForgeAction forge_press(ForgePanel& forge, Button button);

// Lowers the message's seconds and drops it at 0 or below.
void age_forge_message(ForgePanel& forge, f32 dt);

// What a reply leaves to the town: when the forge was opened from a
// conversation and the reply finished its work, the forge closes and the
// conversation shows this line.
struct ForgeReplyOutcome {
    std::optional<std::string_view> farewell_line;
    // The item the reply brings for the forge's copy of the bag was left out:
    // the copy held BAG_ENTRIES_MAX entries.
    bool bag_entry_left_out = false;
};

ForgeReplyOutcome apply_core_crafted(ForgePanel& forge, const Item& core);
ForgeReplyOutcome apply_sigil_applied(ForgePanel& forge, const Item& updated_item);
ForgeReplyOutcome apply_sigil_removed(ForgePanel& forge, const Item& updated_item,
                                      const std::optional<Item>& returned_sigil);
void apply_forge_failed(ForgePanel& forge, std::string_view reason);

// Takes `amount` of a kind from the bag's stacks in order, then removes the
// stackable entries that are left empty. Takes what there is when short.
void take_from_stacks(std::vector<Item>& bag, ItemKind kind, u32 amount);
// Replaces the first entry with the item's id by a copy of it; false when none has it.
bool replace_item_by_id(std::vector<Item>& items, const Item& item);

void draw_forge_panel(Framebuffer& framebuffer, const ForgePanel& forge);
// The choose-gear steps' list and detail pane (apply: the ApplyChooseGear step).
void draw_forge_gear_picker(const ForgePanel& forge, Framebuffer& framebuffer, bool apply);

} // namespace morva
