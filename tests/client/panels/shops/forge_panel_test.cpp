// The Aether Forge's reducer, its sigil rules, the replies and the screen.
#include "client/panels/shops/forge_panel.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "tests/client/panels/bounty_fixture.h"
#include "tests/client/panels/panel_golden.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using CM = ClientMessage;

// Builds a plain stack of one kind and amount. Only a CruxIngot stack gets the ingot name, so the
// fee and ingredient tests can tell by amount and id which stacks were drawn down.
Item stack(u64 id, ItemKind kind, u32 amount)
{
    Item item;
    item.id = id;
    item.slot = kind;
    item.amount = amount;
    item.name = std::string(kind == ItemKind::CruxIngot ? "Crux Ingot" : "Stack");
    return item;
}

// Builds one piece of gear with `sockets` augment slots and its socket entries, where std::nullopt
// is an empty socket. The entries need not match the slot count: they may be fewer, and the socket
// test below also gives more.
Item gear(u64 id, ItemKind kind, u8 sockets, std::vector<std::optional<SigilEntry>> sigils = {},
          Rarity rarity = Rarity::Rare, std::string name = "Piece")
{
    Item item;
    item.id = id;
    item.slot = kind;
    item.amount = 1;
    item.rarity = rarity;
    item.name = std::move(name);
    item.augment_slots = sockets;
    item.sigils = std::move(sigils);
    return item;
}

// Builds a single sigil item. An affix is added only when a stat is given, so passing std::nullopt
// yields a sigil with no affixes at all, which the apply test expects to fit no gear.
Item sigil(u64 id, std::optional<AffixStat> stat, Rarity rarity = Rarity::Rare, i32 value = 6)
{
    Item item;
    item.id = id;
    item.slot = ItemKind::Sigil;
    item.amount = 1;
    item.rarity = rarity;
    item.name = "Sigil";
    if (stat)
        item.affixes.push_back({*stat, value});
    return item;
}

// A sigil as it sits in a socket of a gear piece, not as a bag item.
SigilEntry set_in(AffixStat stat, i32 value, Rarity rarity = Rarity::Rare)
{
    return SigilEntry{stat, value, rarity};
}

// Feeds the buttons in order and returns only the last press's action; the earlier actions are
// dropped. An empty list returns a default ForgeAction. Tests that need the request from one
// particular press call forge_press directly.
ForgeAction press(ForgePanel& forge, std::initializer_list<Button> buttons)
{
    ForgeAction last;
    for (Button b : buttons)
        last = forge_press(forge, b);
    return last;
}

// Each case pairs a gear kind and a stat with whether stat_fits_gear accepts them. Non-gear kinds
// such as Sigil and Flower fit nothing here.
TEST(ForgeSigilFit, CompatibilityFollowsTheGearKind)
{
    struct Case {
        ItemKind gear;
        AffixStat stat;
        bool fits;
    };
    const Case cases[] = {
        {ItemKind::Helmet, AffixStat::AttackFlat, false}, {ItemKind::Helmet, AffixStat::Ward, true},
        {ItemKind::Boots, AffixStat::MaxHealth, true},    {ItemKind::Boots, AffixStat::Agility, false},
        {ItemKind::Sword, AffixStat::AttackFlat, true},   {ItemKind::Staff, AffixStat::Agility, true},
        {ItemKind::Bow, AffixStat::PhysDefense, false},   {ItemKind::Sash, AffixStat::Agility, true},
        {ItemKind::Backpack, AffixStat::AttackFlat, false}, {ItemKind::Tome, AffixStat::AttackFlat, true},
        {ItemKind::Tome, AffixStat::Ward, true},          {ItemKind::Shield, AffixStat::MaxHealth, false},
        {ItemKind::Sigil, AffixStat::MaxHealth, false},   {ItemKind::Flower, AffixStat::Ward, false},
    };
    // Enums are printed as ints on failure so that the failing case can be found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(stat_fits_gear(c.gear, c.stat), c.fits)
            << static_cast<int>(c.gear) << " " << static_cast<int>(c.stat);
}

