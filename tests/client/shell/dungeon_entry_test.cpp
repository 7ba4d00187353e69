// The dungeon entry: the values derived for the run (UDP server text, team,
// allies, names and colours), the loading bar's mapping, the order of the
// entry's steps with their redraws, and the hand-over of the game connection
// to the reader thread and the run, against fakes of the run's loader and builder.
#include "client/shell/dungeon_entry.h"

#include "client/core/server_text.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "tests/client/render/render_test_support.h"
#include "tests/client/shell/screen_test_support.h"
#include "tests/support/loopback.h"
#include "tests/support/run_fixture.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/socket.h>

namespace morva::test {
namespace {

using namespace std::chrono_literals;

RosterEntry roster_entry(u32 player_id, std::string name, CharacterClass class_, u8 team_id)
{
    RosterEntry entry;
    entry.player_id = player_id;
    entry.name = std::move(name);
    entry.class_ = class_;
    entry.team_id = team_id;
    return entry;
}

// The local player is 7, on team 2 with three others; 9 is on the other team.
std::vector<RosterEntry> mixed_roster()
{
    // Roster order matters to the checks below: 7 is second and 9 third, so the allies are ada, cy
    // and di in that order, and bo is the only player off the local team.
    return {
        roster_entry(3, "ada", CharacterClass::Ranger, 2),   roster_entry(7, "me", CharacterClass::Warrior, 2),
        roster_entry(9, "bo", CharacterClass::Arcanist, 1),  roster_entry(4, "cy", CharacterClass::Warrior, 2),
        roster_entry(5, "di", CharacterClass::Ranger, 2),
    };
}

// Each case pairs a configured server address with the UDP address the run is given: the host is
// kept and the port becomes 9877 in every case shown, while an empty host falls back to the IPv4
// loopback host.
TEST(DungeonEntryValues, UdpServerTextIsTheHostWithTheRunPort)
{
    struct Case {
        const char* address;
        const char* udp;
    };
    // "localhost" has no port yet still gains 9877, so the port is set rather than derived from
    // the given one; "[::1" lacks its closing bracket and "[]" has an empty host, so both give the
    // same result as an empty address.
    const Case cases[] = {
        {"127.0.0.1:9876", "127.0.0.1:9877"},
        {"game.example.org:9876", "game.example.org:9877"},
        {"localhost", "localhost:9877"},
        {"", "127.0.0.1:9877"},
        {":9876", "127.0.0.1:9877"},
        // An IPv6 literal: the host is inside the brackets.
        {"[::1]:9876", "[::1]:9877"},
        {"[::1]", "[::1]:9877"},
        {"[fe80::1%eth0]:9876", "[fe80::1%eth0]:9877"},
        {"::1", "[::1]:9877"},
        {"[::1", "127.0.0.1:9877"},
        {"[]:9876", "127.0.0.1:9877"},
    };
    for (const Case& c : cases) {
        // The address is quoted in the failure message so that the empty case stays visible.
        EXPECT_EQ(udp_server_text(c.address), c.udp) << '"' << c.address << '"';
    }
}

TEST(DungeonEntryValues, LoadingBarMapping)
{
    struct Case {
        float p;
        float loading;
        float baking;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows fit loading = 0.75·p and baking = 0.75 + 0.165·p, both capped at 0.95: p = 0.5
    // gives 0.375 and 0.8325, p = 1.2 gives 0.9 and 0.948, and p = 2 hits the cap for both; NaN
    // gives 0 for both bars.
    const Case cases[] = {
        {0.0f, 0.0f, 0.75f},  {0.5f, 0.375f, 0.8325f}, {1.0f, 0.75f, 0.915f},
        {1.2f, 0.9f, 0.948f}, {2.0f, 0.95f, 0.95f},     {nan, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The trace records p, so a failing row can be told apart, NaN included.
        SCOPED_TRACE(c.p);
        EXPECT_FLOAT_EQ(loading_bar(c.p), c.loading);
        EXPECT_FLOAT_EQ(baking_bar(c.p), c.baking);
    }
    // The bar never shows full before the run starts.
    EXPECT_FLOAT_EQ(loading_bar(std::numeric_limits<float>::infinity()), 0.95f);
    // Infinity is capped like 2.0 rather than treated like NaN.
    EXPECT_FLOAT_EQ(baking_bar(std::numeric_limits<float>::infinity()), 0.95f);
}

TEST(DungeonEntryValues, TeamAlliesNamesAndColours)
{
    const auto roster = mixed_roster();
    EXPECT_EQ(local_team_id(roster, 7), 2);
    const std::vector<DungeonAlly> allies = {
        {"ada", 3, true, CharacterClass::Ranger},
        {"cy", 4, true, CharacterClass::Warrior},
        {"di", 5, true, CharacterClass::Ranger},
    };
    // Allies leave out the local player and the other team, keep roster order, and carry the name,
    // id, a true flag and the class; Rejoin gives the same list as Match.
    EXPECT_EQ(collect_allies(RunEntryKind::Match, roster, 7), allies);
    EXPECT_EQ(collect_allies(RunEntryKind::Rejoin, roster, 7), allies);
    // The test chamber gives no allies even though the roster holds teammates.
    EXPECT_TRUE(collect_allies(RunEntryKind::TestChamber, roster, 7).empty());

    // Names cover every player but the local one, whatever the team; the map orders by id, so
    // roster order plays no part here.
    const std::map<u32, std::string> names = {{3, "ada"}, {9, "bo"}, {4, "cy"}, {5, "di"}};
    EXPECT_EQ(collect_player_names(roster, 7), names);

    // The local team in roster order, the local player included; the fourth takes the first colour again.
    const std::map<u32, Colour> team_colours = {
        {3, 0xFF3CA0FF}, {7, 0xFFFFDC28}, {4, 0xFF3CDC3C}, {5, 0xFF3CA0FF}};
    // Three colours cycle by position within the team: 3 takes the first, 7 the second, 4 the
    // third and 5 the first again.
    EXPECT_EQ(collect_ally_colours(RunEntryKind::Match, roster, 7), team_colours);
    // In the test chamber every player takes a colour.
    const std::map<u32, Colour> everyone = {
        {3, 0xFF3CA0FF}, {7, 0xFFFFDC28}, {9, 0xFF3CDC3C}, {4, 0xFF3CA0FF}, {5, 0xFFFFDC28}};
    // Positions now run over the whole roster: 3, 7 and 9 take the three colours, then 4 and 5
    // start the cycle again.
    EXPECT_EQ(collect_ally_colours(RunEntryKind::TestChamber, roster, 7), everyone);
}

TEST(DungeonEntryValues, ARosterWithoutTheLocalPlayerCountsItOnTeamOne)
{
    const auto roster = mixed_roster();
    // Id 42 is not in the roster, so the local team falls back to 1; bo, alone on team 1, becomes
    // the only ally and takes the first colour.
    EXPECT_EQ(local_team_id(roster, 42), 1);
    EXPECT_EQ(collect_allies(RunEntryKind::Match, roster, 42),
              (std::vector<DungeonAlly>{{"bo", 9, true, CharacterClass::Arcanist}}));
    EXPECT_EQ(collect_ally_colours(RunEntryKind::Match, roster, 42), (std::map<u32, Colour>{{9, 0xFF3CA0FF}}));
    // All five names stay, since none of them belongs to the local player.
    EXPECT_EQ(collect_player_names(roster, 42).size(), 5u);
    // An empty roster yields an empty ally list rather than an error.
    EXPECT_TRUE(collect_allies(RunEntryKind::Match, {}, 42).empty());
}

TEST(DungeonEntryValues, ALongRosterKeepsTheLocalPlayerAndTheFirstOthers)
{
    std::vector<RosterEntry> roster;
    for (u32 id = 1; id <= 1000; ++id)
        roster.push_back(
            RosterEntry{id, std::string(1 << 16, 'n'), CharacterClass::Warrior, 0, static_cast<u8>(id % 2)});
    // Stderr is captured so that the single warning line about the cap can be compared exactly.
    testing::internal::CaptureStderr();
    cap_run_roster(roster, 900);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dungeon] roster of 1000 players; the first 128 are kept\n");
    // The capped roster holds MAX_RUN_ROSTER entries: ids 1 to MAX_RUN_ROSTER - 1 fill all but the
    // last slot, and the local player, far beyond the cut, takes the last.
    ASSERT_EQ(roster.size(), MAX_RUN_ROSTER);
    EXPECT_EQ(roster.front().player_id, 1u);
    EXPECT_EQ(roster[MAX_RUN_ROSTER - 2].player_id, MAX_RUN_ROSTER - 1);
    EXPECT_EQ(roster.back().player_id, 900u) << "the local player's entry stays, in roster order";
    // The team lookup still finds the local player after the cap.
    EXPECT_EQ(local_team_id(roster, 900), 0u);
    // Every name is cut to SERVER_NAME_MAX_BYTES, the kept local player's included.
    for (const RosterEntry& entry : roster)
        EXPECT_EQ(entry.name.size(), SERVER_NAME_MAX_BYTES);

    // A roster within the cap stays as it is, names apart.
    std::vector<RosterEntry> small = {RosterEntry{7, "Ash", CharacterClass::Warrior, 0, 1}};
    cap_run_roster(small, 7);
    // "Ash" is shorter than the name limit, so the entry compares equal field for field.
    EXPECT_EQ(small, (std::vector<RosterEntry>{RosterEntry{7, "Ash", CharacterClass::Warrior, 0, 1}}));
}

TEST(DungeonEntryValues, BracketedIdLists)
{
    // Ids are joined with a comma and a space inside brackets; an empty span gives bare brackets.
    EXPECT_EQ(bracketed_ids({}), "[]");
    const u32 one[] = {5};
    EXPECT_EQ(bracketed_ids(one), "[5]");
    const u32 three[] = {1, 20, 4294967295u};
    // The largest u32 prints as its unsigned decimal value.
    EXPECT_EQ(bracketed_ids(three), "[1, 20, 4294967295]");
}

// Fakes of the run's loader, builder and loading screen that record what the
// entry asks of them, in order.
struct EntryRecorder {
    // One record per call to the loading-screen fake, holding everything it was asked to draw.
    struct Draw {
        u8 phase = 0;
        float bar = 0;
        PortalMode portal_mode{};
        std::vector<DungeonAlly> allies;
        std::string status;
    };

    // Every service call in the order it happened, compared against a full expected sequence.
    std::vector<std::string> events;
    std::vector<Draw> draws;
    // Progress reports the fake loader replays; their p values drive the loading bar to 0, 0.375
    // and 0.75.
    std::vector<std::pair<std::string, float>> load_reports = {{"Loading tiles", 0.0f}, {"Loading creatures", 0.5f},
                                                               {"Loading effects", 1.0f}};
    // Progress values the fake builder replays; they drive the baking bar to 0.75, 0.8325 and
    // 0.915.
    std::vector<float> bake_reports = {0.0f, 0.5f, 1.0f};
    // Each request stays empty until its service is called, so a test can also check that the call
    // happened.
    std::optional<DungeonAssetsRequest> assets_request;
    std::optional<DungeonRunRequest> run_request;
    // Holding the handed-over link keeps the reader's channel and the writer alive after the entry
    // returns.
    std::optional<DungeonLink> link;
    std::vector<std::string> music;

    // The lambdas capture this, so the recorder must outlive the services and every entry call
    // that uses them.
    DungeonEntryServices services()
    {
        DungeonEntryServices s;
        // Progress is reported inside the loader call, so its redraws land between "load" and
        // "loaded" in the event list.
        s.load_dungeon_assets = [this](const DungeonAssetsRequest& request, const LoadProgress& progress) {
            events.push_back("load");
            assets_request = request;
            for (const auto& [status, p] : load_reports) {
                progress(status, p);
            }
            events.push_back("loaded");
            return std::make_unique<DungeonAssets>();
        };
        // The request arrives by value and is moved into the record, so the builder's copy is the
        // one checked later.
        s.build_dungeon_run = [this](DungeonRunRequest request, const DungeonAssets&, const BakeProgress& progress) {
            events.push_back("build");
            run_request = std::move(request);
            for (float p : bake_reports) {
                progress(p);
            }
            events.push_back("built");
            return std::make_unique<DungeonRun>();
        };
        // Only the hand-over stores the link, so a missing link means the entry never reached this
        // step.
        s.hand_over_link = [this](DungeonRun&, DungeonLink given) {
            events.push_back("hand over");
            link.emplace(std::move(given));
        };
        s.draw_entering_dungeon_screen = [this](Framebuffer& framebuffer, u8 phase, float bar, PortalMode mode,
                                                std::span<const DungeonAlly> allies, std::string_view status) {
            events.push_back("draw");
            draws.push_back(Draw{phase, bar, mode, {allies.begin(), allies.end()}, std::string(status)});
            // Painting the back buffer white lets the later black check show that the entry
            // cleared it after the last draw.
            clear(framebuffer, 0xFFFFFFFF);
        };
        s.present_frame = [this](Framebuffer&) { events.push_back("present"); };
        s.play_music = [this](const std::string& path) {
            events.push_back("music");
            music.push_back(path);
        };
        return s;
    }
};

// Holds a configured address and token and a character with sprite 3, which the loader request
// must carry through.
struct EntrySetup {
    ClientConfig config;
    std::string asset_root = "/games/morva/assets";
    std::optional<CharacterSummary> character;
    Framebuffer framebuffer;

    EntrySetup()
    {
        config.server_address = "game.example.org:9876";
        config.session_token = "token-abc";
        CharacterSummary hero;
        hero.id = 12;
        hero.name = "Me";
        hero.sprite = 3;
        character = hero;
    }

    // Built at call time, so a test that changes the config or character beforehand sees the
    // change passed on.
    DungeonEntryContext context() { return DungeonEntryContext{framebuffer, asset_root, config, character}; }
};

// Player 7, a fixed token, the mixed roster, a 3 by 2 map on tileset 4 and a Stable portal; only
// Rejoin gets a spawn point.
DungeonEntryRequest entry_request(RunEntryKind kind, UniqueFd connection)
{
    DungeonEntryRequest request;
    request.kind = kind;
    request.connection = std::move(connection);
    request.run.player_id = 7;
    request.run.run_token = 0x1122334455667788ull;
    request.run.roster = mixed_roster();
    request.run.map.width = 3;
    request.run.map.height = 2;
    request.run.map.tileset_id = 4;
    request.run.portal_mode = PortalMode::Stable;
    if (kind == RunEntryKind::Rejoin) {
        request.run.spawn = RunSpawn{120.0f, 64.0f};
    }
    return request;
}

// Waits until the reader thread has ended (it drops its sender on the way out).
void expect_reader_ends(Receiver<ServerMessage>& messages)
{
    // Up to 100 messages are drained at 5 s each; only a Disconnected error counts as the reader
    // having ended, and any other error fails the check.
    for (int i = 0; i < 100; ++i) {
        auto message = messages.receive_for(5s);
        if (!message) {
            EXPECT_EQ(message.error(), ReceiveFailure::Disconnected);
            return;
        }
    }
    ADD_FAILURE() << "the reader thread did not end";
}

TEST(DungeonEntry, StepsRunInOrderWithARedrawForEveryReport)
{
    EntrySetup setup;
    EntryRecorder recorder;
    // The client end of a connected TCP pair becomes the game connection; the server end lets the
    // test end it.
    auto [client, server] = tcp_pair();
    const auto services = recorder.services();
    testing::internal::CaptureStderr();
    EnteredRun entered =
        enter_dungeon_with(services, entry_request(RunEntryKind::Match, std::move(client)), setup.context());
    const std::string log = testing::internal::GetCapturedStderr();

    // Each of the three load reports gives a draw and a present, "loaded" is followed by one more
    // redraw, three bake reports follow, and the hand-over and the music come only after "built".
    const std::vector<std::string> expected_events = {
        "load",  "draw",    "present", "draw",      "present", "draw",    "present", "loaded",
        "draw",  "present", "build",   "draw",      "present", "draw",    "present", "draw",
        "present", "built", "hand over", "music",
    };
    EXPECT_EQ(recorder.events, expected_events);
    ASSERT_TRUE(entered.run);
    ASSERT_TRUE(entered.assets);

    // The bar: 0 to 0.75 while loading, 0.75 once more, then up to about 0.915 while baking.
    const float bars[] = {0.0f, 0.375f, 0.75f, 0.75f, 0.75f, 0.8325f, 0.915f};
    const char* statuses[] = {"Loading tiles",      "Loading creatures",  "Loading effects",   "Baking the dungeon",
                              "Baking the dungeon", "Baking the dungeon", "Baking the dungeon"};
    ASSERT_EQ(recorder.draws.size(), std::size(bars));
    const std::vector<DungeonAlly> allies = collect_allies(RunEntryKind::Match, mixed_roster(), 7);
    for (std::size_t i = 0; i < recorder.draws.size(); ++i) {
        SCOPED_TRACE(i);
        // The phase stays 0 on every draw during the entry.
        EXPECT_EQ(recorder.draws[i].phase, 0);
        EXPECT_FLOAT_EQ(recorder.draws[i].bar, bars[i]);
        EXPECT_EQ(recorder.draws[i].status, statuses[i]);
        EXPECT_EQ(recorder.draws[i].portal_mode, PortalMode::Stable);
        EXPECT_EQ(recorder.draws[i].allies, allies);
    }

    // The music starts, and the next frame begins on a black back buffer.
    EXPECT_EQ(recorder.music, std::vector<std::string>{"/games/morva/assets/music/Loop_08.wav"});
    // Sampling every 7th row and 5th column is enough to catch a buffer left white by the fake
    // draw.
    for (std::int64_t y = 0; y < SCREEN_HEIGHT; y += 7) {
        for (std::int64_t x = 0; x < SCREEN_WIDTH; x += 5) {
            ASSERT_EQ(pixel(setup.framebuffer, x, y), 0xFF000000u);
        }
    }
    // A Match entry logs "entering" with the derived UDP address; the empty brackets are an empty
    // id list formatted by bracketed_ids.
    EXPECT_EQ(log, "[dungeon] entering — player_id=7 udp_server=game.example.org:9877 other_sheets keys: []\n");

    ASSERT_TRUE(recorder.link);
    // Closing the server end ends the reader's read, so it drops its sender and the receiver
    // reports Disconnected.
    server.reset();
    expect_reader_ends(recorder.link->messages);
}

TEST(DungeonEntry, TheLoaderAndTheBuilderGetTheEntryData)
{
    EntrySetup setup;
    EntryRecorder recorder;
    auto [client, server] = tcp_pair();
    const auto services = recorder.services();
    testing::internal::CaptureStderr();
    enter_dungeon_with(services, entry_request(RunEntryKind::Rejoin, std::move(client)), setup.context());
    const std::string log = testing::internal::GetCapturedStderr();
    // A Rejoin logs a different line, with no id list.
    EXPECT_EQ(log, "[dungeon] rejoining run — player_id=7 udp_server=game.example.org:9877\n");

    ASSERT_TRUE(recorder.assets_request);
    const DungeonAssetsRequest& assets = *recorder.assets_request;
    EXPECT_EQ(assets.asset_root, "/games/morva/assets");
    EXPECT_EQ(assets.portal_mode, PortalMode::Stable);
    // The sprite comes from the configured character's sprite 3.
    EXPECT_EQ(assets.sprite, 3u);
    EXPECT_EQ(assets.tileset_id, 4);
    EXPECT_EQ(assets.character, setup.character);

    ASSERT_TRUE(recorder.run_request);
    const DungeonRunRequest& run = *recorder.run_request;
    EXPECT_EQ(run.kind, RunEntryKind::Rejoin);
    EXPECT_EQ(run.player_id, 7u);
    EXPECT_EQ(run.run_token, 0x1122334455667788ull);
    EXPECT_EQ(run.map.width, 3);
    EXPECT_EQ(run.map.tileset_id, 4);
    ASSERT_TRUE(run.spawn);
    EXPECT_EQ(run.spawn->x, 120.0f);
    EXPECT_EQ(run.spawn->y, 64.0f);
    EXPECT_EQ(run.portal_mode, PortalMode::Stable);
    // Team 2 is the local player's team as found by local_team_id.
    EXPECT_EQ(run.team_id, 2);
    EXPECT_EQ(run.udp_server, "game.example.org:9877");
    EXPECT_EQ(run.player_names, collect_player_names(mixed_roster(), 7));
    EXPECT_EQ(run.ally_colours, collect_ally_colours(RunEntryKind::Rejoin, mixed_roster(), 7));
    EXPECT_EQ(run.allies, collect_allies(RunEntryKind::Rejoin, mixed_roster(), 7));
    EXPECT_EQ(run.character, setup.character);
    EXPECT_EQ(run.server_address, "game.example.org:9876");
    // The token and the server address are passed on from the config unchanged.
    EXPECT_EQ(run.session_token, "token-abc");

    ASSERT_TRUE(recorder.link);
    server.reset();
    expect_reader_ends(recorder.link->messages);
}

TEST(DungeonEntry, TestChamberShowsNoPartyAndTheUnstableTier)
{
    EntrySetup setup;
    // With no token the run request gets an empty string; with no character the loader gets sprite
    // 0 and the run no character.
    setup.config.session_token.reset();
    setup.config.server_address = "[::1]:9876";
    setup.character.reset();
    EntryRecorder recorder;
    auto [client, server] = tcp_pair();
    // Whatever mode the request holds, the test chamber runs as Unstable.
    DungeonEntryRequest request = entry_request(RunEntryKind::TestChamber, std::move(client));
    ASSERT_EQ(request.run.portal_mode, PortalMode::Stable);
    const auto services = recorder.services();
    testing::internal::CaptureStderr();
    enter_dungeon_with(services, std::move(request), setup.context());
    // The test chamber entry writes nothing to stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_FALSE(recorder.draws.empty());
    for (const auto& draw : recorder.draws) {
        EXPECT_TRUE(draw.allies.empty());
        EXPECT_EQ(draw.portal_mode, PortalMode::Unstable);
    }
    ASSERT_TRUE(recorder.run_request);
    EXPECT_TRUE(recorder.run_request->allies.empty());
    // Colours still go to all five players, as the test-chamber case of collect_ally_colours
    // gives.
    EXPECT_EQ(recorder.run_request->ally_colours.size(), 5u);
    EXPECT_EQ(recorder.run_request->session_token, "");
    EXPECT_EQ(recorder.run_request->udp_server, "[::1]:9877");
    EXPECT_FALSE(recorder.run_request->character);
    EXPECT_EQ(recorder.assets_request->sprite, 0u);
    EXPECT_EQ(recorder.assets_request->portal_mode, PortalMode::Unstable);
    EXPECT_EQ(recorder.run_request->portal_mode, PortalMode::Unstable);

    ASSERT_TRUE(recorder.link);
    server.reset();
    expect_reader_ends(recorder.link->messages);
}

TEST(DungeonEntry, TheReaderReadsTheFirstHandleAndTheRunWritesTheDuplicate)
{
    // Pong 2 is only sent after the server has read a Ping, so receiving it shows that the writer
    // reaches the same connection the reader reads.
    ScriptedServer server({
        accept_connection(),
        send(ServerMessage::Pong{1}),
        expect<ClientMessage::Ping>(),
        send(ServerMessage::Pong{2}),
        close_connection(),
    });
    auto connection = connect_tcp(server.address(), 2000ms);
    ASSERT_TRUE(connection) << connection.error();

    EntrySetup setup;
    EntryRecorder recorder;
    const auto services = recorder.services();
    testing::internal::CaptureStderr();
    EnteredRun entered =
        enter_dungeon_with(services, entry_request(RunEntryKind::Match, std::move(*connection)), setup.context());
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(recorder.link);
    ASSERT_TRUE(recorder.link->writer);
    // The writer is a second valid handle, separate from the one the reader thread reads.
    ASSERT_TRUE(recorder.link->writer->valid());

    auto first = recorder.link->messages.receive_for(5s);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, ServerMessage{ServerMessage::Pong{1}});
    // The ping goes out on the writer while the reader thread blocks on its own handle.
    ASSERT_TRUE(write_client_message(recorder.link->writer->get(), ClientMessage::Ping{7}));
    auto second = recorder.link->messages.receive_for(5s);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, ServerMessage{ServerMessage::Pong{2}});
    // The server closed the connection: the reader ends and the run sees it.
    expect_reader_ends(recorder.link->messages);
    EXPECT_TRUE(server.finished());
    // The server finished its script and received exactly one message, the ping with seq 7.
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].get_if<ClientMessage::Ping>()->seq, 7u);
}

