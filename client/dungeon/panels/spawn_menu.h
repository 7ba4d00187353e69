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

// Called only while the menu is open and the run's inventory screen is closed.
void spawn_menu_input(DungeonRun& run, std::span<const RawInput> input);
void run_debug_spawn_menu(Framebuffer& framebuffer, u32 page, u32 cursor);

} // namespace morva
