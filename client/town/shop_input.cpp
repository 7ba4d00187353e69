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

} // namespace morva
