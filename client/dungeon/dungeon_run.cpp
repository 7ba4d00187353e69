// One frame of a dungeon run: the fixed order of its steps. Each step lives in
// its own file; the frame only decides which runs and where the frame ends.
#include "client/dungeon/dungeon_run.h"

#include "client/dungeon/link/watch.h"
#include "client/dungeon/link/load_sync.h"
#include "client/dungeon/local_updates.h"
#include "client/dungeon/focus.h"
#include "client/dungeon/hud/hud.h"
#include "client/dungeon/input/input_step.h"
#include "client/dungeon/messages/message_step.h"
#include "client/dungeon/panels/panel_input.h"
#include "client/dungeon/prologue.h"
#include "client/dungeon/link/snapshot_intake.h"

namespace morva {

DungeonOutcome run_dungeon_frame(DungeonRun& run, const DungeonAssets& assets, Framebuffer& framebuffer, f32 dt,
                                 u32 fps, std::span<const RawInput> input, std::span<const Gesture> gestures)
{
    // A run the build refused never starts; its reason was logged then.
    if (run.refused)
        return DungeonOutcome{DungeonOutcome::ReturnToTown{*run.refused, *run.refused}};
    const RunFrame frame{dt, fps, input, gestures};

    // 1. Prologue.
    if (RunStep step = run_prologue(run, dt))
        return *step;
    // 2. and 3. Downed players and the revive hold.
    update_downed_players(run, dt);
    check_revive_range(run);
    // 4. A forced logout stored by the previous frame's messages.
    if (run.forced_logout_reason) {
        std::string message = std::move(*run.forced_logout_reason);
        run.forced_logout_reason.reset();
        return DungeonOutcome{DungeonOutcome::ToMenu{std::move(message)}};
    }
    // 5. Loading and syncing; falls through in the frame the phase ends.
    if (RunStep step = run_load_and_sync(run, framebuffer))
        return *step;
    // 6. to 11. Playing. The local upkeep's short block runs before the
    // frame's button events.
    run_upkeep_start(run, dt);
    // A frame that begins under the drop dialog belongs to the dialog: once
    // its presses are in and the link has been watched, it ends with the
    // dialog's picture, and the messages, movement and upkeep wait.
    const bool drop_dialog_frame = run.panels.drop_dialog.has_value();
    // Every press of the frame goes, in order, to the layer on top when it
    // comes, the panels' included.
    if (RunStep step = run_input_phase(run, assets, framebuffer, frame))
        return *step;
    take_world_snapshots(run, frame);
    keep_run_panels(run);
    // The silence is counted under every dialog; RECONNECTING covers the
    // dialog, which waits beneath it as it was.
    if (RunStep step = watch_run_link(run, framebuffer, frame))
        return *step;
    if (drop_dialog_frame) {
        draw_drop_dialog_frame(framebuffer, run);
        return continue_run();
    }
    if (RunStep step = apply_run_messages(run, frame))
        return *step;
    // The fall is shown at once and to its end: a death closes every panel,
    // and none stays open while the death slot is armed.
    if (run.death_reason)
        close_run_panels(run);
    if (RunStep step = update_local_run(run, assets, framebuffer, frame))
        return *step;
    // 12. Drawing: the world and the HUD, or a panel in their place.
    draw_run_picture(framebuffer, run, assets, frame);
    // 13.
    return continue_run();
}

} // namespace morva
