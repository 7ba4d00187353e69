// Drawn by the screens' own code once they are built.
#include "client/town/vault_panels.h"

namespace morva {

void draw_vault_upgrade_offer(Framebuffer&, const VaultUpgradeOffer&) {}
void draw_vault_panel(Framebuffer&, const VaultPanel&) {}
void draw_crucible_panel(Framebuffer&, const CruciblePanel&) {}

} // namespace morva
