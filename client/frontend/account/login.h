// SIGN IN and CREATE ACCOUNT as the shell sees them: their states, their
// per-frame updates returning an AuthResult, and their draws. SIGN IN and
// AuthResult live in sign_in.h, CREATE ACCOUNT in sign_up.h.
#pragma once

#include "client/frontend/account/sign_in.h"
#include "client/frontend/account/sign_up.h"

namespace morva {

// The shell's names for the two screens' states.
using SignInState = SignInScreen;
using SignUpState = SignUpScreen;

} // namespace morva
