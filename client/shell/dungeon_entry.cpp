// Stand-in dungeon entry: an empty run on a black screen.
#include "client/shell/dungeon_entry.h"

#include "client/render/rect.h"
#include "client/shell/log.h"
#include "client/shell/shell_draw.h"

namespace morva {

EnteredRun enter_dungeon(DungeonEntryRequest request, const DungeonEntryContext& context)
{
    log_line("[dungeon] dungeon runs are not part of this build yet; player_id="
             + std::to_string(request.run.player_id));
    fill_rect(context.framebuffer, 0, 0, SCREEN_W, SCREEN_H, 0xFF000000);
    auto run = std::make_unique<DungeonRun>();
    run->connection = std::move(request.connection);
    return {std::move(run), std::make_unique<DungeonAssets>()};
}

} // namespace morva
