// Shared pieces of the whole-game walks through the real client: the run's
// small map, the run server's side of UDP (every input answered with a
// snapshot that echoes it), the server's script from the start-up ping to the
// run's start, and the button presses from the splash to the run.
//
// The run's UDP goes to the game server's host at the run port, so the
// scripted server binds its UDP socket there, on the LAN row's loopback address.
#pragma once

#include "tests/client/frontend/account/form_walk_fixtures.h"
#include "tests/client/frontend/characters/charselect_test_support.h"
#include "tests/support/harness.h"
#include "tests/support/loopback.h"
#include "tests/support/run_fixture.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waits.h"

#include "build_settings.h"
#include "client/shell/dungeon_entry.h"
#include "client/tiles/chests.h"
#include "model/datagrams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace morva::test {

using namespace std::chrono_literals;

inline constexpr u32 WALK_PLAYER_ID = 7;
inline constexpr u64 WALK_RUN_TOKEN = 0x5EED00000000CAFEull;

// Where things stand in the run's map, in tiles. Walking right from the spawn
// the player meets the chest, which stops the walk with the dropped loot
// underfoot and the chest on the facing tile; the portal's area starts one
// step further down.
inline constexpr u16 WALK_SPAWN_X = 4;
inline constexpr u16 WALK_SPAWN_Y = 8;
inline constexpr u16 WALK_CHEST_X = 14;
inline constexpr u16 WALK_CHEST_Y = 9;
inline constexpr u16 WALK_LOOT_X = 13;
inline constexpr u16 WALK_LOOT_Y = 9;
inline constexpr u16 WALK_PORTAL_X = 12;
inline constexpr u16 WALK_PORTAL_Y = 10;

// In the town: just below the portal zone of the fallback town, which a short
// walk up enters.
inline constexpr f32 TOWN_START_X = 46.0f * 16.0f;
inline constexpr f32 TOWN_START_Y = 17.0f * 16.0f;

inline u16 run_udp_port_number()
{
    u16 port = 0;
    std::from_chars(RUN_UDP_PORT.data(), RUN_UDP_PORT.data() + RUN_UDP_PORT.size(), port);
    return port;
}

inline DungeonMap walk_dungeon_map()
{
    DungeonMap map = tiny_map();
    map.spawn_x = WALK_SPAWN_X;
    map.spawn_y = WALK_SPAWN_Y;
    map.objects = {{WALK_PORTAL_X, WALK_PORTAL_Y, DungeonObjectKind::Portal}};
    map.chests = {{WALK_CHEST_X, WALK_CHEST_Y, u8{1}}};
    map.breakables.clear();
    return map;
}

inline Item walk_item(u64 id, std::string name, ItemKind kind, Rarity rarity)
{
    Item item;
    item.id = id;
    item.name = std::move(name);
    item.slot = kind;
    item.rarity = rarity;
    item.amount = 1;
    return item;
}

inline std::vector<u8> art_png(const ArtImage& image)
{
    return encode_rgba_png(image.rgba.data(), image.width, image.height);
}

// The files a walk places in the client's assets folder: the run's tileset and
// base sheet, the paper-doll art of the character previews (so the player is
// drawn in the town and the run), a chest sheet (a gold box in every frame,
// its lid lower in each opening row) and one portal frame (a violet ring).
inline std::vector<std::pair<std::string, std::vector<u8>>> walk_assets()
{
    auto assets = run_assets();
    const PreviewArt art;
    const std::filesystem::path root = art.asset_root();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "puny")) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        assets.emplace_back(std::filesystem::relative(entry.path(), root).string(),
                            std::vector<u8>(std::istreambuf_iterator<char>(in), {}));
    }
    ArtImage chests(2 * CHEST_FRAME_WIDTH, 5 * CHEST_FRAME_HEIGHT);
    for (u32 row = 0; row < 5; ++row)
        for (u32 kind = 0; kind < 2; ++kind) {
            const u32 x = kind * CHEST_FRAME_WIDTH;
            const u32 y = row * CHEST_FRAME_HEIGHT;
            chests.fill(x + 1, y + 14, 16, 16, puny_pixel(110, 70, 30));
            chests.fill(x + 3, y + 16 + row, 12, 12 - row, puny_pixel(230, 180, 40));
        }
    assets.emplace_back("tilesets/chests/chests.png", art_png(chests));
    ArtImage portal(64, 64);
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) {
            const i32 dx = static_cast<i32>(x) - 32;
            const i32 dy = static_cast<i32>(y) - 32;
            if (dx * dx + dy * dy >= 22 * 22 && dx * dx + dy * dy <= 30 * 30)
                portal.set(x, y, puny_pixel(150, 60, 220));
        }
    assets.emplace_back("tilesets/portal/portal1_frame_1.png", art_png(portal));
    return assets;
}