TEST(DungeonEntry, AConnectionThatCannotBeDuplicatedLeavesTheRunWithoutAWriter)
{
    EntrySetup setup;
    EntryRecorder recorder;
    const auto services = recorder.services();
    testing::internal::CaptureStderr();
    // An empty UniqueFd is passed as the connection; duplicating it fails, so the link comes
    // without a writer.
    EnteredRun entered = enter_dungeon_with(services, entry_request(RunEntryKind::Match, UniqueFd{}), setup.context());
    ASSERT_TRUE(recorder.link);
    EXPECT_FALSE(recorder.link->writer);
    // The entry still goes on to the music and the run.
    EXPECT_EQ(recorder.events.back(), "music");
    EXPECT_TRUE(entered.run);
    // A reader on the empty handle ends at once, so the receiver reports the disconnect.
    expect_reader_ends(recorder.link->messages);
    // The capture is ended last, keeping the entry's messages about the failed handle out of the
    // test output.
    testing::internal::GetCapturedStderr();
}

TEST(DungeonEntry, TheProgramsEntryHandsTheRunItsWritingHandle)
{
    EntrySetup setup;
    // The program's loader needs a tileset and the character's base sheet.
    RunFixture assets;
    // The base sheet is written as an 8 by 8 white image under the fixture's root, which becomes
    // the asset root.
    assets.write_png("character_sprites/character_3/character_3_base.png", 8, 8, 0xFFFFFFFF);
    setup.asset_root = assets.root.string();
    // The program's entry presents every report on the panel.
    PanelFile panel;
    auto [client, server] = tcp_pair();
    testing::internal::CaptureStderr();
    EnteredRun entered
        = enter_dungeon(entry_request(RunEntryKind::Rejoin, std::move(client)), setup.context(), panel.panel);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(entered.run);
    ASSERT_TRUE(entered.assets);
    ASSERT_TRUE(entered.run->link.game_stream);
    ASSERT_TRUE(entered.run->link.game_stream->valid());
    // The run's cues and loops go to the program's audio system.
    EXPECT_TRUE(entered.run->sounds.play_cue && entered.run->sounds.play_named_loop &&
                entered.run->sounds.stop_named_loop);
    // Even with real drawing, the back buffer is left black when the entry returns.
    EXPECT_EQ(pixel(setup.framebuffer, 320, 240), 0xFF000000u);
    // Leaving the run drops it with its handle; the reader thread, whose
    // channel is gone, ends before its next read or at the next message and
    // closes the last handle, so the server sees the connection end. A reader
    // that ended before the message came answers it with a reset, which fails
    // the write or the read that follows.
    entered = EnteredRun{};
    // If the reader has already reset the connection the write fails and nothing more is checked;
    // the read timeout keeps the recv from hanging the test.
    if (write_frame(server.get(), encode_server_message(ServerMessage::Pong{3}))) {
        ASSERT_TRUE(set_read_timeout(server.get(), 5s));
        char byte = 0;
        const ssize_t got = ::recv(server.get(), &byte, 1, 0);
        // Zero bytes means an orderly close; a reset shows up as ECONNRESET.
        EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET)) << "recv gave " << got << ", " << std::strerror(errno);
    }
}

