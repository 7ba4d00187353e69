// The dye shop: its colour table, palettes, default rows, reducer, preview
// gear, and its screen by drawing calls and golden pictures.
#include "client/panels/shops/dye_screen.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/client/panels/panel_golden.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace morva {
namespace {

using test::make_item;
using test::expect_golden;

// Finds the first entry for the art and colour, and tells whether its row matches. An art and
// colour with no entry gives false.
constexpr bool has_row(std::string_view art, u8 colour, u8 row)
{
    for (const DyeArtRow& entry : DYE_ART_ROWS)
        if (entry.art == art && entry.colour == colour)
            return entry.row == row;
    return false;
}

// The table is built by the compiler; these are checked there as well.
static_assert(has_row("bandana", 0, 6));
static_assert(has_row("bandana", 19, 25));
static_assert(has_row("japan-4-step", 0, 2));
static_assert(has_row("leather", 6, 3));
static_assert(has_row("leather", 0, 4));
static_assert(has_row("leather", 7, 10));
static_assert(has_row("clothes", 19, 26));

// The table holds 220 entries: 11 sets of 20 colours. Each set's rows follow on from
// art_style_index of its art, so bandana's colour 0 is row 6 and clothes's colour 19 is row 26.
TEST(DyeArtRows, ElevenSetsOfTwentyColoursEachAfterTheStandardRows)
{
    ASSERT_EQ(DYE_ART_ROWS.size(), 220u);
    for (std::size_t set = 0; set < DYE_ART_SET_COUNT; ++set) {
        const std::string_view art = DYE_ART_SETS[set];
        const u32 standard = art_style_index(art);
        std::set<u8> colours;
        for (std::size_t k = 0; k < DYE_COLOUR_COUNT; ++k) {
            const DyeArtRow& entry = DYE_ART_ROWS[set * DYE_COLOUR_COUNT + k];
            EXPECT_EQ(entry.art, art) << k;
            colours.insert(entry.colour);
            if (art == "leather") {
                // Duskblack first, then the others in colour order.
                const u8 expected_colour = k == 0 ? 6 : static_cast<u8>(k <= 6 ? k - 1 : k);
                EXPECT_EQ(entry.colour, expected_colour) << k;
                EXPECT_EQ(entry.row, standard + k) << k;
            } else {
                EXPECT_EQ(entry.colour, k) << art;
                EXPECT_EQ(entry.row, standard + k) << art << " " << k;
            }
        }
        // Each set's 20 colours are all distinct.
        EXPECT_EQ(colours.size(), DYE_COLOUR_COUNT) << art;
    }
    EXPECT_EQ(DYE_COLORS[6], "Duskblack");
    EXPECT_EQ(DYE_COLORS[19], "Deepmire");
}

TEST(DyePalette, StandardRowsThenUnlockedColoursInTableOrder)
{
    // With no colours unlocked, metal offers only its four standard rows, and none of them is
    // named.
    const DyePalette metal = dye_colors_for_art("metal", 0);
    ASSERT_EQ(metal.size(), 4u);
    for (u8 row = 0; row < 4; ++row)
        EXPECT_EQ(metal[row], (DyePaletteEntry{row, std::nullopt}));

    // Bit 6 of the mask unlocks colour 6, Duskblack, which comes after the four standard rows as
    // row 4 + 6 = 10.
    const DyePalette dusk = dye_colors_for_art("metal", 1u << 6);
    ASSERT_EQ(dusk.size(), 5u);
    EXPECT_EQ(dusk[4], (DyePaletteEntry{10, "Duskblack"}));

    // With all 20 colour bits set, leather gives 3 standard rows plus 20 colours. Because the
    // leather table starts with Duskblack, the palette entries run in row order 0 to 22.
    const DyePalette leather = dye_colors_for_art("leather", 0xFFFFFu);
    ASSERT_EQ(leather.size(), 23u);
    for (u8 row = 0; row < 23; ++row)
        EXPECT_EQ(leather[row].row, row);
    EXPECT_EQ(leather[3].name, "Duskblack");
    EXPECT_EQ(leather[4].name, "Bonewhite");
    EXPECT_EQ(leather[10].name, "Mossgold");
    EXPECT_FALSE(leather[2].name);

    EXPECT_EQ(dye_colors_for_art("no-such-art", 0xFFFFFu).size(), 1u) << "one standard row, no dyes";
}

TEST(DefaultDyeRow, TakesItsTwoFieldsOfTheIdHash)
{
    // lo = 1, hi = 1: ((1 >> 17) | (1 << 15)) ^ (1 >> 9) ^ 1 = 0x8001; times 0x79b9 is 0x3cdcf9b9.
    EXPECT_EQ(gear_id_hash_word(0x1'0000'0001ull), 0xf9b9u);
    // The hash word for this id is 0xf9b9. Main uses 0xf9 = 249, and 249 % 7 = 4. Accent uses 0xf
    // = 15, and 15 % 7 = 1.
    EXPECT_EQ(default_dye_row(0x1'0000'0001ull, 7, DyeLayer::Main), 0xf9 % 7);
    EXPECT_EQ(default_dye_row(0x1'0000'0001ull, 7, DyeLayer::Accent), 0xf % 7);
    for (u64 id : {0ull, 1ull, 77ull, 0xdeadbeefcafeull, ~0ull})
        for (u32 n : {2u, 3u, 6u, 7u})
            EXPECT_EQ(default_dye_row(id, n, DyeLayer::Main), gear_id_hash(id) % n) << id << " " << n;
    EXPECT_EQ(default_dye_row(12345, 0, DyeLayer::Main), 0u) << "no rows counts as one";
}

Item bandana_hood(u64 id)
{
    return make_item(id, ItemKind::Helmet, Rarity::Rare, 1, "Plain Hood"); // headwear look 0: bandana
}

Item wyrm_helm(u64 id)
{
    return make_item(id, ItemKind::Helmet, Rarity::Epic, 1, "Wyrmweave Helm"); // metal with mongol-3-step accent
}

DyeScreen screen_of(std::vector<Item> worn, std::vector<Item> bag, u32 ingots, u32 mask)
{
    // The library path does not exist. The screen still opens, and the bandana's swatches come out
    // as DYE_NO_SWATCH, as the next test checks.
    PunyLibrary library = new_puny_library("/nonexistent/puny");
    return open_dye_screen(worn, bag, ingots, std::nullopt, library, mask);
}

TEST(OpenDyeScreen, WornPiecesFirstThenCarriedOnesWithArt)
{
    Item contraband = make_item(3, ItemKind::Chest, Rarity::Contraband, 1, "Smuggled Coat");
    DyeScreen screen = screen_of({bandana_hood(1), make_item(2, ItemKind::Leggings), contraband},
                                 {make_item(4, ItemKind::Gloves), make_item(5, ItemKind::Sword),
                                  make_item(6, ItemKind::Chest, Rarity::Common, 1, "Sturdy Coat")},
                                 30, 0);
    // Only three of the six items become pieces. Item 1 comes first, and item 4 is second, so the
    // worn leggings and the worn contraband coat give no piece. The third piece is a carried item
    // with tunic art.
    ASSERT_EQ(screen.pieces.size(), 3u);
    EXPECT_EQ(screen.pieces[0].item.id, 1u);
    EXPECT_TRUE(screen.pieces[0].worn);
    EXPECT_EQ(screen.pieces[0].main_art, "bandana");
    EXPECT_EQ(screen.pieces[0].main_swatches, std::vector<Colour>(6, DYE_NO_SWATCH));
    EXPECT_EQ(screen.pieces[1].item.id, 4u);
    EXPECT_EQ(screen.pieces[1].main_art, "leather");
    EXPECT_FALSE(screen.pieces[1].worn);
    EXPECT_EQ(screen.pieces[2].main_art, "tunic");
    // gear holds all three worn items, including those that gave no piece.
    EXPECT_EQ(screen.gear.size(), 3u);
    EXPECT_EQ(screen.ingots, 30u);
    EXPECT_TRUE(screen.dirty);
    EXPECT_FALSE(screen.pick_mode);

    DyeScreen accent = screen_of({wyrm_helm(9)}, {}, 0, 0);
    ASSERT_EQ(accent.pieces.size(), 1u);
    EXPECT_EQ(accent.pieces[0].main_art, "metal");
    EXPECT_EQ(accent.pieces[0].accent_art, "mongol-3-step");
    // Only an item with accent art gets accent swatches, here four.
    EXPECT_EQ(accent.pieces[0].accent_swatches.size(), 4u);
}

TEST(DyeScreenInput, FourteenPiecesScrollWithTheCursor)
{
    std::vector<Item> bag;
    for (u64 id = 1; id <= 14; ++id)
        bag.push_back(bandana_hood(id));
    DyeScreen screen = screen_of({}, bag, 0, 0);
    // Twenty Downs stop at the last of the 14 pieces, index 13, and the list scrolls by one.
    // Twenty Ups bring both back to 0.
    for (int i = 0; i < 20; ++i)
        dye_screen_input(screen, Button::Down, 0);
    EXPECT_EQ(screen.cursor, 13u);
    EXPECT_EQ(screen.scroll, 1u);
    for (int i = 0; i < 20; ++i)
        dye_screen_input(screen, Button::Up, 0);
    EXPECT_EQ(screen.cursor, 0u);
    EXPECT_EQ(screen.scroll, 0u);
}

TEST(DyeScreenInput, GridMovesInANineEntryPalette)
{
    struct Case {
        u32 from;
        Button button;
        u32 to;
    };
    // Mask 0b111 unlocks three colours on top of bandana's six standard rows, nine entries in all.
    // The entries lie in rows of seven. Down from 1 reaches 8, but Down from 2 would pass the end
    // and stays. Up from 7 reaches 0, while Up from 6 has no row above and stays. Left and Right
    // stop at the ends without wrapping.
    const std::vector<Case> cases{
        {1, Button::Down, 8}, {2, Button::Down, 2}, {6, Button::Up, 6}, {7, Button::Up, 0},
        {0, Button::Left, 0}, {8, Button::Right, 8}, {3, Button::Right, 4}, {3, Button::Left, 2},
    };
    for (const Case& c : cases) {
        // Six standard bandana rows and three unlocked colours.
        DyeScreen screen = screen_of({bandana_hood(1)}, {}, 10, 0b111);
        dye_screen_input(screen, Button::A, 0b111);
        ASSERT_TRUE(screen.pick_mode);
        screen.main_cursor = c.from;
        dye_screen_input(screen, c.button, 0b111);
        EXPECT_EQ(screen.main_cursor, c.to) << c.from << " " << button_name(c.button);
    }
}

TEST(DyeScreenInput, PickingTheCurrentRowAgainClearsTheChange)
{
    DyeScreen screen = screen_of({bandana_hood(1)}, {}, 10, 0);
    // The piece's current row is its default row from the id hash, since it has no dye.
    const u8 current = default_dye_row(1, 6, DyeLayer::Main);
    dye_screen_input(screen, Button::A, 0);
    EXPECT_EQ(screen.main_cursor, current) << "the standard rows are the palette's first entries";
    // The test picks the direction that stays inside the palette, so a current row of 0 first
    // moves Right.
    const Button away = current == 0 ? Button::Right : Button::Left;
    const Button back = current == 0 ? Button::Left : Button::Right;
    dye_screen_input(screen, away, 0);
    EXPECT_TRUE(screen.main_changed);
    dye_screen_input(screen, back, 0);
    EXPECT_FALSE(screen.main_changed);
    EXPECT_EQ(screen.main_row, current);
}

TEST(DyeScreenInput, ApplyNeedsAChangeAndFiveIngots)
{
    struct Case {
        u32 ingots;
        bool change;
        DyeAction expected;
        std::optional<std::string> message;
    };
    const u8 current = default_dye_row(1, 6, DyeLayer::Main);
    // `other` is where the single move lands from the current row, so a successful Apply names
    // item 1 with that row.
    const u8 other = current == 0 ? 1 : current - 1;
    const Button move = current == 0 ? Button::Right : Button::Left;
    const std::vector<Case> cases{
        {10, false, {DyeAction::Nothing{}}, "Pick a new color first."},
        {4, true, {DyeAction::Nothing{}}, "Need 5 Crux Ingots."},
        {5, true, {DyeAction::Apply{1, true, other, false, 0}}, std::nullopt},
    };
    for (const Case& c : cases) {
        DyeScreen screen = screen_of({bandana_hood(1)}, {}, c.ingots, 0);
        dye_screen_input(screen, Button::A, 0);
        if (c.change)
            dye_screen_input(screen, move, 0);
        EXPECT_EQ(dye_screen_input(screen, Button::A, 0), c.expected) << c.ingots;
        EXPECT_EQ(screen.message ? std::optional(screen.message->text) : std::nullopt, c.message);
        if (screen.message) {
            // Either refusal lasts 1.5 seconds.
            EXPECT_EQ(screen.message->seconds, 1.5f);
        }
    }
}

TEST(DyeScreenInput, VariantLookAccentSwapAndLeaving)
{
    Item bloomed = wyrm_helm(7);
    bloomed.bloomed = true;
    bloomed.bloom_shown = true;
    DyeScreen screen = screen_of({bloomed, bandana_hood(8)}, {}, 10, 0);
    // The helm is bloomed and shown. X returns a VariantLook for id 7 with false, both in piece
    // mode and, after A, in pick mode.
    EXPECT_EQ(dye_screen_input(screen, Button::X, 0), (DyeAction{DyeAction::VariantLook{7, false}}));
    dye_screen_input(screen, Button::A, 0);
    EXPECT_EQ(dye_screen_input(screen, Button::X, 0), (DyeAction{DyeAction::VariantLook{7, false}}));
    dye_screen_input(screen, Button::Y, 0);
    EXPECT_TRUE(screen.accent_selected);
    dye_screen_input(screen, Button::B, 0);
    EXPECT_FALSE(screen.pick_mode);
    // B left pick mode, so Down moves to the hood, id 8.
    dye_screen_input(screen, Button::Down, 0);
    EXPECT_EQ(dye_screen_input(screen, Button::X, 0), DyeAction{DyeAction::Nothing{}}) << "not bloomed";
    dye_screen_input(screen, Button::A, 0);
    dye_screen_input(screen, Button::Y, 0);
    EXPECT_FALSE(screen.accent_selected) << "no accent art";
    dye_screen_input(screen, Button::B, 0);
    // The first B leaves pick mode. The second B, in piece mode, leaves the screen.
    EXPECT_EQ(dye_screen_input(screen, Button::B, 0), DyeAction{DyeAction::Leave{}});

    DyeScreen empty = screen_of({}, {}, 10, 0);
    // With no pieces, A cannot enter pick mode.
    EXPECT_EQ(dye_screen_input(empty, Button::A, 0), DyeAction{DyeAction::Nothing{}});
    EXPECT_FALSE(empty.pick_mode);
    EXPECT_EQ(dye_screen_input(empty, Button::B, 0), DyeAction{DyeAction::Leave{}});
}

TEST(DyeScreenInput, ADyedRowThatIsNoLongerOnOfferStartsAtTheFirstEntry)
{
    Item dyed = bandana_hood(1);
    // Mask 0 unlocks nothing, so the palette holds only the six standard rows. The dye of 11 is
    // not among them, and the cursor starts at 0 instead of the preset 3. The item still reports
    // row 11.
    dyed.dye = 6 + 5; // Void-violet, not unlocked
    DyeScreen screen = screen_of({dyed}, {}, 10, 0);
    screen.main_cursor = 3;
    dye_screen_input(screen, Button::A, 0);
    EXPECT_EQ(screen.main_cursor, 0u);
    EXPECT_EQ(current_dye_row(screen.pieces[0].item, "bandana", DyeLayer::Main), 11);
}

TEST(CollectOtherSlotItems, WeaponsShareOneSlot)
{
    const std::vector<Item> gear{make_item(1, ItemKind::Sword), make_item(2, ItemKind::Helmet),
                                 make_item(3, ItemKind::Staff), make_item(4, ItemKind::Bow),
                                 make_item(5, ItemKind::Tome)};
    // Choosing a bow removes the sword, the staff and the bow, which share the weapon slot. The
    // helmet and the tome stay, in their original order.
    const std::vector<Item> kept = collect_other_slot_items(gear, make_item(9, ItemKind::Bow));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, 2u);
    EXPECT_EQ(kept[1].id, 5u);
}

