// The conversation box: the wrap at 41, the layout of each mode by its drawing
// calls, and golden pictures of the box.
#include "client/render/rect.h"
#include "client/town/talk/npc_dialogue.h"
#include "tests/client/town/talk_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <array>

namespace morva {
namespace {

// H is the screen height, and every y below is measured up from the screen's bottom as H minus an
// offset.
constexpr i32 H = SCREEN_HEIGHT;

using Lines = std::vector<std::string>;

TEST(DialogueWrap, FillsLinesOf41Bytes)
{
    // The width is pinned first because the 20 + 1 + 20 case and the forty_one case below are
    // built around 41 bytes.
    EXPECT_EQ(DIALOGUE_WRAP_WIDTH, 41u);
    // A single word exactly the width long fills one line and is not split.
    const std::string forty_one(41, 'a');
    // Empty or whitespace-only text gives no lines. Runs of spaces, tabs and newlines collapse to
    // single spaces between words.
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"   \t\n ", {}},
        {"  Hello   there\n friend  ", {"Hello there friend"}},
        // 20 + 1 + 20 = 41 fits; one more byte does not.
        {std::string(20, 'x') + " " + std::string(20, 'y'), {std::string(20, 'x') + " " + std::string(20, 'y')}},
        {std::string(20, 'x') + " " + std::string(21, 'y'), {std::string(20, 'x'), std::string(21, 'y')}},
        // A word past the width stands alone, whole.
        {"go " + std::string(50, 'w') + " on", {"go", std::string(50, 'w'), "on"}},
        {forty_one, {forty_one}},
        {"The Void spat you out and Blackthorn caught you and then some more words follow here.",
         {"The Void spat you out and Blackthorn", "caught you and then some more words", "follow here."}},
    };
    // In the last case "The Void spat you out and Blackthorn" is 36 bytes, and adding " caught"
    // would make 43, so the line breaks there. "caught you and then some more words" is 35 bytes,
    // and " follow" would make 42.
    for (const auto& c : cases) {
        // Streaming c.text names the failing case in the test output.
        EXPECT_EQ(wrap_dialogue_text(c.text, DIALOGUE_WRAP_WIDTH), c.lines) << c.text;
    }
}

// Mira has two prompts: index 0 with no action, and index 1 with "craft_core". The Confirm tests
// pick the second one through chosen_prompt = 1.
TownfolkSet mira_folk()
{
    TownfolkSet set;
    Townfolk npc;
    npc.def = test::npc_def("mira", "Mira",
                            {test::prompt("Who are you?", "Mira. I keep the vault."),
                             test::prompt("Cores?", "Twenty ingots each.", "craft_core")});
    set.npcs.push_back(npc);
    return set;
}

// The state is a default one with only the mode set. Each test fills in the fields its mode reads.
NpcDialogueState open_at(DialogueMode mode)
{
    NpcDialogueState dialogue;
    dialogue.mode = mode;
    return dialogue;
}

