// Small list functions the town's drawing, update and panels share: the Aether
// Forge's item filters, the bounty lists, a few collectors and the digit groups
// of large counts. Each returns a new list and leaves its input as it was.
#pragma once

#include "client/panels/bounties/bounty_board.h"
#include "client/panels/shops/dye_screen.h" // collect_other_slot_items
#include "client/panels/shops/forge_panel.h"
#include "client/town/world/townsfolk.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morva {

// Forge.

// The forge panel's own rules under the names the town's callers use:
// `gear_has_empty_socket`, `gear_has_sigil` and `forge_step_row_count`.
bool has_empty_socket(const Item& item);
bool has_sigil(const Item& item);
// The SIGIL items, in list order.
std::vector<const Item*> collect_sigils(std::span<const Item> items);
// (socket index, sigil) of every filled socket, in order. The forge asks for
// the removal list under two names; both give the same list.
std::vector<std::pair<std::size_t, SigilEntry>> collect_matching_indices(
    std::span<const std::optional<SigilEntry>> sockets);
std::vector<std::pair<std::size_t, SigilEntry>> collect_matching_indices_b(
    std::span<const std::optional<SigilEntry>> sockets);

// The selectable rows of a forge step, never below 1: step 0 offers 3, step 1
// one; step 2 the gear with an empty socket, step 3 the bag's sigils, step 4
// the gear holding a sigil, step 5 the filled sockets of the chosen gear
// (looked up by id in the bag, then among the equipped items).
u32 count_forge_targets(u8 step, std::span<const Item> bag, std::span<const Item> equipped,
                        std::optional<u64> chosen_gear);

// Bounties.

// Accepted and not yet claimed: the journal's list.
std::vector<BountyStatus> collect_taken_bounties(std::span<const BountyStatus> bounties);
// Not accepted: the board's postings.
std::vector<BountyStatus> collect_open_bounties(std::span<const BountyStatus> bounties);
// The posters of accepted, unclaimed bounties whose progress reached the count.
std::vector<std::string> collect_ready_bounty_posters(std::span<const BountyStatus> bounties);
// Drops each text equal to the one just before it; equal texts apart stay.
std::vector<std::string> dedup_text_entries(std::span<const std::string> texts);
// The two above together without a list, for the frame's drawing: calls
// `visit` with each ready poster that differs from the ready one before it,
// until `visit` returns false.
template <class Visit>
void visit_ready_bounty_posters(std::span<const BountyStatus> bounties, Visit&& visit)
{
    const std::string* previous = nullptr;
    for (const BountyStatus& bounty : bounties) {
        if (!bounty_ready_to_hand_in(bounty) || (previous && *previous == bounty.def.poster))
            continue;
        previous = &bounty.def.poster;
        if (!visit(bounty.def.poster))
            return;
    }
}

// Other collectors.

// Every item, in order (the crucible's deposit list).
std::vector<const Item*> collect_item_refs(std::span<const Item> items);
// Indices of the townsfolk whose 10 × 10 box around their tile's centre
// overlaps the rectangle (x0, y0)–(x1, y1) in world pixels, edges not counting.
std::vector<std::size_t> collect_townfolk_in_box(std::span<const Townfolk> townsfolk, f32 x0, f32 y0, f32 x1, f32 y1);

// A digit text in groups of three counted from the right: "1234567" gives
// "1", "234", "567". An empty text gives no groups.
std::vector<std::string_view> group_digits(std::string_view digits);
// The groups joined with ",": "1,234,567".
std::string group_digits_text(std::string_view digits);

} // namespace morva
