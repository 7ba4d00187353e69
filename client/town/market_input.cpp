// Stand-ins until these panels are built: nothing opens, nothing is handled.
#include "client/town/market_input.h"

namespace morva {

TownOutcome forge_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome journal_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome bounty_board_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome auction_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

void open_bounty_journal(TownState&) {}

void use_bounty_board_zone(TownState&) {}

void use_auction_zone(TownState&) {}

void open_forge_action(TownState&, u8, std::optional<u32>) {}

} // namespace morva