TEST(ForgeSockets, EmptyAndFilledSocketsCountOnlyRealSockets)
{
    // Two slots with one filled entry still count as having an empty socket: the slot with no
    // entry is empty. Two filled entries leave none.
    EXPECT_TRUE(gear_has_empty_socket(gear(1, ItemKind::Helmet, 2, {set_in(AffixStat::Ward, 3)})));
    EXPECT_FALSE(gear_has_empty_socket(
        gear(1, ItemKind::Helmet, 2, {set_in(AffixStat::Ward, 3), set_in(AffixStat::Ward, 3)})));
    // A std::nullopt entry is an empty socket even when a later entry is filled.
    EXPECT_TRUE(gear_has_empty_socket(gear(1, ItemKind::Chest, 2, {std::nullopt, set_in(AffixStat::Ward, 3)})));
    // Zero slots and no entries means there is no socket to fill.
    EXPECT_FALSE(gear_has_empty_socket(gear(1, ItemKind::Chest, 0)));
    // A Sigil item with two slots still reports no empty socket, so the item kind is checked as
    // well as the count.
    EXPECT_FALSE(gear_has_empty_socket(gear(1, ItemKind::Sigil, 2)));
    // An empty entry counts as an empty socket even past the augment slots.
    EXPECT_TRUE(gear_has_empty_socket(gear(1, ItemKind::Chest, 1, {set_in(AffixStat::Ward, 3), std::nullopt})));
    // gear_has_sigil finds a filled entry behind empty ones. With no entries it is false.
    EXPECT_TRUE(gear_has_sigil(gear(1, ItemKind::Chest, 3, {std::nullopt, std::nullopt, set_in(AffixStat::Ward, 3)})));
    EXPECT_FALSE(gear_has_sigil(gear(1, ItemKind::Chest, 3)));
}

// Row 0 of the menu leads to crafting, row 1 to applying and row 2 to removing.
TEST(ForgeSteps, MenuRowsLeadToTheirStepsAndBackOnB)
{
    struct Case {
        u32 row;
        ForgeStepKind step;
    };
    for (const Case c : {Case{0, ForgeStepKind::CraftCore}, Case{1, ForgeStepKind::ApplyChooseGear},
                         Case{2, ForgeStepKind::RemoveChooseGear}}) {
        ForgePanel forge = open_forge_panel(ForgeStepKind::Menu, {}, {}, std::nullopt);
        for (u32 i = 0; i < c.row; ++i)
            forge_press(forge, Button::Down);
        // Entering a step sends no request, and the cursor starts again at row 0.
        EXPECT_FALSE(forge_press(forge, Button::A).request);
        EXPECT_EQ(forge.step.kind, c.step);
        EXPECT_EQ(forge.cursor, 0u);
        // From a sub-step, the first B returns to the menu the forge opened at. Only a B pressed
        // at that menu closes the forge.
        const ForgeAction back = forge_press(forge, Button::B);
        EXPECT_FALSE(back.close) << "a forge opened at its menu goes back to the menu";
        EXPECT_EQ(forge.step.kind, ForgeStepKind::Menu);
        EXPECT_TRUE(forge_press(forge, Button::B).close);
    }
}

TEST(ForgeSteps, CursorStaysWithinTheStepsRows)
{
    ForgePanel forge = open_forge_panel(ForgeStepKind::Menu, {}, {}, std::nullopt);
    // Up on row 0 stays at 0. Four Downs from 0 stop at row 2, the last of the three menu rows.
    press(forge, {Button::Up});
    EXPECT_EQ(forge.cursor, 0u);
    press(forge, {Button::Down, Button::Down, Button::Down, Button::Down});
    EXPECT_EQ(forge.cursor, 2u);
    // No sigils: one row to stand on, and A on it does nothing.
    forge = open_forge_panel(ForgeStepKind::ApplyChooseGear, {gear(7, ItemKind::Helmet, 1)}, {}, std::nullopt);
    press(forge, {Button::A});
    ASSERT_EQ(forge.step.kind, ForgeStepKind::ApplyChooseSigil);
    // With a row count of 1, Down cannot leave row 0.
    press(forge, {Button::Down, Button::Down});
    EXPECT_EQ(forge.cursor, 0u);
    EXPECT_EQ(forge_row_count(forge), 1u);
    EXPECT_FALSE(forge_press(forge, Button::A).request);
}

