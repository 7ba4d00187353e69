// The town's message pump and its waits on a socket pair with queued frames.
#include "client/net/framing.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"
#include "client/town/world/figures.h"
#include "client/panels/social/social_panel.h"
#include "model/held_bytes.h"
#include "tests/support/item_messages.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;

// A clock that stands still unless the test moves it.
class FakeClock final : public Clock {
public:
    // Time moves only when sleep_for is called or when a test changes the field.
    Nanoseconds now() override { return time; }
    void sleep_for(Nanoseconds d) override { time += d; }
    Nanoseconds time{1'000'000'000};
};

// One end of a socket pair goes to the town and the other stays with the test as the server. The
// town keeps pointers into this object, so each Link stays where it was built.
struct Link {
    TownState town;
    UniqueFd server;
    FakeClock clock;
    std::vector<std::string> cues;

    Link()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        town.town_socket = UniqueFd(fds[0]);
        server = UniqueFd(fds[1]);
        // The town's clock and cue player both point into this Link, so any cue the town plays
        // lands in the cues list.
        town.clock = &clock;
        town.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
    }
    // Writes one framed, encoded message as the server would; a failed write stops the test.
    void push(const ServerMessage& message) { ASSERT_TRUE(write_frame(server.get(), encode_server_message(message))); }
    // Whether a whole frame is still waiting for the client.
    bool frame_waiting()
    {
        u8 byte;
        // Peeking one byte without consuming it leaves the stream exactly as the town will read
        // it.
        return ::recv(town.town_socket.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
    }
};

Item item_with_id(u64 id)
{
    Item item;
    item.id = id;
    return item;
}

// Every player stands at y 10, and the hub count equals the number of players given.
SM snapshot_of(std::vector<std::pair<u32, f32>> players)
{
    SM::HubSnapshot snapshot;
    for (auto [id, x] : players)
    {
        HubPlayerState player;
        player.player_id = id;
        player.x = x;
        player.y = 10.0f;
        snapshot.players.push_back(player);
    }
    snapshot.players_in_hub = static_cast<u32>(players.size());
    return snapshot;
}

bool is_blocking(int fd) { return (::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0; }

timeval read_timeout(int fd)
{
    timeval tv{};
    // If getsockopt fails, the zeroed value is returned, which reads as no time-out.
    socklen_t len = sizeof tv;
    ::getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, &len);
    return tv;
}

// The descriptor is back in the town, blocking, with no read time-out left behind.
void expect_socket_restored(const TownState& town, int fd)
{
    EXPECT_EQ(town.town_socket.get(), fd);
    EXPECT_TRUE(is_blocking(fd));
    // A read time-out left on the descriptor would make later blocking reads on it end early, so
    // it must come back as zero.
    timeval tv = read_timeout(fd);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 0);
}

TEST(TownPump, EmptySocketChangesNothingNotEvenTheSilence)
{
    Link link;
    const int fd = link.town.town_socket.get();
    link.town.traffic_silence = 5.0f;
    pump_town_messages(link.town);
    // Silence resets only when bytes arrive; with none waiting it stays at 5.
    EXPECT_EQ(link.town.traffic_silence, 5.0f);
    EXPECT_FALSE(link.town.link_dead);
    expect_socket_restored(link.town, fd);
}

TEST(TownPump, AppliesEveryWaitingSnapshotInOneFrame)
{
    Link link;
    link.town.traffic_silence = 5.0f;
    link.push(snapshot_of({{1, 100.0f}}));
    link.push(snapshot_of({{1, 100.0f}, {2, 50.0f}}));
    link.push(snapshot_of({{2, 60.0f}}));
    pump_town_messages(link.town);
    // All three snapshots are read in one pump. The last names only player 2, so player 1 leaves
    // both the hub list and the remote players.
    EXPECT_EQ(link.town.snapshot_count, 3u);
    EXPECT_EQ(link.town.traffic_silence, 0.0f);
    ASSERT_EQ(link.town.hub_players.size(), 1u);
    EXPECT_EQ(link.town.hub_players[0].player_id, 2u);
    EXPECT_EQ(link.town.remote_players.count(1), 0u);
}

TEST(TownPump, ADroppedLateReplyDelaysTheInviteByOneFrame)
{
    Link link;
    link.push(SM::AuctionBrowseResults{});
    link.push(SM::PartyInvite{7, "wren", CharacterClass::Ranger});
    // A browse result outside any wait is a late reply: the pump drops it and reads no further
    // this frame, so the invite and its cue come on the next pump.
    pump_town_messages(link.town);
    EXPECT_FALSE(link.town.party_invite);
    EXPECT_TRUE(link.cues.empty());
    pump_town_messages(link.town);
    ASSERT_TRUE(link.town.party_invite);
    EXPECT_EQ(*link.town.party_invite, (TownInvite{"wren", 7, CharacterClass::Ranger}));
    EXPECT_EQ(link.cues, std::vector<std::string>{"K1"});
}

