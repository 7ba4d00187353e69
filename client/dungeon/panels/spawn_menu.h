// The test chamber's spawn menu: pages of creatures to call up, healing and
// clearing the chamber.
#pragma once

#include "client/dungeon/run_state.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"

#include <array>
#include <span>
#include <string_view>

namespace morva {

// One creature the server can spawn: its kind id as SpawnTestEnemy carries it.
struct SpawnEntry {
    u32 kind = 0;
    std::string_view name;
};

struct SpawnPage {
    std::string_view title;
    std::span<const SpawnEntry> entries;
};

inline constexpr std::size_t SPAWN_PAGE_COUNT = 16;
extern const std::array<SpawnPage, SPAWN_PAGE_COUNT> SPAWN_PAGES;

// One press while the menu is on top: Up and Down move the cursor, L1 and R1
// turn the page; A, B, X and Y are remembered for the end of the frame's list
// (a later A replaces the kind).
void spawn_menu_press(DungeonRun& run, Button button);
// After the frame's presses: closes the menu if B asked to, then sends
// ClearTestEnemies, ReplenishTestHealth and SpawnTestEnemy, each at most once.
void carry_out_spawn_requests(DungeonRun& run);
void run_debug_spawn_menu(Framebuffer& framebuffer, u32 page, u32 cursor);

} // namespace morva
