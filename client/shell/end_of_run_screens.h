// The two screens after a run: YOU HAVE FALLEN (with what was lost) and
// EXTRACTION COMPLETE. Both wait for A; where A leads is the machine's choice.
#pragma once

#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <span>
#include <string_view>

namespace morva {

void draw_death_screen(Framebuffer& framebuffer, std::string_view reason, u32 items_lost);
void draw_extraction_complete_screen(Framebuffer& framebuffer);

// True when the frame's events hold a press of the button.
bool pressed(std::span<const RawInput> input, Button button);

} // namespace morva
