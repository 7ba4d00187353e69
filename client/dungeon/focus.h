// What is open in a run frame, bottom to top: the one list from which both the
// frame's input dispatch and its picture are derived, so that the layer that
// takes a press is always the one drawn on top.
#pragma once

#include "client/dungeon/run_state.h"
#include "model/ints.h"

#include <array>
#include <cstddef>
#include <optional>

namespace morva {

// True for a layer whose picture covers the whole screen.
bool covers_screen(RunLayer layer);

// The open layers, bottom first, in a fixed array: building it each frame
// never allocates.
class RunLayers {
public:
    void push(RunLayer layer)
    {
        if (m_count < m_layers.size())
            m_layers[m_count++] = layer;
    }
    // The layer drawn on top, which alone takes the frame's presses.
    RunLayer top() const { return m_count == 0 ? RunLayer::World : m_layers[m_count - 1]; }
    bool contains(RunLayer layer) const
    {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_layers[i] == layer)
                return true;
        return false;
    }
    // The highest layer that covers the screen (the world when none does):
    // the picture starts there and everything below it stays hidden.
    RunLayer base() const
    {
        for (std::size_t i = m_count; i > 0; --i)
            if (covers_screen(m_layers[i - 1]))
                return m_layers[i - 1];
        return RunLayer::World;
    }

private:
    std::array<RunLayer, RUN_LAYER_COUNT> m_layers{};
    std::size_t m_count = 0;
};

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
