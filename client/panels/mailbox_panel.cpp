// Drawn by the panel's own code once it is built.
#include "client/panels/mailbox_panel.h"

namespace morva {
void draw_mailbox_panel(Framebuffer&, const MailboxPanel&) {}

} // namespace morva
