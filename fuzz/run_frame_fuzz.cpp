// Fuzzes a whole run frame: hostile snapshots from the server's own address,
// hostile server messages and random buttons, fed into a run built on the tiny
// test map and drawn every frame. A run that ends is built again.
#include "client/net/framing.h"
#include "client/net/tcp_reader.h"
#include "model/held_bytes.h"
#include "model/datagrams.h"
#include "model/server_message.h"
#include "tests/support/run_fixture.h"

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace morva;

namespace {

struct FuzzRun {
    test::RunFixture fixture;
    std::unique_ptr<DungeonRun> run;
    int server_end = -1; // the other end of the run's game stream
    // What decoding the bodies says, once a second at most.
    FrameLogLines frame_lines;

    void rebuild()
    {
        if (server_end >= 0)
            ::close(server_end);
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0)
            __builtin_trap();
        server_end = pair[0];
        run = fixture.build(test::tiny_map(), RunEntryKind::TestChamber, UniqueFd(pair[1]));
    }

    // Throws away what the run sent, so its writes never fill the socket.
    void drain_sent() const
    {
        u8 sink[4096];
        while (::read(server_end, sink, sizeof sink) > 0) {
        }
    }
};

FuzzRun& fuzz_run()
{
    static FuzzRun* state = [] {
        auto* made = new FuzzRun;
        made->rebuild();
        return made;
    }();
    return *state;
}

} // namespace

// The input is a list of records: a tag byte, a two-byte length, then the body.
// Tag 0 is a snapshot datagram, tag 1 a server message body, tag 2 a frame's
// buttons (one byte each: the low nibble names the button, bit 4 a release).
// Every record is followed by one frame.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    FuzzRun& state = fuzz_run();
    std::size_t at = 0;
    for (u32 frames = 0; frames < 16 && at + 3 <= size; ++frames) {
        const u8 tag = data[at] % 3;
        const std::size_t length = std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        const u8* body = data + at + 3;
        at += 3 + length;

        std::vector<RawInput> buttons;
        if (tag == 0) {
            const std::vector<u8> datagram(body, body + std::min(length, MAX_SNAPSHOT_DATAGRAM_BYTES));
            state.fixture.server.send_to_port(test::run_udp_port(*state.run), datagram);
        } else if (tag == 1) {
            // As the run's reader takes it in and hands it over.
            if (auto message = decode_frame_body(std::span<const u8>(body, length), &state.frame_lines)) {
                const std::size_t bytes = held_bytes(*message);
                state.fixture.messages->send(std::move(*message), bytes);
            }
        } else {
            for (std::size_t i = 0; i < length && i < 32; ++i) {
                const auto button = static_cast<Button>((body[i] & 0x0F) % BUTTON_COUNT);
                buttons.push_back((body[i] & 0x10) ? RawInput::released(button) : RawInput::pressed(button));
            }
        }
        state.fixture.clock.advance(std::chrono::milliseconds(33));
        const DungeonOutcome outcome = run_dungeon_frame(*state.run, state.fixture.assets, state.fixture.framebuffer,
                                                         1.0f / 30.0f, 30, buttons, {});
        state.drain_sent();
        if (!outcome.continues())
            state.rebuild();
    }
    return 0;
}