TEST(BuildDyePreview, ThePieceReplacesItsSlotAndShowsTheColourBeingPicked)
{
    Item worn_hood = bandana_hood(1);
    Item carried = wyrm_helm(2);
    Item chest = make_item(3, ItemKind::Chest, Rarity::Common, 1, "Sturdy Coat");
    DyeScreen screen = screen_of({worn_hood, chest}, {carried}, 10, 0);
    // An empty screen previews the same look as no gear at all.
    EXPECT_EQ(build_dye_preview(screen_of({}, {}, 0, 0), 0), compute_gear_look({}));

    GearVisual look = build_dye_preview(screen, 0);
    // The cursor is on the worn hood, so headwear is look 0 and the coat shows as clothes 1.
    EXPECT_EQ(look.headwear, 0);
    EXPECT_EQ(look.clothes, 1);
    EXPECT_EQ(look.headwear_row, NO_GEAR_PIECE) << "undyed";

    screen.cursor = 2; // the carried helm stands in for the worn hood
    look = build_dye_preview(screen, 0);
    EXPECT_EQ(look.headwear, 3);
    EXPECT_EQ(look.clothes, 1);

    dye_screen_input(screen, Button::A, 0);
    // In pick mode the palette entry under the cursor, here 2, shows as the headwear row.
    screen.main_cursor = 2;
    look = build_dye_preview(screen, 0);
    EXPECT_EQ(look.headwear_row, 2);
    EXPECT_EQ(look.headwear_accent_row, NO_GEAR_PIECE);
    dye_screen_input(screen, Button::Y, 0);
    screen.accent_cursor = 3;
    look = build_dye_preview(screen, 0);
    EXPECT_EQ(look.headwear_accent_row, 3);
    EXPECT_EQ(look.headwear_row, NO_GEAR_PIECE) << "MAIN only shows a changed colour while ACCENT is edited";
}

