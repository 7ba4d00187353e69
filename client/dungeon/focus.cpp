// The run's open layers in drawing order, read from the run's state.
#include "client/dungeon/focus.h"

namespace morva {

// Exactly five layers count as full-screen; any other layer, the delete confirmation and the pause
// menu among them, is drawn over whatever lies below it.
bool covers_screen(RunLayer layer)
{
    switch (layer) {
    case RunLayer::SpawnMenu:
    case RunLayer::Inventory:
    case RunLayer::CruciblePanel:
    case RunLayer::DropDialog:
    case RunLayer::Reconnecting: return true;
    default: return false;
    }
}

RunLayer picture_base(const RunLayers& layers)
{
    // Walks the list from the top down and returns the first full-screen layer it meets. For
    // example, World, Inventory, DropDialog, DeleteConfirm gives DropDialog, so the inventory
    // beneath it is not where the picture starts.
    for (std::size_t k = layers.size(); k > 0; --k)
        if (covers_screen(layers[k - 1]))
            return layers[k - 1];
    // Also the result for an empty list.
    return RunLayer::World;
}

RunLayers run_focus_layers(const DungeonRun& run)
{
    RunLayers layers;
    // The world is always pushed first, so the list is never empty and `top()` always has a layer
    // to return.
    layers.push(RunLayer::World);
    // The push order fixes the bottom-to-top order. Moving a line changes both which layer takes a
    // press and which picture is drawn. Reconnecting is pushed last, so it ends above every other
    // layer.
    if (run.panels.quick_picker_open)
        layers.push(RunLayer::QuickPicker);
    if (run.panels.pause_menu.open)
        layers.push(RunLayer::PauseMenu);
    if (run.panels.notes_panel_open)
        layers.push(RunLayer::NotesPanel);
    if (run.panels.loot_panel)
        layers.push(RunLayer::LootPanel);
    if (run.panels.summon_panel_open)
        layers.push(RunLayer::SummonPanel);
    if (run.panels.quick_chat.open)
        layers.push(RunLayer::QuickChat);
    if (run.panels.spawn_menu_open)
        layers.push(RunLayer::SpawnMenu);
    if (run.panels.inventory)
        layers.push(RunLayer::Inventory);
    if (run.panels.crucible_panel)
        layers.push(RunLayer::CruciblePanel);
    if (run.panels.drop_dialog)
        layers.push(RunLayer::DropDialog);
    if (run.panels.delete_confirm)
        layers.push(RunLayer::DeleteConfirm);
    if (run.link.reconnect_deadline)
        layers.push(RunLayer::Reconnecting);
    return layers;
}

RunLayer covering_layer(const DungeonRun& run)
{
    const RunLayers layers = run_focus_layers(run);
    const RunLayer base = picture_base(layers);
    // The notes page is not full-screen, so it only counts as the cover when no full-screen layer
    // is open. With the inventory open, the inventory wins even while the notes are open.
    if (base == RunLayer::World && layers.contains(RunLayer::NotesPanel))
        return RunLayer::NotesPanel;
    return base;
}

} // namespace morva
