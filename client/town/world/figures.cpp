// Readying the sheets of the other players a town frame is about to draw.
#include "client/town/world/figures.h"

#include "client/town/town_focus.h"
#include "client/town/world/draw.h"

namespace morva {

void ready_town_figures(TownState& town)
{
    // A full-screen panel hides the world: no figure is drawn, none is built.
    if (is_full_screen_layer(town_focus_layers(town).top()))
        return;
    // The same draw list the frame builds, so exactly the players it draws
    // get sheets; the list is the draw's own scratch and is rebuilt there.
    std::vector<DepthEntry>& list = town.draw_scratch.depth;
    build_depth_list(town, town_view(town.x, town.y), list);
    town.remote_looks.begin_frame();
    for (const DepthEntry& entry : list)
        if (entry.kind == DepthKind::RemotePlayer && entry.index < town.hub_players.size())
            town.remote_looks.ready(town.hub_players[entry.index].player_id, town.puny_library);
}

} // namespace morva
