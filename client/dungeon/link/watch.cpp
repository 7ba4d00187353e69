// The run frame's link step: the silence watch and the reconnect.
#include "client/dungeon/link/watch.h"

#include "client/core/log.h"
#include "client/net/tcp_reader.h"
#include "client/render/rect.h"
#include "client/render/text.h"

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace morva {
namespace {

constexpr Colour RECONNECT_SHADE = 0x00080408;
constexpr u8 RECONNECT_SHADE_ALPHA = 170;
constexpr Colour RECONNECT_SHADOW = 0xFF000000;
constexpr Colour RECONNECT_TEXT = 0xFFDC5064;

// Ends the connection for every handle on it, so the reader blocked on its own
// copy wakes with a failed read and ends, instead of waiting on a dead peer.
void shut_down_game_stream(DungeonRun& run)
{
    if (run.link.game_stream && run.link.game_stream->valid())
        ::shutdown(run.link.game_stream->get(), SHUT_RDWR);
    run.link.game_stream.reset();
}

void install_new_link(DungeonRun& run, UniqueFd socket)
{
    log_line("[client] reconnected to dungeon!");
    // The worker hands the socket over with its read time-out already cleared.
    auto channel = make_run_message_channel();
    UniqueFd writer(::dup(socket.get()));
    if (writer.valid()) {
        shut_down_game_stream(run);
        run.link.game_stream = std::move(writer);
    }
    // A reader that cannot start drops the socket and its sender, which the
    // next drain sees as another dropped link.
    spawn_tcp_reader(std::move(socket), std::move(channel.sender));
    run.link.server_messages = std::move(channel.receiver);
    run.link.reconnect_result.reset();
    run.link.reconnect_deadline.reset();
    run.link.reconnect_backdrop.reset();
    // The crucible's panel showed the old connection's state; the new session
    // sends it again when the player opens the crucible.
    run.panels.crucible_panel.reset();
    // The silence before the rejoin is over; without this the watch would fire
    // again at once and throw the new link away.
    run.link.last_snapshot_at = run_now(run);
}

// Nothing yet: nothing. The worker gone or failed: LinkLost.
RunStep poll_reconnect_result(DungeonRun& run)
{
    if (!run.link.reconnect_result)
        return std::nullopt;
    auto received = run.link.reconnect_result->try_receive();
    if (!received) {
        if (received.error() == ReceiveFailure::Empty)
            return std::nullopt;
        log_line("[client] reconnect worker ended without a connection");
        return DungeonOutcome{DungeonOutcome::LinkLost{}};
    }
    if (!received->valid()) {
        log_line("[client] reconnect failed");
        return DungeonOutcome{DungeonOutcome::LinkLost{}};
    }
    install_new_link(run, std::move(*received));
    return std::nullopt;
}

f32 seconds_between(Nanoseconds from, Nanoseconds to)
{
    return std::chrono::duration<f32>(to - from).count();
}

void watch_snapshot_silence(DungeonRun& run)
{
    if (run.link.reconnect_deadline || run.loading || run.syncing)
        return;
    if (!run.link.udp_socket || run.link.session_token.empty())
        return;
    if (seconds_between(run.link.last_snapshot_at, run_now(run)) > SNAPSHOT_SILENCE_LIMIT)
        start_reconnect(run, "[client] no snapshots for 8s — treating link as dead, starting reconnect");
}

void draw_reconnecting_screen(DungeonRun& run, Framebuffer& framebuffer, Nanoseconds left)
{
    // The back buffer still holds the previous frame's picture here.
    if (!run.link.reconnect_backdrop)
        run.link.reconnect_backdrop = framebuffer.back;
    if (run.link.reconnect_backdrop->size() == framebuffer.back.size())
        std::copy(run.link.reconnect_backdrop->begin(), run.link.reconnect_backdrop->end(), framebuffer.back.begin());
    blend_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, RECONNECT_SHADE, RECONNECT_SHADE_ALPHA);
    const std::string text = reconnecting_text(left);
    const i32 width = text_width(text, TextStyle::PixelLarge);
    const i32 x = (SCREEN_WIDTH - width) / 2;
    draw_text(framebuffer, x + 2, SCREEN_HEIGHT / 2 - 8, text, TextStyle::PixelLarge, RECONNECT_SHADOW);
    draw_text(framebuffer, x, SCREEN_HEIGHT / 2 - 10, text, TextStyle::PixelLarge, RECONNECT_TEXT);
}

} // namespace

std::string reconnecting_text(Nanoseconds left)
{
    const i64 whole = std::max<i64>(std::chrono::duration_cast<std::chrono::seconds>(left).count(), 0);
    return "RECONNECTING... " + std::to_string(whole + 1) + "s";
}

void start_reconnect(DungeonRun& run, std::string_view line)
{
    log_line(line);
    run.link.server_messages.reset();
    shut_down_game_stream(run);
    run.link.reconnect_deadline = run_now(run) + RECONNECT_DEADLINE;
    auto channel = make_channel<UniqueFd>(1);
    // A worker that cannot start drops its sender: the next poll sees a failed reconnect.
    spawn_reconnect_worker(run.link.server_address, run.link.session_token, run.link.player_id, std::move(channel.sender),
                           run.link.reconnect_timing);
    run.link.reconnect_result = std::move(channel.receiver);
}

RunStep watch_run_link(DungeonRun& run, Framebuffer& framebuffer, const RunFrame&)
{
    if (RunStep step = poll_reconnect_result(run))
        return step;
    watch_snapshot_silence(run);
    if (!run.link.reconnect_deadline)
        return std::nullopt;
    const Nanoseconds now = run_now(run);
    if (now >= *run.link.reconnect_deadline) {
        log_line("[client] reconnect deadline passed");
        return DungeonOutcome{DungeonOutcome::LinkLost{}};
    }
    // The main loop presents this picture; nothing later in the frame runs.
    draw_reconnecting_screen(run, framebuffer, *run.link.reconnect_deadline - now);
    return continue_run();
}

} // namespace morva