TEST(TownPump, QueueHandOverLeavesTheRestForTheWaitingRoom)
{
    Link link;
    link.push(SM::PartyQueueAllAccepted{PortalMode::Stable});
    link.push(snapshot_of({{1, 1.0f}}));
    // The queue acceptance sets the pending start with mode 1 for a stable portal, and the pump
    // stops there, leaving the snapshot unread on the socket.
    pump_town_messages(link.town);
    EXPECT_TRUE(link.town.queue_start_pending);
    EXPECT_EQ(link.town.queue_mode, 1);
    EXPECT_EQ(link.town.snapshot_count, 0u);
    EXPECT_TRUE(link.frame_waiting());
}

TEST(TownPump, PvpPoolJoinedAlsoStopsThePump)
{
    Link link;
    link.push(SM::PvpPoolJoined{PortalMode::Empowered, 2, 90});
    link.push(snapshot_of({}));
    pump_town_messages(link.town);
    EXPECT_TRUE(link.town.queue_start_pending);
    // An empowered pool gives mode 2 and keeps the search time-out of 90 as sent.
    EXPECT_EQ(link.town.queue_mode, 2);
    EXPECT_EQ(link.town.pvp_search_timeout, 90u);
    EXPECT_EQ(link.town.snapshot_count, 0u);
}

TEST(TownPump, PeerClosingMarksTheLinkDeadAndKeepsTheSocket)
{
    Link link;
    const int fd = link.town.town_socket.get();
    // Closing the server end makes the town's next read see the end of the stream.
    link.server.reset();
    pump_town_messages(link.town);
    EXPECT_TRUE(link.town.link_dead);
    expect_socket_restored(link.town, fd);
}

TEST(TownPump, HalfAMessageIsKeptAndFinishedOnALaterFrame)
{
    Link link;
    const int fd = link.town.town_socket.get();
    const std::vector<u8> wire = [] {
        // The frame is built by hand so it can be split in two; the length fills only the fourth
        // byte, which is enough for this short body.
        std::vector<u8> body = encode_server_message(SM::MetNpcs{6});
        std::vector<u8> framed{0, 0, 0, static_cast<u8>(body.size())};
        framed.insert(framed.end(), body.begin(), body.end());
        return framed;
    }();
    const std::size_t half = wire.size() / 2;
    ASSERT_EQ(::send(link.server.get(), wire.data(), half, 0), static_cast<ssize_t>(half));
    link.town.traffic_silence = 4.0f;
    // The rest is sent only after the pump: a pump that waited for it would
    // wait in vain. How long it took is printed; a second, which no load
    // comes near, is where it would surely have waited.
    const auto start = std::chrono::steady_clock::now();
    pump_town_messages(link.town);
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("[pump] half a message took %lld us\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    EXPECT_LT(took, 1s);
    EXPECT_FALSE(link.town.link_dead);
    EXPECT_EQ(link.town.traffic_silence, 0.0f) << "bytes arrived";
    // Half a frame applies nothing yet; what has arrived is kept for the next pump.
    EXPECT_EQ(link.town.met_npcs_mask, 0u);
    expect_socket_restored(link.town, fd);
    ASSERT_EQ(::send(link.server.get(), wire.data() + half, wire.size() - half, MSG_NOSIGNAL),
              static_cast<ssize_t>(wire.size() - half));
    pump_town_messages(link.town);
    EXPECT_FALSE(link.town.link_dead);
    // The second pump joins the two halves and applies the mask.
    EXPECT_EQ(link.town.met_npcs_mask, 6u);
}

TEST(TownPump, ABodyThatIsNoMessageEndsTheFrameQuietly)
{
    Link link;
    // A frame whose body decodes to no message is skipped without marking the link dead, but it
    // ends this pump, so the message behind it waits a frame.
    ASSERT_TRUE(write_frame(link.server.get(), std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF}));
    link.push(SM::MetNpcs{5});
    pump_town_messages(link.town);
    EXPECT_FALSE(link.town.link_dead);
    EXPECT_EQ(link.town.met_npcs_mask, 0u);
    pump_town_messages(link.town);
    EXPECT_EQ(link.town.met_npcs_mask, 5u);
}

