// The exchange a sign-in and a registration share.
#include "client/frontend/account/auth_exchange.h"
#include "client/net/reply_log.h"
#include "model/ints.h"

#include "client/core/log.h"
#include "client/core/stop_request.h"
#include "client/net/tcp_socket.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "model/debug_text.h"

#include <utility>

namespace morva {

namespace {

constexpr Colour WAITING_BACKGROUND = 0xFF0C080A;
constexpr Colour WAITING_TEXT = 0xFF8C7878;
constexpr Colour CLEARED = 0xFF000000;

std::string failure_text(FrameFailure failure, const AuthRequest& request)
{
    switch (failure) {
    case FrameFailure::TimedOut: return request.timed_out_text;
    case FrameFailure::Undecodable: return "the reply is no message";
    case FrameFailure::LinkLost: return "the connection closed";
    }
    return "no reply";
}

void present_waiting(Framebuffer& framebuffer, const AuthRequest& request, const SignInLinks& links)
{
    const auto width = SCREEN_WIDTH;
    const auto height = SCREEN_HEIGHT;
    fill_rect(framebuffer, 0, 0, width, height, WAITING_BACKGROUND);
    draw_text(framebuffer, (width - request.waiting_text_width) / 2, height / 2 - 10, request.waiting_text,
              TextStyle::PixelLarge, WAITING_TEXT);
    links.present_frame(framebuffer);
}

// A stop the user asked for (a closed window, Ctrl-C) cuts the connect or the
// wait short; that is no failure of the server, so it is logged as what it
// is, with neither the error cue nor a text under the form.
AuthResult stopped_waiting(const std::string& tag, const AuthRequest& request, Framebuffer& framebuffer)
{
    log_line(tag + " stopped while waiting for " + request.server_address);
    clear_surface(framebuffer);
    return {AuthResult::Stay{}};
}

} // namespace

void clear_surface(Framebuffer& framebuffer)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH,
              SCREEN_HEIGHT, CLEARED);
}

AuthResult auth_failed(std::optional<std::string>& status, Framebuffer& framebuffer, std::string text,
                       const SignInLinks& links)
{
    links.play_cue("A4");
    status = std::move(text);
    clear_surface(framebuffer);
    return {AuthResult::Stay{}};
}

std::variant<AuthReply, AuthResult> exchange_auth(const AuthRequest& request, const ClientMessage& message,
                                                  std::optional<std::string>& status, Framebuffer& framebuffer,
                                                  const SignInLinks& links)
{
    const std::string tag(request.log_tag);
    present_waiting(framebuffer, request, links);

    auto connection = connect_tcp(request.server_address, links.connect_timeout);
    if (!connection) {
        if (stop_requested())
            return stopped_waiting(tag, request, framebuffer);
        log_line(tag + " connect failed: " + connection.error());
        return auth_failed(status, framebuffer, "Cannot reach server", links);
    }
    UniqueFd socket = std::move(*connection);
    if (request.no_delay)
        set_no_delay(socket.get());

    write_client_message(socket.get(), message);

    // A server that accepts and never answers, or trickles its answer, must not
    // hold the handheld: the whole reply is awaited for a bounded time, then
    // counts as a server error.
    auto reply = receive_server_message_within(socket.get(), links.auth_reply_timeout);
    if (!reply) {
        if (stop_requested() && reply.error() == FrameFailure::TimedOut)
            return stopped_waiting(tag, request, framebuffer);
        log_line(tag + " no reply from " + request.server_address + ": " + failure_text(reply.error(), request));
        return auth_failed(status, framebuffer, "Server error", links);
    }

    if (auto* outdated = reply->get_if<ServerMessage::ClientOutdated>()) {
        log_reply(tag + " outdated client: ", *reply);
        clear_surface(framebuffer);
        return AuthResult{AuthResult::Outdated{std::move(outdated->required)}};
    }
    return AuthReply{std::move(socket), std::move(*reply)};
}

} // namespace morva
