// What is open in a run frame, bottom to top: the one list from which both the
// frame's input dispatch and its picture are derived, so that the layer that
// takes a press is always the one drawn on top.
#pragma once

#include "client/dungeon/run_state.h"
#include "model/ints.h"

#include <array>
#include <cstddef>

namespace morva {

// Every layer of the run's picture, in the order they are drawn: each one is
// drawn over all those before it. The world (with the HUD, the prompts and the
// play keys) is always open at the bottom. From SpawnMenu on a layer covers
// the whole screen, so nothing under it shows.
enum class RunLayer : u8 {
    World,
    QuickPicker,   // drawn in the HUD's quick slots
    PauseMenu,
    NotesPanel,    // the lesson notes cover the screen, the bounty journal does not
    LootPanel,
    SummonPanel,
    QuickChat,
    SpawnMenu,     // full screen from here on
    Inventory,
    CruciblePanel,
    DropDialog,    // drawn over the inventory screen it was raised from
    DeleteConfirm, // drawn over whichever full-screen picture is below it
    Reconnecting,  // the frozen picture with the countdown
};
inline constexpr std::size_t RUN_LAYER_COUNT = static_cast<std::size_t>(RunLayer::Reconnecting) + 1;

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
    std::size_t size() const { return m_count; }
    RunLayer at(std::size_t i) const { return m_layers[i]; }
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

// The layer that takes the next press.
inline RunLayer run_focus(const DungeonRun& run) { return run_focus_layers(run).top(); }

} // namespace morva
