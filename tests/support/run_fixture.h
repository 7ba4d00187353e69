// A dungeon run for tests: a tiny map, a few small PNG assets in a temporary
// folder, a fake clock, recorded progress reports, a UDP receiver standing in
// for the server's endpoint on its own loopback address, and the run's message
// channel with the sending end kept by the test.
#pragma once

#include "client/core/channel.h"
#include "client/dungeon/dungeon_run.h"
#include "client/platform/unique_fd.h"
#include "model/client_message.h"
#include "model/server_message.h"
#include "tests/client/shell/fake_clock.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace morva::test {

// The server's stand-in UDP endpoint.
inline constexpr const char* RUN_SERVER_HOST = "127.0.0.3";
// Another loopback address, for datagrams that only pretend to be the server's.
inline constexpr const char* RUN_SPOOF_HOST = "127.0.0.4";

// A UDP socket bound to `host` at an ephemeral port.
struct UdpEndpoint {
    UniqueFd fd;
    std::string host;
    u16 port = 0;
    std::string address() const { return host + ":" + std::to_string(port); }
    // The next datagram within the time, or none.
    std::optional<std::vector<u8>> receive_within(std::chrono::milliseconds limit) const;
    // Every datagram waiting now.
    std::vector<std::vector<u8>> drain() const;
    // Sends to 127.0.0.1 at the port.
    bool send_to_port(u16 port, const std::vector<u8>& bytes) const;
    // Sends each datagram to 127.0.0.1 at the port, in order, and returns once
    // all of them wait on the socket there. False when one could not be sent
    // or they did not arrive.
    bool send_all_to_port(u16 port, const std::vector<std::vector<u8>>& datagrams) const;
};

UdpEndpoint bind_udp(const std::string& host);

// The run's own UDP port, for sending it datagrams.
u16 run_udp_port(const DungeonRun& run);
// Waits until a datagram waits on the run's socket (true) or the time is up.
bool wait_for_datagram(const DungeonRun& run, std::chrono::milliseconds limit);

// Reports as the loader and the builder made them.
struct ProgressRecorder {
    std::vector<std::pair<std::string, float>> loads;
    std::vector<float> builds;
    LoadProgress load_callback();
    BakeProgress build_callback();
};

// A map 48 x 16 cells: walls round a floor, spawn at tile (40, 12), one portal,
// one torch, one chest and one breakable.
DungeonMap tiny_map();

// Every message the run wrote on its game connection so far, read from the
// other end, `server_end`.
std::vector<ClientMessage> read_sent_messages(const DungeonRun& run, int server_end);

// The images a run needs to show its ground and its character, by path under
// the asset root: the tileset of map tileset 0 (a checker of two browns) and
// character 1's base sheet. RunFixture writes them; a walk through the real
// client places them in its assets folder.
std::vector<std::pair<std::string, std::vector<u8>>> run_assets();

// A bytes-exact snapshot with the given entities, acknowledging input `ack_seq`
// (its portal open, no collapse).
std::vector<u8> snapshot_datagram(u32 tick, std::vector<EntityState> entities = {}, u32 ack_seq = 0);

// A player as a snapshot lists it: at (x, y) in world pixels, half its health.
EntityState snapshot_player(u32 id, f32 x, f32 y, std::optional<CharacterClass> class_ = CharacterClass::Warrior);

class RunFixture {
public:
    RunFixture();
    ~RunFixture();
    RunFixture(const RunFixture&) = delete;
    RunFixture& operator=(const RunFixture&) = delete;

    // Writes a small PNG (w x h, one colour) at the path under the asset root.
    void write_png(const std::string& relative, u32 width, u32 height, u32 rgba) const;
    void write_text(const std::string& relative, const std::string& text) const;

    DungeonAssets load(u8 tileset_id = 0);
    // Builds a run of the map against the UDP receiver, then hands it the
    // message channel (the test keeps the sender) and, when given, a handle to write on.
    std::unique_ptr<DungeonRun> build(DungeonMap map, RunEntryKind kind = RunEntryKind::Match,
                                      std::optional<UniqueFd> writer = std::nullopt);

    // One frame with exact dt and no input.
    DungeonOutcome frame(DungeonRun& run, f32 dt);

    std::filesystem::path root;
    FakeClock clock;
    ProgressRecorder progress;
    UdpEndpoint server;
    std::optional<Sender<ServerMessage>> messages;
    DungeonAssets assets;
    Framebuffer framebuffer;
    u32 player_id = 7;
    u64 run_token = 0x0102030405060708ull;
};

// True when a frame's step ended the run with outcome T.
template <class T>
bool holds(const RunStep& step)
{
    return step && std::holds_alternative<T>(step->value);
}

} // namespace morva::test
