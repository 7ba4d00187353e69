// The run's two full-screen panels of this step, the dungeon crucible panel (a
// full list with its scroll bar and the smelting item's detail) and the test
// chamber's spawn menu, each beside a plain memcpy of one frame so that the
// figures read as numbers of frame copies; both count the allocations a frame makes.
#include "client/dungeon/panels/crucible_panel.h"
#include "client/dungeon/panels/spawn_menu.h"

#include "bench/allocation_count.h"
#include "bench/memcpy_baseline.h"

#include <benchmark/benchmark.h>

#include <string>

namespace morva {
namespace {

constexpr std::int64_t FRAME_BYTES = static_cast<std::int64_t>(BACK_BUFFER_BYTES);

BENCHMARK(BM_Memcpy)->Arg(FRAME_BYTES);

Item piece(u64 id, ItemKind kind, u32 k)
{
    Item item;
    item.id = id;
    item.slot = kind;
    item.rarity = static_cast<Rarity>(k % 6);
    item.name = "Queued Piece " + std::to_string(k);
    item.amount = 1;
    return item;
}

DungeonCruciblePanel busy_panel()
{
    DungeonCruciblePanel panel;
    Item blade = piece(1, ItemKind::Sword, 4);
    blade.name = "Emberforged Greatsword of the Hollow King";
    blade.affixes = {{AffixStat::AttackFlat, 12}, {AffixStat::Agility, 3}};
    blade.description = "Forged in the heart of a dying star, it hums when danger is near.";
    panel.state.current = DungeonSmeltingItem{blade, 75.0f, 200.0f};
    for (u32 k = 0; k < 14; ++k)
        panel.state.queue.push_back(piece(10 + k, k % 2 ? ItemKind::Boots : ItemKind::Helmet, k));
    panel.state.output = {piece(40, ItemKind::CruxFragment, 0)};
    panel.state.active = true;
    panel.tab = CRUCIBLE_TAB_WITHDRAW;
    panel.notice = std::pair<std::string, f32>{"PAUSE FIRST (Y)", 1.0f};
    return panel;
}

void BM_CruciblePanelDraw(benchmark::State& state)
{
    const DungeonCruciblePanel panel = busy_panel();
    const std::vector<Item> bag;
    Framebuffer framebuffer;
    run_crucible_panel(framebuffer, panel, bag, 0);
    const std::size_t before = bench::allocation_count;
    for (auto _ : state) {
        run_crucible_panel(framebuffer, panel, bag, 0);
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::allocation_count - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_CruciblePanelDraw);

void BM_SpawnMenuDraw(benchmark::State& state)
{
    Framebuffer framebuffer;
    const std::size_t before = bench::allocation_count;
    for (auto _ : state) {
        run_debug_spawn_menu(framebuffer, 7, 9);
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::allocation_count - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_SpawnMenuDraw);

} // namespace
} // namespace morva
