// Stand-ins until these panels are built: nothing opens, nothing is handled.
#include "client/town/inventory_input.h"

namespace morva {

TownOutcome drop_warning_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome inventory_screen_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

void open_inventory_screen(TownState&) {}

} // namespace morva
