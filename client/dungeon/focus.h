// What is open in a run frame, bottom to top: the one list from which both the
// frame's input dispatch and its picture are derived, so that the layer that
// takes a press is always the one drawn on top.
#pragma once

#include "client/core/focus_layers.h"
#include "client/dungeon/run_state.h"
#include "model/ints.h"

#include <optional>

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

// The layer that takes a press now: the one on top, as long as it is still
// the one that was on top when the frame's presses came in (the picture the
// player pressed at). Once a press has closed that layer, the frame's other
// presses go nowhere, so no layer further down takes the same press.
std::optional<RunLayer> layer_taking_presses(const DungeonRun& run);

} // namespace morva
