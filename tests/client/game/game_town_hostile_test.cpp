// A hostile server through the real client in the town, under the handheld's
// limit of 160 MB of address space: the largest replies that open the vault,
// cores of a million stat bonuses into the open inventory and the open forge,
// the town's bounties, party, spawn chest and trade each filling a decode and
// sent three times over, withdrawals into the open crucible past what a decode
// holds and as much as it holds (stacks of billions, which the panel's list
// copies a stack at a time, up to its bound), and the largest replies that
// open the auction house. After each the client runs, its peak stays within
// the memory goal, and the snapshot the server sends after them is applied.
#include "tests/client/game/game_walk_fixture.h"

#include "client/core/holdings.h"
#include "client/core/server_text.h"
#include "client/net/framing.h"
#include "tests/support/expanding_bodies.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;

// Where the town puts the player, its top-left in pixels: its feet (a box
// 12 pixels wide and high, 10 pixels in and 14 down) in the Ironvault's zone of
// the fallback town, at tile (15, 45); then, after a reconnect, in the town
// crucible's at (86, 55), a few steps right of the Aether Forge's zone and
// below the auction house's. The zones' own tiles hold their objects, which
// the feet may not stand on.
constexpr f32 VAULT_X = 15.0f * 16.0f - 16.0f;
constexpr f32 VAULT_Y = 45.0f * 16.0f - 12.0f;
constexpr f32 CRUCIBLE_X = 86.0f * 16.0f - 16.0f;
constexpr f32 CRUCIBLE_Y = 55.0f * 16.0f - 12.0f;
// The feet in the forge's zone (tile 83 or less), then in the auction house's
// (tile 51 or less).
constexpr f32 FORGE_X = 83.0f * 16.0f - 24.0f;
constexpr f32 AUCTION_Y = 51.0f * 16.0f - 26.0f;

// The withdrawal of the issue: 125,201 items, which no longer decode.
constexpr std::size_t WITHDRAWN_ITEMS_OF_THE_ISSUE = 125'201;
constexpr std::size_t AFFIXES_OF_A_CORE = 1'000'000;

Item probe_item(u64 id, ItemKind kind = ItemKind::Helmet)
{
    return test::walk_item(id, "Probe", kind, Rarity::Common);
}

std::vector<u8> largest(const std::function<ServerMessage(std::size_t)>& make)
{
    return test::largest_body_that_decodes(make, MAX_SERVER_FRAME_BYTES);
}

// A snapshot of `players` honest players far from the player; its line says
// how many, so each probe's is its own.
test::ScriptStep honest_snapshot(u32 players)
{
    SM::HubSnapshot snapshot;
    for (u32 i = 0; i < players; ++i) {
        HubPlayerState player;
        player.player_id = 900 + i;
        player.name = "Honest";
        player.x = 40.0f * 16.0f + 20.0f * static_cast<f32>(i);
        player.y = 20.0f * 16.0f;
        snapshot.players.push_back(player);
    }
    snapshot.players_in_hub = players;
    return test::send(std::move(snapshot));
}

std::string snapshot_line(u32 players) { return "[snap] " + std::to_string(players) + " others, first"; }

// How many times each probe sends its messages: as the issue did in the plain
// build; under an emulator, where every frame costs many times more, fewer.
struct ProbeRepeats {
    u64 cores = 8;
    u64 rounds = 3;
    u64 withdrawals = 4;
};

ProbeRepeats probe_repeats()
{
    if (test::client_runs_under_an_emulator())
        return {2, 1, 1};
    return {};
}

// Cores, each with a million stat bonuses (8 MiB decoded), other ids each.
void append_cores(test::Script& script, u64 first_id)
{
    for (u64 i = 0; i < probe_repeats().cores; ++i) {
        const u64 id = first_id + i;
        script.push_back(test::send_frame(test::body_with_repeated_element(
            [id](std::size_t affixes) {
                Item core = probe_item(id, ItemKind::AetherCore);
                core.affixes.assign(affixes, Affix{AffixStat::AttackFlat, 1});
                return SM{SM::AetherCoreCrafted{std::move(core)}};
            },
            AFFIXES_OF_A_CORE)));
    }
}

void append_bag_and_worn_replies(test::Script& script)
{
    test::append_steps(script, {test::expect_eventually<ClientMessage::RequestBag>(), test::send(SM::BagContents{}),
                                test::expect_eventually<ClientMessage::RequestEquipped>(),
                                test::send(SM::EquippedContents{})});
}

