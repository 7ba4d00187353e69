// The geometry every paper-doll sheet and every piece of layer art shares: 29 x 8 frames of 32 x 32 pixels.
#pragma once

#include "model/ints.h"

#include <cstddef>

namespace morva {

// Sheet geometry shared by the layer art and the composed sheets: 29 columns
// by 8 rows (one per facing) of 32 x 32 frames.
inline constexpr u32 PUNY_FRAME_SIZE = 32;
inline constexpr u32 PUNY_SHEET_COLUMNS = 29;
inline constexpr u32 PUNY_SHEET_ROWS = 8;
inline constexpr u32 PUNY_SHEET_WIDTH = PUNY_SHEET_COLUMNS * PUNY_FRAME_SIZE;  // 928
inline constexpr u32 PUNY_SHEET_HEIGHT = PUNY_SHEET_ROWS * PUNY_FRAME_SIZE;    // 256
inline constexpr u32 PUNY_FRAME_COUNT = PUNY_SHEET_COLUMNS * PUNY_SHEET_ROWS;  // 232
inline constexpr std::size_t PUNY_SHEET_PIXELS = std::size_t{PUNY_SHEET_WIDTH} * PUNY_SHEET_HEIGHT;
inline constexpr std::size_t PUNY_SHEET_BYTES = PUNY_SHEET_PIXELS * 4;

} // namespace morva
