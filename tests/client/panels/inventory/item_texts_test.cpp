// Item words and colours, quick-use texts, the word wrap, the decimal writer and the small item drawers.
#include "client/panels/inventory/item_texts.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/draw_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using test::make_item;

// Checks the item text helpers directly: item_use_text, write_decimal, wrap_at_blank, the name and
// colour lookups, and the set-bonus and socket drawers. The drawer tests read a DrawRecorder,
// clear it between calls, and check the y that draw_set_bonus_block returns for the next block.
// food builds a Food item of a chosen kind, because a plain Food item has no use text.
Item food(FoodKind kind)
{
    Item item = make_item(1, ItemKind::Food);
    item.food_kind = kind;
    return item;
}

struct UseTextCase {
    Item item;
    // nullopt where the item has no use text.
    std::optional<std::string> text;
};

TEST(ItemUseText, NamesWhatEachConsumableDoes)
{
    // A tome has no use text until it has charges, and soul binding changes the wording.
    Item tome = make_item(1, ItemKind::Tome);
    Item crystal = tome;
    crystal.charges = std::pair<u32, u32>{2, 5};
    Item bound = crystal;
    bound.soul_bound = true;
    // The numbers follow from kind and rarity. Stew gives 3 HP/s for 12 s, which is 36 HP. A
    // common health potion restores 30 and an uncommon one restores 60. The charges {2, 5} become
    // "Shatters after 5 uses"; the soul-bound copy drops that sentence and lasts the whole run.
    const std::vector<UseTextCase> cases = {
        {food(FoodKind::HeartyStew), "Quick use: 3 HP/s + 3 SP/s for 12s (36 HP + 36 SP total)."},
        {food(FoodKind::BreadLoaf), "Quick use: 2 HP/s + 1 SP/s for 10s (20 HP + 10 SP total)."},
        {make_item(1, ItemKind::Food), std::nullopt},
        {make_item(1, ItemKind::HealthPotion), "Quick use: restores 30 HP. 2s cooldown."},
        {make_item(1, ItemKind::HealthPotion, Rarity::Uncommon), "Quick use: restores 60 HP. 2s cooldown."},
        {make_item(1, ItemKind::StaminaPotion, Rarity::Rare), "Quick use: restores 55 SP and cures Disease. 2s cooldown."},
        {tome, std::nullopt},
        {crystal, "X: channel 5s to reveal the portal and crucibles for 15s. 60s cooldown. Shatters after 5 uses."},
        {bound, "X: channel 5s to reveal the portal and crucibles for the whole run. 60s cooldown."},
        {make_item(1, ItemKind::Sword), std::nullopt},
    };
    for (const UseTextCase& c : cases)
        EXPECT_EQ(item_use_text(c.item), c.text) << c.item.name << " " << enum_name(c.item.slot);
}

TEST(WriteDecimal, WritesDigitsAtTheStart)
{
    char buffer[12] = {};
    // The return value is the number of digits written from the buffer's start, with no terminator
    // counted: 1 for 0 and 10 for the largest u32.
    EXPECT_EQ(write_decimal(buffer, sizeof buffer, 0), 1u);
    EXPECT_EQ(std::string(buffer, 1), "0");
    EXPECT_EQ(write_decimal(buffer, sizeof buffer, 4294967295u), 10u);
    EXPECT_EQ(std::string(buffer, 10), "4294967295");
    // A 3-byte buffer cannot hold five digits, so the call returns 0 instead of a partial count.
    EXPECT_EQ(write_decimal(buffer, 3, 12345), 0u);
}

TEST(WrapAtBlank, CutsAtTheLastBlankWithinTheWidth)
{
    // At width 29 the last blank in range follows "run,", giving "LEGENDARY: once per run," (24
    // characters). The next line, "survive a killing blow at 1" (27 characters), stops before "
    // hp", which leaves "hp". The blank at each cut is dropped.
    const auto lines = wrap_at_blank("LEGENDARY: once per run, survive a killing blow at 1 hp", 29);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 24u);
    EXPECT_EQ(lines[1].size(), 27u);
    EXPECT_EQ(lines[2], "hp");
}

TEST(WrapAtBlank, CutsALongWordAtTheWidthWithoutLosingACharacter)
{
    // With no blank in the first four characters the word is cut hard into "abcd" and "efgh", and
    // "ij" then ends at its blank. A blank right at the width still cuts there, and empty input
    // gives one empty line.
    EXPECT_EQ(wrap_at_blank("abcdefghij klm", 4), (std::vector<std::string_view>{"abcd", "efgh", "ij", "klm"}));
    EXPECT_EQ(wrap_at_blank("abcd efgh", 4), (std::vector<std::string_view>{"abcd", "efgh"}));
    EXPECT_EQ(wrap_at_blank("", 10), (std::vector<std::string_view>{""}));
}

TEST(ItemColours, NameColourByKindThenRarityAndTintsByKind)
{
    EXPECT_EQ(item_text_colour(make_item(1, ItemKind::Aether, Rarity::Legendary)), 0xFFE63CA0u);
    EXPECT_EQ(item_text_colour(make_item(1, ItemKind::Sigil, Rarity::Epic)), 0xFFB428B4u);
    EXPECT_EQ(item_tint_colour(make_item(1, ItemKind::Sash)), 0xFFB48246u);
    EXPECT_EQ(item_tint_colour(make_item(1, ItemKind::Sash, Rarity::Rare)), 0xFF3246C8u);
    Item flower = make_item(1, ItemKind::Flower);
    flower.icon_col = 9;
    // A sash's tint differs between common and rare, and a flower's tint is chosen by its
    // icon_col, here 9.
    EXPECT_EQ(item_tint_colour(flower), 0xFFC63C36u);
}

