// The dungeon run fixture.
#include "tests/support/run_fixture.h"

#include "client/net/framing.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"
#include "tests/support/waits.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morva::test {

// Binds at port 0, so the kernel chooses the port, and reads it back with getsockname. When bind
// fails the endpoint is returned with port 0, which send_all_to_port treats as failure.
UdpEndpoint bind_udp(const std::string& host)
{
    UdpEndpoint endpoint;
    endpoint.host = host;
    endpoint.fd = UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (::bind(endpoint.fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return endpoint;
    socklen_t length = sizeof address;
    ::getsockname(endpoint.fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    endpoint.port = ntohs(address.sin_port);
    return endpoint;
}

std::optional<std::vector<u8>> UdpEndpoint::receive_within(std::chrono::milliseconds limit) const
{
    // poll returning 0 (time up) or an error both give no datagram.
    pollfd watched{fd.get(), POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(limit.count())) <= 0)
        return std::nullopt;
    // 65536 bytes is enough for any UDP datagram; MSG_DONTWAIT keeps recv from blocking should
    // nothing be readable after all. The vector is then cut to the datagram's real length.
    std::vector<u8> bytes(65536);
    const ssize_t got = ::recv(fd.get(), bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (got < 0)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

std::vector<std::vector<u8>> UdpEndpoint::drain() const
{
    std::vector<std::vector<u8>> all;
    // Ends at the first 20 ms with nothing arriving, so each call lasts at least 20 ms.
    while (auto bytes = receive_within(std::chrono::milliseconds(20)))
        all.push_back(std::move(*bytes));
    return all;
}

bool UdpEndpoint::send_to_port(u16 to_port, const std::vector<u8>& bytes) const
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(to_port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // True only when the whole datagram went out in one sendto.
    return ::sendto(fd.get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == static_cast<ssize_t>(bytes.size());
}

bool UdpEndpoint::send_all_to_port(u16 to_port, const std::vector<std::vector<u8>>& datagrams) const
{
    // Loopback hands each datagram to its socket from a queue of the CPU that
    // sent it, in the order sent, but on a loaded machine it may do so a while
    // after the send returned. Sent from one CPU, a last datagram to a socket
    // of this test's own arrives only after every one before it, so once it is
    // there they are too.
    cpu_set_t before;
    // If the current affinity cannot be read, pinning is not tried, `pinned` stays false and the
    // call reports failure.
    const bool known = ::sched_getaffinity(0, sizeof before, &before) == 0;
    cpu_set_t here;
    CPU_ZERO(&here);
    // sched_getcpu is the CPU this thread runs on now; allowing only that one keeps every send
    // below on one CPU.
    CPU_SET(::sched_getcpu(), &here);
    const bool pinned = known && ::sched_setaffinity(0, sizeof here, &here) == 0;
    // A fresh socket of this test's own, whose datagram goes after all the others.
    const UdpEndpoint marker = bind_udp("127.0.0.1");
    bool sent = marker.port != 0;
    for (const auto& datagram : datagrams)
        sent = sent && send_to_port(to_port, datagram);
    sent = sent && send_to_port(marker.port, {0});
    // The old affinity is restored before waiting for the marker, so the wait does not keep the
    // thread pinned.
    if (pinned)
        ::sched_setaffinity(0, sizeof before, &before);
    // Even when every send worked, an unpinned send or a marker that does not arrive within
    // SETTLE_WAIT gives false.
    return sent && pinned && marker.receive_within(SETTLE_WAIT).has_value();
}

u16 run_udp_port(const DungeonRun& run)
{
    // 0 when the run has no UDP socket.
    if (!run.link.udp_socket)
        return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(run.link.udp_socket->fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool wait_for_datagram(const DungeonRun& run, std::chrono::milliseconds limit)
{
    if (!run.link.udp_socket)
        return false;
    pollfd watched{run.link.udp_socket->fd.get(), POLLIN, 0};
    // Only checks readability; the datagram stays queued for the run to read.
    return ::poll(&watched, 1, static_cast<int>(limit.count())) > 0;
}

LoadProgress ProgressRecorder::load_callback()
{
    // Both callbacks capture `this`, so they must not be called after the recorder is gone.
    return [this](std::string_view status, float p) { loads.emplace_back(std::string(status), p); };
}

BakeProgress ProgressRecorder::build_callback()
{
    return [this](float p) { builds.push_back(p); };
}

DungeonMap tiny_map()
{
    DungeonMap map;
    map.width = 48;
    map.height = 16;
    map.seed = 0xC0FFEE;
    // Tiles go row by row, so tile (x, y) is at index y * 48 + x, 768 in all; a cell on any border
    // is a wall: (0, 5) and (47, 15) are walls, the spawn (40, 12) is floor.
    for (u32 y = 0; y < map.height; ++y)
        for (u32 x = 0; x < map.width; ++x) {
            const bool edge = x == 0 || y == 0 || x + 1 == map.width || y + 1 == map.height;
            map.tiles.push_back(edge ? MapTile::Wall : MapTile::Floor);
        }
    map.spawn_x = 40;
    map.spawn_y = 12;
    map.objects.emplace_back(u16{44}, u16{3}, DungeonObjectKind::Portal);
    map.torches.emplace_back(u16{5}, u16{0}, u8{0});
    map.chests.emplace_back(u16{6}, u16{6}, u8{1});
    map.breakables.emplace_back(u16{8}, u16{8}, u8{0});
    return map;
}

std::vector<ClientMessage> read_sent_messages(const DungeonRun& run, int server_end)
{
    // A frame with no body, which no message makes, written on the run's own
    // handle marks the end of what the run wrote: the connection keeps order,
    // so once the mark is read nothing written before it is still on its way,
    // however late a loaded machine delivers it. A run that has shut its
    // connection takes no mark; the end of the stream marks the end then.
    if (run.link.game_stream && run.link.game_stream->valid())
        write_frame(run.link.game_stream->get(), {});
    std::vector<ClientMessage> messages;
    const auto deadline = std::chrono::steady_clock::now() + SETTLE_WAIT;
    while (true) {
        // One deadline covers the whole read, so it lasts at most SETTLE_WAIT; a time-out, a
        // closed stream or the empty mark frame ends it with what was collected.
        auto body = read_frame_within(server_end, MAX_SERVER_FRAME_BYTES, deadline);
        if (!body || body->empty())
            return messages;
        // A frame that does not decode is skipped without being reported.
        if (auto message = decode_client_message(*body))
            messages.push_back(std::move(*message));
    }
}

EntityState snapshot_player(u32 id, f32 x, f32 y, std::optional<CharacterClass> class_)
{
    EntityState player;
    player.id = id;
    player.x = x;
    player.y = y;
    // Health 50 out of 100, the half the header promises.
    player.health = 50.0f;
    player.max_health = 100.0f;
    player.class_ = class_;
    return player;
}

std::vector<u8> snapshot_datagram(u32 tick, std::vector<EntityState> entities, u32 ack_seq)
{
    WorldSnapshot snapshot;
    snapshot.tick = tick;
    snapshot.ack_seq = ack_seq;
    snapshot.entities = std::move(entities);
    // Fields other than tick, ack_seq and entities keep WorldSnapshot's defaults.
    return encode_value(snapshot);
}

namespace {

std::vector<u8> solid_png(u32 width, u32 height, u32 rgba)
{
    std::vector<u8> pixels;
    for (u32 i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {u8(rgba >> 24), u8(rgba >> 16), u8(rgba >> 8), u8(rgba)});
    return encode_rgba_png(pixels.data(), width, height);
}

void write_bytes(const std::filesystem::path& path, const std::vector<u8>& bytes)
{
    // Parent folders are made first, since opening the stream does not create them.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

std::vector<std::pair<std::string, std::vector<u8>>> run_assets()
{
    // A 96 x 160 tileset: a checker of two browns, so the ground shows its tiles.
    std::vector<u8> tileset;
    for (u32 y = 0; y < 160; ++y)
        for (u32 x = 0; x < 96; ++x) {
            // 16-pixel squares, light where (x / 16 + y / 16) is even, 6 across and 10 down; pixel
            // (20, 5) gives 1 + 0 = 1, odd, so it is the dark brown.
            const bool light = ((x / 16) + (y / 16)) % 2 == 0;
            tileset.insert(tileset.end(), {u8(light ? 120 : 80), u8(light ? 90 : 60), u8(light ? 60 : 40), 255});
        }
    return {
        {"tilesets/dungeons/super_retro_crawler_dungeon_01.png", encode_rgba_png(tileset.data(), 96, 160)},
        {"character_sprites/character_1/character_1_base.png", solid_png(24, 32, 0x3366CCFF)},
    };
}

// root is initialised before server, and the assets are written in the body, so they exist before
// any load() or build().
RunFixture::RunFixture() : root(make_temp_dir("run-fixture")), server(bind_udp(RUN_SERVER_HOST))
{
    for (const auto& [relative, bytes] : run_assets())
        write_bytes(root / relative, bytes);
}

RunFixture::~RunFixture()
{
    std::error_code ignored;
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::filesystem::remove_all(root, ignored);
}

void RunFixture::write_png(const std::string& relative, u32 width, u32 height, u32 rgba) const
{
    write_bytes(root / relative, solid_png(width, height, rgba));
}

void RunFixture::write_text(const std::string& relative, const std::string& text) const
{
    const auto path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

DungeonAssets RunFixture::load(u8 tileset_id)
{
    DungeonAssetsRequest request;
    // The asset root is the fixture's temporary folder, so the loader sees only files the fixture
    // and the test wrote; its reports go to progress.loads.
    request.asset_root = root.string();
    request.sprite = 1;
    request.tileset_id = tileset_id;
    return load_dungeon_assets(request, progress.load_callback());
}

std::unique_ptr<DungeonRun> RunFixture::build(DungeonMap map, RunEntryKind kind, std::optional<UniqueFd> writer)
{
    // Loads before `map` is moved into the request below, since the tileset id is read from it.
    assets = load(map.tileset_id);
    DungeonRunRequest request;
    request.kind = kind;
    request.map = std::move(map);
    request.player_id = player_id;
    request.run_token = run_token;
    request.udp_server = server.address();
    request.player_names = {{9, "Bea"}, {11, "Cal"}};
    request.character = CharacterSummary{1, "Ada", CharacterClass::Ranger, 1, std::nullopt};
    request.clock = &clock;
    auto run = build_dungeon_run(std::move(request), assets, progress.build_callback());
    // The fixture keeps the sender in `messages`, so the test pushes ServerMessages the run
    // receives.
    auto channel = make_channel<ServerMessage>();
    messages = std::move(channel.sender);
    run->link.server_messages = std::move(channel.receiver);
    // With no writer the run has no game stream, and read_sent_messages then writes no end mark.
    run->link.game_stream = std::move(writer);
    return run;
}

DungeonOutcome RunFixture::frame(DungeonRun& run, f32 dt)
{
    // Draws into the fixture's own framebuffer, so tests can inspect the picture afterwards.
    return run_dungeon_frame(run, assets, framebuffer, dt, 30, {}, {});
}

} // namespace morva::test
