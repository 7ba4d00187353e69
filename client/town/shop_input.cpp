// Stand-ins until these panels are built: nothing opens, nothing is handled.
#include "client/town/shop_input.h"

namespace morva {

TownOutcome vendor_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome buyback_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome dye_shop_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

void open_vendor_action(TownState&, std::string_view, std::optional<u32>) {}

void open_buyback_action(TownState&, std::optional<u32>) {}

void open_dye_action(TownState&, std::optional<u32>) {}

} // namespace morva