TEST(TownPump, PongSmoothsOnlyTheOutstandingPing)
{
    Link link;
    link.town.ping_counter = 4;
    link.town.ping_sent_at = link.clock.time;
    // The outstanding ping is number 4, sent 50 ms ago, with 100 ms already measured.
    link.town.ping_ms = 100;
    link.clock.time += 50ms;
    link.push(SM::Pong{3});
    pump_town_messages(link.town);
    // A pong for 3 is stale, so the estimate and the send time stay as they were.
    EXPECT_EQ(link.town.ping_ms, 100u);
    EXPECT_TRUE(link.town.ping_sent_at);
    link.push(SM::Pong{4});
    pump_town_messages(link.town);
    // The matching pong moves the estimate a fifth of the way from 100 toward the 50 ms sample,
    // giving 90, and clears the send time.
    EXPECT_EQ(link.town.ping_ms, 90u);
    EXPECT_FALSE(link.town.ping_sent_at);
}

TEST(TownPump, FirstPingSampleIsTakenRaw)
{
    Link link;
    link.town.ping_sent_at = link.clock.time;
    link.clock.time += 37ms;
    link.push(SM::Pong{0});
    pump_town_messages(link.town);
    // With no earlier estimate, the first sample of 37 ms is taken as it is.
    EXPECT_EQ(link.town.ping_ms, 37u);
}

TEST(TownPump, ReasonsAreUpperCasedInAsciiOnly)
{
    struct Case {
        SM message;
        std::string text;
        f32 seconds;
    };
    // A successful friend request shows a fixed text whatever its reason says, and the others show
    // the sent text in capitals, each with its own seconds. The two UTF-8 bytes of the accented
    // letter pass unchanged, because only ASCII letters are raised.
    const std::vector<Case> cases{
        {SM::FriendRequestResult{false, "already friends"}, "ALREADY FRIENDS", 2.5f},
        {SM::FriendRequestResult{true, "ignored"}, "FRIEND REQUEST SENT", 2.0f},
        {SM::PartyInviteDeclined{"wren"}, "WREN DECLINED", 2.5f},
        {SM::FriendAccepted{1, "ash"}, "ASH IS NOW YOUR FRIEND", 3.0f},
        {SM::PartyQueueCanceled{"caf\xc3\xa9 closed"}, "CAF\xc3\xa9 CLOSED", 3.0f},
        {SM::EnterQueueFailed{"no ingots"}, "NO INGOTS", 3.0f},
        {SM::TradeCancelled{"declined"}, "DECLINED", 3.0f},
    };
    for (const Case& c : cases) {
        Link link;
        link.push(c.message);
        pump_town_messages(link.town);
        ASSERT_TRUE(link.town.town_notice) << c.text;
        EXPECT_EQ(link.town.town_notice->text, c.text);
        EXPECT_EQ(link.town.town_notice->seconds, c.seconds);
    }
}

TEST(TownPump, QueueCountsFlashOnlyTheCountersThatChanged)
{
    Link link;
    link.push(SM::QueueCounts{0, 2, 0, 0, 0, 0, 0, 0, 0, 9});
    pump_town_messages(link.town);
    const std::array<u32, 10> counts{0, 2, 0, 0, 0, 0, 0, 0, 0, 9};
    EXPECT_EQ(link.town.queue_counts, counts);
    // Counters 1 and 9 changed from zero and get a flash of 2; the unchanged ones stay at 0.
    const std::array<f32, 10> flash{0, 2, 0, 0, 0, 0, 0, 0, 0, 2};
    EXPECT_EQ(link.town.queue_count_flash, flash);
}

TEST(TownPump, ForceLogoutKeepsTheReasonAsSentAndReadsOn)
{
    Link link;
    link.push(SM::ForceLogout{"Server restarting"});
    link.push(SM::TutorialState{2});
    pump_town_messages(link.town);
    // The kick reason is stored as sent, not in capitals, and the pump reads on to the tutorial
    // step behind it.
    EXPECT_EQ(link.town.kick_reason, "Server restarting");
    EXPECT_EQ(link.town.tutorial_step, 2);
}

TEST(TownPump, SpawnChestAndZoneMessages)
{
    Link link;
    link.push(SM::SpawnZoneAssigned{3, 400.0f, 300.0f, 12, 14, true});
    link.push(SM::SpawnChestOpened{{item_with_id(9)}});
    pump_town_messages(link.town);
    // Unlike the spawn handshake, the pump only records the zone and the chest; the opened chest
    // also raises the popup and plays its cue.
    EXPECT_EQ(link.town.spawn_zone, 3);
    EXPECT_EQ(link.town.spawn_chest, (std::pair<u16, u16>{12, 14}));
    EXPECT_TRUE(link.town.spawn_chest_opened);
    EXPECT_TRUE(link.town.chest_popup);
    ASSERT_EQ(link.town.chest_popup_items.size(), 1u);
    EXPECT_EQ(link.cues, std::vector<std::string>{"C4"});
    EXPECT_EQ(link.town.x, 0.0f); // the player is not moved
}