// The other players of a crowded run, from this id on, one after another.
inline constexpr u32 WALK_CROWD_FIRST_ID = 1000;
// How many of them a snapshot shows at once, standing round the player, and
// for how many snapshots before the next as many take their place: all of
// them pass through the screen in turn, as many at once as a run's sheets hold.
inline constexpr u32 WALK_CROWD_SHOWN = 16;
inline constexpr u32 WALK_CROWD_SNAPSHOTS_EACH = 15;

// The run server's world as the snapshots show it: the local player where its
// last input said, whether it is downed or dead, and how many other players
// the run's roster names (none unless a walk sets it before the run).
struct RunWorld {
    std::atomic<u32> tick{0};
    std::atomic<bool> downed{false};
    std::atomic<bool> dead{false};
    std::atomic<u32> crowd{0};
};

// The crowd's players a snapshot of this tick shows, round the local player
// at (x, y): WALK_CROWD_SHOWN of them in a grid of four columns, the next
// ones every WALK_CROWD_SNAPSHOTS_EACH ticks, wrapping round the crowd.
inline std::vector<EntityState> crowd_in_view(u32 crowd, u32 tick, f32 x, f32 y)
{
    std::vector<EntityState> shown;
    if (crowd == 0)
        return shown;
    const u32 first = tick / WALK_CROWD_SNAPSHOTS_EACH * WALK_CROWD_SHOWN;
    for (u32 k = 0; k < WALK_CROWD_SHOWN && k < crowd; ++k) {
        EntityState other;
        other.id = WALK_CROWD_FIRST_ID + (first + k) % crowd;
        other.x = x + 40.0f * (static_cast<f32>(k % 4) - 1.5f);
        other.y = y + 28.0f * (static_cast<f32>(k / 4) - 2.0f);
        other.class_ = CharacterClass::Ranger;
        other.max_health = 100.0f;
        other.health = 80.0f;
        other.stamina = 100.0f;
        other.stamina_max = 100.0f;
        shown.push_back(other);
    }
    return shown;
}

// A roster of the walk's player and `others` more, on the other team, with
// the ids crowd_in_view shows.
inline std::vector<RosterEntry> crowd_roster(u32 others)
{
    std::vector<RosterEntry> roster{RosterEntry{WALK_PLAYER_ID, "Ash", CharacterClass::Warrior, 1, 1}};
    for (u32 k = 0; k < others; ++k)
        roster.push_back(RosterEntry{WALK_CROWD_FIRST_ID + k, "P" + std::to_string(k), CharacterClass::Ranger, 1, 2});
    return roster;
}

// Answers every input datagram with a snapshot of the player at the input's
// position that acknowledges its seq; the portal is open from the start.
inline DatagramAnswer answer_with_snapshots(std::shared_ptr<RunWorld> world)
{
    return [world](std::span<const u8> datagram) {
        std::vector<std::vector<u8>> answers;
        auto input = decode_value<UdpInput>(datagram);
        if (!input || input->player_id != WALK_PLAYER_ID)
            return answers;
        EntityState self;
        self.id = WALK_PLAYER_ID;
        self.x = input->x;
        self.y = input->y;
        self.class_ = CharacterClass::Warrior;
        self.max_health = 100.0f;
        self.health = world->dead ? 0.0f : 100.0f;
        if (world->downed && !world->dead)
            self.downed_frac = 0.5f;
        self.stamina = 100.0f;
        self.stamina_max = 100.0f;
        const u32 tick = ++world->tick;
        std::vector<EntityState> entities{self};
        for (EntityState& other : crowd_in_view(world->crowd, tick, input->x, input->y))
            entities.push_back(std::move(other));
        answers.push_back(snapshot_datagram(tick, std::move(entities), input->seq));
        return answers;
    };
}

