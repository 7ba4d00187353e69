// The quick-chat selector, phrase lookup and the speech bubbles' lifetimes.
#include "client/panels/social/quick_chat.h"

#include "client/core/server_text.h"

#include <algorithm>
#include <iterator>

namespace morva {

std::optional<std::string_view> quick_chat_phrase(const QuickChatState& state)
{
    if (state.mode != 1 || state.category >= QUICK_CHAT_CATEGORIES || state.phrase >= 4) {
        return std::nullopt;
    }
    return QUICK_CHAT_TABLE[state.category].phrases[state.phrase];
}

namespace {

void close_wheel(QuickChatState& state, bool& open)
{
    state.mode = 0;
    open = false;
}

void select_phrase(QuickChatState& state, u32 phrase)
{
    state.mode = 1;
    state.phrase = phrase;
}

void turn_category(QuickChatState& state, u32 step)
{
    // Taking the category modulo the count first keeps an out-of-range value in the table. A step
    // of count − 1 turns back one place, for example 0 with step 4 gives (0 + 4) % 5 = 4. Turning
    // also drops the selected phrase.
    state.category = (state.category % QUICK_CHAT_CATEGORIES + step) % QUICK_CHAT_CATEGORIES;
    state.mode = 0;
}

} // namespace

// A closed wheel answers only L2 and only once the cooldown is over; every other press comes back
// untaken so the caller can hand it on. An open wheel returns taken for any button, even ones it
// ignores.
QuickChatPress quick_chat_press(QuickChatState& state, bool& open, f32& cooldown, Button button)
{
    if (!open) {
        if (button != Button::L2 || cooldown > 0.0f) {
            return {};
        }
        open = true;
        // Opening clears any leftover selection, so A before a direction sends nothing.
        state.mode = 0;
        return {.taken = true, .send = std::nullopt};
    }
    QuickChatPress result{.taken = true, .send = std::nullopt};
    switch (button) {
    case Button::Up: select_phrase(state, 0); break;
    case Button::Down: select_phrase(state, 1); break;
    case Button::Left: select_phrase(state, 2); break;
    case Button::Right: select_phrase(state, 3); break;
    case Button::L1: turn_category(state, QUICK_CHAT_CATEGORIES - 1); break;
    case Button::R1: turn_category(state, 1); break;
    case Button::A:
        // The cooldown starts whenever a phrase was chosen, even when the caller
        // then finds no connection to send it on.
        result.send = quick_chat_phrase(state);
        if (result.send) {
            cooldown = QUICK_CHAT_COOLDOWN;
        }
        close_wheel(state, open);
        break;
    case Button::B:
    // L2 both opens and closes the wheel.
    case Button::L2: close_wheel(state, open); break;
    default: break;
    }
    return result;
}

void count_down_quick_chat(f32& cooldown, f32 dt) { cooldown = std::max(cooldown - dt, 0.0f); }

PhraseLines split_phrase(std::string_view phrase)
{
    // For "Heading to extract", the first 11 bytes are "Heading to ". The last space there is at
    // index 10, so the lines are "Heading to" and "extract". A phrase with no space in that range
    // stays on one line.
    if (phrase.size() > 10) {
        const std::size_t space = phrase.substr(0, 11).rfind(' ');
        if (space != std::string_view::npos) {
            return {{phrase.substr(0, space), phrase.substr(space + 1)}, 2};
        }
    }
    return {{phrase, {}}, 1};
}

void store_chat_bubble(ChatBubbles& bubbles, u32 player_id, std::string_view text)
{
    // Only a new speaker arriving at a full map evicts anyone. The bubble with the least time left
    // goes.
    if (bubbles.size() >= MAX_CHAT_BUBBLES && !bubbles.contains(player_id)) {
        const auto oldest = std::min_element(bubbles.begin(), bubbles.end(), [](const auto& a, const auto& b) {
            return a.second.seconds < b.second.seconds;
        });
        bubbles.erase(oldest);
    }
    // operator[] adds the speaker or reuses its bubble, so a repeat replaces the text and restarts
    // its time.
    ChatBubble& bubble = bubbles[player_id];
    // One byte past the cap tells the cut whether it would split a character.
    bubble.text.assign(text.substr(0, MAX_CHAT_BUBBLE_TEXT + 1));
    cap_server_text(bubble.text, MAX_CHAT_BUBBLE_TEXT);
    bubble.seconds = CHAT_BUBBLE_SECONDS;
}

void age_chat_bubbles(ChatBubbles& bubbles, f32 dt)
{
    for (auto it = bubbles.begin(); it != bubbles.end();) {
        it->second.seconds -= dt;
        // erase returns the following iterator, so the loop advances without skipping an entry.
        it = it->second.seconds > 0.0f ? std::next(it) : bubbles.erase(it);
    }
}

} // namespace morva