// The forge is opened at the gear step, so that step is its entry point. The second B closes the
// forge instead of going on to a menu.
TEST(ForgeSteps, AForgeOpenedAtApplyClosesFromItsEntryStep)
{
    ForgePanel forge = open_forge_panel(ForgeStepKind::ApplyChooseGear, {gear(7, ItemKind::Helmet, 1)}, {}, 3u);
    press(forge, {Button::A});
    // The chosen gear's id is kept in the step, so later presses look the piece up by id and not
    // by row.
    EXPECT_EQ(forge.step, (ForgeStep{ForgeStepKind::ApplyChooseSigil, 7}));
    EXPECT_FALSE(forge_press(forge, Button::B).close);
    EXPECT_EQ(forge.step.kind, ForgeStepKind::ApplyChooseGear);
    EXPECT_TRUE(forge_press(forge, Button::B).close);
}

TEST(ForgeSteps, WornGearIsListedBeforeTheBag)
{
    ForgePanel forge = open_forge_panel(ForgeStepKind::ApplyChooseGear, {gear(1, ItemKind::Chest, 1)},
                                        {gear(2, ItemKind::Helmet, 1), gear(3, ItemKind::Boots, 0)}, std::nullopt);
    // Only two of the three pieces are listed, because the boots with no sockets are left out. The
    // worn helmet comes first and is flagged as equipped.
    const std::vector<ForgeGearRow> rows = forge_gear_rows(forge, true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].item->id, 2u);
    EXPECT_TRUE(rows[0].equipped);
    EXPECT_EQ(rows[1].item->id, 1u);
    // Down then A picks the second display row, the bag's chest (id 1), so picking follows display
    // order and not bag order.
    press(forge, {Button::Down, Button::A});
    EXPECT_EQ(forge.step.gear_id, 1u);
}

TEST(ForgeSteps, ApplySendsOnlyAFittingSigilAndOnlyOnce)
{
    // The helmet is the only gear. The sigils are listed in bag order: 20 (ATK), 21 (no stat) and
    // 22 (Ward, Epic).
    const std::vector<Item> bag{gear(10, ItemKind::Helmet, 1), sigil(20, AffixStat::AttackFlat),
                                sigil(21, std::nullopt), sigil(22, AffixStat::Ward, Rarity::Epic)};
    ForgePanel forge = open_forge_panel(ForgeStepKind::ApplyChooseGear, bag, {}, std::nullopt);
    // A picks the helmet, and the cursor lands on the first sigil row, sigil 20.
    press(forge, {Button::A});
    EXPECT_FALSE(forge_press(forge, Button::A).request) << "ATK does not fit a helmet";
    press(forge, {Button::Down});
    EXPECT_FALSE(forge_press(forge, Button::A).request) << "a sigil without a stat fits nothing";
    press(forge, {Button::Down});
    // The third sigil row is the Ward sigil, which fits a helmet, so A sends ApplySigil for the
    // chosen gear and that sigil.
    const ForgeAction apply = forge_press(forge, Button::A);
    ASSERT_TRUE(apply.request);
    const auto* sent = apply.request->get_if<CM::ApplySigil>();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->item_id, 10u);
    EXPECT_EQ(sent->sigil_id, 22u);
    // The sigil id is remembered so that the later reply knows which sigil to take from the bag
    // and what fee to charge.
    EXPECT_EQ(forge.pending_sigil, 22u);
    // Once awaiting_reply is set, A is refused until the reply clears it.
    forge.awaiting_reply = true;
    EXPECT_FALSE(forge_press(forge, Button::A).request) << "no second apply while the first is unanswered";
}

TEST(ForgeSteps, TheChosenGearGoneLeavesANoOp)
{
    ForgePanel forge = open_forge_panel(ForgeStepKind::ApplyChooseGear,
                                        {gear(10, ItemKind::Helmet, 1), sigil(22, AffixStat::Ward)}, {}, std::nullopt);
    press(forge, {Button::A});
    // The helmet leaves the bag after it was chosen. The step still holds id 10, but no piece
    // matches that id any more.
    forge.bag.erase(forge.bag.begin());
    EXPECT_FALSE(forge_press(forge, Button::A).request);
}

