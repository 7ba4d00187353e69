// Stand-in for CREATE ACCOUNT: it goes back to the menu on its first frame.
#include "client/frontend/login.h"

#include "client/shell/log.h"

namespace morva {

SignUpState make_sign_up_state(std::uint32_t server_row)
{
    log_line("[register] CREATE ACCOUNT is not part of this build yet");
    return {server_row};
}

AuthResult sign_up_input(SignUpState&, std::span<const RawInput>, Framebuffer&, ClientConfig&)
{
    return {AuthResult::Back{}};
}

void draw_sign_up(const SignUpState&, Framebuffer&) {}

} // namespace morva
