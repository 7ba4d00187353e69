// Another player's loadout: opening from the server's message, moving, the overlay and the picture.
#include "client/panels/inventory/player_loadout.h"

#include "tests/client/panels/social_fixture.h"
#include "tests/support/draw_recorder.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::item_of;

// Builds the view through the same path as the server's loadout message. Player 9, "kestrel" and
// the Arcanist class are fixed, so the tests only vary the items.
LoadoutInspect view_of(std::vector<Item> items)
{
    ServerMessage::PlayerLoadoutContents contents{9, "kestrel", CharacterClass::Arcanist, std::move(items)};
    return make_loadout_inspect(contents);
}

TEST(LoadoutInspect, ItemsGoToTheirSlotsALaterOneWinsAndSlotlessOnesAreDropped)
{
    // Both helmets map to slot 0, and the later one (id 3) replaces the earlier. The bow lands in
    // slot 5 and the backpack in slot 9. The shield and the potion find no slot and are dropped,
    // which leaves exactly three filled slots.
    const LoadoutInspect view = view_of({item_of(1, "Old Helm", ItemKind::Helmet), item_of(2, "Bow", ItemKind::Bow),
                                         item_of(3, "New Helm", ItemKind::Helmet), item_of(4, "Shield", ItemKind::Shield),
                                         item_of(5, "Potion", ItemKind::HealthPotion), item_of(6, "Pack", ItemKind::Backpack)});
    EXPECT_EQ(view.slots[0]->id, 3u);
    EXPECT_EQ(view.slots[5]->id, 2u);
    EXPECT_EQ(view.slots[9]->id, 6u);
    EXPECT_EQ(std::count_if(view.slots.begin(), view.slots.end(), [](const auto& s) { return s.has_value(); }), 3);
    EXPECT_EQ(view.name, "kestrel");
    EXPECT_EQ(view.player_id, 9u);
    // A fresh view starts on slot 0 with no overlay open.
    EXPECT_EQ(view.cursor, 0u);
    EXPECT_FALSE(view.inspect);
}

struct MoveCase {
    u32 from;
    Button button;
    u32 to;
};

class LoadoutMove : public ::testing::TestWithParam<MoveCase> {};

// Each case places the cursor, presses one direction and checks where it lands. The press is
// reported as handled even when the cursor does not move, as with 5 Left, 2 Left and 0 Up.
TEST_P(LoadoutMove, MovesFollowTheLoadoutMapButNeverIntoQuickSlots)
{
    LoadoutInspect view = view_of({});
    view.cursor = GetParam().from;
    EXPECT_TRUE(loadout_inspect_press(view, GetParam().button));
    EXPECT_EQ(view.cursor, GetParam().to);
}

// These cases pin the map's edges. Left from 0 goes to 5, Right from 5 goes to 1, Down from 8
// reaches 9 and Down from 1 reaches 3.
INSTANTIATE_TEST_SUITE_P(Edges, LoadoutMove,
                         ::testing::Values(MoveCase{5, Button::Left, 5}, MoveCase{2, Button::Left, 2},
                                           MoveCase{0, Button::Left, 5}, MoveCase{0, Button::Up, 0},
                                           MoveCase{5, Button::Right, 1}, MoveCase{8, Button::Down, 9},
                                           MoveCase{1, Button::Down, 3}));

TEST(LoadoutInspect, YThenYThenBThenB)
{
    LoadoutInspect view = view_of({item_of(1, "Helm", ItemKind::Helmet)});
    // Slot 1 is empty in this loadout, so Y opens no overlay there.
    view.cursor = 1;
    loadout_inspect_press(view, Button::Y);
    EXPECT_FALSE(view.inspect) << "an empty slot";
    view.cursor = 0;
    EXPECT_TRUE(loadout_inspect_press(view, Button::Y));
    ASSERT_TRUE(view.inspect);
    EXPECT_EQ(view.inspect->id, 1u);
    // A second Y with the overlay open still counts as handled, and the overlay stays open,
    // because the following Down is swallowed.
    EXPECT_TRUE(loadout_inspect_press(view, Button::Y));
    EXPECT_TRUE(loadout_inspect_press(view, Button::Down));
    EXPECT_EQ(view.cursor, 0u) << "only B acts under the overlay";
    // The first B closes the overlay and returns true. Only a B with no overlay open returns
    // false.
    EXPECT_TRUE(loadout_inspect_press(view, Button::B));
    EXPECT_FALSE(view.inspect);
    EXPECT_FALSE(loadout_inspect_press(view, Button::B)) << "the second B closes the view";
}