TEST(ApplyDyeResult, ReplacesThePieceAndTheWornItem)
{
    DyeScreen screen = screen_of({bandana_hood(1)}, {}, 10, 0);
    // Both flags start opposite to what apply_dye_result leaves, so each change is observed.
    screen.main_changed = true;
    screen.dirty = false;
    Item dyed = bandana_hood(1);
    dyed.dye = 7;
    apply_dye_result(screen, dyed);
    EXPECT_EQ(screen.pieces[0].item.dye, 7);
    EXPECT_EQ(screen.pieces[0].main_art, "bandana");
    // The worn copy in gear is replaced as well as the piece.
    EXPECT_EQ(screen.gear[0].dye, 7);
    EXPECT_FALSE(screen.main_changed);
    EXPECT_TRUE(screen.dirty);
}

// Drawing.

// A preview sheet with a small figure in cell (1, 0) and a marker in cell (0, 0) that must not show.
Sprite figure_sheet()
{
    Sprite sheet{PUNY_SHEET_WIDTH, PUNY_SHEET_HEIGHT, std::vector<u8>(PUNY_SHEET_BYTES, 0)};
    auto put = [&](u32 x, u32 y, u8 r, u8 g, u8 b) {
        // Bytes are stored blue, green, red, alpha.
        u8* p = &sheet.pixels[(static_cast<std::size_t>(y) * sheet.width + x) * 4];
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = 255;
    };
    // The head is an 8 by 8 block at x 44 to 51 and y 4 to 11. The body is 12 by 14 below it, and
    // two 2-pixel legs are 5 rows tall.
    for (u32 y = 4; y < 12; ++y)
        for (u32 x = 44; x < 52; ++x)
            put(x, y, 230, 190, 160);
    for (u32 y = 12; y < 26; ++y)
        for (u32 x = 42; x < 54; ++x)
            put(x, y, 60, 110, 170);
    for (u32 y = 26; y < 31; ++y) {
        put(44, y, 80, 60, 40);
        put(45, y, 80, 60, 40);
        put(50, y, 80, 60, 40);
        put(51, y, 80, 60, 40);
    }
    // The marker in cell (0, 0) is pure red.
    put(5, 5, 255, 0, 0);
    return sheet;
}

