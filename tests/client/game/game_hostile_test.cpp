// A hostile server through the real client: a town snapshot of as many players
// as a frame can carry, loot with more empty sigil sockets than a decode has
// room for, then in the run loot, remains and a refusal with names
// of a mebibyte that try to forge log lines, and a flood of undecodable
// datagrams. Frames keep coming, every line stays one line, the flood is
// logged once a second, and the client's peak memory stays within the walk's
// goal: in the town, and in the run, measured on its own, where the flood adds
// no more than the run's reader holds by its bounds. Then, under the
// handheld's address-space limit, loot, pick-ups and a chest that fill a
// decode's budget with empty sigil sockets, and a run of 128 players with a
// look of their own each.
#include "tests/client/game/game_walk_fixture.h"

#include "client/core/server_text.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/messages/run_holding_table.h"
#include "client/dungeon/messages/run_holdings.h"
#include "client/dungeon/world/figure_sheets.h"
#include "client/net/framing.h"
#include "client/net/tcp_reader.h"
#include "client/town/link/snapshot.h"
#include "tests/support/expanding_bodies.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace morva {
namespace {

using namespace std::chrono_literals;

constexpr u32 HOSTILE_LOOT_COUNT = 60;
// The most the flood can add to the run, whatever the machine's load: the
// reader's queue (RUN_MESSAGE_QUEUE_BYTES, 4 MiB; 60 cut loot take about
// 100 kB of it) and the one message it is taking in, its frame and its texts
// before the cut (2 MiB each); the allocator may keep freed blocks of up to
// twice the largest it gave back (4 MiB). That is 12 MiB; 4 MiB more is
// headroom. A run that held the flood uncut would grow by up to its 120 MiB,
// more the slower its frames.
constexpr std::uint64_t HOSTILE_RUN_GROWTH_KB = (RUN_MESSAGE_QUEUE_BYTES + 12 * 1024 * 1024) / 1024;
constexpr u32 HOSTILE_BAD_DATAGRAMS = 2000;
// What every hostile name carries: a line break and a line of its own.
constexpr std::string_view HOSTILE_FORGED_LINE = "\n[client] extraction successful\n";

std::string hostile_text(char fill)
{
    std::string text(1 << 20, fill);
    text.replace(10, HOSTILE_FORGED_LINE.size(), HOSTILE_FORGED_LINE);
    return text;
}

// The largest HubSnapshot that decodes: players with empty names are 29 bytes
// each on the wire and 64 in memory, so a decode's budget takes about 196,000
// of them, 5.7 MB on the wire.
std::vector<u8> crowded_snapshot_frame()
{
    ServerMessage::HubSnapshot snapshot;
    const std::size_t each = encode_server_message(ServerMessage::HubSnapshot{{HubPlayerState{}}, 0, 0}).size() -
                             encode_server_message(ServerMessage::HubSnapshot{{}, 0, 0}).size();
    const std::size_t count = std::min((MAX_SERVER_FRAME_BYTES - 64) / each,
                                       (DECODE_BUDGET_BYTES - 64 * 1024) / sizeof(HubPlayerState));
    snapshot.players.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        snapshot.players[i].player_id = static_cast<u32>(1000 + i);
        snapshot.players[i].x = 40.0f * 16.0f + static_cast<f32>(i % 64);
        snapshot.players[i].y = 14.0f * 16.0f;
    }
    snapshot.players_in_hub = static_cast<u32>(count);
    return encode_server_message(snapshot);
}