// However many of the player's own looks a frame's pump applies, none is
// built there: the frame builds one figure, of the last, when it draws.
TEST(TownPump, TheOwnLooksOfAFrameBuildOneFigureOfTheLastWhenItIsDrawn)
{
    Link link;
    // The library path does not exist, yet a figure of full sheet size is still built below.
    link.town.puny_library = new_puny_library("/nonexistent/puny");
    // Sixty looks for player 0 arrive for one pump, each with a different hair color.
    for (u8 k = 1; k <= 60; ++k) {
        SM::PlayerAppearance look;
        look.player_id = 0;
        look.recipe.hair_color = k;
        link.push(look);
    }
    pump_town_messages(link.town);
    EXPECT_EQ(link.town.player_sprite.width, 0u) << "no figure is built by the pump";
    ASSERT_TRUE(link.town.player_recipe);
    EXPECT_EQ(link.town.player_recipe->hair_color, 60u);
    ASSERT_TRUE(link.town.player_look_to_build);
    EXPECT_EQ(link.town.player_look_to_build->recipe.hair_color, 60u);
    // Only this call builds the figure, from the last look, and it clears the pending look.
    ready_town_figures(link.town);
    EXPECT_FALSE(link.town.player_look_to_build);
    EXPECT_EQ(link.town.player_sprite.width, TOWN_FIGURE_SHEET_WIDTH);
    EXPECT_EQ(link.town.player_sprite.height, PUNY_SHEET_HEIGHT);
}

// Whatever message carries an item, the town takes it in with an entry per
// socket and no more, in a buffer of that size, the pump as a wait; an item
// within its sockets is whole.
TEST(TownIntake, EveryItemKeepsAnEntryPerSocketAndNoMore)
{
    for (const test::SocketCase& c : test::socket_cases()) {
        // Each socket case comes with the item as sent and as it should be kept, and both are
        // wrapped in every message kind that carries an item, index for index.
        const std::vector<test::ItemMessageCase> sent = test::messages_carrying(c.sent);
        const std::vector<test::ItemMessageCase> kept = test::messages_carrying(c.kept);
        Link link;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(c.name + " in " + sent[i].name);
            link.push(sent[i].message);
            const std::optional<ServerMessage> got = receive_town_message(link.town, 1s);
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, kept[i].message);
            // Equal content is not enough: the bytes each message holds must match as well, so no
            // spare socket entries can hide in its buffer.
            EXPECT_EQ(held_bytes(*got), held_bytes(kept[i].message));
        }
        SCOPED_TRACE(c.name + " through the pump");
        // The pump path is checked through the chest popup, which keeps the item it received.
        link.push(SM::SpawnChestOpened{{c.sent}});
        pump_town_messages(link.town);
        EXPECT_EQ(link.town.chest_popup_items, std::vector<Item>{c.kept});
    }
}

TEST(TownPump, NoSocketReturnsAtOnce)
{
    TownState town;
    pump_town_messages(town);
    EXPECT_FALSE(town.link_dead);
    // With no socket, the pump neither marks the link dead nor opens a socket.
    EXPECT_FALSE(town.town_socket.valid());
}

TEST(TownPump, ADescriptorStoredMeanwhileIsReplacedByThePumps)
{
    // Dropping the town's stand-in descriptor on the way back closes it; the
    // pump's own descriptor ends up stored.
    Link link;
    const int fd = link.town.town_socket.get();
    link.push(SM::MetNpcs{1});
    pump_town_messages(link.town);
    EXPECT_EQ(link.town.town_socket.get(), fd);
}

// Waits ------------------------------------------------------------------

TEST(TownAwait, TheReplyArrivingFirstIsReturnedAndNothingElseRead)
{
    Link link;
    const int fd = link.town.town_socket.get();
    link.push(SM::BagContents{{item_with_id(1)}});
    link.push(SM::MetNpcs{3});
    // The bag reply comes first, so the wait returns it at once and leaves the met-NPC message
    // unread.
    auto bag = await_bag_contents(link.town);
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->size(), 1u);
    EXPECT_EQ(link.town.met_npcs_mask, 0u);
    EXPECT_TRUE(link.frame_waiting());
    expect_socket_restored(link.town, fd);
}

