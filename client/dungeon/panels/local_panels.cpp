// The local step's spawn menu: what its presses asked for, and its picture.
#include "client/dungeon/panels/local_panels.h"

#include "client/dungeon/focus.h"
#include "client/dungeon/panels/spawn_menu.h"

namespace morva {

RunStep run_local_panels(DungeonRun& run, Framebuffer& framebuffer, const RunFrame&)
{
    const RunLayer focus = run_focus(run);
    // What the menu's presses asked for is carried out after the frame's
    // whole list, even when a later step put another layer over the menu.
    carry_out_spawn_requests(run);
    // Under another layer the menu waits, and the picture step draws the frame.
    if (focus != RunLayer::SpawnMenu)
        return std::nullopt;
    if (run.panels.spawn_menu_open)
        run_debug_spawn_menu(framebuffer, run.panels.spawn_page, run.panels.spawn_cursor);
    return continue_run();
}

} // namespace morva
