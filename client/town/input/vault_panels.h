// The vault, its upgrade offer and the town crucible: their records, the
// cursor rules every change re-applies, the crucible's yield, and the three
// full-screen drawings with the item detail column they share.
#pragma once

#include "client/input/button.h"
#include "client/panels/vault/crucible_lists.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_records.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

enum class VaultSide : u8 { Deposit, Withdraw };

inline constexpr u32 VAULT_COLUMNS = 5;
inline constexpr u32 VAULT_VISIBLE_ROWS = 6;
inline constexpr u8 VAULT_TOP_TIER = 3;
inline constexpr f32 VAULT_FULL_SECONDS = 2.0f;
inline constexpr f32 CRUCIBLE_FULL_SECONDS = 2.0f;

// The quantity picker over one stack of the shown list.
struct VaultPicker {
    u64 item_id = 0;
    VaultSide side = VaultSide::Deposit;
    u32 maximum = 0;
    u32 quantity = 1;
    bool operator==(const VaultPicker&) const = default;
};

// The vault screen: the bag and the two vault tabs as the server last sent them.
struct VaultPanel {
    std::vector<Item> bag;
    std::vector<Item> vault1;
    std::vector<Item> vault2;
    u8 tier = 0;
    u8 vault_number = 1; // 2 shows the second vault, anything else the first
    VaultSide side = VaultSide::Deposit;
    std::optional<VaultPicker> picker;
    u32 cursor = 0;
    u32 scroll = 0; // first visible grid row
    std::optional<TownNotice> notice;
    u8 bag_capacity = 0;                  // the bag's cells, shown on the DEPOSIT side
    CharacterClass player_class{};        // for the detail column's class line
};

// The offer to enlarge the vault, from the tier it offers to leave.
struct VaultUpgradeOffer {
    u8 tier = 0;
    std::optional<std::string> status; // a failure text, once there is one
};

// The town crucible: its state as the server last sent it and the bag items
// offered for smelting. The WITHDRAW list is the item smelting now, then the
// queue, then the output.
struct CruciblePanel {
    DungeonCrucibleState state;
    std::vector<Item> bag;
    VaultSide side = VaultSide::Deposit;
    u32 cursor = 0;
    u32 scroll = 0;
    std::optional<TownNotice> notice;
    CharacterClass player_class{};
};

// Capacities by tier: vault 1 holds 15, then 30 from tier 1; vault 2 nothing
// below tier 2, 15 at tier 2, 30 above.
u32 vault1_capacity(u8 tier);
u32 vault2_capacity(u8 tier);
// Tier 2 and above have a second vault to switch to.
bool has_second_vault(u8 tier);

// The list the grid shows: the bag on DEPOSIT, else the chosen vault.
const std::vector<Item>& vault_shown_list(const VaultPanel& vault);
std::vector<Item>& vault_shown_list(VaultPanel& vault);
// The grid's capacity on the shown side.
u32 vault_shown_capacity(const VaultPanel& vault);
// The item under the cursor, when there is one.
const Item* vault_item_under_cursor(const VaultPanel& vault);
// The picker's item in its own list, when it is still there.
const Item* vault_picker_item(const VaultPanel& vault);

// Replaces both vault lists, then clamps the cursor.
void apply_vault_contents(VaultPanel& vault, std::vector<Item> vault1, std::vector<Item> vault2);
// Keeps the cursor in the shown list and its row among the six visible rows.
void clamp_vault_cursor(VaultPanel& vault);

// The kinds the picker may split: the currencies, consumables, void stones,
// aether cores and flowers.
bool is_vault_stackable(ItemKind kind);

// What one press on the vault screen asks the town to do.
struct VaultPress {
    enum class Kind : u8 {
        None,
        Deposit,       // VaultDeposit {item_id, amount, vault number}
        Withdraw,      // VaultWithdraw {item_id, amount}
        RefreshVault,  // the side switched to WITHDRAW: RequestVault
        Close,
    };
    Kind kind = Kind::None;
    u64 item_id = 0;
    u32 amount = 0;
    bool from_picker = false; // a picker confirmation: at most one a frame
};

// Applies one pressed button to the screen and says which request follows.
// With the picker open: Up/Right +5/+1 up to the maximum, Down/Left −5/−1 not
// below 1, A confirms the chosen quantity, X the maximum, B closes the picker.
// Without: the cursor moves, A moves the whole stack, Y opens the picker, L1/R1
// switch side, L2/R2 switch vault from tier 2 on, B closes.
VaultPress vault_press(VaultPanel& vault, Button button);

// The crucible's WITHDRAW entries.
u32 crucible_withdraw_count(const CruciblePanel& crucible);
std::optional<CrucibleEntry> crucible_withdraw_entry(const CruciblePanel& crucible, u32 index);
// The rows of the open tab.
u32 crucible_row_count(const CruciblePanel& crucible);
// Keeps the cursor in the open tab's list; the scroll only comes up with it.
void clamp_list_cursor(CruciblePanel& crucible);

// What smelting an item gives after the 50 % tax, halves rounded up.
struct CrucibleYield {
    u32 ingots = 0;
    u32 frags = 0;
    u32 aether = 0;
    bool operator==(const CrucibleYield&) const = default;
};
CrucibleYield crucible_yield(const Item& item);

// The class that may use the item, when only one may.
std::optional<CharacterClass> class_usage_label(const Item& item);

// The item detail column: the vault's fixed rows at x 370, or the crucible's
// flowing rows at x 392. Returns the y below the last row drawn.
enum class DetailLayout : u8 { Vault, Crucible };
i32 draw_item_details(Framebuffer& framebuffer, const Item& item, CharacterClass player_class, DetailLayout layout);


void draw_vault_upgrade_offer(Framebuffer& framebuffer, const VaultUpgradeOffer& offer);
void draw_vault_panel(Framebuffer& framebuffer, const VaultPanel& vault);
void draw_crucible_panel(Framebuffer& framebuffer, const CruciblePanel& crucible);

} // namespace morva
