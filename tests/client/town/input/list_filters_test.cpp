// The town's shared list filters: forge targets, bounty lists, collectors and digit groups.
#include "client/town/input/list_filters.h"
#include "tests/client/panels/inventory_fixture.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::make_item;

// Builds an item with a given augment-slot count and a sigil list whose length need not match it,
// so cases can leave slots without entries or put entries past the last slot.
Item gear(u64 id, ItemKind kind, u8 slots, std::vector<std::optional<SigilEntry>> sockets)
{
    Item item = make_item(id, kind);
    item.augment_slots = slots;
    item.sigils = std::move(sockets);
    return item;
}

// A filled sigil entry, reused wherever a case needs an occupied socket.
constexpr SigilEntry ATK{AffixStat::AttackFlat, 4, Rarity::Rare};

TEST(ForgeFilters, EmptySocketCountsMissingEntriesAndOnlyGear)
{
    struct Case {
        Item item;
        bool empty_socket;
        bool sigil;
    };
    // Each row gives an item and the two expected answers. A slot with no entry counts as empty,
    // as item 1 shows with two slots and one entry. The Sigil and CruxIngot items are not reported
    // either way, even with slots, while the Backpack with one slot and no entries is. Item 9
    // shows that with zero slots even an explicit empty entry is not reported.
    const Case cases[] = {
        {gear(1, ItemKind::Helmet, 2, {ATK}), true, true},
        {gear(2, ItemKind::Helmet, 2, {ATK, ATK}), false, true},
        {gear(3, ItemKind::Helmet, 2, {ATK, std::nullopt}), true, true},
        {gear(4, ItemKind::Helmet, 0, {}), false, false},
        {gear(5, ItemKind::Backpack, 1, {}), true, false},
        {gear(6, ItemKind::Sigil, 2, {}), false, false},
        {gear(7, ItemKind::CruxIngot, 3, {std::nullopt}), false, false},
        // An empty entry past the augment slots is still an empty socket.
        {gear(8, ItemKind::Chest, 1, {ATK, std::nullopt}), true, true},
        {gear(9, ItemKind::Chest, 0, {std::nullopt}), false, false},
    };
    // The item id is streamed into each failure so the broken row can be found.
    for (const Case& c : cases) {
        EXPECT_EQ(has_empty_socket(c.item), c.empty_socket) << c.item.id;
        EXPECT_EQ(has_sigil(c.item), c.sigil) << c.item.id;
    }
}

TEST(ForgeFilters, TargetsPerStepAreNeverBelowOne)
{
    // In the bag, item 1 has one free and one filled socket, items 2 and 3 are loose sigils, and
    // item 4's single socket is filled.
    const std::vector<Item> bag = {gear(1, ItemKind::Helmet, 2, {ATK}), make_item(2, ItemKind::Sigil),
                                   make_item(3, ItemKind::Sigil), gear(4, ItemKind::Boots, 1, {ATK})};
    // The worn chest has an empty first entry followed by two sigils, so it has both a free socket
    // and sigils.
    const std::vector<Item> worn = {gear(5, ItemKind::Chest, 3, {std::nullopt, ATK, ATK})};
    struct Case {
        u8 step;
        std::vector<Item> bag;
        std::optional<u64> chosen;
        u32 count;
    };
    // Rows are step, bag, chosen item id and expected count. The floor of one shows in step 3 with
    // an empty bag, in step 5 when the chosen id 99 names no item or nothing is chosen, and in
    // step 9. With chosen id 5 the count is 2, the chest's two filled entries.
    const Case cases[] = {
        {0, bag, std::nullopt, 3},       {1, bag, std::nullopt, 1},  {2, bag, std::nullopt, 2},
        {3, bag, std::nullopt, 2},       {3, {}, std::nullopt, 1},   {4, bag, std::nullopt, 3},
        {5, bag, 5, 2},                  {5, bag, 1, 1},             {5, bag, 99, 1},
        {5, bag, std::nullopt, 1},       {9, bag, std::nullopt, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(count_forge_targets(c.step, c.bag, worn, c.chosen), c.count) << int(c.step);
    // Only the two Sigil-kind items count, not the gear that holds sigils.
    EXPECT_EQ(collect_sigils(bag).size(), 2u);
    // Each pair starts with the entry's index; the chest's entry 0 is empty, so the first filled
    // entry reports index 1.
    const auto filled = collect_matching_indices(worn[0].sigils);
    ASSERT_EQ(filled.size(), 2u);
    EXPECT_EQ(filled[0].first, 1u);
    // The second variant must return the same pairs in the same order.
    EXPECT_EQ(collect_matching_indices_b(worn[0].sigils), filled);
}

// Sets the fields the cases vary: poster, target count, accepted, claimed and progress.
BountyStatus bounty(std::string poster, bool accepted, bool claimed, u32 progress, u32 count)
{
    BountyStatus status;
    status.def.poster = std::move(poster);
    status.def.count = count;
    status.accepted = accepted;
    status.claimed = claimed;
    status.progress = progress;
    return status;
}

TEST(BountyFilters, JournalBoardAndReadyPosters)
{
    // grim and pell are accepted, unclaimed and at or past their count (pell at 7 of 5); mira is
    // short at 2 of 5; crowe is not accepted although past its count; veyra is already claimed.
    const std::vector<BountyStatus> bounties = {
        bounty("grim", true, false, 5, 5), bounty("mira", true, false, 2, 5), bounty("crowe", false, false, 9, 1),
        bounty("veyra", true, true, 5, 5), bounty("pell", true, false, 7, 5),
    };
    // Taken means accepted and unclaimed: grim, mira and pell in input order, hence mira at index
    // 1.
    const auto taken = collect_taken_bounties(bounties);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[1].def.poster, "mira");
    // Only the unaccepted bounty is open, whatever its progress.
    const auto open = collect_open_bounties(bounties);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].def.poster, "crowe");
    EXPECT_EQ(collect_ready_bounty_posters(bounties), (std::vector<std::string>{"grim", "pell"}));
}