TEST(DialogueLayout, PageModesDrawThePlaceholderNameLinesAndHint)
{
    Framebuffer fb;
    NpcDialogueState dialogue = open_at(DialogueMode::Text);
    dialogue.text = "The Void spat you out and Blackthorn caught you and then some more words follow here.";
    // The assertions read back the fills and texts produced by the draw_npc_dialogue call that
    // follows the recorder's creation.
    test::DrawRecorder recorder;
    draw_npc_dialogue(fb, dialogue, mira_folk());
    // A 2-pixel strip spans the full 640-pixel width at the top of the box.
    EXPECT_TRUE(recorder.has_fill(0, H - 160, 640, 2, 0xFF283C50));
    // With no portrait set, a 64 x 64 square is drawn where the portrait goes.
    EXPECT_TRUE(recorder.has_fill(12, H - 112, 64, 64, 0xFF3C2832));
    const auto name = recorder.text("Mira");
    ASSERT_TRUE(name);
    // The value 88 is 12 pixels right of the square's right edge at 12 + 64 = 76. The text lines
    // and the hint share this x.
    EXPECT_EQ(name->x, 88);
    EXPECT_EQ(name->y, H - 150);
    EXPECT_EQ(name->colour, 0xFFDCB482);
    EXPECT_EQ(name->style, TextStyle::ClassicLarge);
    const Lines lines{"The Void spat you out and Blackthorn", "caught you and then some more words", "follow here."};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto line = recorder.text(lines[i]);
        ASSERT_TRUE(line) << lines[i];
        EXPECT_EQ(line->x, 88);
        // Lines step down by 15 pixels from H - 132, so the third one sits at H - 102.
        EXPECT_EQ(line->y, H - 132 + 15 * static_cast<i32>(i));
        EXPECT_EQ(line->colour, 0xFFC8D2D2);
    }
    const auto hint = recorder.text("A: CONTINUE    B: CLOSE");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->x, 88);
    // The hint sits 18 pixels above the screen's bottom, whatever the page's content.
    EXPECT_EQ(hint->y, H - 18);
    EXPECT_EQ(hint->colour, 0xFFAA9696);
}

TEST(DialogueLayout, TheHintFollowsTheMode)
{
    const struct {
        DialogueMode mode;
        std::optional<std::string> confirm_action;
        std::string hint;
    } cases[] = {
        {DialogueMode::Prompts, std::nullopt, "A: CONFIRM    B: CLOSE"},
        {DialogueMode::Response, std::nullopt, "A: BACK    B: CLOSE"},
        {DialogueMode::Confirm, std::nullopt, "A: CONFIRM    B: CANCEL"},
        {DialogueMode::Confirm, "craft_core", "LEFT/RIGHT: QUANTITY    A: CONFIRM    B: CANCEL"},
        {DialogueMode::ServerText, std::nullopt, "A: BACK    B: CLOSE"},
        {DialogueMode::Farewell, std::nullopt, "A: LEAVE"},
    };
    for (const auto& c : cases) {
        NpcDialogueState dialogue = open_at(c.mode);
        // The quantity form of the hint appears only for the "craft_core" action. Confirm with no
        // action keeps the plain CONFIRM/CANCEL hint.
        dialogue.confirm_action = c.confirm_action;
        EXPECT_EQ(dialogue_hint(dialogue), c.hint);
    }
    Framebuffer fb;
    test::DrawRecorder recorder;
    // A default state, whose mode open_at never set, produces no draw calls at all.
    draw_npc_dialogue(fb, NpcDialogueState{}, mira_folk());
    EXPECT_TRUE(recorder.calls().empty());
}

TEST(DialogueLayout, PromptRowsMarkTheCursorAndALongListRunsPastTheBox)
{
    Framebuffer fb;
    NpcDialogueState dialogue = open_at(DialogueMode::Prompts);
    // prompt_override replaces Mira's own two prompts, so only the twelve rows are drawn.
    dialogue.prompt_override = std::vector<NpcPrompt>{};
    for (int i = 0; i < 12; ++i)
        dialogue.prompt_override->push_back(test::prompt("Row " + std::to_string(i), ""));
    // The row at the cursor gets a "> " prefix and a different colour, while the others get two
    // spaces.
    dialogue.cursor = 1;
    test::DrawRecorder recorder;
    draw_npc_dialogue(fb, dialogue, mira_folk());
    const auto first = recorder.text("  Row 0");
    const auto chosen = recorder.text("> Row 1");
    const auto below_hint = recorder.text("  Row 8");
    ASSERT_TRUE(first && chosen && below_hint);
    EXPECT_EQ(first->y, H - 132);
    EXPECT_EQ(first->colour, 0xFF6E7878);
    EXPECT_EQ(chosen->y, H - 117);
    EXPECT_EQ(chosen->colour, 0xFFDCC83C);
    // Row 8 starts at H - 132 + 8 * 15 = H - 12, below the hint at H - 18, and is still drawn. Row
    // 9 would start at H + 3, past the bottom.
    EXPECT_EQ(below_hint->y, H - 132 + 120);
    // Rows that start below the screen would show nothing and are not drawn.
    EXPECT_FALSE(recorder.text("  Row 9"));
}

