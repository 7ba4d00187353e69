// The dungeon entry as the program runs it: the run's loader, builder and
// loading screen, presentation on the panel and the dungeon music.
// The entry's steps themselves live in dungeon_entry.cpp, where tests run them
// against fakes of all of these.
#include "client/shell/dungeon_entry.h"

#include "client/audio/audio_system.h"
#include "client/core/log.h"
#include "client/render/rect.h"
#include "client/shell/shell_draw.h"

namespace morva {
namespace {

// Stand-ins for the run's own loader, builder and loading screen, until those
// are part of the build: an empty run with no images on a plain loading screen.
// Each is replaced by a one-line call of the run's function.
std::unique_ptr<DungeonAssets> stand_in_load_assets(const DungeonAssetsRequest&, const LoadProgress&)
{
    return std::make_unique<DungeonAssets>();
}

std::unique_ptr<DungeonRun> stand_in_build_run(DungeonRunRequest request, const DungeonAssets&, const BakeProgress&)
{
    log_line("[dungeon] dungeon runs are not part of this build yet; player_id=" +
             std::to_string(request.player_id));
    return std::make_unique<DungeonRun>();
}

void stand_in_hand_over_link(DungeonRun& run, DungeonLink link)
{
    // The stand-in run reads no messages; dropping the receiver here ends the
    // reader thread at its next message.
    run.connection = link.writer ? std::move(*link.writer) : UniqueFd{};
}

void stand_in_loading_screen(Framebuffer& framebuffer, u8, float, PortalMode, std::span<const DungeonAlly>,
                             std::string_view status)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF000000);
    draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 56, "ENTERING DUNGEON", TextStyle::ClassicLarge, 0xFFE6C8C8);
    draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 + 20, status, TextStyle::Classic, 0xFFB48C8C);
}

} // namespace

DungeonEntryServices live_dungeon_entry_services(Panel& panel)
{
    return DungeonEntryServices{
        stand_in_load_assets,
        stand_in_build_run,
        stand_in_hand_over_link,
        stand_in_loading_screen,
        [&panel](Framebuffer& framebuffer) { present_frame(framebuffer, panel); },
        [](const std::string& path) { play_music(path); },
    };
}

EnteredRun enter_dungeon(DungeonEntryRequest request, const DungeonEntryContext& context, Panel& panel)
{
    return enter_dungeon_with(live_dungeon_entry_services(panel), std::move(request), context);
}

} // namespace morva