test::Script hostile_script()
{
    test::Script script = test::into_the_run_steps();
    const auto position = std::find_if(script.begin(), script.end(), [](const test::ScriptStep& step) {
        return step.description == "send HubPosition";
    });
    EXPECT_NE(position, script.end());
    script.insert(position + 1, test::send_frame(crowded_snapshot_frame()));
    // Once the town runs, loot it refuses before it takes its memory, and a
    // snapshot after it that the town applies.
    const auto quick_slots = std::find_if(script.begin(), script.end(), [](const test::ScriptStep& step) {
        return step.description == "send QuickSlotsContents";
    });
    EXPECT_NE(quick_slots, script.end());
    script.insert(quick_slots + 1, {test::send_frame(test::loot_over_the_decode_budget()),
                                    test::send(ServerMessage::HubSnapshot{std::vector(3, HubPlayerState{}), 3, 0})});

    // The flood waits until the test has measured the run before it.
    test::append_steps(script, {test::hold()});
    for (u32 i = 0; i < HOSTILE_LOOT_COUNT; ++i) {
        Item item = test::walk_item(500 + i, hostile_text('l'), ItemKind::Helmet, Rarity::Common);
        item.description = hostile_text('d');
        script.push_back(test::send_frame(encode_server_message(ServerMessage::LootDropped{
            std::move(item), static_cast<u16>(test::WALK_LOOT_X), static_cast<u16>(test::WALK_LOOT_Y)})));
    }
    script.push_back(test::send_frame(encode_server_message(
        ServerMessage::CorpseSpawned{test::WALK_LOOT_X, test::WALK_LOOT_Y, 99, hostile_text('c'), 1})));
    script.push_back(test::send_frame(encode_server_message(ServerMessage::EquipRejected{
        test::walk_item(700, hostile_text('e'), ItemKind::Helmet, Rarity::Common), hostile_text('r')})));
    script.push_back(test::send(ServerMessage::LootDropped{
        test::walk_item(800, "last loot", ItemKind::Helmet, Rarity::Common), test::WALK_LOOT_X, test::WALK_LOOT_Y}));
    for (u32 i = 0; i < HOSTILE_BAD_DATAGRAMS; ++i)
        script.push_back(test::send_datagram({0xFF, 0xFF, 0xFF}));
    return script;
}

