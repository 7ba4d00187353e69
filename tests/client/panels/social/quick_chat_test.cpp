// Quick chat: the phrase table, the selector, phrase splitting, bubbles, the wheel and the edge bubble.
#include "client/panels/social/quick_chat.h"

#include "client/render/pixel.h"
#include "tests/client/panels/town_overlay_fixture.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace morva {
namespace {

struct Wheel {
    QuickChatState state;
    bool open = false;
    f32 cooldown = 0.0f;

    // Passes the wheel's own state, open flag and cooldown by reference, so each press changes
    // what the next press sees.
    QuickChatPress press(Button button) { return quick_chat_press(state, open, cooldown, button); }
};

TEST(QuickChatSelector, L2OpensOnlyAfterTheCooldownWithNoSelection)
{
    Wheel wheel;
    wheel.state = {.mode = 1, .phrase = 2, .category = 3};
    wheel.cooldown = 0.5f;
    // During the cooldown, L2 is refused, and A is not taken while the wheel is closed.
    EXPECT_FALSE(wheel.press(Button::L2).taken);
    EXPECT_FALSE(wheel.open);
    EXPECT_FALSE(wheel.press(Button::A).taken);

    // Counting down clamps at zero: a second 0.5-second step past it leaves 0, not a negative
    // value.
    count_down_quick_chat(wheel.cooldown, 0.5f);
    EXPECT_EQ(wheel.cooldown, 0.0f);
    count_down_quick_chat(wheel.cooldown, 0.5f);
    EXPECT_EQ(wheel.cooldown, 0.0f);

    // Opening clears any chosen phrase but keeps the category, so the wheel reopens where it was
    // left.
    EXPECT_TRUE(wheel.press(Button::L2).taken);
    EXPECT_TRUE(wheel.open);
    EXPECT_EQ(wheel.state.mode, 0u);
    EXPECT_EQ(wheel.state.category, 3u);
}

TEST(QuickChatSelector, DirectionsChooseThePhrases)
{
    const std::pair<Button, u32> cases[] = {
        {Button::Up, 0}, {Button::Down, 1}, {Button::Left, 2}, {Button::Right, 3}};
    for (const auto& [button, phrase] : cases) {
        Wheel wheel;
        wheel.press(Button::L2);
        EXPECT_TRUE(wheel.press(button).taken);
        EXPECT_EQ(wheel.state.mode, 1u);
        EXPECT_EQ(wheel.state.phrase, phrase);
        EXPECT_EQ(quick_chat_phrase(wheel.state), QUICK_CHAT_TABLE[0].phrases[phrase]);
    }
}

TEST(QuickChatSelector, ShouldersTurnTheCategoryAndClearTheSelection)
{
    Wheel wheel;
    wheel.press(Button::L2);
    wheel.press(Button::Up);
    wheel.press(Button::L1);
    // Turning the category clears the chosen phrase, so no phrase is returned until a direction is
    // pressed again.
    EXPECT_EQ(wheel.state.category, 4u); // COMBAT back to SOCIAL
    EXPECT_EQ(wheel.state.mode, 0u);
    EXPECT_EQ(quick_chat_phrase(wheel.state), std::nullopt);
    wheel.press(Button::Down);
    wheel.press(Button::R1);
    EXPECT_EQ(wheel.state.category, 0u); // SOCIAL on to COMBAT
    EXPECT_EQ(wheel.state.mode, 0u);
    // Two more R1 presses from 0 reach category 2.
    wheel.press(Button::R1);
    wheel.press(Button::R1);
    EXPECT_EQ(wheel.state.category, 2u);
}

TEST(QuickChatSelector, AWithAPhraseSendsStartsTheCooldownAndCloses)
{
    Wheel wheel;
    wheel.state.category = 2;
    wheel.press(Button::L2);
    wheel.press(Button::Down);
    const QuickChatPress sent = wheel.press(Button::A);
    EXPECT_TRUE(sent.taken);
    // Category 2, phrase 1 is the phrase sent.
    EXPECT_EQ(sent.send, std::optional<std::string_view>{"Heading to extract"});
    // The caller may have no connection to send on; the cooldown has started regardless.
    EXPECT_EQ(wheel.cooldown, 4.0f);
    EXPECT_FALSE(wheel.open);
    EXPECT_EQ(wheel.state.mode, 0u);
    // The phrase index and category stay as they were, so only the mode tells whether a phrase is
    // chosen.
    EXPECT_EQ(wheel.state.phrase, 1u);
    EXPECT_EQ(wheel.state.category, 2u);
    // The four-second cooldown now blocks reopening.
    EXPECT_FALSE(wheel.press(Button::L2).taken);
}

TEST(QuickChatSelector, AWithoutAPhraseOnlyCloses)
{
    Wheel wheel;
    wheel.press(Button::L2);
    const QuickChatPress pressed = wheel.press(Button::A);
    EXPECT_TRUE(pressed.taken);
    EXPECT_EQ(pressed.send, std::nullopt);
    // With nothing chosen, A only closes the wheel: nothing is sent and no cooldown starts.
    EXPECT_EQ(wheel.cooldown, 0.0f);
    EXPECT_FALSE(wheel.open);
}

TEST(QuickChatSelector, BAndL2CloseXAndYDoNothing)
{
    for (Button closer : {Button::B, Button::L2}) {
        Wheel wheel;
        wheel.press(Button::L2);
        wheel.press(Button::Left);
        EXPECT_TRUE(wheel.press(closer).taken);
        EXPECT_FALSE(wheel.open);
        EXPECT_EQ(wheel.state.mode, 0u);
        // Closing clears the mode but leaves the last phrase index as it was, and starts no
        // cooldown.
        EXPECT_EQ(wheel.state.phrase, 2u);
        EXPECT_EQ(wheel.cooldown, 0.0f);
    }
    Wheel wheel;
    wheel.press(Button::L2);
    wheel.press(Button::Right);
    for (Button idle : {Button::X, Button::Y, Button::Start}) {
        // While open, the wheel takes every press, even ones that do nothing, so they do not reach
        // the game.
        EXPECT_TRUE(wheel.press(idle).taken);
    }
    EXPECT_TRUE(wheel.open);
    EXPECT_EQ(wheel.state.mode, 1u);
    EXPECT_EQ(wheel.state.phrase, 3u);
}

struct SplitCase {
    std::string_view phrase;
    std::string_view first;
    std::string_view second; // empty for a single line
};

// Every phrase of the table as the wheel writes it: a break at the last space at
// index 10 or before, only for phrases longer than 10 characters.
TEST(QuickChatWheel, EveryPhraseSplitsAsWritten)
{
    // Examples: "Heading to extract" has spaces at 7 and 10, so it breaks at 10 into "Heading to"
    // and "extract". "Wait for me" is 11 long with spaces at 4 and 8, so it breaks at 8. "Need
    // help!" is exactly 10 long and stays whole.
    const SplitCase cases[] = {
        {"Need help!", "Need help!", ""},
        {"Fall back!", "Fall back!", ""},
        {"I'm healing!", "I'm", "healing!"},
        {"Push forward!", "Push", "forward!"},
        {"Enemy here!", "Enemy", "here!"},
        {"Enemy down!", "Enemy", "down!"},
        {"Watch out!", "Watch out!", ""},
        {"All clear", "All clear", ""},
        {"I'm ready!", "I'm ready!", ""},
        {"Heading to extract", "Heading to", "extract"},
        {"Wait for me", "Wait for", "me"},
        {"On my way", "On my way", ""},
        {"I found a portal!", "I found a", "portal!"},
        {"I found a crucible!", "I found a", "crucible!"},
        {"I found a chest!", "I found a", "chest!"},
        {"Loot over here!", "Loot over", "here!"},
        {"Hello!", "Hello!", ""},
        {"Sorry!", "Sorry!", ""},
        {"Thanks!", "Thanks!", ""},
        {"Nice one!", "Nice one!", ""},
    };
    // Walking the table in order, with the final count check, forces the cases to match the
    // table's five categories of four phrases, one for one.
    std::size_t index = 0;
    for (const QuickChatCategory& category : QUICK_CHAT_TABLE) {
        for (std::string_view phrase : category.phrases) {
            ASSERT_LT(index, std::size(cases));
            const SplitCase& c = cases[index++];
            ASSERT_EQ(phrase, c.phrase);
            const PhraseLines lines = split_phrase(phrase);
            EXPECT_EQ(lines.lines[0], c.first) << phrase;
            EXPECT_EQ(lines.count, c.second.empty() ? 1u : 2u) << phrase;
            if (lines.count == 2) {
                EXPECT_EQ(lines.lines[1], c.second) << phrase;
            }
        }
    }
    EXPECT_EQ(index, std::size(cases));
    EXPECT_EQ(QUICK_CHAT_TABLE[0].title, "COMBAT");
    EXPECT_EQ(QUICK_CHAT_TABLE[1].title, "CALLOUT");
    EXPECT_EQ(QUICK_CHAT_TABLE[2].title, "STATUS");
    EXPECT_EQ(QUICK_CHAT_TABLE[3].title, "FOUND");
    EXPECT_EQ(QUICK_CHAT_TABLE[4].title, "SOCIAL");
}

TEST(ChatBubbles, LiveFourSecondsFromTheLastBroadcast)
{
    ChatBubbles bubbles;
    store_chat_bubble(bubbles, 7, "Hello!");
    // 64 steps of 1/32 are two seconds. Re-storing a speaker replaces the text and resets the time
    // to 4.
    for (int step = 0; step < 64; ++step) {
        age_chat_bubbles(bubbles, 1.0f / 32);
    }
    store_chat_bubble(bubbles, 7, "Sorry!");
    EXPECT_EQ(bubbles.at(7).text, "Sorry!");
    EXPECT_EQ(bubbles.at(7).seconds, 4.0f);
    // 1/32 adds up exactly in binary, so 127 steps leave the bubble with 1/32 to go, and the 128th
    // removes it.
    for (int step = 0; step < 127; ++step) {
        age_chat_bubbles(bubbles, 1.0f / 32);
    }
    ASSERT_TRUE(bubbles.contains(7));
    age_chat_bubbles(bubbles, 1.0f / 32);
    EXPECT_TRUE(bubbles.empty());
}

TEST(ChatBubbles, SpeakersAndTextsAreHeldToTheirCaps)
{
    ChatBubbles bubbles;
    store_chat_bubble(bubbles, 1000, "first");
    // Aged one second, this bubble has the least time left once the others are stored fresh.
    age_chat_bubbles(bubbles, 1.0f);
    for (u32 id = 0; id < MAX_CHAT_BUBBLES - 1; ++id) {
        store_chat_bubble(bubbles, id, "x");
    }
    EXPECT_EQ(bubbles.size(), MAX_CHAT_BUBBLES);
    store_chat_bubble(bubbles, 5000, std::string(1000, 'y'));
    EXPECT_EQ(bubbles.size(), MAX_CHAT_BUBBLES);
    EXPECT_FALSE(bubbles.contains(1000)); // the bubble nearest its end made room
    EXPECT_EQ(bubbles.at(5000).text.size(), MAX_CHAT_BUBBLE_TEXT);
    store_chat_bubble(bubbles, 3, "again"); // a known speaker takes no room
    EXPECT_EQ(bubbles.size(), MAX_CHAT_BUBBLES);
    EXPECT_TRUE(bubbles.contains(5000));
}

TEST(ChatBubbles, TheTextIsCutBetweenCharacters)
{
    struct Case {
        std::string text;
        std::string kept;
    };
    // The cut is 80 bytes, as the 90-byte plain case shows. A multibyte character crossing byte 80
    // is dropped whole, and one ending at byte 80 is kept.
    const std::string a78(78, 'a');
    const std::string a79(79, 'a');
    const Case cases[] = {
        {a79 + "\xC3\xA9zz", a79},                   // a two-byte character across the cut goes whole
        {a78 + "\xC3\xA9zz", a78 + "\xC3\xA9"},      // one that ends at the cut stays
        {a78 + "\xE2\x82\xACz", a78},                // a three-byte one across it goes whole
        {a79 + "\xF0\x9F\x99\x82", a79},            // and a four-byte one
        {std::string(90, 'b'), std::string(80, 'b')},
    };
    for (const Case& c : cases) {
        ChatBubbles bubbles;
        store_chat_bubble(bubbles, 1, c.text);
        EXPECT_EQ(bubbles.at(1).text, c.kept) << c.text.size();
    }
}

TEST(QuickChatWheel, SelectedWedgeCategoryPipAndGoldenFrames)
{
    Framebuffer frame;
    test::paint_backdrop(frame);
    draw_quick_chat_wheel(frame, {.mode = 1, .phrase = 1, .category = 2});
    // The wheel is centred at 320, 240 with wedges 60 out. The category pips run along y = 396,
    // with pip 2 at the centre and its neighbour 24 to the left in the unlit colour.
    EXPECT_EQ(test::pixel(frame, 320, 240 + 60), 0xFF164182u); // the chosen Down wedge
    EXPECT_EQ(test::pixel(frame, 320, 240 - 60), 0xFF0F1C37u);
    EXPECT_EQ(test::pixel(frame, 320 - 60, 240), 0xFF0F1C37u);
    EXPECT_EQ(test::pixel(frame, 320, 240 + 156), 0xFF50AADCu); // pip k = 2
    EXPECT_EQ(test::pixel(frame, 320 - 24, 240 + 156), 0xFF16263Cu);
    EXPECT_EQ(test::pixel(frame, 320, 240), 0xFF0A1226u); // the hub
    test::save_screen(frame, "quick_chat_wheel_status.png");
    // Both frames must hash exactly, so any drawing change needs the golden values renewed.
    EXPECT_EQ(test::picture_hash(frame.back), 11645636722649808001ull);

    Framebuffer plain;
    test::paint_backdrop(plain);
    draw_quick_chat_wheel(plain, {});
    test::save_screen(plain, "quick_chat_wheel_combat.png");
    EXPECT_EQ(test::picture_hash(plain.back), 13711880500069092110ull);
}

struct BubbleCase {
    const char* name;
    i32 x;
    i32 y;
    std::size_t length;
    f32 ux;
    f32 uy;
    BubblePlacement expected;
};

TEST(ChatBubble, PlacementBesideTheMarker)
{
    // Example: 6 characters give w = 66, so left = 620 - 32 - 33 = 555 and top = 240 - 7 = 233. 32
    // × 0.7 = 22.4 truncates to 22, and -22.4 to -22. The limits are 2 from each side and 480 - 16
    // from the bottom.
    const BubbleCase cases[] = {
        // w = 9n + 12; left = x - trunc(32ux) - w/2; top = y - trunc(32uy) - 7.
        {"toward the right edge", 620, 240, 6, 1.0f, 0.0f, {620 - 32 - 33, 233}},
        {"truncates toward zero", 300, 200, 6, -0.7f, 0.7f, {300 + 22 - 33, 200 - 22 - 7}},
        {"held 2 in on the left", 10, 240, 10, -1.0f, 0.0f, {2, 233}},
        {"held inside the right", 639, 240, 10, 0.1f, 0.0f, {640 - 102 - 2, 233}},
        {"held under the top", 320, 4, 4, 0.0f, 1.0f, {320 - 24, 2}},
        {"held above the bottom", 320, 479, 4, 0.0f, -1.0f, {320 - 24, 480 - 16}},
        // Wider than the screen: no crossed limits, the start stays 2 in.
        {"wider than the screen", 320, 240, 80, 0.0f, 0.0f, {2, 233}},
    };
    for (const BubbleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chat_bubble_placement(c.x, c.y, c.length, c.ux, c.uy), c.expected);
    }
}

TEST(ChatBubble, GoldenFrame)
{
    Framebuffer frame;
    test::paint_backdrop(frame);
    draw_chat_bubble(frame, 624, 200, "Enemy here!", 1.0f, 0.0f, 0xFF9BB4C8u);
    draw_chat_bubble(frame, 16, 400, "I found a crucible!", -0.6f, 0.8f, 0xFF50C878u);
    draw_chat_bubble(frame, 320, 40, std::string(90, 'W'), 0.0f, -1.0f, 0xFFC85050u);
    const BubblePlacement at = chat_bubble_placement(624, 200, 11, 1.0f, 0.0f);
    // A pixel two above the first bubble, 7 in from its left edge, carries the colour passed for
    // that speaker.
    EXPECT_EQ(test::pixel(frame, static_cast<u32>(at.left + 7), static_cast<u32>(at.top - 2)), 0xFF9BB4C8u);
    test::save_screen(frame, "quick_chat_edge_bubbles.png");
    EXPECT_EQ(test::picture_hash(frame.back), 6272372711750932445ull);
}

} // namespace
} // namespace morva
