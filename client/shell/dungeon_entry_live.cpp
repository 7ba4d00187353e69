// The dungeon entry as the program runs it: the run's loader, builder and
// loading screen, presentation on the panel and the dungeon music.
// The entry's steps themselves live in dungeon_entry.cpp, where tests run them
// against fakes of all of these.
#include "client/shell/dungeon_entry.h"

#include "client/audio/audio_system.h"

namespace morva {

DungeonEntryServices live_dungeon_entry_services(Panel& panel)
{
    return DungeonEntryServices{
        [](const DungeonAssetsRequest& request, const LoadProgress& progress) {
            return std::make_unique<DungeonAssets>(load_dungeon_assets(request, progress));
        },
        [](DungeonRunRequest request, const DungeonAssets& assets, const BakeProgress& progress) {
            auto run = build_dungeon_run(std::move(request), assets, progress);
            // The run's cues and loops go to the audio system.
            run->sounds = RunSounds{[](std::string_view cue) { play_cue(cue); },
                                    [](std::string_view loop) { play_named_loop(loop); },
                                    [](std::string_view loop) { stop_named_loop(loop); }};
            return run;
        },
        [](DungeonRun& run, DungeonLink link) {
            run.link.game_stream = std::move(link.writer);
            run.link.server_messages = std::move(link.messages);
        },
        [](Framebuffer& framebuffer, u8 phase, float progress, PortalMode tier, std::span<const DungeonAlly> party,
           std::string_view status) {
            draw_entering_dungeon_screen(framebuffer, phase, progress, static_cast<u8>(tier), party, status);
        },
        [&panel](Framebuffer& framebuffer) { present_frame(framebuffer, panel); },
        [](const std::string& path) { play_music(path); },
    };
}

EnteredRun enter_dungeon(DungeonEntryRequest request, const DungeonEntryContext& context, Panel& panel)
{
    return enter_dungeon_with(live_dungeon_entry_services(panel), std::move(request), context);
}

} // namespace morva
