// The ENTERING DUNGEON screen, shown from the moment a run is entered until its
// world is synced: title, tier, phase, progress bar, status and party.
#pragma once

#include "client/core/run_entry.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <span>
#include <string_view>

namespace morva {

// Only the first few party members fit under the bar.
inline constexpr std::size_t LOADING_PARTY_LINES = 5;
inline constexpr i32 LOADING_BAR_WIDTH = 180;

// The phases the screen names: 0 baking, 1 waiting for the party, 2 syncing.
inline constexpr u8 LOADING_PHASE_BAKING = 0;
inline constexpr u8 LOADING_PHASE_WAITING = 1;
inline constexpr u8 LOADING_PHASE_SYNCING = 2;

// The bar's filled width for a progress value: trunc(clamp(progress, 0, 1) · 180); 0 for NaN.
i32 loading_bar_fill(f32 progress);

// Draws the whole screen; presenting it is the caller's business.
void draw_entering_dungeon_screen(Framebuffer& framebuffer, u8 phase, f32 progress, u8 tier,
                                  std::span<const DungeonAlly> party, std::string_view status);

} // namespace morva
