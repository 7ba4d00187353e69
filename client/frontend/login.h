// SIGN IN and CREATE ACCOUNT as the shell sees them: their states, their
// per-frame updates returning an AuthResult, and their draws. SIGN IN and
// AuthResult live in sign_in.h.
//
// For now CREATE ACCOUNT is a stand-in that gives up at once (Back), so the
// menu stays reachable; the real screen replaces its part here.
#pragma once

#include "client/assets/config.h"
#include "client/frontend/sign_in.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"

#include <cstdint>
#include <span>

namespace morva {

// The shell's name for the SIGN IN state.
using SignInState = SignInScreen;

struct SignUpState {
    std::uint32_t server_row = 0;
};

SignUpState make_sign_up_state(std::uint32_t server_row);
AuthResult sign_up_input(SignUpState& state, std::span<const RawInput> input, Framebuffer& framebuffer,
                         ClientConfig& config);
void draw_sign_up(const SignUpState& state, Framebuffer& framebuffer);

} // namespace morva