TEST(TownAwait, SideMessagesAreAppliedAndUnrelatedRepliesDropped)
{
    Link link;
    link.push(snapshot_of({{5, 1.0f}}));
    link.push(SM::AuctionBrowseResults{});
    link.push(SM::PartyInvite{2, "ash", CharacterClass::Warrior});
    link.push(SM::BagContents{});
    // The wait applies the snapshot and the invite, drops the unrelated browse result, and reads
    // up to its reply, leaving nothing behind.
    auto bag = await_bag_contents(link.town);
    EXPECT_TRUE(bag);
    EXPECT_EQ(link.town.snapshot_count, 1u);
    EXPECT_TRUE(link.town.party_invite);
    EXPECT_EQ(link.cues, std::vector<std::string>{"K1"});
    EXPECT_FALSE(link.frame_waiting());
}

TEST(TownAwait, ForceLogoutEndsTheWaitAndLeavesTheReplyForThePump)
{
    Link link;
    link.push(SM::ForceLogout{"kicked by admin"});
    link.push(SM::BagContents{});
    // The kick is recorded and ends the wait with nothing, and the bag reply is left on the
    // socket.
    EXPECT_FALSE(await_bag_contents(link.town));
    EXPECT_EQ(link.town.kick_reason, "kicked by admin");
    EXPECT_TRUE(link.frame_waiting());
}

TEST(TownAwait, NoSocketGivesNothingAtOnce)
{
    TownState town;
    EXPECT_FALSE(await_bag_contents(town));
    EXPECT_FALSE(town.town_socket.valid());
}

