// The town's shared list filters and collectors.
#include "client/town/input/list_filters.h"

#include <algorithm>

namespace morva {

// Both filters forward to the forge panel's rules unchanged, so a change to what counts as an
// empty socket or a held sigil belongs there, not here.
bool has_empty_socket(const Item& item) { return gear_has_empty_socket(item); }

bool has_sigil(const Item& item) { return gear_has_sigil(item); }

// The pointers point into the caller's `items`, so they stay usable only while that storage is
// alive and is not reallocated.
std::vector<const Item*> collect_sigils(std::span<const Item> items)
{
    std::vector<const Item*> sigils;
    for (const Item& item : items)
        if (item.slot == ItemKind::Sigil)
            sigils.push_back(&item);
    return sigils;
}

// The index is the socket's position in the span, so gaps are kept: sockets {A, empty, B} give (0,
// A) and (2, B), never (1, B).
std::vector<std::pair<std::size_t, SigilEntry>> collect_matching_indices(
    std::span<const std::optional<SigilEntry>> sockets)
{
    std::vector<std::pair<std::size_t, SigilEntry>> filled;
    for (std::size_t i = 0; i < sockets.size(); ++i)
        if (sockets[i])
            filled.emplace_back(i, *sockets[i]);
    return filled;
}

std::vector<std::pair<std::size_t, SigilEntry>> collect_matching_indices_b(
    std::span<const std::optional<SigilEntry>> sockets)
{
    return collect_matching_indices(sockets);
}

u32 count_forge_targets(u8 step, std::span<const Item> bag, std::span<const Item> equipped,
                        std::optional<u64> chosen_gear)
{
    // A step numbered past RemoveChooseSocket names no forge step the cast below could give, so it
    // counts as a single row without asking the forge.
    if (step > static_cast<u8>(ForgeStepKind::RemoveChooseSocket))
        return 1;
    const auto kind = static_cast<ForgeStepKind>(step);
    // With no gear chosen, the socket step has no item to look up, so it shows one row instead of
    // searching for an id.
    if (kind == ForgeStepKind::RemoveChooseSocket && !chosen_gear)
        return 1;
    // The 0 fallback reaches the forge only for the steps that do not read a chosen gear, because
    // the socket step without one returned above.
    return forge_step_row_count(kind, equipped, bag, chosen_gear.value_or(0));
}

// A bounty that is accepted and already claimed falls in neither this list nor the board's
// postings.
std::vector<BountyStatus> collect_taken_bounties(std::span<const BountyStatus> bounties)
{
    std::vector<BountyStatus> taken;
    for (const BountyStatus& bounty : bounties)
        if (bounty.accepted && !bounty.claimed)
            taken.push_back(bounty);
    return taken;
}

std::vector<BountyStatus> collect_open_bounties(std::span<const BountyStatus> bounties)
{
    std::vector<BountyStatus> postings;
    for (const BountyStatus& bounty : bounties)
        if (!bounty.accepted)
            postings.push_back(bounty);
    return postings;
}

// One entry per ready bounty, so a poster with two ready bounties appears twice;
// dedup_text_entries removes such repeats only when they sit next to each other.
std::vector<std::string> collect_ready_bounty_posters(std::span<const BountyStatus> bounties)
{
    std::vector<std::string> posters;
    for (const BountyStatus& bounty : bounties)
        if (bounty_ready_to_hand_in(bounty))
            posters.push_back(bounty.def.poster);
    return posters;
}

// Each text is compared only with the last one kept: {"a", "a", "b", "a"} gives {"a", "b", "a"}.
std::vector<std::string> dedup_text_entries(std::span<const std::string> texts)
{
    std::vector<std::string> kept;
    for (const std::string& text : texts)
        if (kept.empty() || kept.back() != text)
            kept.push_back(text);
    return kept;
}

std::vector<const Item*> collect_item_refs(std::span<const Item> items)
{
    std::vector<const Item*> refs;
    // Every item gets exactly one pointer, so the size is known before the loop.
    refs.reserve(items.size());
    for (const Item& item : items)
        refs.push_back(&item);
    return refs;
}

std::vector<std::size_t> collect_townfolk_in_box(std::span<const Townfolk> townsfolk, f32 x0, f32 y0, f32 x1, f32 y1)
{
    std::vector<std::size_t> inside;
    for (std::size_t i = 0; i < townsfolk.size(); ++i) {
        // Tiles are 16 pixels wide with their centre 8 pixels in, and the box reaches 5 pixels
        // each way: tile (2, 3) has centre (40, 56) and box x 35–45, y 51–61.
        const f32 cx = townsfolk[i].x * 16.0f + 8.0f;
        const f32 cy = townsfolk[i].y * 16.0f + 8.0f;
        // Strict comparisons, so a box that only touches the rectangle's edge is left out.
        if (cx - 5.0f < x1 && cx + 5.0f > x0 && cy - 5.0f < y1 && cy + 5.0f > y0)
            inside.push_back(i);
    }
    return inside;
}

std::vector<std::string_view> group_digits(std::string_view digits)
{
    std::vector<std::string_view> groups;
    if (digits.empty())
        return groups;
    // The leftmost group takes the remainder: "1234567" has 7 digits, 7 % 3 = 1, so it starts with
    // "1"; "123456" gives 0, which becomes 3 so the first group is not empty.
    std::size_t first = digits.size() % 3;
    if (first == 0)
        first = 3;
    // The groups are views into `digits` and are valid only as long as the caller's text is.
    groups.push_back(digits.substr(0, first));
    for (std::size_t at = first; at < digits.size(); at += 3)
        groups.push_back(digits.substr(at, 3));
    return groups;
}

std::string group_digits_text(std::string_view digits)
{
    std::string text;
    for (std::string_view group : group_digits(digits)) {
        // A comma goes before every group except the first, so "12" stays "12".
        if (!text.empty())
            text += ',';
        text += group;
    }
    return text;
}

} // namespace morva
