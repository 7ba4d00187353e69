// What the character list hands on to the town with the chosen character when
// it enters the town. The shell only moves it from the result into
// build_town_state; the town defines what it holds.
#pragma once

namespace morva {

struct TownEntryDetails {};

} // namespace morva