// What the panel shows, turned back the right way up: the panel holds the
// picture turned by 180 degrees, which for whole pixels is their reverse order.
std::vector<u8> picture_on(const PanelFile& panel)
{
    std::ifstream in(panel.folder / "panel.raw", std::ios::binary);
    // The file is read at back-buffer size, one word per pixel.
    std::vector<u8> raw(BACK_BUFFER_BYTES);
    in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    std::vector<u8> picture(raw.size());
    // Pixel 0 of the picture takes the raw file's last four bytes, and so on backwards, keeping
    // the byte order inside each pixel.
    for (std::size_t pixel = 0; pixel < raw.size() / 4; ++pixel)
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(raw.size() - 4 * (pixel + 1)), 4,
                    picture.begin() + static_cast<std::ptrdiff_t>(4 * pixel));
    return picture;
}

// Name for failure messages, the path to delete, and the path the log must name as missing.
struct MissingImageCase {
    const char* name;
    const char* removed; // under the asset root; the character's base sheet is never written
    const char* missing;
};

class DungeonEntryMissingImage : public testing::TestWithParam<MissingImageCase> {};

// The program's entry and the run's first frame with an installation that
// lacks a file every run needs: the run is refused back to the town.
TEST_P(DungeonEntryMissingImage, RefusesTheRunBackToTheTown)
{
    const MissingImageCase& c = GetParam();
    EntrySetup setup;
    RunFixture assets;
    assets.write_png("character_sprites/character_3/character_3_base.png", 8, 8, 0xFFFFFFFF);
    // Either the whole tilesets folder or the base sheet just written is deleted.
    std::filesystem::remove_all(assets.root / c.removed);
    setup.asset_root = assets.root.string();
    PanelFile panel;
    auto [client, server] = tcp_pair();
    testing::internal::CaptureStderr();
    EnteredRun entered
        = enter_dungeon(entry_request(RunEntryKind::Match, std::move(client)), setup.context(), panel.panel);
    ASSERT_TRUE(entered.run);
    ASSERT_TRUE(entered.assets);
    // Entry still returns a run and assets; the refusal comes from the first run frame.
    const DungeonOutcome outcome = run_dungeon_frame(*entered.run, *entered.assets, setup.framebuffer, 0.05f, 30, {}, {});
    const std::string log = testing::internal::GetCapturedStderr();

    const auto* back = std::get_if<DungeonOutcome::ReturnToTown>(&outcome.value);
    ASSERT_NE(back, nullptr) << c.name;
    // The refused run drew nothing, so the frame's presentation shows the
    // back buffer as the entry left it: the loading screen the panel already
    // shows, never a black picture between the waiting room and the town.
    const std::vector<u8> shown = picture_on(panel);
    // The panel, turned back, must equal the back buffer byte for byte.
    EXPECT_TRUE(setup.framebuffer.back == shown) << c.name;
    // A byte that is neither 0x00 nor 0xFF shows a drawn picture rather than a plain black or
    // white fill.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](u8 byte) { return byte != 0x00 && byte != 0xFF; }))
        << c.name;
    EXPECT_EQ(back->reason, "Dungeon images missing");
    EXPECT_EQ(back->notice, std::optional<std::string>("Dungeon images missing")) << c.name;
    const std::string path = assets.root.string() + "/" + c.missing;
    // The log names the full path of the missing file under the asset root.
    EXPECT_NE(log.find("[client] dungeon refused: " + path + " missing"), std::string::npos) << c.name << "\n" << log;
    // The run never registered or said it was ready.
    EXPECT_FALSE(entered.run->link.udp_socket);
}

// Deleting the tilesets folder must report the specific tileset file, while deleting the base
// sheet reports the sheet itself.
INSTANTIATE_TEST_SUITE_P(
    Files, DungeonEntryMissingImage,
    testing::Values(
        MissingImageCase{"no tileset", "tilesets", "tilesets/dungeons/super_retro_crawler_dungeon_01.png"},
        MissingImageCase{"no base sheet", "character_sprites/character_3/character_3_base.png",
                         "character_sprites/character_3/character_3_base.png"}));

} // namespace
} // namespace morva::test
