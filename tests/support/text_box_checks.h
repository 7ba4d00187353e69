// The check every text box case goes through: the longest texts the client
// keeps, the rectangles texts are drawn in, and the rule that each text stays
// inside its box and apart from the others.
#pragma once

#include "client/core/server_text.h"
#include "client/render/screen_rect.h"
#include "client/render/text.h"
#include "model/records/item.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace morva::test {

inline constexpr i32 W = SCREEN_WIDTH;
inline constexpr i32 H = SCREEN_HEIGHT;

// The longest texts the client keeps from the server, in a shape that wraps
// and cuts like real words would.
inline std::string longest_name() { return std::string(SERVER_NAME_MAX_BYTES, 'M'); }
inline std::string longest_text()
{
    std::string text;
    while (text.size() + 8 <= SERVER_TEXT_MAX_BYTES)
        text += "WWWWWWW ";
    return text;
}

// A screen rectangle with what the box checks ask of it besides overlapping.
struct Rect : ScreenRect {
    i64 area() const { return i64{w} * h; }
    bool holds_point(i32 px, i32 py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool holds(const Rect& r) const { return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h; }
    bool meets(const Rect& r) const { return overlaps(r); }
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

// The cells a text call covers: bytes times the advance, the style's height.
inline Rect text_rect(const RecordedDraw& call) { return {drawn_area(call)}; }

// A text with no byte that either font draws shows nothing.
inline bool blank(std::string_view text)
{
    for (char c : text)
        if (c > ' ' && c < 127)
            return false;
    return true;
}

inline std::vector<RecordedDraw> texts_of(const DrawRecorder& recorder)
{
    std::vector<RecordedDraw> texts;
    for (const RecordedDraw& call : recorder.of_kind(PanelDrawCall::Kind::Text))
        if (!blank(call.text))
            texts.push_back(call);
    return texts;
}

inline Item named_item(std::string name, ItemKind kind = ItemKind::Helmet, u32 amount = 1)
{
    Item item;
    item.id = 1;
    item.name = std::move(name);
    item.slot = kind;
    item.rarity = Rarity::Epic;
    item.amount = amount;
    return item;
}

struct BoxCase {
    const char* name;
    std::function<void(Framebuffer&)> draw;
    // Each text must lie inside the smallest of these boxes that holds its
    // first cell's corner; a text that starts in none of them is outside.
    std::vector<Rect> boxes;
    // Whether every pair of texts stays apart (a shadow one pixel off its
    // text aside). Off where a box is drawn over the screen under it.
    bool texts_apart = true;
};

inline const Rect SCREEN{0, 0, W, H};

// A test name from a case name: letters and digits kept, the rest '_'.
inline std::string case_test_name(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Draws the case under a recorder, writes its picture (text_box_<case>.png)
// for a person to look at, and checks its texts.
inline void expect_texts_in_boxes(const BoxCase& c)
{
    auto framebuffer = std::make_unique<Framebuffer>();
    DrawRecorder recorder;
    c.draw(*framebuffer);
    save_screen(*framebuffer, "text_box_" + case_test_name(c.name) + ".png");
    const std::vector<RecordedDraw> texts = texts_of(recorder);
    ASSERT_FALSE(texts.empty());
    for (const RecordedDraw& text : texts) {
        const Rect rect = text_rect(text);
        const Rect* owner = nullptr;
        for (const Rect& box : c.boxes)
            if (box.holds_point(rect.x, rect.y) && (owner == nullptr || box.area() < owner->area()))
                owner = &box;
        ASSERT_NE(owner, nullptr) << "\"" << text.text << "\" at " << rect << " starts in no box";
        EXPECT_TRUE(owner->holds(rect)) << "\"" << text.text << "\" at " << rect << " leaves its box " << *owner;
    }
    if (!c.texts_apart)
        return;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const bool shadow = texts[i].text == texts[j].text && std::abs(texts[i].x - texts[j].x) <= 1
                                && std::abs(texts[i].y - texts[j].y) <= 1;
            if (shadow)
                continue;
            EXPECT_FALSE(text_rect(texts[i]).meets(text_rect(texts[j])))
                << "\"" << texts[i].text << "\" at " << text_rect(texts[i]) << " and \"" << texts[j].text << "\" at "
                << text_rect(texts[j]);
        }
    }
}


} // namespace morva::test