TEST(DialogueLayout, CraftConfirmShowsTheQuantityAndItsRows)
{
    Framebuffer fb;
    NpcDialogueState dialogue = open_at(DialogueMode::Confirm);
    dialogue.confirm_action = "craft_core";
    // With confirm_text left unset, the response of the chosen prompt is the text shown above the
    // quantity.
    dialogue.chosen_prompt = 1;
    dialogue.quantity = 3;
    dialogue.max_quantity = 5;
    test::DrawRecorder recorder;
    draw_npc_dialogue(fb, dialogue, mira_folk());
    const auto response = recorder.text("Twenty ingots each.");
    ASSERT_TRUE(response);
    const auto quantity = recorder.text("QUANTITY: < 3 >   (MAX 5)");
    ASSERT_TRUE(quantity);
    // One text line at H - 132 is followed by the quantity row 15 below plus a 4-pixel gap, which
    // gives H - 113.
    EXPECT_EQ(quantity->y, H - 132 + 15 + 4);
    // The cursor is still 0, so READY is marked, and it names the chosen quantity.
    const auto ready = recorder.text("> READY. (CRAFT 3)");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->y, H - 132 + 15 + 19);
    const auto not_yet = recorder.text("  NOT YET.");
    ASSERT_TRUE(not_yet);
    EXPECT_EQ(not_yet->y, ready->y + 15);

    // The vault's question: no quantity, rows right under the text.
    recorder.clear();
    // With another action the quantity row is gone and READY carries no count.
    dialogue.confirm_action = "vault_upgrade";
    // This text wraps to two lines, because "A second vault, 15 slots, keyed to you." is 40 bytes
    // and " That's" would pass 41. That is why the rows start at H - 132 + 30 + 4.
    dialogue.confirm_text = "A second vault, 15 slots, keyed to you. That's 100 Crux. Ready?";
    dialogue.cursor = 1;
    draw_npc_dialogue(fb, dialogue, mira_folk());
    EXPECT_FALSE(recorder.text("QUANTITY: < 3 >   (MAX 5)"));
    const auto plain = recorder.text("  READY.");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->y, H - 132 + 30 + 4);
    EXPECT_TRUE(recorder.text("> NOT YET."));

    recorder.clear();
    dialogue.confirm_action = "craft_core";
    dialogue.max_quantity = 99;
    dialogue.quantity = 1;
    draw_npc_dialogue(fb, dialogue, mira_folk());
    // With max 99 and quantity 1, the quantity row shows no maximum and the READY row shows no
    // count.
    EXPECT_TRUE(recorder.text("QUANTITY: < 1 >"));
    EXPECT_TRUE(recorder.text("  READY."));
}