inline ScriptedServerOptions game_walk_options(std::shared_ptr<RunWorld> world)
{
    ScriptedServerOptions options = lan_walk_options();
    options.udp = true;
    options.udp_host = LAN_SERVER_HOST;
    options.udp_port = run_udp_port_number();
    options.answer_datagram = answer_with_snapshots(std::move(world));
    return options;
}

inline CharacterSummary walk_character() { return character(41, "Ash", CharacterClass::Warrior); }

inline void append_steps(Script& script, std::initializer_list<ScriptStep> steps)
{
    for (const ScriptStep& step : steps)
        script.push_back(step);
}

// From the start-up ping to the waiting room: sign in, the character, the town
// at its start below the portal, the bag the portal asks for and UNSTABLE's queue.
inline Script into_the_waiting_room_steps()
{
    const CharacterSummary ash = walk_character();
    Script script = sign_in_steps(1, accepted_login("game-walk-token", {ash}));
    append_steps(script, {
                             expect<ClientMessage::SelectCharacter>(),
                             send(ServerMessage::HubReady{ash}),
                             send(ServerMessage::HubPosition{TOWN_START_X, TOWN_START_Y}),
                             expect_eventually<ClientMessage::RequestQuickSlots>(),
                             send(ServerMessage::QuickSlotsContents{}),
                             expect_eventually<ClientMessage::RequestBag>(),
                             send(ServerMessage::BagContents{}),
                             expect_eventually<ClientMessage::EnterQueue>(),
                         });
    return script;
}

// Appends the server's side of the town reconnect: a fresh connection signed
// in with the session token, the character and the town at its start.
inline void append_back_to_town_steps(Script& script)
{
    const CharacterSummary ash = walk_character();
    append_steps(script, {
        accept_connection(),
        expect<ClientMessage::Login>(),
        send(accepted_login("game-walk-token", {ash})),
        expect<ClientMessage::SelectCharacter>(),
        send(ServerMessage::HubReady{ash}),
        send(ServerMessage::HubPosition{TOWN_START_X, TOWN_START_Y}),
        expect_eventually<ClientMessage::RequestQuickSlots>(),
        send(ServerMessage::QuickSlotsContents{}),
    });
}

// From the start-up ping to DungeonStart: the waiting room's steps, UNSTABLE's
// queue answered at once with the run (its roster the walk's player and
// `crowd` others), and the ready count in two steps, each held until the test
// has its picture of the loading screen.
inline Script into_the_run_steps(u32 crowd = 0)
{
    Script script = into_the_waiting_room_steps();
    ServerMessage::Connected connected;
    connected.welcome = "welcome to the walk";
    connected.player_id = WALK_PLAYER_ID;
    connected.run_token = WALK_RUN_TOKEN;
    connected.map = walk_dungeon_map();
    connected.roster = crowd_roster(crowd);
    append_steps(script, {
                             send(std::move(connected)),
                             expect_eventually<ClientMessage::ReadyToPlay>(),
                             send(ServerMessage::DungeonReadyStatus{1, 2}),
                             hold(),
                             send(ServerMessage::DungeonReadyStatus{2, 2}),
                             hold(),
                             send(ServerMessage::DungeonStart{}),
                         });
    return script;
}

// One walk: the run's world, the scripted server following `script`, and the
// client started against it with the walk's assets and a saved password.
struct GameWalk {
    explicit GameWalk(Script script, const ClientSetup& setup = client_setup())
        : world(std::make_shared<RunWorld>()), server(std::move(script), game_walk_options(world)), client(setup)
    {
    }

    static ClientSetup client_setup()
    {
        ClientSetup setup;
        setup.config_toml = saved_password_config(lan_game_address());
        setup.assets = walk_assets();
        return setup;
    }

    std::shared_ptr<RunWorld> world;
    ScriptedServer server;
    ClientProcess client;
};

// Holds the button until `done` holds (the server has seen where the player
// went), then lets it go; whether `done` held within the settle wait. How many
// frames that takes is up to the machine; what the button did is the client's.
template <class Done>
bool hold_button_until(ClientProcess& client, PadButton button, Done&& done)
{
    if (!client.press(button))
        return false;
    const bool held = poll_until(std::forward<Done>(done));
    return client.release(button) && held;
}

