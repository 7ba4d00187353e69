// Readying the sheets of the other players a town frame is about to draw.
#include "client/town/world/figures.h"

#include "client/render/puny/sheet.h"
#include "client/town/town_focus.h"
#include "client/town/world/draw.h"

namespace morva {

void ready_town_figures(TownState& town)
{
    // A full-screen panel hides the world: no figure is drawn, none is built.
    if (is_full_screen_layer(town_focus_layers(town).top()))
        return;
    if (town.player_look_to_build) {
        const PlayerLook& look = *town.player_look_to_build;
        town.player_sprite = build_puny_figure(town.puny_library, look.recipe, look.gear, TOWN_FIGURE_COLUMNS);
        town.player_look_to_build.reset();
    }
    // The same draw list the frame builds, so exactly the players it draws
    // get sheets; the list is the draw's own scratch and is rebuilt there.
    std::vector<DepthEntry>& list = town.draw_scratch.depth;
    build_depth_list(town, town_view(town.x, town.y), list);
    RemoteLooks& looks = town.remote_looks;
    looks.begin_frame();
    // Every sheet the frame draws is claimed before any is built, so a build
    // never takes the place of a sheet that a player later in the list shows.
    auto each_drawn = [&](auto&& act) {
        for (const DepthEntry& entry : list)
            if (entry.kind == DepthKind::RemotePlayer && entry.index < town.hub_players.size())
                act(town.hub_players[entry.index].player_id);
    };
    each_drawn([&](u32 player_id) { looks.keep_drawn(player_id); });
    each_drawn([&](u32 player_id) { looks.ready(player_id, town.puny_library); });
}

} // namespace morva
