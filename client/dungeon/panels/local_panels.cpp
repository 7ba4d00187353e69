// The local step's crucible panel and spawn menu.
#include "client/dungeon/panels/local_panels.h"

#include "client/dungeon/panels/crucible_panel.h"
#include "client/dungeon/focus.h"
#include "client/dungeon/panels/spawn_menu.h"

namespace morva {

RunStep run_local_panels(DungeonRun& run, Framebuffer& framebuffer, const RunFrame& frame)
{
    const RunLayer focus = run_focus(run);
    if (run.panels.crucible_panel) {
        // The notice ages first so that one shown by this frame's press keeps its full time.
        tick_crucible_notice(*run.panels.crucible_panel, frame.dt);
        if (layer_taking_presses(run) == RunLayer::CruciblePanel)
            crucible_panel_input(run, frame.input);
    }
    // Under another layer the menu waits, and the picture step draws the frame.
    if (focus != RunLayer::SpawnMenu)
        return std::nullopt;
    spawn_menu_input(run, layer_taking_presses(run) == RunLayer::SpawnMenu ? frame.input
                                                                            : std::span<const RawInput>{});
    if (run.panels.spawn_menu_open)
        run_debug_spawn_menu(framebuffer, run.panels.spawn_page, run.panels.spawn_cursor);
    return continue_run();
}

} // namespace morva
