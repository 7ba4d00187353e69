// The vault, its upgrade offer and the town crucible: their records and screens.
#pragma once

#include "client/panels/panel_records.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <optional>
#include <string>
#include <vector>

namespace morva {

enum class VaultSide : u8 { Deposit, Withdraw };

// The vault screen: the bag and the two vault tabs as the server last sent them.
struct VaultPanel {
    std::vector<Item> bag;
    std::vector<Item> vault1;
    std::vector<Item> vault2;
    u8 tier = 0;
    u8 vault_number = 1; // 1 or 2
    VaultSide side = VaultSide::Deposit;
    bool quantity_picker = false;
    u32 cursor = 0;
    u32 scroll = 0;
    std::optional<TownNotice> notice;
};

// The offer to enlarge the vault, from the tier it offers to leave.
struct VaultUpgradeOffer {
    u8 tier = 0;
    std::optional<std::string> status; // a failure text, once there is one
};

struct CruciblePanel {};

void draw_vault_upgrade_offer(Framebuffer& framebuffer, const VaultUpgradeOffer& offer);
void draw_vault_panel(Framebuffer& framebuffer, const VaultPanel& vault);
void draw_crucible_panel(Framebuffer& framebuffer, const CruciblePanel& crucible);

} // namespace morva