TEST(BountyFilters, DedupDropsOnlyConsecutiveRepeats)
{
    const std::vector<std::string> texts = {"grim", "grim", "mira", "grim"};
    // Only adjacent repeats collapse; the last grim follows mira and stays.
    EXPECT_EQ(dedup_text_entries(texts), (std::vector<std::string>{"grim", "mira", "grim"}));
    EXPECT_TRUE(dedup_text_entries({}).empty());
}

TEST(BountyFilters, TheFramesWalkOverReadyPostersMatchesCollectThenDedup)
{
    // mira and the unaccepted pell are not ready, so the ready list is grim, grim, grim, pell,
    // pell, veyra. The third grim becomes adjacent to the others only once mira is filtered out.
    const std::vector<BountyStatus> bounties = {
        bounty("grim", true, false, 5, 5),  bounty("grim", true, false, 6, 5), bounty("mira", true, false, 1, 5),
        bounty("grim", true, false, 5, 5),  bounty("pell", true, false, 7, 5), bounty("pell", false, false, 9, 1),
        bounty("pell", true, false, 5, 5),  bounty("veyra", true, false, 5, 5),
    };
    const std::vector<std::string> ready = collect_ready_bounty_posters(bounties);
    // Dedup of that list gives grim, pell, veyra, which the visitor must reproduce in a single
    // pass.
    const std::vector<std::string> expected = dedup_text_entries(ready);
    EXPECT_EQ(expected, (std::vector<std::string>{"grim", "pell", "veyra"}));
    std::vector<std::string> walked;
    visit_ready_bounty_posters(bounties, [&](const std::string& poster) {
        walked.push_back(poster);
        return true;
    });
    EXPECT_EQ(walked, expected);
    walked.clear();
    // Returning false ends the walk: after grim the size is 1 and the walk goes on, after pell it
    // is 2 and it stops, so veyra is never visited.
    visit_ready_bounty_posters(bounties, [&](const std::string& poster) {
        walked.push_back(poster);
        return walked.size() < 2;
    });
    EXPECT_EQ(walked, (std::vector<std::string>{"grim", "pell"})) << "stops when asked";
}

TEST(Collectors, OtherSlotItemsCountTheThreeWeaponsAsOneSlot)
{
    const std::vector<Item> worn = {make_item(1, ItemKind::Sword), make_item(2, ItemKind::Helmet),
                                    make_item(3, ItemKind::Staff), make_item(4, ItemKind::Bow),
                                    make_item(5, ItemKind::Boots)};
    // Sword, staff and bow share one slot, so excluding a bow drops all three and leaves the
    // helmet and boots in worn order.
    const auto others = collect_other_slot_items(worn, make_item(9, ItemKind::Bow));
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0].id, 2u);
    EXPECT_EQ(others[1].id, 5u);
    // A helmet removes only the helmet, leaving four.
    EXPECT_EQ(collect_other_slot_items(worn, make_item(9, ItemKind::Helmet)).size(), 4u);
    // The refs point into worn itself, so they stay valid only while that vector lives unchanged.
    const auto refs = collect_item_refs(worn);
    ASSERT_EQ(refs.size(), 5u);
    EXPECT_EQ(refs[4], &worn[4]);
}

TEST(Collectors, TownsfolkInABoxUseStrictComparisons)
{
    std::vector<Townfolk> folk(3);
    folk[0].x = 2.0f; // centre 40, box 35..45
    folk[0].y = 2.0f;
    folk[1].x = 10.0f; // centre 168
    folk[1].y = 2.0f;
    folk[2].x = 2.0f;
    folk[2].y = 10.0f;
    // Only folk 0 falls inside; folk 1's box around 168 lies past 100, and folk 2 is placed at 10
    // on y as folk 1 is on x.
    EXPECT_EQ(collect_townfolk_in_box(folk, 0.0f, 0.0f, 100.0f, 100.0f), (std::vector<std::size_t>{0}));
    // Touching edges do not overlap.
    EXPECT_TRUE(collect_townfolk_in_box(folk, 45.0f, 0.0f, 100.0f, 100.0f).empty());
    // Starting at 44.9 overlaps folk 0's box, which ends at 45, by a sliver, and the wider span
    // reaches folk 1; the height of 50 still leaves folk 2 out.
    EXPECT_EQ(collect_townfolk_in_box(folk, 44.9f, 0.0f, 170.0f, 50.0f), (std::vector<std::size_t>{0, 1}));
}

TEST(GroupDigits, GroupsOfThreeFromTheRight)
{
    struct Case {
        const char* digits;
        std::vector<std::string_view> groups;
        const char* joined;
    };
    // The leading group takes what is left over: four digits give 1 and 234, six give two full
    // groups with no empty one in front, and empty input gives no groups and empty text.
    const Case cases[] = {
        {"1234567", {"1", "234", "567"}, "1,234,567"},
        {"999", {"999"}, "999"},
        {"1234", {"1", "234"}, "1,234"},
        {"12", {"12"}, "12"},
        {"123456", {"123", "456"}, "123,456"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(group_digits(c.digits), c.groups) << c.digits;
        EXPECT_EQ(group_digits_text(c.digits), c.joined) << c.digits;
    }
}

} // namespace
} // namespace morva
