// The measures and colours the bounty panels and the tutorial journal share.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

namespace morva::bounty_style {

inline constexpr i32 W = static_cast<i32>(SCREEN_WIDTH);
inline constexpr i32 H = static_cast<i32>(SCREEN_HEIGHT);
inline constexpr i32 LINE_PITCH = 18; // rows of the large 8x8 font

inline constexpr Colour SCREEN = 0xff2c2016;
inline constexpr Colour BAND = 0xff221810;
inline constexpr Colour MUTED = 0xffbeaa8c;      // header countdown, step counter, hints
inline constexpr Colour PAGE_TITLE = 0xffebebeb; // posting and page titles
inline constexpr Colour SUBTITLE = 0xffb4a596;   // POSTED BY, portrait captions
inline constexpr Colour BODY = 0xffdcd2c8;       // quotes and NPC lines
inline constexpr Colour SECTION_TEXT = 0xffe6e1dc;

} // namespace morva::bounty_style