TEST(ForgeSteps, RemovalSendsTheSocketsIndexAmongAllSockets)
{
    // The three sockets hold ATK in slot 0, nothing in slot 1 and AGI in slot 2.
    const Item piece = gear(30, ItemKind::Sword, 3,
                            {set_in(AffixStat::AttackFlat, 4), std::nullopt, set_in(AffixStat::Agility, 2)});
    ForgePanel forge = open_forge_panel(ForgeStepKind::RemoveChooseGear, {}, {piece}, std::nullopt);
    press(forge, {Button::A});
    ASSERT_EQ(forge.step, (ForgeStep{ForgeStepKind::RemoveChooseSocket, 30}));
    // Only the filled sockets become rows, so there are two rows for three slots.
    EXPECT_EQ(forge_row_count(forge), 2u);
    // The second row is slot 2 and not slot 1: the slot sent counts empty sockets as well as
    // filled ones.
    press(forge, {Button::Down});
    const ForgeAction remove = forge_press(forge, Button::A);
    ASSERT_TRUE(remove.request);
    const auto* sent = remove.request->get_if<CM::RemoveSigil>();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->item_id, 30u);
    EXPECT_EQ(sent->slot, 2u);
}

TEST(ForgeSteps, CraftIsSentWhateverTheBagHoldsButNotTwice)
{
    // The bag holds only 19 ingots and nothing else. The craft request is still sent, and a
    // shortfall comes back as a failure reply.
    ForgePanel forge = open_forge_panel(ForgeStepKind::Menu, {stack(1, ItemKind::CruxIngot, 19)}, {}, std::nullopt);
    press(forge, {Button::A});
    const ForgeAction craft = forge_press(forge, Button::A);
    ASSERT_TRUE(craft.request);
    EXPECT_EQ(craft.request->get_if<CM::CraftAetherCore>()->count, 1u);
    forge.awaiting_reply = true;
    EXPECT_FALSE(forge_press(forge, Button::A).request);
    // The failure text is shown upper-cased for 3 seconds. The step falls back to the menu and the
    // forge stops waiting.
    apply_forge_failed(forge, "Not enough ingots");
    EXPECT_EQ(forge.step.kind, ForgeStepKind::Menu);
    EXPECT_EQ(forge.message->text, "NOT ENOUGH INGOTS");
    EXPECT_FLOAT_EQ(forge.message->seconds, 3.0f);
    EXPECT_FALSE(forge.awaiting_reply);
}

TEST(ForgeReplies, ALegendaryFeeOfSixtyIsTakenAcrossStacks)
{
    ForgePanel forge = open_forge_panel(
        ForgeStepKind::ApplyChooseGear,
        {stack(1, ItemKind::CruxIngot, 45), gear(10, ItemKind::Chest, 1), stack(2, ItemKind::CruxIngot, 30),
         sigil(22, AffixStat::Ward, Rarity::Legendary)},
        {}, std::nullopt);
    // A picks the chest, the only gear. A second A applies the Legendary Ward sigil, so
    // pending_sigil is set before the reply.
    press(forge, {Button::A});
    ASSERT_TRUE(forge_press(forge, Button::A).request);
    // The server's copy of the chest replaces the bag entry with the same id, now with one sigil
    // set in it.
    Item updated = gear(10, ItemKind::Chest, 1, {set_in(AffixStat::Ward, 6, Rarity::Legendary)});
    const ForgeReplyOutcome outcome = apply_sigil_applied(forge, updated);
    // This forge was opened with std::nullopt as its last argument, and no farewell line comes
    // back. The next test opens with a value and gets one.
    EXPECT_FALSE(outcome.farewell_line);
    // Worked fee of 60: stack 1 gives all of its 45 ingots and is removed, then stack 2 gives 15
    // of its 30, leaving 15. The sigil also leaves the bag.
    ASSERT_EQ(forge.bag.size(), 2u) << "the first stack emptied and went, the sigil went";
    EXPECT_EQ(forge.bag[0].id, 10u);
    EXPECT_EQ(forge.bag[0].sigils.size(), 1u);
    EXPECT_EQ(forge.bag[1].id, 2u);
    EXPECT_EQ(forge.bag[1].amount, 15u);
    EXPECT_EQ(forge.step.kind, ForgeStepKind::ApplyChooseGear);
    EXPECT_EQ(forge.message->text, "SIGIL APPLIED!");
    // Clearing pending_sigil keeps a second reply from charging the fee again.
    EXPECT_FALSE(forge.pending_sigil);
}

