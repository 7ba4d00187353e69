// The part of a sign-in and of a registration that is the same: the waiting
// screen, the connect, the request, the bounded wait for the reply, the
// outdated-client answer and the way a failed attempt ends.
#pragma once

#include "client/frontend/account/sign_in.h"
#include "client/net/framing.h"
#include "client/net/reply_log.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "model/client_message.h"
#include "model/ints.h"
#include "model/server_message.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace morva {

// What differs between the exchanges.
struct AuthRequest {
    std::string_view log_tag;           // "[login]", "[register]": the start of every log line
    std::string_view waiting_text;      // drawn while the frame blocks
    i32 waiting_text_width;    // its drawn width in PixelLarge
    std::string server_address;
    bool no_delay = false;              // whether the connection sends small writes at once
    std::string timed_out_text;         // the log's words for a reply that did not come in time
};

// The open connection and the server's reply, for the caller to judge.
struct AuthReply {
    UniqueFd socket;
    ServerMessage reply;
};

// Fills the whole surface black, for the next frame's draw.
void clear_surface(Framebuffer& framebuffer);

// Every failed attempt ends the same way: the error cue, the text under the
// form, and a cleared surface for the next frame's draw.
AuthResult auth_failed(std::optional<std::string>& status, Framebuffer& framebuffer, std::string text,
                       const SignInLinks& links);

// Draws and presents the waiting screen, connects, sends `message` and waits
// at most links.auth_reply_timeout for the reply. A connection that fails
// ("Cannot reach server"), a reply that does not come or is no message
// ("Server error") and ClientOutdated end the attempt here, as the AuthResult;
// any other reply is handed back with its connection. A stop the user asks
// for during the connect or the wait ends it too, quietly: one log line, the
// form as it was.
std::variant<AuthReply, AuthResult> exchange_auth(const AuthRequest& request, const ClientMessage& message,
                                                  std::optional<std::string>& status, Framebuffer& framebuffer,
                                                  const SignInLinks& links);

} // namespace morva