TEST(DialogueLayout, HandInPageLabelsTheRewardAndTheSweepBonus)
{
    Framebuffer fb;
    NpcDialogueState dialogue = open_at(DialogueMode::HandIn);
    dialogue.hand_in = BountyHandInPage{"Wanted: The Wild Things",
                                        "40 ingots, 1 aether core, 2 void stones and a great many other things", 15};
    test::DrawRecorder recorder;
    draw_npc_dialogue(fb, dialogue, mira_folk());
    // The hand-in page draws neither the NPC's name nor the portrait square.
    EXPECT_FALSE(recorder.text("Mira"));
    EXPECT_FALSE(recorder.has_fill(12, H - 112, 64, 64, 0xFF3C2832));
    const auto banner = recorder.text("BOUNTY COMPLETED");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->style, TextStyle::PixelMedium);
    EXPECT_EQ(banner->y, H - 148);
    const auto label = recorder.text("Reward: ");
    ASSERT_TRUE(label);
    // Without the portrait column, the page's left margin is x 16.
    EXPECT_EQ(label->x, 16);
    EXPECT_EQ(label->colour, 0xFFB4A596);
    // The label and the first reward line share the row at H - 108. The reward starts at x 120 and
    // has less room there: "stones" would make that line only 39 bytes, yet it moves down.
    const auto rest = recorder.texts_at_y(H - 108);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[1].x, 120);
    EXPECT_EQ(rest[1].text, "40 ingots, 1 aether core, 2 void");
    const auto second = recorder.text("stones and a great many other things");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->y, H - 93);
    const auto bonus = recorder.text("Clean sweep bonus: 15 ingots");
    ASSERT_TRUE(bonus);
    // The bonus line follows the last reward line by 15 pixels and gets a colour of its own.
    EXPECT_EQ(bonus->y, H - 93 + 15);
    EXPECT_EQ(bonus->colour, 0xFFEBBE46);
    EXPECT_EQ(recorder.text("A: CONTINUE    B: CLOSE")->x, 16);

    // A first word too long to follow the label: the whole line in the label's colour.
    recorder.clear();
    // A 45-byte first word cannot follow the label, so "Reward:" is drawn alone without its
    // trailing space, and the word drops to the next row at H - 93.
    dialogue.hand_in->reward_text = std::string(45, 'z');
    dialogue.hand_in->sweep_bonus = 0;
    draw_npc_dialogue(fb, dialogue, mira_folk());
    const auto whole = recorder.text("Reward:");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->colour, 0xFFB4A596);
    EXPECT_EQ(recorder.text(std::string(45, 'z'))->y, H - 93);

    // Without the page only the hint, at the conversation's x.
    recorder.clear();
    // The mode is still HandIn but there is no page, so exactly one text is drawn.
    dialogue.hand_in.reset();
    draw_npc_dialogue(fb, dialogue, mira_folk());
    ASSERT_EQ(recorder.of_kind(PanelDrawCall::Kind::Text).size(), 1u);
    EXPECT_EQ(recorder.text("A: CONTINUE    B: CLOSE")->x, 88);
}

// A 16 × 24 portrait: a diagonal gradient with a frame, so scaling shows.
Sprite test_portrait(u32 width, u32 height)
{
    // The size is computed in std::size_t, with four bytes per pixel, row by row.
    Sprite sprite{width, height, std::vector<u8>(std::size_t{width} * height * 4)};
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            u8* p = &sprite.pixels[(std::size_t{y} * width + x) * 4];
            // Every rim pixel gets one fixed colour, while the inside varies with x and y, so a
            // wrong scale or offset changes the sampled pixels.
            const bool edge = x == 0 || y == 0 || x + 1 == width || y + 1 == height;
            p[0] = edge ? 0x20 : static_cast<u8>(40 + 10 * y);  // B
            p[1] = edge ? 0xC0 : static_cast<u8>(60 + 8 * x);   // G
            p[2] = edge ? 0xE0 : static_cast<u8>(200 - 6 * y);  // R
            p[3] = 0xFF;
        }
    return sprite;
}

// A striped background so the box's blend shows.
void paint_background(Framebuffer& fb)
{
    // The two loops lay alternating 16-pixel stripes of two colours, repeating every 32 pixels.
    for (i32 x = 0; x < SCREEN_WIDTH; x += 32)
        fill_rect(fb, x, 0, 16, SCREEN_HEIGHT, 0xFF4A7A3A);
    for (i32 x = 16; x < SCREEN_WIDTH; x += 32)
        fill_rect(fb, x, 0, 16, SCREEN_HEIGHT, 0xFF6A5A3A);
}

