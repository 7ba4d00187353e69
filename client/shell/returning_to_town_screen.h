// The picture shown while the client signs in again after losing the town's
// connection: drawn and presented before each blocking attempt.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"


namespace morva {

// Attempts before the client gives up and returns to the menu.
inline constexpr u32 TOWN_RECONNECT_ATTEMPTS = 3;

// RETURNING TO BLACKTHORN HOLLOW, and "RETRY {n}/3" once an attempt has failed.
void draw_returning_to_town_screen(Framebuffer& framebuffer, u32 failed_attempts);

} // namespace morva
