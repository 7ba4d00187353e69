// What is open in a run frame, bottom to top: the one list from which both the
// frame's input dispatch and its picture are derived, so that the layer that
// takes a press is always the one drawn on top.
#pragma once

#include "client/core/focus_layers.h"
#include "client/dungeon/run_state.h"
#include "model/ints.h"

namespace morva {

// True for a layer whose picture covers the whole screen.
bool covers_screen(RunLayer layer);

// The open layers, bottom first.
using RunLayers = FocusLayers<RunLayer, RUN_LAYER_COUNT>;

// The highest open layer that covers the screen (the world when none does):
// the picture starts there and everything below it stays hidden.
RunLayer picture_base(const RunLayers& layers);

// The run's open layers now, bottom first.
RunLayers run_focus_layers(const DungeonRun& run);

// The layer drawn on top now.
inline RunLayer run_focus(const DungeonRun& run) { return run_focus_layers(run).top(); }

// The highest open layer whose picture hides the world: a full-screen one,
// or else the notes page (the lesson notes or the bounty journal), which the
// overlay pass draws over the whole world; the world when none does.
RunLayer covering_layer(const DungeonRun& run);

// Whether the world view can be read: no picture hides it. A clock that acts
// on its own in the world (a chest lid, the extraction hold, the crystal
// ball) only runs while the player can watch it.
inline bool world_in_view(const DungeonRun& run) { return covering_layer(run) == RunLayer::World; }

} // namespace morva