// Every input datagram the server received, in order; other datagrams are left out.
inline std::vector<UdpInput> received_inputs(const ScriptedServer& server)
{
    std::vector<UdpInput> inputs;
    for (const auto& datagram : server.datagrams())
        if (auto input = decode_value<UdpInput>(datagram))
            inputs.push_back(*input);
    return inputs;
}

template <class T>
std::vector<T> received_of(const ScriptedServer& server)
{
    std::vector<T> found;
    for (const ClientMessage& message : server.received())
        if (const auto* wanted = message.get_if<T>())
            found.push_back(*wanted);
    return found;
}

// Where the town last reported the player, from the HubMove messages the
// server has read; none before the first.
inline std::optional<ClientMessage::HubMove> last_town_report(const ScriptedServer& server)
{
    std::optional<ClientMessage::HubMove> last;
    for (const ClientMessage& message : server.received())
        if (const auto* move = message.get_if<ClientMessage::HubMove>())
            last = *move;
    return last;
}

// Splash to the waiting room: SIGN IN, the character, the walk up into the
// portal zone, A for the portal, A for UNSTABLE; a picture of the portal panel
// goes to the test output folder under `prefix`. `seen` ends where the log
// stood in the town.
inline ::testing::AssertionResult walk_into_the_waiting_room(ClientProcess& client, const ScriptedServer& server,
                                                             std::size_t& seen, const std::string& prefix)
{
    if (auto at_list = walk_to_character_list(client, seen); !at_list)
        return at_list;
    if (!wait_for_frames_line(client, seen) || !client.click(PadButton::A) ||
        !client.wait_for_line("[client] screen: CharacterSelect -> Town", SETTLE_WAIT, seen))
        return ::testing::AssertionFailure() << "choosing Ash did not reach the town";
    seen = client.line_count();
    if (!wait_for_frames_line(client, seen))
        return ::testing::AssertionFailure() << "the town shows no frames";
    // Up from the start until the town reports the player 60 px up, four
    // tiles into the zone; A after the release is read after it.
    if (!hold_button_until(client, PadButton::Up, [&] {
            const auto last = last_town_report(server);
            return last && last->y <= TOWN_START_Y - 60.0f;
        }))
        return ::testing::AssertionFailure() << "the walk up did not reach the portal zone";
    client.click(PadButton::A);
    if (!wait_for_picture(client, [](const CapturedFrame& f) { return f.pixel(16, 15) == 0xFFFFB414u; }, SETTLE_WAIT))
        return ::testing::AssertionFailure() << "A in the portal zone did not open the portal panel";
    client.capture_png(prefix + "_portal_panel.png");
    client.click(PadButton::A);
    if (!client.wait_for_line("[client] screen: Town -> Lobby", SETTLE_WAIT, seen))
        return ::testing::AssertionFailure() << "UNSTABLE did not open the waiting room";
    return ::testing::AssertionSuccess();
}

// Splash to the run's first playing frame: into the waiting room, then the run
// loads; pictures of the portal panel and of the loading screen at 1/2 and 2/2
// ready go to the test output folder under `prefix`.
inline ::testing::AssertionResult walk_into_the_run(ClientProcess& client, ScriptedServer& server,
                                                    const std::string& prefix)
{
    std::size_t seen = 0;
    if (auto in_room = walk_into_the_waiting_room(client, server, seen, prefix); !in_room)
        return in_room;
    if (!client.wait_for_line("[client] screen: Lobby -> Dungeon", 10s, seen))
        return ::testing::AssertionFailure() << "UNSTABLE did not start the run";
    if (!client.wait_for_line("[client] sent ReadyToPlay", 10s, seen))
        return ::testing::AssertionFailure() << "the run never said it was ready";
    std::this_thread::sleep_for(500ms);
    client.capture_png(prefix + "_loading_1_of_2.png");
    server.release();
    std::this_thread::sleep_for(500ms);
    client.capture_png(prefix + "_loading_2_of_2.png");
    server.release();
    if (!client.wait_for_line("[client] DungeonStart received", 10s, seen) ||
        !client.wait_for_line("[client] first snapshot received", 10s, seen))
        return ::testing::AssertionFailure() << "the run did not start and sync";
    return ::testing::AssertionSuccess();
}

inline bool has_line(const ClientProcess& client, std::string_view text)
{
    for (const std::string& line : client.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace morva::test