// The wait ends by its deadline and not before; how late past it a loaded
// machine lets it end is printed, not judged.
TEST(TownAwait, NothingArrivingEndsAfterTheTimeOut)
{
    Link link;
    const int fd = link.town.town_socket.get();
    link.town.clock = nullptr; // the real clock: the read time-out is real too
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(await_bag_contents(link.town));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("[await] nothing came; the wait of 500 ms ended after %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    EXPECT_GE(elapsed, 500ms);
    // Running out of time is no sign of a dead link.
    EXPECT_FALSE(link.town.link_dead);
    expect_socket_restored(link.town, fd);
}

// Side messages keep coming, each well within the wait's 100 ms, for far
// longer than it: the wait ends by its deadline while they still come.
TEST(TownAwait, ATrickleOfSideMessagesCannotHoldTheFramePastTheTimeOut)
{
    Link link;
    link.town.clock = nullptr;
    constexpr int side_messages = 3000; // 30 s of them
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread server([&] {
        // The writer stops as soon as the test sets stop, so joining it does not wait out all 3000
        // messages.
        for (int i = 0; i < side_messages && !stop; ++i) {
            write_frame(link.server.get(), encode_server_message(SM::TutorialState{1}));
            sent = i + 1;
            std::this_thread::sleep_for(10ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // The wait accepts only a bag reply, which never comes, and is given 100 ms.
    EXPECT_FALSE(await_reply(link.town, accept_only<SM::BagContents>(), 100ms));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const int sent_by_then = sent;
    stop = true;
    server.join();
    EXPECT_GE(elapsed, 100ms);
    // Fewer than 3000 sent by the time the wait ended shows it did not last as long as the
    // trickle.
    EXPECT_LT(sent_by_then, side_messages) << "the wait lasted as long as the side messages came";
}

TEST(TownAwait, EverySideMessageBeforeTheReplyIsAppliedHoweverMany)
{
    Link link; // the fake clock stands still: the deadline never passes
    // As many as the socket pair holds without a reader: well past 64.
    for (u32 i = 0; i < 100; ++i)
        link.push(SM::TutorialState{static_cast<u8>(i)});
    link.push(SM::BagContents{{item_with_id(3)}});
    // The deadline never passes on the still clock, so all 100 side messages are applied, and the
    // last sets the step to 99.
    const auto bag = await_bag_contents(link.town);
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->size(), 1u);
    EXPECT_EQ(link.town.tutorial_step, 99u);
    EXPECT_FALSE(link.frame_waiting());
}

// A clock that moves 0.6 s every time it is read.
class JumpingClock final : public Clock {
public:
    // Each read of the time jumps 600 ms, more than the bag wait's 500 ms, so the deadline has
    // passed by the time the unrelated reply is handled.
    Nanoseconds now() override { return t += 600ms; }
    void sleep_for(Nanoseconds) override {}

private:
    Nanoseconds t{0};
};

TEST(TownAwait, AnUnrelatedReplyPastTheDeadlineEndsTheWait)
{
    Link link;
    JumpingClock jumping;
    link.town.clock = &jumping;
    link.push(SM::AuctionBrowseResults{});
    link.push(SM::BagContents{});
    EXPECT_FALSE(await_bag_contents(link.town));
    // The wait gives up before it reads the bag reply, which stays on the socket.
    EXPECT_TRUE(link.frame_waiting());
}

TEST(TownAwait, VaultUpgradePlaysItsCueOnlyOnSuccess)
{
    Link link;
    link.push(SM::VaultUpgradeResult{2});
    // The quick wait returns the result and plays the upgrade cue once.
    auto reply = await_vault_upgrade_reply_quick(link.town);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->is<SM::VaultUpgradeResult>());
    EXPECT_EQ(link.cues, std::vector<std::string>{"B12"});
    link.push(SM::VaultUpgradeFailed{"no"});
    // A failure is still a reply but plays no cue, so the count stays at one.
    EXPECT_TRUE(await_vault_upgrade_reply(link.town));
    EXPECT_EQ(link.cues.size(), 1u);
}

TEST(TownAwait, SideMessagesDuringAWaitDoNotResetTheSilence)
{
    Link link;
    link.town.traffic_silence = 3.0f;
    link.push(SM::MetNpcs{1});
    link.push(SM::BagContents{});
    EXPECT_TRUE(await_bag_contents(link.town));
    // Unlike the pump, a wait that reads side messages leaves the silence at 3.
    EXPECT_EQ(link.town.traffic_silence, 3.0f);
    EXPECT_EQ(link.town.met_npcs_mask, 1u);
}

// One application for every reader ------------------------------------------

// What a message the pump applies does when it arrives during a wait instead:
// the same, since both hand it to one function.
struct DuringAWaitCase {
    // Each case names a message, sets up the town before it arrives, and checks the town and the
    // cues after a bag wait has read past it.
    const char* name;
    SM message;
    std::function<void(TownState&)> prepare;
    std::function<void(const TownState&, const std::vector<std::string>& cues)> check;
};

TEST(TownAwait, EveryMessageThePumpAppliesIsAppliedDuringAWait)
{
    SM::QueueCounts counts;
    // The stable PvP counter sits at index 2 of the counts, as the check reads it.
    counts.stable_pvp_q = 4;
    SM::SocialData social;
    social.friends.resize(2);
    const DuringAWaitCase cases[] = {
        {"QueueCounts", counts, [](TownState&) {},
         [](const TownState& town, const auto&) {
             EXPECT_EQ(town.queue_counts[2], 4u);
             EXPECT_EQ(town.queue_count_flash[2], 2.0f);
         }},
        {"SocialData", social, [](TownState& town) { town.social = make_social_panel(false, 0); },
         [](const TownState& town, const auto&) {
             ASSERT_TRUE(town.social);
             EXPECT_EQ(town.social->friends.size(), 2u);
         }},
        {"FriendPendingNotification", SM::FriendPendingNotification{3}, [](TownState&) {},
         [](const TownState& town, const auto&) {
             EXPECT_EQ(town.pending_friend_count, 3u);
             EXPECT_TRUE(town.friend_banner.shown);
         }},
        {"MailboxNew", SM::MailboxNew{2}, [](TownState&) {},
         [](const TownState& town, const auto& cues) {
             EXPECT_TRUE(town.mailbox_banner.shown);
             EXPECT_EQ(cues, std::vector<std::string>{"K7"});
         }},
        {"SpawnChestOpened", SM::SpawnChestOpened{{item_with_id(8)}}, [](TownState&) {},
         [](const TownState& town, const auto& cues) {
             EXPECT_TRUE(town.spawn_chest_opened);
             EXPECT_TRUE(town.chest_popup);
             EXPECT_EQ(town.chest_popup_items.size(), 1u);
             EXPECT_EQ(cues, std::vector<std::string>{"C4"});
         }},
        {"Pong", SM::Pong{7},
         [](TownState& town) {
             // The ping is outstanding under the same number, so the pong clears its send time.
             town.ping_counter = 7;
             town.ping_sent_at = town.clock->now();
         },
         [](const TownState& town, const auto&) { EXPECT_FALSE(town.ping_sent_at); }},
        {"PartyQueueCanceled", SM::PartyQueueCanceled{"gone"},
         [](TownState& town) { town.queue_overlay = QueueOverlay{}; },
         [](const TownState& town, const auto&) {
             EXPECT_FALSE(town.queue_overlay);
             ASSERT_TRUE(town.town_notice);
             EXPECT_EQ(town.town_notice->text, "GONE");
         }},
    };
    for (const DuringAWaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Link link;
        c.prepare(link.town);
        link.push(c.message);
        link.push(SM::BagContents{});
        EXPECT_TRUE(await_bag_contents(link.town));
        c.check(link.town, link.cues);
        // In every case, everything up to and including the reply has been read.
        EXPECT_FALSE(link.frame_waiting());
    }
}

// A wait's reply comes second to a run start: the wait gives nothing, the town
// is marked to leave, and neither this wait nor a later one reads what belongs
// to the waiting room.
TEST(TownAwait, ARunStartEndsTheWaitAndLeavesTheRestForTheWaitingRoom)
{
    using Wait = std::function<bool(TownState&)>;
    const std::pair<const char*, Wait> waits[] = {
        {"equip", [](TownState& town) { return await_equip_reply(town).has_value(); }},
        {"unequip", [](TownState& town) { return await_unequip_reply(town).has_value(); }},
        {"inventory bag", [](TownState& town) { return await_bag_for_inventory(town).has_value(); }},
        {"vendor purchase", [](TownState& town) { return await_trade_buy_reply(town).has_value(); }},
        {"auction purchase", [](TownState& town) { return await_auction_buy_reply(town).has_value(); }},
        {"mailbox claim", [](TownState& town) { return await_mailbox_claim_reply(town).has_value(); }},
        {"courier", [](TownState& town) { return await_deliver_result(town).has_value(); }},
    };
    const std::pair<const char*, SM> starts[] = {
        {"party", SM::PartyQueueAllAccepted{PortalMode::Stable}},
        {"pvp", SM::PvpPoolJoined{PortalMode::Empowered, 2, 60}},
    };
    for (const auto& [wait_name, wait] : waits) {
        for (const auto& [start_name, start] : starts) {
            SCOPED_TRACE(std::string(wait_name) + " / " + start_name);
            Link link;
            // An open queue overlay lets the test see that the start closes it.
            link.town.queue_overlay = QueueOverlay{};
            link.push(start);
            // The met-NPC message belongs to the waiting room, and no reader in the town may apply
            // it.
            link.push(SM::MetNpcs{9});
            EXPECT_FALSE(wait(link.town));
            EXPECT_TRUE(link.town.queue_start_pending);
            EXPECT_NE(link.town.queue_mode, QUEUE_MODE_NONE);
            EXPECT_FALSE(link.town.queue_overlay);
            // The inbox must not be part way through a frame, so the connection can move on at a
            // frame boundary.
            EXPECT_FALSE(link.town.town_inbox.frame_started());
            // Once a start is pending, a later wait returns nothing and the pump reads nothing.
            EXPECT_FALSE(await_bag_contents(link.town));
            pump_town_messages(link.town);
            EXPECT_EQ(link.town.met_npcs_mask, 0u);
            EXPECT_TRUE(link.frame_waiting());
        }
    }
}

TEST(TownAwait, NoRequestGoesOutOnceARunStartHasBeenRead)
{
    Link link;
    link.town.queue_start_pending = true;
    // With a start pending the request is not written, so the server end has nothing to read and
    // the non-blocking receive fails.
    send_town_request(link.town, ClientMessage::RequestBag{});
    u8 byte;
    EXPECT_EQ(::recv(link.server.get(), &byte, 1, MSG_DONTWAIT), -1);
}

PartyMember party_member(std::string name, bool leader)
{
    PartyMember member;
    member.name = std::move(name);
    member.is_leader = leader;
    return member;
}

// The portal's leader flag follows the party while the portal is open, however
// the update is read.
TEST(TownPump, PartyUpdateWorksOutWhetherThePlayerLeadsWhileThePortalIsOpen)
{
    struct Case {
        const char* name;
        bool leads_before;
        std::vector<PartyMember> members;
        bool leads_after;
    };
    // The leader flag follows an exact match between the character's name and the party's leader:
    // Ash leading gives true, Wren leading gives false, and a leader named ash gives false.
    const Case cases[] = {
        {"a member joins the player's solo portal", false,
         {party_member("Ash", true), party_member("Wren", false)}, true},
        {"the player hands leadership over", true, {party_member("Ash", false), party_member("Wren", true)}, false},
        {"a name that differs only in case", false, {party_member("ash", true)}, false},
    };
    // Each case runs once through the pump and once inside a bag wait, and the two must agree.
    for (bool in_a_wait : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (in_a_wait ? " (in a wait)" : " (pump)"));
            Link link;
            link.town.character.name = "Ash";
            link.town.portal_panel = make_portal_panel({}, c.leads_before);
            link.push(SM::PartyUpdate{c.members});
            if (in_a_wait) {
                link.push(SM::BagContents{});
                EXPECT_TRUE(await_bag_contents(link.town));
            } else {
                pump_town_messages(link.town);
            }
            ASSERT_TRUE(link.town.portal_panel);
            EXPECT_EQ(link.town.portal_panel->leads_party, c.leads_after);
            // The party list is stored whatever the flag becomes.
            EXPECT_EQ(link.town.party_members.size(), c.members.size());
        }
    }
}

TEST(TownPump, PartyUpdateWithThePortalClosedOnlyStoresTheParty)
{
    Link link;
    link.town.character.name = "Ash";
    link.push(SM::PartyUpdate{{party_member("Ash", true)}});
    pump_town_messages(link.town);
    // With no portal panel, the update stores the members and opens nothing.
    EXPECT_FALSE(link.town.portal_panel);
    EXPECT_EQ(link.town.party_members.size(), 1u);
}

TEST(TownAwait, PartyDisbandedClearsThePortalLeaderAsThePumpDoes)
{
    Link link;
    link.town.portal_panel = make_portal_panel({}, true);
    link.town.party_members = {party_member("Ash", true)};
    link.push(SM::PartyDisbanded{});
    link.push(SM::BagContents{});
    EXPECT_TRUE(await_bag_contents(link.town));
    EXPECT_TRUE(link.town.party_members.empty());
    // The disband empties the party and drops the leader flag, in a wait just as in the pump.
    EXPECT_FALSE(link.town.portal_panel->leads_party);
}

TEST(TownPump, OnlyASuccessfulFriendRequestRefreshesTheSocialPanel)
{
    for (bool success : {true, false}) {
        SCOPED_TRACE(success);
        Link link;
        link.town.social = make_social_panel(false, 0);
        link.town.social->refresh_timer = 3.0f;
        link.push(SM::FriendRequestResult{success, "no such player"});
        pump_town_messages(link.town);
        // Only a success zeroes the social panel's refresh timer; a failure leaves it at 3 and
        // shows the reason in capitals.
        EXPECT_EQ(link.town.social->refresh_timer, success ? 0.0f : 3.0f);
        ASSERT_TRUE(link.town.town_notice);
        EXPECT_EQ(link.town.town_notice->text, success ? "FRIEND REQUEST SENT" : "NO SUCH PLAYER");
    }
}

// The hand-over --------------------------------------------------------

TEST(TownHandOver, AMessageHalfReadIsFinishedAndAppliedBeforeTheConnectionMovesOn)
{
    Link link;
    link.town.clock = nullptr;
    const std::vector<u8> wire = test::server_frame_of(SM::MetNpcs{12});
    // Three bytes start the frame, so the pump leaves the inbox part way through it.
    ASSERT_EQ(::send(link.server.get(), wire.data(), 3, 0), 3);
    pump_town_messages(link.town);
    ASSERT_TRUE(link.town.town_inbox.frame_started());
    std::thread rest([&] {
        // The rest of the frame and one more whole message arrive 100 ms later, while the
        // hand-over is already waiting.
        std::this_thread::sleep_for(100ms);
        ::send(link.server.get(), wire.data() + 3, wire.size() - 3, MSG_NOSIGNAL);
        write_frame(link.server.get(), encode_server_message(SM::HubPosition{1.0f, 2.0f}));
    });
    UniqueFd connection = take_town_connection(link.town);
    rest.join();
    ASSERT_TRUE(connection.valid());
    EXPECT_FALSE(link.town.town_socket.valid());
    EXPECT_FALSE(link.town.link_dead);
    // The hand-over finished the started frame and applied it before it gave up the descriptor.
    EXPECT_EQ(link.town.met_npcs_mask, 12u);
    // The next reader starts at a frame boundary.
    auto next = read_server_message_within(connection.get(), 1000ms);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->is<SM::HubPosition>());
}

