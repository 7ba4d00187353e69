// The tutorial journal: the page of the current step of Grim's chain and its
// mechanics page, shown by R2 in the town until the chain is done.
#pragma once

#include "client/panels/bounties/tutorial_journal_steps.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "model/ints.h"

namespace morva {

// The page a step shows: steps 1 to 7 their own, every other step the final one.
const TutorialPage& tutorial_page(u8 tutorial_step);

// Draws the whole journal page over the screen: the main page (the NPC's line and
// the OBJECTIVE, WHERE and HINT box) or the mechanics page. A missing portrait,
// or one without width, widens the text.
void draw_tutorial_journal(Framebuffer& framebuffer, u8 tutorial_step, bool mechanics_page, const Sprite* portrait);

} // namespace morva