TEST(ItemTables, ValuesOutsideATableGiveAFallbackNeverAReadPastIt)
{
    // Out-of-range enum values give "?" for names and one shared fallback for colours.
    EXPECT_EQ(kind_name(static_cast<ItemKind>(200)), "?");
    EXPECT_EQ(rarity_name(static_cast<Rarity>(9)), "?");
    EXPECT_EQ(class_name(3), "?");
    EXPECT_EQ(stat_colour(static_cast<AffixStat>(77)), 0xFF8C8C8Cu);
    EXPECT_EQ(rarity_colour(static_cast<Rarity>(77)), 0xFF8C8C8Cu);
    EXPECT_EQ(sigil_name(AffixStat::AttackFlat, Rarity::Epic), "Deathmark");
    // sigil_name falls back to "Sigil" for a stat and rarity pair it does not name, and also for
    // an out-of-range stat.
    EXPECT_EQ(sigil_name(AffixStat::Ward, Rarity::Uncommon), "Sigil");
    EXPECT_EQ(sigil_name(static_cast<AffixStat>(40), Rarity::Epic), "Sigil");
    EXPECT_EQ(item_text_colour(make_item(1, static_cast<ItemKind>(99), static_cast<Rarity>(99))), 0xFF8C8C8Cu);
}

TEST(SetBonusBlock, DrawsTheTierLineInTheTierColour)
{
    Framebuffer framebuffer;
    test::DrawRecorder recorder;
    // The arguments are x 370, y 200, a wrap width of 29 characters, a y limit of 480, the tier
    // rarity and the set.
    const i32 next = draw_set_bonus_block(framebuffer, 370, 200, 29, 480, Rarity::Epic, GearSet::Voidsilk);
    const auto heading = recorder.text("SET BONUS");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->y, 200);
    // The 34-character tier line is too wide for 29, so it is split after "void".
    const auto line = recorder.text("EPIC: bolt kills hasten void shift");
    ASSERT_FALSE(line);
    ASSERT_TRUE(recorder.text("EPIC: bolt kills hasten void"));
    EXPECT_EQ(recorder.text("EPIC: bolt kills hasten void")->colour, 0xFFB428B4u);
    // Lines are 10 pixels apart starting at 211, and the returned y is 18 below the last line: 221
    // + 18 = 239.
    EXPECT_EQ(recorder.text("shift")->y, 221);
    EXPECT_EQ(next, 239);

    recorder.clear();
    // At width 57 the line fits on one line at 211, which gives 211 + 18 = 229.
    EXPECT_EQ(draw_set_bonus_block(framebuffer, 370, 200, 57, 480, Rarity::Epic, GearSet::Voidsilk), 229);
    EXPECT_TRUE(recorder.text("EPIC: bolt kills hasten void shift"));

    recorder.clear();
    // An uncommon tier or a missing set draws nothing and returns the y given, 200.
    EXPECT_EQ(draw_set_bonus_block(framebuffer, 370, 200, 29, 480, Rarity::Uncommon, GearSet::Voidsilk), 200);
    EXPECT_EQ(draw_set_bonus_block(framebuffer, 370, 200, 29, 480, Rarity::Rare, std::nullopt), 200);
    EXPECT_TRUE(recorder.calls().empty());

    // With the limit at 215 the heading is drawn but the tier line at 211 is left out, and the
    // call returns 219.
    EXPECT_EQ(draw_set_bonus_block(framebuffer, 370, 200, 29, 215, Rarity::Epic, GearSet::Voidsilk), 219);
    EXPECT_TRUE(recorder.text("SET BONUS"));
    EXPECT_TRUE(recorder.texts_at_y(211).empty());
}

TEST(SocketLine, FillsOneSquarePerSigilAndShowsAtMostThree)
{
    Framebuffer framebuffer;
    test::DrawRecorder recorder;
    std::vector<std::optional<SigilEntry>> sigils = {SigilEntry{AffixStat::AttackFlat, 4, Rarity::Epic}};
    // Four slots and one sigil: the first socket at x 480 gets a 10-pixel frame in the same colour
    // as the Epic tier line, around an 8-pixel square. The free sockets follow every 14 pixels.
    draw_socket_line(framebuffer, 370, 150, 4, sigils);
    EXPECT_TRUE(recorder.text("SOCKETS:"));
    EXPECT_TRUE(recorder.has_fill(481, 151, 8, 8, 0xFFDC6E00u));
    EXPECT_TRUE(recorder.has_fill(480, 150, 10, 10, 0xFFB428B4u));
    EXPECT_TRUE(recorder.has_fill(495, 151, 8, 8, 0xFF412D23u));
    EXPECT_TRUE(recorder.has_fill(509, 151, 8, 8, 0xFF412D23u));
    // The fourth slot, at 523, is not drawn, because at most three sockets show.
    EXPECT_FALSE(recorder.has_fill(523, 151, 8, 8, 0xFF412D23u));

    recorder.clear();
    // With no slots, the only call is the "no sockets" text.
    draw_socket_line(framebuffer, 370, 150, 0, {});
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls()[0].text, "no sockets");
}

} // namespace
} // namespace morva