TEST(TownHandOver, AMessageThatNeverFinishesLosesTheLinkWithinTheBound)
{
    Link link;
    link.town.clock = nullptr;
    const std::vector<u8> wire = test::server_frame_of(SM::MetNpcs{12});
    ASSERT_EQ(::send(link.server.get(), wire.data(), 3, 0), 3);
    pump_town_messages(link.town);
    const auto start = std::chrono::steady_clock::now();
    UniqueFd connection = take_town_connection(link.town);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The rest never comes, so only the bound can have ended the hand-over.
    EXPECT_FALSE(connection.valid());
    EXPECT_TRUE(link.town.link_dead);
    EXPECT_GE(elapsed, HAND_OVER_FINISH_TIMEOUT);
}

TEST(TownHandOver, AnEmptyInboxHandsTheConnectionOverAtOnce)
{
    Link link;
    const int fd = link.town.town_socket.get();
    link.push(SM::MetNpcs{1});
    // No frame is part way through, so the descriptor is given up without any read.
    UniqueFd connection = take_town_connection(link.town);
    EXPECT_EQ(connection.get(), fd);
    EXPECT_FALSE(link.town.town_socket.valid());
    EXPECT_EQ(link.town.met_npcs_mask, 0u) << "whole messages stay for the next reader";
    auto next = read_server_message_within(connection.get(), 1000ms);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->is<SM::MetNpcs>());
}

} // namespace
} // namespace morva