TEST(ForgeReplies, WithoutAPendingSigilNoIngotsAreTaken)
{
    ForgePanel forge = open_forge_panel(ForgeStepKind::ApplyChooseGear, {stack(1, ItemKind::CruxIngot, 45)}, {}, 4u);
    // No sigil was chosen, so pending_sigil is empty and the fee step takes nothing. The reply's
    // gear id 99 matches no piece either.
    const ForgeReplyOutcome outcome = apply_sigil_applied(forge, gear(99, ItemKind::Chest, 1));
    EXPECT_EQ(forge.bag[0].amount, 45u);
    ASSERT_TRUE(outcome.farewell_line);
    EXPECT_EQ(*outcome.farewell_line, "Bound and holding. The sigil is part of the gear now - treat it well.");
}

TEST(ForgeReplies, RemovalTakesWhatThereIsAndReturnsTheSigil)
{
    ForgePanel forge = open_forge_panel(ForgeStepKind::RemoveChooseGear, {stack(1, ItemKind::CruxIngot, 10)},
                                        {gear(30, ItemKind::Sword, 1, {set_in(AffixStat::Agility, 2)})}, std::nullopt);
    // A picks the sword, the only worn piece.
    press(forge, {Button::A});
    // The fee takes all 10 ingots there are, and the emptied stack is removed. The returned sigil
    // 40 is then added, which leaves one bag entry.
    apply_sigil_removed(forge, gear(30, ItemKind::Sword, 1), sigil(40, AffixStat::Agility));
    ASSERT_EQ(forge.bag.size(), 1u);
    EXPECT_EQ(forge.bag[0].id, 40u);
    EXPECT_TRUE(forge.equipped[0].sigils.empty());
    // After the reply the step is back at the gear choice with no gear id.
    EXPECT_EQ(forge.step, (ForgeStep{ForgeStepKind::RemoveChooseGear, 0}));
    EXPECT_EQ(forge.message->text, "SIGIL REMOVED & RETURNED");

    // A reply with no sigil means the sigil did not survive removal, and a different message is
    // shown.
    apply_sigil_removed(forge, gear(30, ItemKind::Sword, 1), std::nullopt);
    EXPECT_EQ(forge.message->text, "SIGIL REMOVED (DESTROYED)");
}

TEST(ForgeReplies, ACoreTakesItsIngredientsAndReturnsToTheMenu)
{
    ForgePanel forge = open_forge_panel(
        ForgeStepKind::Menu,
        {stack(1, ItemKind::CruxIngot, 15), stack(2, ItemKind::Aether, 100), stack(3, ItemKind::CruxIngot, 10),
         stack(4, ItemKind::VoidStone, 1), stack(5, ItemKind::VoidStone, 3)},
        {}, std::nullopt);
    // A on menu row 0 enters the craft step before the reply arrives.
    press(forge, {Button::A});
    Item core = stack(9, ItemKind::AetherCore, 1);
    apply_core_crafted(forge, core);
    // Stacks are drawn down in bag order, and any emptied stack is removed. Ingots: 15 from stack
    // 1 (gone) and 5 from stack 3, leaving 5. The Aether stack of 100 empties, and so does the
    // first VoidStone stack. The core is appended last.
    ASSERT_EQ(forge.bag.size(), 3u);
    EXPECT_EQ(forge.bag[0].id, 3u);
    EXPECT_EQ(forge.bag[0].amount, 5u);
    EXPECT_EQ(forge.bag[1].id, 5u);
    EXPECT_EQ(forge.bag[2].id, 9u);
    EXPECT_EQ(forge.step.kind, ForgeStepKind::Menu);
    EXPECT_EQ(forge.message->text, "AETHER CORE CRAFTED!");
}

