// Stand-ins for SIGN IN and CREATE ACCOUNT: each goes back to the menu on its
// first frame.
#include "client/frontend/login.h"

#include "client/shell/log.h"

#include <utility>

namespace morva {

SignInState make_sign_in_state(std::uint32_t server_row, std::string username)
{
    log_line("[login] SIGN IN is not part of this build yet");
    return {server_row, std::move(username)};
}

AuthResult sign_in_input(SignInState&, std::span<const RawInput>, Framebuffer&, ClientConfig&)
{
    return {AuthResult::Back{}};
}

void draw_sign_in(const SignInState&, Framebuffer&) {}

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