std::vector<u8> largest_bag(u64 id)
{
    return largest([id](std::size_t n) { return SM{SM::BagContents{std::vector(n, probe_item(id))}}; });
}

test::Script town_hostile_script()
{
    const CharacterSummary ash = test::walk_character();
    test::Script script = test::sign_in_steps(1, test::accepted_login("game-walk-token", {ash}));
    test::append_steps(script, {
                                   test::expect<ClientMessage::SelectCharacter>(),
                                   test::send(SM::HubReady{ash}),
                                   test::send(SM::HubPosition{VAULT_X, VAULT_Y}),
                                   test::expect_eventually<ClientMessage::RequestQuickSlots>(),
                                   test::send(SM::QuickSlotsContents{}),
                               });
    // The vault opens on the largest bag and vault that decode.
    test::append_steps(script, {test::expect_eventually<ClientMessage::RequestBag>(), test::send_frame(largest_bag(1)),
                                test::expect_eventually<ClientMessage::RequestVault>(),
                                test::send_frame(largest([](std::size_t n) {
                                    return SM{SM::VaultContents{std::vector(n, probe_item(2)), {}, 3}};
                                })),
                                honest_snapshot(2)});
    // The inventory, then eight cores.
    append_bag_and_worn_replies(script);
    append_cores(script, 3000);
    script.push_back(honest_snapshot(3));
    // The four messages the town keeps with no panel open, three times over.
    script.push_back(test::hold());
    const auto bounties = [](u64 key) {
        return [key](std::size_t n) {
            BountyStatus bounty;
            bounty.def.key = "posting-" + std::to_string(key);
            return SM{SM::BountyState{std::vector(n, bounty), key, key}};
        };
    };
    const auto party = [](u64 key) {
        return [key](std::size_t n) {
            return SM{SM::PartyUpdate{
                std::vector(n, PartyMember{static_cast<u32>(key), "Member", CharacterClass::Ranger, 1, false, false})}};
        };
    };
    const auto chest = [](u64 key) {
        return [key](std::size_t n) { return SM{SM::SpawnChestOpened{std::vector(n, probe_item(key))}}; };
    };
    const auto trade = [](u64 key) {
        return [key](std::size_t n) {
            return SM{SM::TradeUpdated{static_cast<u32>(key), std::vector(n, probe_item(key + 1)), {}, false, false}};
        };
    };
    // Every key of a round has as many digits as the first's, so each round's
    // frames hold as many entries.
    const std::size_t bounty_count = test::largest_count_that_decodes(bounties(10'000), MAX_SERVER_FRAME_BYTES);
    const std::size_t party_count = test::largest_count_that_decodes(party(10'000), MAX_SERVER_FRAME_BYTES);
    const std::size_t chest_count = test::largest_count_that_decodes(chest(10'000), MAX_SERVER_FRAME_BYTES);
    const std::size_t trade_count = test::largest_count_that_decodes(trade(10'000), MAX_SERVER_FRAME_BYTES);
    for (u64 round = 1; round <= probe_repeats().rounds; ++round) {
        const u64 key = 10'000 * round;
        test::append_steps(script,
                           {test::send_frame(test::body_with_repeated_element(bounties(key), bounty_count)),
                            test::send_frame(test::body_with_repeated_element(party(key), party_count)),
                            test::send_frame(test::body_with_repeated_element(chest(key), chest_count)),
                            test::send(SM::TradeOpened{static_cast<u32>(key), "Trader", CharacterClass::Arcanist}),
                            test::send_frame(test::body_with_repeated_element(trade(key), trade_count))});
    }
    script.push_back(honest_snapshot(4));
    // Back into the town at the crucible, on a fresh connection.
    test::append_steps(script, {test::hold(), test::close_connection(), test::accept_connection(),
                                test::expect<ClientMessage::Login>(),
                                test::send(test::accepted_login("game-walk-token", {ash})),
                                test::expect<ClientMessage::SelectCharacter>(), test::send(SM::HubReady{ash}),
                                test::send(SM::HubPosition{CRUCIBLE_X, CRUCIBLE_Y}),
                                test::expect_eventually<ClientMessage::RequestQuickSlots>(),
                                test::send(SM::QuickSlotsContents{})});
    // The crucible: four withdrawals past what a decode holds, four that fill one.
    test::append_steps(script, {test::expect_eventually<ClientMessage::RequestBag>(),
                                test::expect_eventually<ClientMessage::OpenTownCrucible>(),
                                test::send(SM::BagContents{}), test::send(SM::TownCrucibleOpened{})});
    for (u64 i = 0; i < probe_repeats().withdrawals; ++i) {
        // Items without a name, 67 bytes each: an 8.4 MB frame.
        std::vector<u8> body = test::body_with_repeated_element(
            [i](std::size_t n) {
                return SM{SM::TownCrucibleWithdrawResult{std::vector(n, test::walk_item(20'000 + i, "", ItemKind::Boots,
                                                                                         Rarity::Common))}};
            },
            WITHDRAWN_ITEMS_OF_THE_ISSUE);
        EXPECT_LE(body.size(), MAX_SERVER_FRAME_BYTES);
        script.push_back(test::send_frame(std::move(body)));
    }
    // Each of these items is a stack of billions with a description at its
    // cap: the panel's list takes a copy for each stack it can hold.
    const auto withdrawn = [](u64 id) {
        return [id](std::size_t n) {
            Item item = probe_item(id);
            item.amount = std::numeric_limits<u32>::max();
            item.description = std::string(SERVER_TEXT_MAX_BYTES, 'd');
            return SM{SM::TownCrucibleWithdrawResult{std::vector(n, item)}};
        };
    };
    const std::size_t withdrawn_count = test::largest_count_that_decodes(withdrawn(30'000), MAX_SERVER_FRAME_BYTES);
    for (u64 i = 0; i < probe_repeats().withdrawals; ++i)
        script.push_back(test::send_frame(test::body_with_repeated_element(withdrawn(30'000 + i), withdrawn_count)));
    script.push_back(honest_snapshot(5));
    // The forge, a few steps left, then eight cores.
    append_bag_and_worn_replies(script);
    append_cores(script, 40'000);
    script.push_back(honest_snapshot(6));
    // The auction house, a few steps up, on the largest replies that decode.
    test::append_steps(script, {test::expect_eventually<ClientMessage::BrowseAuction>(),
                                test::send_frame(largest([](std::size_t n) {
                                    return SM{SM::AuctionBrowseResults{
                                        std::vector(n, AuctionListingEntry{50'000, "Seller", probe_item(50'000)}), 0, 1}};
                                })),
                                test::expect_eventually<ClientMessage::RequestMyAuctionListings>(),
                                test::send_frame(largest([](std::size_t n) {
                                    return SM{SM::MyAuctionListings{
                                        std::vector(n, AuctionListingEntry{60'000, "Ash", probe_item(60'000)})}};
                                })),
                                test::expect_eventually<ClientMessage::RequestBag>(), test::send_frame(largest_bag(7)),
                                honest_snapshot(7), test::hold()});
    return script;
}

class TownProbes {
public:
    explicit TownProbes(test::ClientProcess& client) : m_client(client) {}

    // Starts the peak over, does what opens the probe, and waits for the
    // snapshot after it: the client is alive and took every message before it.
    ::testing::AssertionResult run(const std::string& name, u32 snapshot_players, const std::function<void()>& start)
    {
        if (!m_client.restart_peak_resident())
            return ::testing::AssertionFailure() << name << ": the peak could not be started over";
        const std::size_t before = m_client.line_count();
        start();
        if (!m_client.wait_for_line(snapshot_line(snapshot_players), 90s, before)) {
            const std::vector<std::string> lines = m_client.lines();
            std::string last;
            for (std::size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i)
                last += "\n  " + lines[i].substr(0, 160);
            return ::testing::AssertionFailure() << name << ": the snapshot after it was not applied; the "
                                                 << "client's last lines:" << last;
        }
        if (!test::wait_for_frames_line(m_client, m_client.line_count()))
            return ::testing::AssertionFailure() << name << ": no frames after it";
        m_client.capture_png("game_town_hostile_" + std::to_string(snapshot_players) + ".png");
        // Within the goal where it holds: a plain client started directly.
        test::expect_peak_within_goal(m_client, name);
        return ::testing::AssertionSuccess();
    }

private:
    test::ClientProcess& m_client;
};

TEST(GameTownHostileSlowOnFixedPort, LargestRepliesAndRepeatedListsKeepTheTownWithinItsMemory)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    test::ClientSetup setup = test::GameWalk::client_setup();
    if (!test::INSTRUMENTED_CLIENT)
        setup.address_space_limit_kb = test::HANDHELD_ADDRESS_SPACE_KB;
    const auto building = std::chrono::steady_clock::now();
    test::Script script = town_hostile_script();
    std::printf("[probes] the server's frames built in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - building).count());
    test::ScriptedServer server(std::move(script), test::lan_walk_options());
    test::ClientProcess client(setup);
    ASSERT_TRUE(client.started()) << client.start_error();

    std::size_t seen = 0;
    ASSERT_TRUE(test::walk_to_character_list(client, seen));
    ASSERT_TRUE(test::wait_for_frames_line(client, seen));
    ASSERT_TRUE(client.click(test::PadButton::A));
    ASSERT_TRUE(client.wait_for_line("[client] screen: CharacterSelect -> Town", test::SETTLE_WAIT, seen));
    ASSERT_TRUE(test::wait_for_frames_line(client, client.line_count()));
    const auto at_rest = client.resident_kb();
    ASSERT_TRUE(at_rest);
    std::printf("[memory] the town at rest: resident %llu kB\n", static_cast<unsigned long long>(*at_rest));
    // The town's memory sum counts the client at rest at this figure.
    if (!test::INSTRUMENTED_CLIENT && !test::client_runs_under_an_emulator()) {
        EXPECT_LE(*at_rest, CLIENT_AT_REST_IN_TOWN_BYTES / 1024) << "the client at rest in the town";
    }

    TownProbes probes(client);
    const auto click = [&](test::PadButton button) { ASSERT_TRUE(client.click(button)); };
    // A press in the frame that closes a panel is the panel's, so what comes
    // after a panel closes waits a frame.
    const auto close_panel = [&] {
        click(test::PadButton::B);
        ASSERT_TRUE(test::wait_for_frames_line(client, client.line_count()));
    };
    ASSERT_TRUE(probes.run("the largest replies that open the vault", 2, [&] { click(test::PadButton::A); }));
    close_panel();
    ASSERT_TRUE(probes.run("eight cores of a million stat bonuses into the open inventory", 3,
                           [&] { click(test::PadButton::Select); }));
    close_panel();
    ASSERT_TRUE(probes.run("bounties, party, spawn chest and trade filling a decode, three times over", 4,
                           [&] { server.release(); }));

    // The server closes; the client reconnects into the town at the crucible.
    seen = client.line_count();
    server.release();
    ASSERT_TRUE(client.wait_for_line("[client] screen: ReturningToTown -> Town", test::SETTLE_WAIT, seen));
    // The town finds the zone the player stands in during its first frame,
    // after that frame's presses: A waits for a frame.
    ASSERT_TRUE(test::wait_for_frames_line(client, client.line_count()));
    ASSERT_TRUE(probes.run("withdrawals past a decode and filling one into the open crucible", 5,
                           [&] { click(test::PadButton::A); }));
    close_panel();
    ASSERT_TRUE(test::hold_button_until(client, test::PadButton::Left, [&] {
        const auto last = test::last_town_report(server);
        return last && last->x <= FORGE_X;
    })) << "the walk left did not reach the forge";
    ASSERT_TRUE(probes.run("eight cores of a million stat bonuses into the open forge", 6,
                           [&] { click(test::PadButton::A); }));
    close_panel();
    ASSERT_TRUE(test::hold_button_until(client, test::PadButton::Up, [&] {
        const auto last = test::last_town_report(server);
        return last && last->y <= AUCTION_Y;
    })) << "the walk up did not reach the auction house";
    ASSERT_TRUE(probes.run("the largest replies that open the auction house", 7, [&] { click(test::PadButton::A); }));
    server.release();
    ASSERT_TRUE(server.finished(30s));

    const std::vector<std::string> lines = client.lines();
    const auto count = [&](std::string_view text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // The withdrawals of the issue are refused whole where they are decoded;
    // the town's budget refused nothing.
    EXPECT_GE(count("[net] a server message TownCrucibleWithdrawResult of "), 1);
    EXPECT_EQ(count("not applied: the town keeps"), 0);
    EXPECT_EQ(count("std::bad_alloc"), 0);
    EXPECT_EQ(client.stop(), 0);
}

} // namespace
} // namespace morva
