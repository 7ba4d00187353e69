// A playing run for the bag and container tests: the tiny map, a connection
// the test reads to see what the run sent, and the cues it played.
#pragma once

#include "client/dungeon/input/input_step.h"
#include "client/dungeon/run_state.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/loopback.h"
#include "tests/support/run_fixture.h"

#include <string>
#include <vector>

namespace morva::test {

struct LootRun {
    std::pair<UniqueFd, UniqueFd> link = tcp_pair();
    DungeonRun run;
    std::vector<std::string> cues;

    LootRun()
    {
        run.loading = false;
        run.link.player_id = 7;
        run.world.map = tiny_map();
        run.world.chests = run.world.map.chests;
        run.world.chest_tiles = CellSet::of({{6, 6}}); // the tiny map's chest, as the build lists it
        run.link.game_stream = std::move(link.first);
        run.sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
    }
    std::vector<ClientMessage> sent() { return read_sent_messages(run, link.second.get()); }
    // The screen as the run itself opens it on a tap of Select.
    void open_screen()
    {
        run.character = make_character();
        open_run_inventory(run);
    }
};

} // namespace morva::test