TEST(LoadoutDraw, AnEmptyWeaponSlotNamesItsKindAndTheTitleIsUpperCased)
{
    LoadoutInspect view = view_of({item_of(1, "Helm", ItemKind::Helmet)});
    // The name carries non-ASCII bytes, and the expected title keeps them unchanged while the
    // ASCII letters are upper-cased.
    view.name = "kestrel\xc3\xa9";
    // Only the helm is worn, so slot 5 is empty and its caption names the kind, SWORD.
    view.cursor = 5;
    Framebuffer fb;
    test::DrawRecorder recorder;
    draw_loadout_inspect(fb, view);
    const auto sword = recorder.text("SWORD");
    ASSERT_TRUE(sword);
    EXPECT_EQ(sword->y, 410);
    // SWORD is centred on the 640-pixel screen with 13-pixel characters: (640 - 5 × 13) / 2 = 287.
    EXPECT_EQ(sword->x, (640 - 13 * 5) / 2);
    EXPECT_EQ(sword->colour, 0xff3e322du);
    EXPECT_TRUE(recorder.text("KESTREL\xc3\xa9"));
    EXPECT_TRUE(recorder.text("Y:INSPECT  B:CLOSE"));
    EXPECT_TRUE(recorder.text("ARCANIST"));
}

TEST(LoadoutDraw, AFilledSlotsCaptionHasNoUsesLine)
{
    Item tome = item_of(1, "Crystal Ball", ItemKind::Tome, 1, Rarity::Epic);
    tome.charges = std::pair<u32, u32>{2, 5};
    LoadoutInspect view = view_of({tome});
    // The tome sits in slot 6, under the cursor.
    view.cursor = 6;
    Framebuffer fb;
    test::DrawRecorder recorder;
    draw_loadout_inspect(fb, view);
    // The tome has charges of 2 of 5, yet below the name at y 404 and the rarity at y 420, nothing
    // is drawn at y 438.
    EXPECT_EQ(recorder.text("Crystal Ball")->y, 404);
    EXPECT_EQ(recorder.text("EPIC")->y, 420);
    EXPECT_TRUE(recorder.texts_at_y(438).empty());
}

TEST(LoadoutPicture, ALoadoutAndItsInspectOverlay)
{
    Item staff = item_of(2, "Hollow Staff of the Deep", ItemKind::Staff, 1, Rarity::Legendary);
    staff.affixes = {{AffixStat::AttackFlat, 14}, {AffixStat::Ward, 6}};
    staff.augment_slots = 1;
    staff.set_name = GearSet::Voidsilk;
    staff.description = std::string("A staff that hums with the sound of distant water and older things than water.");
    LoadoutInspect view = view_of({item_of(1, "Ember Helm", ItemKind::Helmet, 1, Rarity::Rare), staff,
                                   item_of(3, "Sash", ItemKind::Sash, 1, Rarity::Uncommon)});
    // The cursor is on slot 5, where the staff went, so the Y press below opens the overlay on the
    // staff's affixes, set and description.
    view.cursor = 5;
    Framebuffer fb;
    draw_loadout_inspect(fb, view);
    test::expect_golden(fb, "loadout_inspect", 0x3d3aa8ca71e9bcdcu);
    loadout_inspect_press(view, Button::Y);
    draw_loadout_inspect(fb, view);
    test::expect_golden(fb, "loadout_inspect_overlay", 0xc2377bc264a6dbdfu);
}

} // namespace
} // namespace morva
