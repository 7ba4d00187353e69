// The town's shared list filters and collectors.
#include "client/town/town_list_filters.h"

#include <algorithm>

namespace morva {

namespace {

// Kinds whose value is at or below Backpack's in the enum count as gear, so this test depends on
// the order of ItemKind's values.
bool is_gear(ItemKind kind) { return static_cast<u32>(kind) <= static_cast<u32>(ItemKind::Backpack); }

bool is_ready(const BountyStatus& bounty)
{
    return bounty.accepted && !bounty.claimed && bounty.progress >= bounty.def.count;
}

// Clamps a size to UINT32_MAX instead of letting the cast wrap.
u32 count_u32(std::size_t n) { return static_cast<u32>(std::min<std::size_t>(n, UINT32_MAX)); }

// Returns a pointer into the span, or nullptr when no item has the id; the pointer lives only as
// long as the span's storage.
const Item* find_by_id(std::span<const Item> items, u64 id)
{
    auto it = std::find_if(items.begin(), items.end(), [id](const Item& item) { return item.id == id; });
    return it == items.end() ? nullptr : &*it;
}

} // namespace

// True when gear with socket slots has an empty socket, either a present but empty entry or fewer
// entries than augment_slots; for example, 3 slots with 2 filled entries gives true.
bool has_empty_socket(const Item& item)
{
    if (!is_gear(item.slot) || item.augment_slots == 0)
        return false;
    const bool empty_entry =
        std::any_of(item.sigils.begin(), item.sigils.end(), [](const auto& socket) { return !socket.has_value(); });
    return empty_entry || item.sigils.size() < item.augment_slots;
}

bool has_sigil(const Item& item)
{
    return std::any_of(item.sigils.begin(), item.sigils.end(), [](const auto& socket) { return socket.has_value(); });
}

std::vector<const Item*> collect_sigils(std::span<const Item> items)
{
    std::vector<const Item*> sigils;
    for (const Item& item : items)
        if (item.slot == ItemKind::Sigil)
            sigils.push_back(&item);
    return sigils;
}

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

// Yields how many choices the forge step offers: 3 for step 0, a count of matching bag and worn
// items for steps 2 to 5, and 1 otherwise; never below 1, so an empty list still reports one
// entry.
u32 count_forge_targets(u8 step, std::span<const Item> bag, std::span<const Item> equipped,
                        std::optional<u64> chosen_gear)
{
    auto count_both = [&](auto&& passes) {
        const auto in_bag = std::count_if(bag.begin(), bag.end(), passes);
        const auto worn = std::count_if(equipped.begin(), equipped.end(), passes);
        return count_u32(static_cast<std::size_t>(in_bag + worn));
    };
    u32 count = 1;
    switch (step) {
    case 0:
        count = 3;
        break;
    case 2:
        count = count_both(has_empty_socket);
        break;
    case 3:
        count = count_u32(collect_sigils(bag).size());
        break;
    case 4:
        count = count_both(has_sigil);
        break;
    case 5:
        // The chosen gear is looked up in the bag first, then among worn items; with no choice, or
        // an id found in neither, the count stays 1.
        if (chosen_gear) {
            const Item* gear = find_by_id(bag, *chosen_gear);
            if (!gear)
                gear = find_by_id(equipped, *chosen_gear);
            if (gear)
                count = count_u32(collect_matching_indices(gear->sigils).size());
        }
        break;
    default:
        break;
    }
    return std::max<u32>(count, 1);
}

// Copies the entries, so the result does not depend on the input span staying alive.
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

std::vector<std::string> collect_ready_bounty_posters(std::span<const BountyStatus> bounties)
{
    std::vector<std::string> posters;
    for (const BountyStatus& bounty : bounties)
        if (is_ready(bounty))
            posters.push_back(bounty.def.poster);
    return posters;
}

// Drops only adjacent repeats: "a","a","b","a" becomes "a","b","a".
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
    refs.reserve(items.size());
    for (const Item& item : items)
        refs.push_back(&item);
    return refs;
}

// Each townsfolk position is scaled by 16 and offset by 8, then treated as a square reaching 5
// either side; strict overlap with the box counts. For example, x = 2 gives cx = 40, spanning 35
// to 45, so it counts when x0 < 45 and x1 > 35.
std::vector<std::size_t> collect_townfolk_in_box(std::span<const Townfolk> townsfolk, f32 x0, f32 y0, f32 x1, f32 y1)
{
    std::vector<std::size_t> inside;
    for (std::size_t i = 0; i < townsfolk.size(); ++i) {
        const f32 cx = townsfolk[i].x * 16.0f + 8.0f;
        const f32 cy = townsfolk[i].y * 16.0f + 8.0f;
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
    // The leading group takes the remainder so every later group has three digits: 7 digits split
    // as 1, 3, 3, and 6 digits as 3, 3.
    std::size_t first = digits.size() % 3;
    if (first == 0)
        first = 3;
    groups.push_back(digits.substr(0, first));
    for (std::size_t at = first; at < digits.size(); at += 3)
        groups.push_back(digits.substr(at, 3));
    return groups;
}

// Joins the groups with commas, so "1234567" becomes "1,234,567"; the input is not checked for
// being digits, and empty input gives empty text.
std::string group_digits_text(std::string_view digits)
{
    std::string text;
    for (std::string_view group : group_digits(digits)) {
        if (!text.empty())
            text += ',';
        text += group;
    }
    return text;
}

} // namespace morva
