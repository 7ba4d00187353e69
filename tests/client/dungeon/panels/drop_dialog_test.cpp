/*
 * Checks the dialog that chooses how much of a stackable bag entry to drop: its step rules, which
 * items open it, and how confirming changes the bag.
 */
#include "client/dungeon/panels/drop_dialog.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

TEST(DropDialog, StepsTheAmountWithinTheStack)
{
    struct Case {
        u32 amount;
        Button button;
        u32 expected;
    };
    // With a limit of 10, Up and Down move by 5 and Left and Right by 1, clamped to 1 through 10:
    // 3 Up gives 8, 8 Up stops at 10, and 6 Down gives 1.
    const Case cases[] = {
        {6, Button::Down, 1},  {7, Button::Down, 2}, {2, Button::Left, 1}, {3, Button::Left, 2},
        {8, Button::Up, 10},   {3, Button::Up, 8},   {10, Button::Right, 10}, {1, Button::Right, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(step_drop_amount(c.amount, 10, c.button), c.expected) << c.amount << " " << button_name(c.button);
}

TEST(DropDialog, OpensOnlyForStacksOfStackableKinds)
{
    Item ingots;
    ingots.slot = ItemKind::CruxIngot;
    ingots.amount = 2;
    // A stackable kind opens the dialog only with 2 or more, and a sword never opens it, even at
    // 4.
    EXPECT_TRUE(drop_dialog_for(ingots).has_value());
    ingots.amount = 1;
    EXPECT_FALSE(drop_dialog_for(ingots).has_value());
    Item sword;
    sword.slot = ItemKind::Sword;
    sword.amount = 4;
    EXPECT_FALSE(drop_dialog_for(sword).has_value());
    Item flowers;
    flowers.slot = ItemKind::Flower;
    flowers.amount = 3;
    EXPECT_TRUE(drop_dialog_for(flowers).has_value());
}

TEST(DropDialog, APartialDropLowersTheStackAndDropAllRemovesIt)
{
    DungeonRun run;
    Item ingots;
    ingots.id = 5;
    ingots.slot = ItemKind::CruxIngot;
    ingots.amount = 9;
    run.bag = {ingots};
    run.panels.drop_dialog = drop_dialog_for(ingots);
    // Starting from 1, two Rights give 3, so the stack of 9 drops to 6 and the dialog closes.
    const std::vector<RawInput> presses{RawInput::pressed(Button::Right), RawInput::pressed(Button::Right),
                                        RawInput::pressed(Button::A)};
    const auto dropped = drop_dialog_input(run, presses);
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(dropped->amount, 3u);
    EXPECT_FALSE(run.panels.drop_dialog.has_value());
    EXPECT_EQ(run.bag[0].amount, 6u);

    run.panels.drop_dialog = DropDialog{run.bag[0], 1};
    // X drops the whole stack whatever amount was chosen, and a stack dropped in full leaves the
    // bag.
    const auto everything = drop_dialog_input(run, std::vector{RawInput::pressed(Button::X)});
    ASSERT_TRUE(everything.has_value());
    EXPECT_EQ(everything->amount, 6u);
    EXPECT_TRUE(run.bag.empty());
}

} // namespace
} // namespace morva
