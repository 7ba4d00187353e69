// The dungeon crucible's panel: deposit and withdraw lists, the ON/OFF toggle,
// its input and its full-screen drawing.
#pragma once

#include "client/dungeon/run_state.h"
#include "client/input/button.h"
#include "client/panels/vault/crucible_rows.h"
#include "client/render/framebuffer.h"
#include "model/server_message.h"

#include <optional>
#include <span>
#include <vector>

namespace morva {

inline constexpr u8 CRUCIBLE_TAB_DEPOSIT = 0;
inline constexpr u8 CRUCIBLE_TAB_WITHDRAW = 1;
inline constexpr f32 CRUCIBLE_NOTICE_SECONDS = 2.0f;

// The DEPOSIT list is the bag's smeltable items in bag order; these read it
// in place rather than copying the items every frame.
u32 crucible_deposit_count(std::span<const Item> bag);
const Item* crucible_deposit_item(std::span<const Item> bag, u32 index);
// The rows of the panel's open tab.
u32 crucible_panel_rows(const DungeonCruciblePanel& panel, std::span<const Item> bag);

// The frame's presses while the panel is open (releases are ignored).
void crucible_panel_input(DungeonRun& run, std::span<const RawInput> input);
// Lowers the panel's notice by the frame time; it goes at 0.
void tick_crucible_notice(DungeonCruciblePanel& panel, f32 dt);

// Draws the open panel over the whole screen.
void run_crucible_panel(Framebuffer& framebuffer, const DungeonCruciblePanel& panel, const std::vector<Item>& bag,
                        u8 class_);
// One list row at the visible position `slot` (0 to 11): the town crucible's
// row, with its text centred in the 34-pixel row.
void draw_crucible_row(Framebuffer& framebuffer, u32 slot, const Item& item, bool selected,
                       std::optional<ItemRowTag> tag);

// The crucible's own messages (opened, update, withdraw result, idle, active).
void apply_dungeon_crucible_message(DungeonRun& run, const ServerMessage& message);

} // namespace morva