TEST(DialoguePicture, TheBoxWithAPortraitMatchesItsGolden)
{
    Framebuffer fb;
    paint_background(fb);
    NpcDialogueState dialogue = open_at(DialogueMode::Confirm);
    dialogue.portrait = test_portrait(16, 24);
    dialogue.confirm_action = "craft_core";
    dialogue.chosen_prompt = 1;
    dialogue.confirm_text = "Cores take twenty ingots, a hundred Aether and a void stone each. How many?";
    dialogue.quantity = 2;
    dialogue.max_quantity = 4;
    draw_npc_dialogue(fb, dialogue, mira_folk());
    // The picture is saved before the checks run, so it is on disk even when they fail.
    test::save_screen(fb, "npc_dialogue_confirm.png");
    auto pixel = [&fb](i32 x, i32 y) {
        // fb.back is read row by row, SCREEN_WIDTH pixels wide, four bytes each.
        const u8* p = &fb.back[(static_cast<std::size_t>(y) * SCREEN_WIDTH + x) * 4];
        return std::array<u8, 4>{p[0], p[1], p[2], p[3]};
    };
    // The frame's one-pixel rim, then the portrait's own edge scaled four-fold.
    EXPECT_EQ(pixel(11, H - 113), (std::array<u8, 4>{0x50, 0x3C, 0x28, 0xFF}));
    // The portrait area covers x 12 to 75 and H - 112 to H - 49. These two probes sit one pixel
    // outside opposite corners.
    EXPECT_EQ(pixel(76, H - 48), (std::array<u8, 4>{0x50, 0x3C, 0x28, 0xFF}));
    EXPECT_EQ(pixel(12, H - 112), (std::array<u8, 4>{0x20, 0xC0, 0xE0, 0xFF}));
    // Pixels 12 to 15 across and H - 112 to H - 109 down all come from source pixel (0, 0), so
    // both corners of that 4 x 4 block show its rim colour.
    EXPECT_EQ(pixel(15, H - 109), (std::array<u8, 4>{0x20, 0xC0, 0xE0, 0xFF}));
    // The hash covers the whole back buffer: background, blend, frame, portrait and text.
    EXPECT_EQ(test::picture_hash(fb.back), 17242725092985481783u);
}

TEST(DialoguePicture, TheHandInPageMatchesItsGolden)
{
    Framebuffer fb;
    paint_background(fb);
    NpcDialogueState dialogue = open_at(DialogueMode::HandIn);
    dialogue.hand_in = BountyHandInPage{"Wanted: The Wild Things", "40 ingots + 1 aether core", 15};
    draw_npc_dialogue(fb, dialogue, mira_folk());
    test::save_screen(fb, "npc_dialogue_hand_in.png");
    EXPECT_EQ(test::picture_hash(fb.back), 6316432397520118035u);
}

TEST(DialoguePicture, APortraitWithoutWidthShowsThePlaceholder)
{
    Framebuffer with_nothing;
    Framebuffer with_empty;
    NpcDialogueState dialogue = open_at(DialogueMode::Text);
    dialogue.text = "Hello.";
    draw_npc_dialogue(with_nothing, dialogue, mira_folk());
    // A zero-width sprite with non-empty pixels must render byte for byte like having no portrait.
    dialogue.portrait = Sprite{0, 5, std::vector<u8>(20, 0xFF)};
    draw_npc_dialogue(with_empty, dialogue, mira_folk());
    EXPECT_EQ(with_nothing.back, with_empty.back);
}

TEST(NpcLabels, ReachLabelAndIdCopy)
{
    const TownfolkSet set = mira_folk();
    const NpcNameLabel label = npc_name_label(set.npcs, 0);
    // The label is "A: " followed by the name in capitals.
    EXPECT_EQ(label.text, "A: MIRA");
    EXPECT_EQ(label.colour, 0xFFA0C83C);
    // An index past the list gives an empty label and an empty id rather than failing.
    EXPECT_EQ(npc_name_label(set.npcs, 1).text, "");
    EXPECT_EQ(npc_id_at(set.npcs, 0), "mira");
    EXPECT_EQ(npc_id_at(set.npcs, 5), "");
}

} // namespace
} // namespace morva