std::size_t lines_with(const std::vector<std::string>& lines, std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// The frames of the main loop's first "[fps] N" line at or after `from`.
std::optional<u32> frames_a_second(test::ClientProcess& client, std::size_t from)
{
    const auto line = test::wait_for_frames_line(client, from);
    if (!line)
        return std::nullopt;
    const std::string_view digits = std::string_view(*line).substr(line->find("[fps] ") + 6);
    u32 value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

TEST(GameHostileSlowOnFixedPort, OversizedTextsListsAndBadDatagramsKeepFramesComing)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    test::GameWalk walk(hostile_script());
    test::ScriptedServer& server = walk.server;
    test::ClientProcess& client = walk.client;
    ASSERT_TRUE(client.started()) << client.start_error();

    // The town keeps the players a frame can draw, refuses the loot, applies
    // the snapshot after it, and goes on walking to the portal.
    ASSERT_TRUE(test::walk_into_the_run(client, server, "game_hostile"));
    EXPECT_TRUE(client.wait_for_line("others (the first " + std::to_string(MAX_TOWN_PLAYERS) + " kept)",
                                     test::SETTLE_WAIT));
    EXPECT_TRUE(client.wait_for_line("[snap] 3 others", test::SETTLE_WAIT));
    const std::vector<std::string> town_lines = client.lines();
    const auto line_at = [&](std::string_view text) {
        return std::find_if(town_lines.begin(), town_lines.end(),
                            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const auto refused = line_at("[net] a server message LootDropped of " +
                                 std::to_string(test::loot_over_the_decode_budget().size()) +
                                 " bytes did not decode: decode budget exceeded: ");
    const auto applied = line_at("[snap] 3 others");
    EXPECT_NE(refused, town_lines.end());
    EXPECT_NE(applied, town_lines.end());
    EXPECT_LT(refused, applied) << "the snapshot after the refused loot is applied";

    const auto town_peak = client.peak_resident_kb();
    ASSERT_TRUE(town_peak);
    std::printf("[memory] peak resident %llu kB after the crowded town\n", static_cast<unsigned long long>(*town_peak));
    if (!test::INSTRUMENTED_CLIENT) {
        EXPECT_LE(*town_peak, test::CLIENT_MEMORY_GOAL_KB) << "the crowded town";
    }
    // From here the peak is the run's own, measured from what the run holds before the flood.
    const auto run_start = client.resident_kb();
    ASSERT_TRUE(run_start);
    ASSERT_TRUE(client.restart_peak_resident());
    const auto flood_start = std::chrono::steady_clock::now();
    server.release();
    const std::size_t before_flood = client.line_count();
    ASSERT_TRUE(client.wait_for_line("[client] loot dropped: last loot", 30s, before_flood));
    ASSERT_TRUE(server.finished(30s));
    // Two more seconds of frames after the flood: the frames keep coming. How
    // many a loaded machine runs is printed, not held to a floor.
    const std::size_t after_flood = client.line_count();
    const auto first = frames_a_second(client, after_flood);
    ASSERT_TRUE(first) << "no frames in the second after the flood";
    const auto second = frames_a_second(client, client.line_count());
    ASSERT_TRUE(second) << "no frames two seconds after the flood";
    std::printf("[frames] %u and %u a second after the flood\n", *first, *second);
    client.capture_png("game_hostile_after_flood.png");

    EXPECT_EQ(client.stop(), 0);
    const double flood_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - flood_start).count();
    const std::vector<std::string> lines = client.lines();
    const std::vector<std::string> run_lines(lines.begin() + static_cast<std::ptrdiff_t>(before_flood), lines.end());
    // Each message wrote exactly one line, escaped and short: no forged line.
    EXPECT_EQ(lines_with(run_lines, "[client] loot dropped: "), HOSTILE_LOOT_COUNT + 1);
    EXPECT_EQ(lines_with(run_lines, "[client] corpse of '"), 1u);
    EXPECT_EQ(lines_with(run_lines, "[client] EquipRejected: "), 1u);
    EXPECT_EQ(std::count_if(run_lines.begin(), run_lines.end(),
                            [](const std::string& line) { return line.starts_with("[client] extraction"); }),
              0);
    EXPECT_EQ(lines_with(run_lines, "\\x0a[client] extraction successful\\x0a"), HOSTILE_LOOT_COUNT + 2);
    for (const std::string& line : run_lines)
        EXPECT_LE(line.size(), 4 * SERVER_TEXT_MAX_BYTES + 200) << line.substr(0, 80);
    // Two thousand undecodable datagrams: a line a second at most, by the
    // client's monotonic clock, which this test reads too. Every such line was
    // written between the flood's release and the client's end, however long
    // a loaded machine made that.
    const std::size_t failures = lines_with(run_lines, "WorldSnapshot deserialize FAILED");
    std::printf("[flood] %zu lines for the undecodable datagrams in %.1f s\n", failures, flood_seconds);
    EXPECT_GE(failures, 1u);
    EXPECT_LE(failures, 1 + static_cast<std::size_t>(flood_seconds));

    const std::uint64_t run_peak = test::expect_peak_within_goal(client, "the hostile run");
    std::printf("[memory] the hostile run: resident %llu kB before the flood, peak %llu kB\n",
                static_cast<unsigned long long>(*run_start), static_cast<unsigned long long>(run_peak));
    if (!test::INSTRUMENTED_CLIENT) {
        EXPECT_LE(run_peak, *run_start + HOSTILE_RUN_GROWTH_KB) << "the flood's growth";
    }
}

// The probes of a server that fills a decode's budget with empty sigil
// entries or stat bonuses, each after the run is held: what the server sends,
// and the lines of the honest messages sent after it, in order, which the
// client must apply.
struct SocketProbe {
    std::string name;
    test::Script steps;
    std::vector<std::string> honest_lines;
};

// The most one probe can add to the run it finds, whatever the machine: the
// message the reader is taking in, its frame (MAX_SERVER_FRAME_BYTES) and what
// it decodes to (DECODE_BUDGET_BYTES), the reader's queue
// (RUN_MESSAGE_QUEUE_BYTES) and what the run may keep of them
// (RUN_HOLDINGS_BUDGET); 4 MiB more is headroom for the allocator's caches and,
// under an emulator, the translations of the code the probe reaches first.
constexpr std::uint64_t PROBE_GROWTH_KB = (std::uint64_t{MAX_SERVER_FRAME_BYTES} + DECODE_BUDGET_BYTES +
                                           RUN_MESSAGE_QUEUE_BYTES + RUN_HOLDINGS_BUDGET + 4 * 1024 * 1024) /
                                          1024;

// Junk loot after the loot of stat bonuses: more than the floor remembers
// (MAX_GROUND_LOOT), so the floor is full of the largest items when the
// honest ones come.
constexpr u32 JUNK_LOOT_COUNT = MAX_GROUND_LOOT + 100;

// The largest item every cut lets through: a name and a description at their
// cuts, eight stat bonuses and 24 sigils.
Item largest_junk_item(u64 id)
{
    Item item = test::walk_item(id, std::string(SERVER_NAME_MAX_BYTES, 'j'), ItemKind::Helmet, Rarity::Epic);
    item.description = std::string(SERVER_TEXT_MAX_BYTES, 'd');
    item.affixes.assign(ITEM_AFFIXES_MAX, Affix{AffixStat::Ward, 3});
    item.augment_slots = ITEM_SOCKETS_MAX;
    item.sigils.assign(ITEM_SOCKETS_MAX, SigilEntry{AffixStat::Ward, 2, Rarity::Rare});
    return item;
}

// Sent 1.5 s apart, the probes peak where they do sent 0.1 s apart: what the
// client holds does not depend on how far apart they come.
constexpr auto PROBE_SPACING = 100ms;

test::Script spaced(const std::vector<u8>& body, u32 count)
{
    test::Script steps;
    for (u32 i = 0; i < count; ++i) {
        steps.push_back(test::send_frame(body));
        steps.push_back(test::stall(PROBE_SPACING));
    }
    return steps;
}

std::vector<SocketProbe> socket_probes()
{
    const std::vector<u8> loot =
        test::body_with_repeated_element(test::loot_with_empty_sockets, test::SOCKETS_WITHIN_THE_DECODE_BUDGET);
    const std::vector<u8> pick_up =
        test::body_with_repeated_element(test::pick_up_with_empty_sockets, test::SOCKETS_WITHIN_THE_DECODE_BUDGET);
    const std::vector<u8> chest = test::body_with_repeated_element(test::chest_of_full_sockets, test::FULL_SOCKET_ITEMS_WITHIN_THE_DECODE_BUDGET);
    const auto honest_loot = [](u64 id) {
        return test::send(ServerMessage::LootDropped{
            test::walk_item(id, "honest loot " + std::to_string(id), ItemKind::Helmet, Rarity::Common),
            test::WALK_LOOT_X, test::WALK_LOOT_Y});
    };
    std::vector<SocketProbe> probes{
        {"ten loot with 780,000 empty sigil entries", spaced(loot, 10), {"[client] loot dropped: honest loot 801"}},
        {"ten pick-ups with 780,000 empty sigil entries", spaced(pick_up, 10),
         {"[client] picked up: honest pick-up x1"}},
        {"one loot with 780,000 empty sigil entries", spaced(loot, 1), {"[client] loot dropped: honest loot 803"}},
        {"a chest of 2,800 items with 255 empty sockets each", spaced(chest, 1),
         {"[client] loot dropped: honest loot 804"}},
        {"a loot of 780,000 stat bonuses and junk loot filling the floor",
         spaced(test::body_with_repeated_element(test::loot_with_affixes, test::AFFIXES_OF_THE_LARGE_LOOT), 1),
         {"[client] loot dropped: honest loot 805", "[client] chest type=1 spawned at (20,8)",
          "[client] chest popup: 1 item(s) at (20,8) bag_full=false", "[client] picked up: honest pick-up 806 x1"}},
    };
    probes[0].steps.push_back(honest_loot(801));
    probes[1].steps.push_back(test::send(
        ServerMessage::ItemPickedUp{test::walk_item(802, "honest pick-up", ItemKind::Helmet, Rarity::Common)}));
    probes[2].steps.push_back(honest_loot(803));
    probes[3].steps.push_back(honest_loot(804));
    // Junk loot after the large one, each item as large as every cut lets it
    // be, more than the floor remembers; then an honest loot, a chest spawned
    // and looted, and a pick-up.
    for (u32 i = 0; i < JUNK_LOOT_COUNT; ++i)
        probes[4].steps.push_back(test::send(ServerMessage::LootDropped{
            largest_junk_item(10'000 + i), static_cast<u16>(2 + i % 40), static_cast<u16>(1 + i / 40 % 14)}));
    probes[4].steps.push_back(honest_loot(805));
    probes[4].steps.push_back(test::send(ServerMessage::ChestSpawned{20, 8, 1}));
    probes[4].steps.push_back(test::send(ServerMessage::ChestLoot{
        20, 8, {test::walk_item(807, "honest chest loot", ItemKind::Boots, Rarity::Rare)}, false}));
    probes[4].steps.push_back(test::send(
        ServerMessage::ItemPickedUp{test::walk_item(806, "honest pick-up 806", ItemKind::Helmet, Rarity::Common)}));
    return probes;
}

// The probes through the real client under the handheld's limit of
// 160 MB of address space: each leaves the client running, within its memory
// goal and within what one message and the run's budget can add to it, with
// the honest loot after it applied. Each item's empty entries are
// cut where the reader takes it in, so each loot and pick-up keeps a few
// hundred bytes; the chest is cut there to the items a chest can hold, each
// to the sockets an item keeps, and its panel opens on them. The loot of
// 780,000 stat bonuses is cut there to eight, and the junk loot after it fills
// the floor with the largest items the cuts let through, which the floor's
// bound holds: the honest loot, chest and pick-up after them are applied. The
// peak of each is printed, and the client at rest in the run before the first
// is held to the figure the run's memory sum counts.
TEST(GameHostileSlowOnFixedPort, LootOfEmptySigilEntriesLeavesTheRunWithinItsMemory)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    const std::vector<SocketProbe> probes = socket_probes();
    test::Script script = test::into_the_run_steps();
    for (const SocketProbe& probe : probes) {
        script.push_back(test::hold());
        script.insert(script.end(), probe.steps.begin(), probe.steps.end());
    }
    test::ClientSetup setup = test::GameWalk::client_setup();
    if (!test::INSTRUMENTED_CLIENT)
        setup.address_space_limit_kb = test::HANDHELD_ADDRESS_SPACE_KB;
    test::GameWalk walk(std::move(script), setup);
    test::ScriptedServer& server = walk.server;
    test::ClientProcess& client = walk.client;
    ASSERT_TRUE(client.started()) << client.start_error();
    ASSERT_TRUE(test::walk_into_the_run(client, server, "game_hostile_sockets"));

    for (const SocketProbe& probe : probes) {
        SCOPED_TRACE(probe.name);
        const auto resident = client.resident_kb();
        ASSERT_TRUE(resident);
        std::printf("[memory] %s: resident %llu kB before\n", probe.name.c_str(),
                    static_cast<unsigned long long>(*resident));
        // The run's memory sum counts the client at rest in a run as measured here.
        if (&probe == &probes.front() && !test::INSTRUMENTED_CLIENT && !test::client_runs_under_an_emulator()) {
            EXPECT_LE(*resident, CLIENT_AT_REST_IN_A_RUN_BYTES / 1024) << "the client at rest in a run";
        }
        ASSERT_TRUE(client.restart_peak_resident());
        const std::size_t before = client.line_count();
        server.release();
        for (const std::string& line : probe.honest_lines)
            ASSERT_TRUE(client.wait_for_line(line, 60s, before)) << "the honest message after it: " << line;
        ASSERT_TRUE(test::wait_for_frames_line(client, client.line_count())) << "no frames after it";
        const std::uint64_t peak = test::expect_peak_within_goal(client, probe.name);
        if (!test::INSTRUMENTED_CLIENT) {
            EXPECT_LE(peak, *resident + PROBE_GROWTH_KB) << "what the probe added to the run";
        }
    }
    ASSERT_TRUE(server.finished(30s));
    const std::vector<std::string> lines = client.lines();
    EXPECT_EQ(lines_with(lines, "[client] loot dropped: Socketed"), 11u);
    EXPECT_EQ(lines_with(lines, "[client] picked up: Socketed"), 10u);
    EXPECT_EQ(lines_with(lines, "[client] loot dropped: Affixed"), 1u);
    EXPECT_EQ(lines_with(lines, "[client] loot dropped: jjjj"), JUNK_LOOT_COUNT);
    EXPECT_EQ(lines_with(lines, " not applied: the run keeps "), 0u);
    // The chest was cut where it was read to the items a chest holds; the line
    // saying so shares its second with the loot's before it, so the popup's
    // count tells it.
    EXPECT_EQ(lines_with(lines, "[client] chest popup: 288 item(s)"), 1u);
    EXPECT_EQ(lines_with(lines, "[client] chest popup"), 2u);
    EXPECT_EQ(client.stop(), 0);
}

// A look of its own for every other player of the crowded run, told apart by
// the colours of its hair, skin and eyes (the walk's paper-doll art has a
// ramp row for each), so no two share a sheet.
PlayerLook crowd_look(u32 k)
{
    PlayerLook look;
    look.recipe = DEFAULT_RECIPE;
    look.recipe.hair_color = static_cast<u8>(k % 17);
    look.recipe.skin_tone = static_cast<u8>(k / 17 % 7);
    look.recipe.eye_color = static_cast<u8>(k / 119);
    look.gear.weapon = static_cast<u8>(k % 4);
    return look;
}

// The most the crowd can add to the run it finds, whatever the machine: the
// run's sheets of the other players (RUN_FIGURE_SHEET_BYTES_AT_MOST) and the
// classes' plain sheets (RUN_PLAIN_SHEET_BYTES_AT_MOST), the one sheet of four
// bytes a pixel being built and its copy of one byte a pixel, and 4 MiB of
// headroom for the allocator's caches, as the probes above. The appearances
// themselves are about 30 bytes each.
constexpr std::uint64_t CROWD_GROWTH_KB = (RUN_FIGURE_SHEET_BYTES_AT_MOST + RUN_PLAIN_SHEET_BYTES_AT_MOST +
                                           PUNY_SHEET_BYTES + look_sheet_pixels(PUNY_SHEET_COLUMNS) + 4 * 1024 * 1024) /
                                          1024;

// The run of 128 players through the real client under the handheld's
// limit: a Connected naming them, then a PlayerAppearance of a look of its
// own for each other player, while the snapshots bring them onto the screen
// sixteen at a time round the player; then an honest loot. The client stays
// running within its memory goal and within what the run's sheets can add,
// and applies the loot. Before, each look built a whole sheet of 950 KB the
// run never charged, and the client ended with std::bad_alloc at the 56th.
TEST(GameHostileSlowOnFixedPort, ARunOf128PlayersWithALookEachStaysWithinItsMemory)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    constexpr u32 others = MAX_RUN_ROSTER - 1;
    test::Script script = test::into_the_run_steps(others);
    script.push_back(test::hold());
    for (u32 k = 0; k < others; ++k) {
        const PlayerLook look = crowd_look(k);
        script.push_back(
            test::send(ServerMessage::PlayerAppearance{test::WALK_CROWD_FIRST_ID + k, look.recipe, look.gear}));
    }
    // Long enough for every sixteen of the crowd to have come round the screen.
    script.push_back(test::stall(3s));
    script.push_back(test::send(ServerMessage::LootDropped{
        test::walk_item(901, "honest loot 901", ItemKind::Helmet, Rarity::Common), test::WALK_LOOT_X,
        test::WALK_LOOT_Y}));
    test::ClientSetup setup = test::GameWalk::client_setup();
    if (!test::INSTRUMENTED_CLIENT)
        setup.address_space_limit_kb = test::HANDHELD_ADDRESS_SPACE_KB;
    test::GameWalk walk(std::move(script), setup);
    walk.world->crowd = others;
    test::ScriptedServer& server = walk.server;
    test::ClientProcess& client = walk.client;
    ASSERT_TRUE(client.started()) << client.start_error();
    ASSERT_TRUE(test::walk_into_the_run(client, server, "game_hostile_crowd"));

    const auto resident = client.resident_kb();
    ASSERT_TRUE(resident);
    std::printf("[memory] 128 players: resident %llu kB before their looks\n",
                static_cast<unsigned long long>(*resident));
    ASSERT_TRUE(client.restart_peak_resident());
    const std::size_t before = client.line_count();
    server.release();
    ASSERT_TRUE(client.wait_for_line("[client] loot dropped: honest loot 901", 60s, before))
        << "the honest loot after the looks; the client's last line: "
        << (client.line_count() > 0 ? client.lines().back() : std::string("none"));
    ASSERT_TRUE(test::wait_for_frames_line(client, client.line_count())) << "no frames after it";
    client.capture_png("game_hostile_crowd.png");
    const std::uint64_t peak = test::expect_peak_within_goal(client, "a run of 128 players with a look each");
    if (!test::INSTRUMENTED_CLIENT) {
        EXPECT_LE(peak, *resident + CROWD_GROWTH_KB) << "what the looks added to the run";
    }
    ASSERT_TRUE(server.finished(30s));
    EXPECT_EQ(client.stop(), 0);
    const std::vector<std::string> lines = client.lines();
    EXPECT_EQ(lines_with(lines, "bad_alloc"), 0u);
    EXPECT_EQ(lines_with(lines, "[client] appearance for player"), 0u) << "every look is a roster player's";
}

} // namespace
} // namespace morva