// The forge's copy of the bag is held to the bound of every bag list: a core
// or a returned sigil for a full copy is left out and the reply says so, and
// the rest of the reply (the ingredients, the fee, the step, the message) is
// applied as ever.
TEST(ForgeReplies, AFullCopyOfTheBagLeavesTheNewItemOutAndAppliesTheRest)
{
    // Builds a copy of the bag with the three ingredient stacks plus `gear_pieces` boots. It fills
    // to BAG_ENTRIES_MAX and then cuts back, so the size is gear_pieces + 3.
    const auto full_bag = [](u32 gear_pieces) {
        std::vector<Item> bag = {stack(1, ItemKind::CruxIngot, 500), stack(2, ItemKind::Aether, 200),
                                 stack(3, ItemKind::VoidStone, 5)};
        for (u32 i = 0; bag.size() < BAG_ENTRIES_MAX; ++i)
            bag.push_back(gear(100 + i, ItemKind::Boots, 0));
        bag.resize(bag.size() - (BAG_ENTRIES_MAX - gear_pieces - 3));
        return bag;
    };
    struct Case {
        u32 gear_pieces; // the other entries of the copy
        bool left_out;
    };
    // With BAG_ENTRIES_MAX - 3 pieces the copy is exactly full. With one fewer there is room for
    // exactly one more entry, and 10 pieces leaves plenty.
    for (const Case c : {Case{BAG_ENTRIES_MAX - 3, true}, Case{BAG_ENTRIES_MAX - 4, false}, Case{10, false}}) {
        ForgePanel crafted = open_forge_panel(ForgeStepKind::Menu, full_bag(c.gear_pieces), {}, std::nullopt);
        const std::size_t before = crafted.bag.size();
        // The ingredient stacks are large enough that none of them empties, so a full copy stays
        // full and the core has no room.
        const ForgeReplyOutcome core = apply_core_crafted(crafted, stack(9, ItemKind::AetherCore, 1));
        EXPECT_EQ(core.bag_entry_left_out, c.left_out) << c.gear_pieces;
        // The ingredients are taken from their stacks; the core joins unless left out.
        EXPECT_EQ(crafted.bag.size(), before + (c.left_out ? 0 : 1));
        // The Aether stack goes from 200 to 100 whether or not the core was added.
        EXPECT_EQ(crafted.bag[1].amount, 100u);
        EXPECT_EQ(crafted.message->text, "AETHER CORE CRAFTED!");
        EXPECT_LE(crafted.bag.size(), BAG_ENTRIES_MAX);

        ForgePanel removed = open_forge_panel(ForgeStepKind::RemoveChooseGear, full_bag(c.gear_pieces),
                                              {gear(30, ItemKind::Sword, 1, {set_in(AffixStat::Agility, 2)})},
                                              std::nullopt);
        // The 500-ingot stack pays the removal fee without emptying, so a full copy also has no
        // room for the returned sigil.
        const ForgeReplyOutcome sigil_back =
            apply_sigil_removed(removed, gear(30, ItemKind::Sword, 1), sigil(40, AffixStat::Agility));
        EXPECT_EQ(sigil_back.bag_entry_left_out, c.left_out) << c.gear_pieces;
        EXPECT_EQ(removed.message->text, "SIGIL REMOVED & RETURNED");
        EXPECT_TRUE(removed.equipped[0].sigils.empty());
        EXPECT_LE(removed.bag.size(), BAG_ENTRIES_MAX);
    }
}

TEST(ForgeReplies, TheMessageRunsOutWithTheFrames)
{
    ForgePanel forge;
    forge.message = TownNotice{"X", 0.1f};
    // 0.1 seconds less 0.05 leaves the message showing. The second 0.05 uses up the time and the
    // message is dropped.
    age_forge_message(forge, 0.05f);
    EXPECT_TRUE(forge.message);
    age_forge_message(forge, 0.05f);
    EXPECT_FALSE(forge.message);
}

// --- The screen ---------------------------------------------------------------

using test::expect_golden;

// The shared scene for the drawing tests. It has two worn pieces (a helmet with 1 of 2 sockets
// filled and a sword with 2 of 3 filled), and a bag with 19 ingots, 120 Aether, socketed gloves
// and three sigils of rising rarity.
ForgePanel forge_fixture(ForgeStepKind step)
{
    std::vector<Item> worn{gear(1, ItemKind::Helmet, 2, {set_in(AffixStat::Ward, 5, Rarity::Epic)}, Rarity::Epic,
                                "Warden's Visor"),
                           gear(2, ItemKind::Sword, 3,
                                {set_in(AffixStat::AttackFlat, 4), std::nullopt, set_in(AffixStat::Agility, 2, Rarity::Legendary)},
                                Rarity::Legendary, "Ashen Cleaver of the Deep Hollow")};
    std::vector<Item> bag{stack(3, ItemKind::CruxIngot, 19), stack(4, ItemKind::Aether, 120),
                          gear(5, ItemKind::Gloves, 1, {}, Rarity::Uncommon, "Rough Gloves"),
                          sigil(6, AffixStat::Ward, Rarity::Rare, 6), sigil(7, AffixStat::AttackFlat, Rarity::Epic, 9),
                          sigil(8, AffixStat::MaxHealth, Rarity::Legendary, 20)};
    return open_forge_panel(step, std::move(bag), std::move(worn), std::nullopt);
}

