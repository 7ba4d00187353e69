// Quick chat: the fixed phrase table, the wheel's selector, the speech bubbles
// and the drawers of the wheel and the edge-of-screen bubble. The town and the
// run each keep their own copy of the state and do the sending themselves.
#pragma once

#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace morva {

struct QuickChatCategory {
    std::string_view title;
    // Reached with Up, Down, Left and Right, in that order.
    std::array<std::string_view, 4> phrases;
};

inline constexpr std::size_t QUICK_CHAT_CATEGORIES = 5;

inline constexpr std::array<QuickChatCategory, QUICK_CHAT_CATEGORIES> QUICK_CHAT_TABLE = {{
    {"COMBAT", {"Need help!", "Fall back!", "I'm healing!", "Push forward!"}},
    {"CALLOUT", {"Enemy here!", "Enemy down!", "Watch out!", "All clear"}},
    {"STATUS", {"I'm ready!", "Heading to extract", "Wait for me", "On my way"}},
    {"FOUND", {"I found a portal!", "I found a crucible!", "I found a chest!", "Loot over here!"}},
    {"SOCIAL", {"Hello!", "Sorry!", "Thanks!", "Nice one!"}},
}};

// Seconds the wheel stays shut after a phrase was chosen, and a bubble lives.
inline constexpr f32 QUICK_CHAT_COOLDOWN = 4.0f;
inline constexpr f32 CHAT_BUBBLE_SECONDS = 4.0f;

struct QuickChatState {
    u32 mode = 0;     // 1 while a phrase is selected, else 0
    u32 phrase = 0;   // 0..3: Up, Down, Left, Right
    u32 category = 0; // 0..4, kept while the wheel is closed
    bool open = false;
};

// The phrase the state selects, or none without a selection.
std::optional<std::string_view> quick_chat_phrase(const QuickChatState& state);

// What one press did to the wheel.
struct QuickChatPress {
    // The wheel took the press; the caller hands it to nothing else.
    bool taken = false;
    // A phrase chosen with A: the caller sends QuickChat with it when its game
    // connection is open. The cooldown has started either way.
    std::optional<std::string_view> send;
};

// The selector, one press at a time, after the panels that take precedence:
// L2 opens a closed wheel when the cooldown is over; an open wheel takes every
// press (Up, Down, Left, Right select, L1 and R1 turn the category, A sends and
// closes, B and L2 close).
QuickChatPress quick_chat_press(QuickChatState& state, bool& open, f32& cooldown, Button button);

// Counts the cooldown down toward 0.
void count_down_quick_chat(f32& cooldown, f32 dt);

// A phrase as the wheel writes it: one line, or two when it is longer than 10
// characters and has a space at index 10 or before, broken at the last such
// space, which is dropped.
struct PhraseLines {
    std::array<std::string_view, 2> lines;
    std::size_t count = 1;
};
PhraseLines split_phrase(std::string_view phrase);

// The whole-screen wheel over the current picture.
// The hint line sits at H - 18 unless the caller keeps that row for a strip
// of its own (the run's action bar) and gives it another.
inline constexpr i32 QUICK_CHAT_HINT_Y = SCREEN_HEIGHT - 18;
void draw_quick_chat_wheel(Framebuffer& framebuffer, const QuickChatState& state, i32 hint_y = QUICK_CHAT_HINT_Y);

// Speech bubbles by speaker id.
struct ChatBubble {
    std::string text;
    f32 seconds = 0.0f;
};
using ChatBubbles = std::map<u32, ChatBubble>;

// Ids come from the server, so the map is held to this many speakers; the
// bubble nearest its end makes room for a new speaker.
inline constexpr std::size_t MAX_CHAT_BUBBLES = 64;
// Longer than a screen line; what lies past it could never be seen. The cut
// falls between characters, so a bubble may hold a few bytes less.
inline constexpr std::size_t MAX_CHAT_BUBBLE_TEXT = 80;

// A broadcast from `player_id`: its text for 4 s, replacing that speaker's bubble.
void store_chat_bubble(ChatBubbles& bubbles, u32 player_id, std::string_view text);

// Lowers every bubble's time by dt and removes those at 0 or below.
void age_chat_bubbles(ChatBubbles& bubbles, f32 dt);

// Where draw_chat_bubble puts its box for a text of n bytes.
struct BubblePlacement {
    i64 left = 0;
    i64 top = 0;
    bool operator==(const BubblePlacement&) const = default;
};
BubblePlacement chat_bubble_placement(i32 x, i32 y, std::size_t length, f32 ux, f32 uy);

// The bubble of an off-screen speaker beside its edge marker at (x, y); (ux, uy)
// is the unit direction toward the speaker. The bubble holds at most
// CHAT_BUBBLE_TEXT_MAX_WIDTH of text; a longer text is cut inside it.
void draw_chat_bubble(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text, f32 ux, f32 uy,
                      Colour border);

} // namespace morva
