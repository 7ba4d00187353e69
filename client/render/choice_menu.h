// The modal choice box of the town's and the run's pause menus.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace morva {

// A 200-pixel-wide box centred on the screen, 26 pixels per option plus 26: the
// interior darkened to a quarter, a 2-pixel border, each option centred in text
// style 2 and the selected one on a bar. Only the first `count` options are shown;
// a count past the list is held to its length.
void draw_choice_menu(Framebuffer& framebuffer, u32 selected, std::span<const std::string_view> options,
                      std::size_t count);

} // namespace morva