TEST(ForgeDraw, MenuFrameAndHint)
{
    Framebuffer fb;
    ForgePanel forge = forge_fixture(ForgeStepKind::Menu);
    // Cursor 1 puts the "> " marker on APPLY SIGIL, 16 pixels below the unmarked CRAFT AETHER CORE
    // row at y 34.
    forge.cursor = 1;
    draw_forge_panel(fb, forge);
    // The title is centred: (640 - 156) / 2 = 242.
    EXPECT_TRUE(test::text_drawn_at(fb, (640 - 156) / 2, 5, "AETHER FORGE", TextStyle::ClassicLarge, 0xffdc82aa));
    EXPECT_TRUE(test::text_drawn_at(fb, 12, 50, "> APPLY SIGIL", TextStyle::ClassicLarge, 0xfff0e1dc));
    EXPECT_TRUE(test::text_drawn_at(fb, 12, 34, "  CRAFT AETHER CORE", TextStyle::ClassicLarge, 0xff8c786e));
    EXPECT_TRUE(test::text_drawn_at(fb, (640 - 153) / 2, 466, "A:SELECT  B:CLOSE", TextStyle::Classic, 0xff73585a));
    // The golden hash covers the whole frame, not just the texts checked above.
    expect_golden(fb, "forge_menu", 0xd902577a0292be7dull);
}

TEST(ForgeDraw, CraftCoreShowsWhatIsShort)
{
    Framebuffer fb;
    ForgePanel forge = forge_fixture(ForgeStepKind::CraftCore);
    draw_forge_panel(fb, forge);
    // Ingredient rows are 40 pixels apart. The two counts that fall short (19 ingots and 0
    // VoidStone) share one colour, and the 120 Aether that is enough has another.
    EXPECT_TRUE(test::text_drawn_at(fb, 348, 69, "have 19", TextStyle::Classic, 0xffdc3c50));
    EXPECT_TRUE(test::text_drawn_at(fb, 348, 109, "have 120", TextStyle::Classic, 0xff50dc50));
    EXPECT_TRUE(test::text_drawn_at(fb, 348, 149, "have 0", TextStyle::Classic, 0xffdc3c50));
    expect_golden(fb, "forge_craft_core", 0x78c92a20685cf8a1ull);
}

TEST(ForgeDraw, GearPickerListsWornThenBagWithHeaders)
{
    Framebuffer fb;
    ForgePanel forge = forge_fixture(ForgeStepKind::ApplyChooseGear);
    // Cursor 1 is the sword, because headers are not rows the cursor can stand on. Its detail pane
    // therefore shows 2 of its 3 sockets filled.
    forge.cursor = 1;
    forge.message = TownNotice{"SIGIL APPLIED!", 2.0f};
    draw_forge_panel(fb, forge);
    // The same EQUIPPED label appears twice: once as the list header on the left, and once in the
    // detail pane at x 372.
    EXPECT_TRUE(test::text_drawn_at(fb, 8, 58, "EQUIPPED", TextStyle::Classic, 0xffaa968c));
    EXPECT_TRUE(test::text_drawn_at(fb, 372, 34, "EQUIPPED", TextStyle::Classic, 0xffaa968c));
    EXPECT_TRUE(test::text_drawn_at(fb, 372, 82, "SOCKETS (2/3)", TextStyle::Classic, 0xffaa968c));
    EXPECT_TRUE(test::text_drawn_at(fb, 372, 440, "HAVE 19 INGOTS", TextStyle::Classic, 0xff8c786e));
    expect_golden(fb, "forge_apply_gear", 0x116a1cba0ac873c1ull);
}