void give_swatches(DyeScreen& screen)
{
    for (DyePiece& piece : screen.pieces) {
        for (std::size_t k = 0; k < piece.main_swatches.size(); ++k)
            piece.main_swatches[k] = 0xff000000u | static_cast<Colour>(0x301008 * (k + 1) & 0xffffff);
        for (std::size_t k = 0; k < piece.accent_swatches.size(); ++k)
            piece.accent_swatches[k] = 0xff000000u | static_cast<Colour>(0x083010 * (k + 1) & 0xffffff);
    }
}


// Reads the back buffer with SCREEN_WIDTH as the stride, with byte 0 as the lowest. For the stored
// order blue, green, red, alpha, this gives 0xAARRGGBB. So the head colour 230, 190, 160 reads
// 0xffe6bea0.
u32 pixel(const Framebuffer& fb, i32 x, i32 y)
{
    const u8* p = &fb.back[(static_cast<std::size_t>(y) * SCREEN_WIDTH + x) * 4];
    return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24;
}

TEST(DyeScreenDraw, PieceModeWithPreview)
{
    // The mask unlocks colours 0, 2 and 6.
    constexpr u32 MASK = 0b1000101;
    Item bloomed = wyrm_helm(7);
    bloomed.bloomed = true;
    bloomed.set_name = GearSet::Ironclad; // metal with clothes accent
    Item dyed_gloves = make_item(8, ItemKind::Gloves, Rarity::Uncommon, 1, "Leather Gloves");
    dyed_gloves.dye = 3;
    std::vector<Item> bag;
    for (u64 id = 20; id < 32; ++id)
        bag.push_back(bandana_hood(id));
    // Two worn items and twelve carried hoods give 14 pieces, hence "1/14".
    DyeScreen screen = screen_of({bloomed, dyed_gloves}, bag, 42, MASK);
    give_swatches(screen);
    screen.preview = figure_sheet();

    test::DrawRecorder recorder;
    Framebuffer fb;
    draw_dye_screen(fb, screen, MASK);
    // "CRUX 42" is 7 characters of 12 pixels, right-aligned at x 624. "1/14" is 4 characters of 9
    // pixels, right-aligned at x 340.
    EXPECT_EQ(recorder.text("CRUX 42")->x, 624 - 12 * 7);
    EXPECT_EQ(recorder.text("1/14")->x, 340 - 9 * 4);
    // Two "W" texts match the two worn pieces.
    EXPECT_EQ(recorder.texts("W").size(), 2u);
    EXPECT_EQ(recorder.text("Khaan's Spire: OFF")->y, 420);
    EXPECT_TRUE(recorder.text("A  PICK PIECE    X  VARIANT LOOK    B  LEAVE"));
    EXPECT_EQ(recorder.text("MAIN")->colour, 0xffa0c878u);
    EXPECT_EQ(recorder.text("ACCENT")->colour, 0xff6e826eu);
    // The figure's head pixel (44, 4) of the sheet fills the block at (430 + 4·12, 66 + 4·4).
    EXPECT_EQ(pixel(fb, 430 + 48, 66 + 16), 0xffe6bea0u);
    EXPECT_EQ(pixel(fb, 430, 66), 0xff202c20u) << "transparent pixels leave the panel";
    expect_golden(fb, "dye_screen_pieces", 0x694a71faf6adc241ull);
}

