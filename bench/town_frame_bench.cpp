// The town frame's drawing and update on a crowded scene (the portal in view,
// 50 lights, 40 townsfolk, 100 players with speech bubbles) beside a plain
// memcpy of one frame, so that the figures read as numbers of frame copies.
// Both also count the allocations a frame makes once the scene is running; the
// whole frame adds the present to a file standing in for the panel.
#include "client/net/framing.h"
#include "client/town/link/server_link.h"
#include "client/town/world/figures.h"
#include "client/town/town_frame.h"
#include "client/town/town_state.h"

#include "bench/allocation_count.h"
#include "bench/memcpy_baseline.h"
#include "bench/whole_frame.h"
#include "tests/client/town/town_draw_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace morva {
namespace {

constexpr std::int64_t FRAME_BYTES = static_cast<std::int64_t>(BACK_BUFFER_BYTES);

BENCHMARK(BM_Memcpy)->Arg(FRAME_BYTES);

// The player in the middle of a town whose every tile has a ground tile, with
// mask tiles here and there, a row of walls with fringe above them, a leafy
// fringe_top row, and the crowd all within the camera's view.
TownState crowded_town()
{
    TownState town = test::small_town(752.0f, 600.0f);
    const TownView view = town_view(town.x, town.y);
    for (u32 ty = 0; ty < town.map.height; ++ty) {
        for (u32 tx = 0; tx < town.map.width; ++tx) {
            town.map.ground[test::town_cell(town, tx, ty)] = {LayerTile{0, 0, 0}};
            if ((tx * 7 + ty * 3) % 5 == 0)
                town.map.mask[test::town_cell(town, tx, ty)] = {LayerTile{0, 3, 0}};
        }
    }
    for (u32 tx = 30; tx <= 66; ++tx) {
        test::add_fringe(town, tx, 33, 1);
        test::add_fringe(town, tx, 34, 1);
        test::block(town, tx, 35);
        test::add_fringe(town, tx, 44, 2, 1);
    }
    test::add_portal(town, 50, 40);
    LightGroup lights;
    for (u16 k = 0; k < 50; ++k)
        lights.lights.emplace_back(static_cast<u16>(view.first_x + 1 + k % 10 * 2),
                                   static_cast<u16>(view.first_y + 1 + k / 10 * 3), u8{0});
    for (u32 f = 0; f < 8; ++f)
        lights.frames.push_back(test::framed_sprite(32, 32, 0xFFFFC060u + f, 6 + f % 3));
    town.images.light_groups.push_back(std::move(lights));
    for (u32 k = 0; k < 40; ++k) {
        test::add_townsfolk(town, "npc" + std::to_string(k), "Folk " + std::to_string(k),
                            static_cast<f32>(view.first_x + 2 + k % 8 * 2), static_cast<f32>(view.first_y + 2 + k / 8 * 3));
        town.townfolk.composed_sprites[k] = test::character_sheet(0xFF40A060u + k);
    }
    for (u32 k = 0; k < 100; ++k) {
        const f32 x = static_cast<f32>((view.first_x + 2) * 16 + k % 10 * 30);
        const f32 y = static_cast<f32>((view.first_y + 2) * 16 + k / 10 * 22);
        test::add_remote(town, 100 + k, "PLAYER" + std::to_string(k), x, y, 0xFF3050A0u + k, k % 2 == 0);
        store_chat_bubble(town.chat_bubbles, 100 + k, "Heading to extract");
    }
    store_chat_bubble(town.chat_bubbles, town.character.id, "On my way");
    town.ping_ms = 48;
    return town;
}

void BM_TownFrameDraw(benchmark::State& state)
{
    const TownState town = crowded_town();
    Framebuffer framebuffer;
    draw_town_frame(town, framebuffer, 30);
    const std::size_t before = bench::allocation_count;
    for (auto _ : state) {
        draw_town_frame(town, framebuffer, 30);
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::allocation_count - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_TownFrameDraw);

// 160 (or as many as the town keeps) other players on screen, each with a
// look of its own, readied and drawn as the running client does it: the
// sheets are built once into the town's bounded cache, then every frame finds
// them there. The counters give the cache's sheet bytes beside the whole
// sheets the town once kept per player, and the allocations of a steady frame.
void BM_TownCrowdFiguresReadyAndDraw(benchmark::State& state)
{
    const u32 crowd = static_cast<u32>(state.range(0));
    TownState town = test::small_town(752.0f, 600.0f);
    town.puny_library = new_puny_library("/nonexistent/puny");
    const TownView view = town_view(town.x, town.y);
    for (u32 k = 0; k < crowd; ++k) {
        const f32 x = static_cast<f32>((view.first_x + 2) * 16 + k % 16 * 18);
        const f32 y = static_cast<f32>((view.first_y + 2) * 16 + k / 16 * 20 * 160 / crowd);
        test::add_remote(town, 100 + k, "PLAYER" + std::to_string(k), x, y, 0xFF3050A0u + k);
        town.remote_looks.forget(100 + k);
        PlayerLook look;
        look.recipe.hair_color = static_cast<u8>(k);
        look.recipe.facial_color = static_cast<u8>(k >> 8);
        look.recipe.eye_color = 1; // none of the fixture's looks
        town.remote_looks.store(100 + k, look, town.hub_players);
    }
    Framebuffer framebuffer;
    for (u32 warm = 0; warm * TOWN_FIGURE_BUILDS_PER_FRAME <= crowd; ++warm) {
        ready_town_figures(town);
        draw_town_frame(town, framebuffer, 30);
    }
    const std::size_t before = bench::allocation_count;
    for (auto _ : state) {
        ready_town_figures(town);
        draw_town_frame(town, framebuffer, 30);
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::allocation_count - before) / static_cast<double>(state.iterations());
    std::size_t sheet_bytes = 0;
    u32 drawn_from_sheets = 0;
    for (u32 k = 0; k < crowd; ++k) {
        if (const IndexedSprite* sheet = town.remote_looks.sheet_of(100 + k)) {
            sheet_bytes += sheet->indices.size() + sizeof sheet->palette;
            drawn_from_sheets += 1;
        }
    }
    state.counters["players_drawn_from_sheets"] = drawn_from_sheets;
    state.counters["figure_sheet_bytes"] = static_cast<double>(sheet_bytes);
    state.counters["whole_sheet_bytes"] = static_cast<double>(std::size_t{crowd} * PUNY_SHEET_BYTES);
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_TownCrowdFiguresReadyAndDraw)->Arg(160)->Arg(static_cast<std::int64_t>(MAX_TOWN_PLAYERS));

// What a flooding server sends the pump, by the benchmark's argument.
enum class Flood { OthersLooks, OwnLooks, CrowdSnapshots };

std::vector<u8> flood_frames(Flood flood)
{
    std::vector<u8> bytes;
    auto add = [&](const ServerMessage& message) {
        const std::vector<u8> body = encode_server_message(message);
        const u32 length = static_cast<u32>(body.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<u8>(length >> shift));
        bytes.insert(bytes.end(), body.begin(), body.end());
    };
    for (u32 k = 0; k < 256; ++k) {
        if (flood == Flood::CrowdSnapshots) {
            ServerMessage::HubSnapshot snapshot;
            for (u32 p = 0; p < 256; ++p) {
                HubPlayerState player;
                player.player_id = 1000 + p;
                player.name = "PLAYER" + std::to_string(p);
                player.x = static_cast<f32>(700 + p % 16 * 18 + k % 2);
                player.y = static_cast<f32>(500 + p / 16 * 20);
                snapshot.players.push_back(player);
            }
            add(snapshot);
            continue;
        }
        ServerMessage::PlayerAppearance look;
        look.player_id = flood == Flood::OwnLooks ? 0 : 1000 + k;
        look.recipe.hair_color = static_cast<u8>(k);
        add(look);
    }
    return bytes;
}

// One frame's pump against a server that floods it: before each frame the
// socket is filled with more than the pump's budget (outside the timing), so
// every frame spends the whole budget. The counters give the messages and the
// bytes one frame applies.
void BM_TownPumpFlood(benchmark::State& state)
{
    const Flood flood = static_cast<Flood>(state.range(0));
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    TownState town = test::small_town(752.0f, 600.0f);
    town.town_socket = UniqueFd(fds[0]);
    UniqueFd server(fds[1]);
    const int room = 4 << 20;
    ::setsockopt(server.get(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    const std::vector<u8> frames = flood_frames(flood);
    // Keeps more than a frame's budget waiting; false when the socket will not hold it.
    u64 written = 0;
    auto top_up = [&] {
        while (written - town.town_inbox.received_bytes() < 2 * TOWN_PUMP_WORK_BUDGET) {
            const ssize_t n = ::send(server.get(), frames.data(), frames.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n != static_cast<ssize_t>(frames.size()))
                return false;
            written += frames.size();
        }
        return true;
    };
    u64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool full = top_up();
        const u64 before = town.town_inbox.received_bytes();
        state.ResumeTiming();
        if (!full) {
            state.SkipWithError("the socket does not hold two frames' budget");
            break;
        }
        pump_town_messages(town);
        if (flood == Flood::OwnLooks) {
            // The frame's one build of the player's own figure, as the drawing does it.
            ready_town_figures(town);
        }
        bytes += town.town_inbox.received_bytes() - before;
    }
    const double bytes_per_message = static_cast<double>(frames.size()) / 256.0;
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["messages_per_frame"] = static_cast<double>(bytes) / bytes_per_message / iterations;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / iterations;
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_TownPumpFlood)->Arg(0)->Arg(1)->Arg(2);

// The crowded town set moving at 30 frames a second, without a server: the
// other players glide back and forth between two points 60 px apart, never
// quite arriving before they turn, and the townsfolk wander.
class MovingTown {
public:
    static constexpr f32 DT = 1.0f / 30.0f;
    static constexpr u32 TURN_FRAMES = 20;
    static constexpr f32 LEG = 60.0f;
    static constexpr f32 BUBBLE_SECONDS = 4.0f;

    MovingTown()
    {
        for (auto& [id, player] : town.remote_players) {
            player.server_x = player.drawn_x + LEG;
            player.moving_timer = 1.0e9f;
        }
        for (; frame <= 5 * TURN_FRAMES;)
            update();
    }

    TownOutcome update()
    {
        // Nothing arrives without a server; the link is not left to time out,
        // and the bubbles are held at their full time as a busy town's chat
        // would keep them up.
        town.traffic_silence = 0.0f;
        for (auto& [id, bubble] : town.chat_bubbles)
            bubble.seconds = BUBBLE_SECONDS;
        if (frame++ % TURN_FRAMES == 0) {
            for (auto& [id, player] : town.remote_players)
                player.server_x += player.server_x > player.drawn_x ? -LEG : LEG;
        }
        return update_town_frame(town, {}, DT);
    }

    TownState town = crowded_town();

private:
    u32 frame = 1;
};

void BM_TownFrameUpdate(benchmark::State& state)
{
    MovingTown moving;
    const std::size_t before = bench::allocation_count;
    for (auto _ : state) {
        benchmark::DoNotOptimize(moving.update());
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::allocation_count - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_TownFrameUpdate);

// One whole town frame as the main loop runs it on the same moving town: the
// update, the drawing, then the present to a file standing in for the panel.
void BM_TownWholeFrame(benchmark::State& state)
{
    MovingTown moving;
    bench::time_whole_frames(state, [&](Framebuffer& framebuffer) {
        TownOutcome outcome = moving.update();
        draw_town_frame(moving.town, framebuffer, 30);
        return outcome;
    });
}
BENCHMARK(BM_TownWholeFrame);

// The same town with the camera far from the crowd: what the off-screen
// portal, lights and sprites still cost.
void BM_TownFrameDrawCrowdOffScreen(benchmark::State& state)
{
    TownState town = crowded_town();
    town.x = 80.0f * 16.0f;
    town.y = 85.0f * 16.0f;
    Framebuffer framebuffer;
    draw_town_frame(town, framebuffer, 30);
    for (auto _ : state) {
        draw_town_frame(town, framebuffer, 30);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_TownFrameDrawCrowdOffScreen);

} // namespace
} // namespace morva