TEST(ForgeDraw, SigilChoiceMarksWhatDoesNotFit)
{
    Framebuffer fb;
    ForgePanel forge = forge_fixture(ForgeStepKind::ApplyChooseGear);
    // In the apply fixture only the worn helmet comes before the bag pieces, so A chooses the
    // helmet.
    forge_press(forge, Button::A); // the helmet
    // The sigil rows are Ward at y 60 and ATK at y 76. Down selects the ATK sigil, which is still
    // drawn but marked as incompatible with a helmet.
    forge_press(forge, Button::Down);
    draw_forge_panel(fb, forge);
    EXPECT_TRUE(test::text_drawn_at(fb, 8, 76, "EPIC - ATK +9 [INCOMPATIBLE]", TextStyle::ClassicLarge, 0xff463c3c));
    EXPECT_TRUE(test::text_drawn_at(fb, 8, 60, "RARE - WARD +6", TextStyle::ClassicLarge, rarity_colour(Rarity::Rare)));
    // The fee text for the selected Epic sigil is drawn at the right edge, 172 pixels in from x
    // 640.
    EXPECT_TRUE(test::text_drawn_at(fb, 640 - 172, 88, "40 INGOTS", TextStyle::ClassicLarge, 0xff7696b9));
    expect_golden(fb, "forge_choose_sigil", 0xb98ae1dc93323da9ull);
}

TEST(ForgeDraw, RemovalListsFilledSocketsWithTheirOdds)
{
    Framebuffer fb;
    ForgePanel forge = forge_fixture(ForgeStepKind::RemoveChooseGear);
    // Down then A picks the sword, the second worn piece. The next Down moves to its second filled
    // socket, slot 2.
    forge_press(forge, Button::Down);
    forge_press(forge, Button::A); // the sword
    forge_press(forge, Button::Down);
    draw_forge_panel(fb, forge);
    // The socket row is drawn in the sigil's rarity colour, with its survival odds beside it.
    EXPECT_TRUE(test::text_drawn_at(fb, 8, 76, "AGI +2  (80% survive)", TextStyle::ClassicLarge,
                                    rarity_colour(Rarity::Legendary)));
    expect_golden(fb, "forge_choose_socket", 0x44fc4af403a998dcull);
}

TEST(ForgeDraw, TwentyPiecesScrollTheCursorToTheSecondToLastRow)
{
    // Ten worn chests and ten bagged boots, each with a free socket, give 20 pieces and 22 display
    // rows once the two headers are counted.
    std::vector<Item> worn;
    std::vector<Item> bag;
    for (u64 i = 0; i < 10; ++i) {
        worn.push_back(gear(100 + i, ItemKind::Chest, 1, {}, Rarity::Common, "Worn " + std::to_string(i)));
        bag.push_back(gear(200 + i, ItemKind::Boots, 1, {}, Rarity::Common, "Bagged " + std::to_string(i)));
    }
    ForgePanel forge = open_forge_panel(ForgeStepKind::ApplyChooseGear, bag, worn, std::nullopt);
    Framebuffer fb;
    // Display rows are 28 pixels apart from y 48. Row 13 is header, 10 worn, header, Bagged 0 and
    // then Bagged 1. It is unselected, so it is drawn in the halved rarity colour.
    draw_forge_gear_picker(forge, fb, true);
    // Headers included, fourteen rows fit: the last shown is the bag's second piece.
    EXPECT_TRUE(test::text_drawn_at(fb, 40, 48 + 28 * 13 + 8, "Bagged 1", TextStyle::ClassicLarge,
                                    colour_divided(rarity_colour(Rarity::Common), 2)));
    // Cursor 15 is the sixteenth piece. After 10 worn pieces and Bagged 0 to 4 comes Bagged 5,
    // which sits at display row 17 once the two headers are added.
    forge.cursor = 15; // display row 17
    Framebuffer scrolled;
    draw_forge_gear_picker(forge, scrolled, true);
    // After scrolling, Bagged 5 is drawn in slot 12, the second-to-last of the 14 visible slots,
    // so display rows 5 to 18 are shown. Being selected, it is drawn in the full rarity colour.
    EXPECT_TRUE(test::text_drawn_at(scrolled, 40, 48 + 28 * 12 + 8, "Bagged 5", TextStyle::ClassicLarge,
                                    rarity_colour(Rarity::Common)));
}

} // namespace
} // namespace morva