TEST(DyeScreenDraw, PickModeOnTheAccentWithAMessage)
{
    constexpr u32 MASK = 0xFFFFFu;
    DyeScreen screen = screen_of({wyrm_helm(7)}, {}, 3, MASK);
    give_swatches(screen);
    screen.preview = figure_sheet();
    // These four inputs enter pick mode, move to the accent, and step the accent cursor. The final
    // A then tries to apply with only 3 ingots, which sets the message.
    dye_screen_input(screen, Button::A, MASK);
    dye_screen_input(screen, Button::Y, MASK);
    dye_screen_input(screen, Button::Down, MASK);
    dye_screen_input(screen, Button::A, MASK);
    ASSERT_TRUE(screen.message);

    test::DrawRecorder recorder;
    Framebuffer fb;
    draw_dye_screen(fb, screen, MASK);
    EXPECT_EQ(recorder.text("ACCENT")->colour, 0xffa0c878u);
    EXPECT_TRUE(recorder.has_fill(474, 256, 4, 4, 0xffd2e1d2u));
    EXPECT_TRUE(recorder.text("A  APPLY (5 CRUX)    B  BACK"));
    EXPECT_TRUE(recorder.text("EVERBLOOM: Sunwilt"));
    // The box is as wide as the 12-pixel characters of its text.
    const std::string_view text = "Need 5 Crux Ingots.";
    const i32 w = 12 * static_cast<i32>(text.size());
    // The box is 12 × 19 = 228 pixels of text plus 24. It is centred in 616 at x 194, and the text
    // starts 12 pixels in, at 206.
    EXPECT_TRUE(recorder.has_fill((616 - w) / 2, 330, w + 24, 26, 0xff101410u));
    EXPECT_EQ(recorder.text(text)->x, (616 - w) / 2 + 12);
    expect_golden(fb, "dye_screen_pick_accent", 0x7542bf0ca04fdf34ull);
}

