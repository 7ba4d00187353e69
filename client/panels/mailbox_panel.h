// The mailbox.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

namespace morva {

// Declares an empty mailbox panel type and the call that draws it.
struct MailboxPanel {};

void draw_mailbox_panel(Framebuffer& framebuffer, const MailboxPanel& mailbox);

} // namespace morva