TEST(DyeScreenDraw, ALongMessageIsCutToTheBox)
{
    DyeScreen screen = screen_of({bandana_hood(1)}, {}, 3, 0);
    screen.message = TownNotice{std::string(80, 'x'), 2.0f};
    test::DrawRecorder recorder;
    Framebuffer fb;
    draw_dye_screen(fb, screen, 0);
    // 80 characters are cut to 49. With 12-pixel characters, 588 pixels of text give a box at x
    // (616 - 588) / 2 = 14 and 588 + 24 = 612 wide.
    EXPECT_TRUE(recorder.text(std::string(49, 'x')));
    EXPECT_TRUE(recorder.has_fill(14, 330, 612, 26, 0xff101410u));
}

TEST(DyeScreenDraw, NothingToDye)
{
    test::DrawRecorder recorder;
    Framebuffer fb;
    // A carried sword is not dyeable, so the screen has no pieces and shows the empty message
    // instead.
    draw_dye_screen(fb, screen_of({}, {make_item(1, ItemKind::Sword)}, 0, 0), 0);
    EXPECT_EQ(recorder.text("NOTHING HERE TAKES DYE.")->x, 180);
    EXPECT_EQ(recorder.text("WEAR OR CARRY SOME GEAR.")->y, 244);
    EXPECT_EQ(recorder.text("B  BACK")->y, 456);
    expect_golden(fb, "dye_screen_empty", 0xc9c581a14065d4bull);
}

} // namespace
} // namespace morva
