// The notice box, the friend-request and mailbox banners and the spawn-chest popup.
#include "client/panels/town_banners.h"

#include "client/panels/panel_draw.h"
#include "client/render/format_decimal.h"
#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"
#include "model/numeric.h"

#include <algorithm>
#include <limits>

namespace morva {

namespace {

// Appends pieces into a fixed buffer; the banner texts are built every frame
// they show, so they allocate nothing.
class BannerWriter {
public:
    explicit BannerWriter(BannerBuffer& buffer) : m_buffer(buffer) { }

    BannerWriter& append(std::string_view piece)
    {
        const std::size_t room = m_buffer.size() - m_length;
        const std::size_t count = std::min(room, piece.size());
        std::copy_n(piece.begin(), count, m_buffer.begin() + m_length);
        m_length += count;
        return *this;
    }

    BannerWriter& append(u32 value)
    {
        DecimalBuffer digits;
        return append(format_decimal(value, digits));
    }

    std::string_view text() const { return {m_buffer.data(), m_length}; }

private:
    BannerBuffer& m_buffer;
    std::size_t m_length = 0;
};

std::string_view plural_s(u32 count) { return count == 1 ? std::string_view{""} : std::string_view{"S"}; }

struct BannerLook {
    Colour fill;
    Colour edge;
    Colour text;
};

// A banner: a 16-pixel box sized to the text with a 2-pixel line along its top
// and bottom, the text 10 pixels in.
void draw_banner(Framebuffer& framebuffer, std::string_view text, i32 top, const BannerLook& look)
{
    const i32 w = banner_width(text.size());
    const i32 x = clamp_cast<i32>((i64{SCREEN_WIDTH} - w) / 2);
    panel_fill(framebuffer, x, top, w, BANNER_HEIGHT, look.fill);
    panel_fill(framebuffer, x, top, w, 2, look.edge);
    panel_fill(framebuffer, x, top + 14, w, 2, look.edge);
    panel_text(framebuffer, clamp_cast<i32>(i64{x} + 10), top + 4, text, TextStyle::Classic, look.text);
}

} // namespace

std::string_view friend_request_banner_text(u32 count, BannerBuffer& buffer)
{
    return BannerWriter(buffer)
        .append(count)
        .append(" FRIEND REQUEST")
        .append(plural_s(count))
        .append(" PENDING -- L1:SOCIAL")
        .text();
}

std::string_view mailbox_banner_text(u32 count, BannerBuffer& buffer)
{
    return BannerWriter(buffer)
        .append("YOU HAVE ")
        .append(count)
        .append(" ITEM")
        .append(plural_s(count))
        .append(" IN YOUR MAILBOX -- BOUNTY BOARD")
        .text();
}

std::string_view shutdown_banner_text(u32 seconds, BannerBuffer& buffer)
{
    BannerWriter writer(buffer);
    writer.append("SERVER SHUTTING DOWN");
    if (seconds != 0)
        writer.append(" IN ").append(seconds).append("s");
    return writer.text();
}

i32 notice_box_width(std::size_t length)
{
    // The box grows with its text up to its widest size; a longer text (a
    // server's reason can be a kilobyte) is cut inside it with the mark.
    const i64 grown = CLASSIC_ADVANCE * static_cast<i64>(std::min<std::size_t>(length, SCREEN_WIDTH)) + 16;
    return clamp_cast<i32>(std::min<i64>(grown, NOTICE_BOX_MAX_WIDTH));
}

i32 banner_width(std::size_t length) { return clamp_cast<i32>(CLASSIC_ADVANCE * static_cast<i64>(length) + 20); }

void draw_notice_box(Framebuffer& framebuffer, std::string_view text, i32 top)
{
    const i32 w = notice_box_width(text.size());
    const i32 x = clamp_cast<i32>((i64{SCREEN_WIDTH} - w) / 2);
    panel_fill(framebuffer, x, top, w, NOTICE_BOX_HEIGHT, 0xD2100A0Au);
    panel_fill(framebuffer, x, top, w, 1, 0xFF282850u);
    panel_fill(framebuffer, x, top + NOTICE_BOX_HEIGHT - 1, w, 1, 0xFF282850u);
    draw_text_in_span(framebuffer, {x + 8, w - 16}, top + 8, text, TextStyle::Classic, 0xFF6464C8u, TextAlign::Centre);
}

void draw_friend_request_banner(Framebuffer& framebuffer, u32 count, i32 top)
{
    BannerBuffer buffer;
    draw_banner(framebuffer, friend_request_banner_text(count, buffer), top, {0xFF28160Cu, 0xFFC8783Cu, 0xFFE6B48Cu});
}

void draw_mailbox_banner(Framebuffer& framebuffer, u32 count, i32 top)
{
    BannerBuffer buffer;
    draw_banner(framebuffer, mailbox_banner_text(count, buffer), top, {0xFF1E160Cu, 0xFF78A03Cu, 0xFFAAD282u});
}

void draw_chest_popup(std::span<const Item> items, Framebuffer& framebuffer, ItemNameColour name_colour)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xB4000000u);
    draw_text(framebuffer, (SCREEN_WIDTH - 156) / 2, 40, "CHEST OPENED", TextStyle::ClassicLarge, 0xFFDCC81Eu);
    // Every item gets a line while the lines stay above "ADDED TO YOUR BAG";
    // the rest would be written over it, so the list ends there, and a long
    // list costs no more than a full one. A name is cut to the box the notice
    // box has at its widest.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const i64 y = 64 + 12 * static_cast<i64>(i);
        if (y + 12 > SCREEN_HEIGHT - 34) {
            break;
        }
        const Item& item = items[i];
        draw_text_in_span(framebuffer, {(SCREEN_WIDTH - NOTICE_BOX_MAX_WIDTH) / 2, NOTICE_BOX_MAX_WIDTH},
                          static_cast<i32>(y), item.name, TextStyle::Classic, name_colour(item), TextAlign::Centre);
    }
    draw_text(framebuffer, (SCREEN_WIDTH - 153) / 2, SCREEN_HEIGHT - 34, "ADDED TO YOUR BAG", TextStyle::Classic,
              0xFF8CBE78u);
    draw_text(framebuffer, (SCREEN_WIDTH - 72) / 2, SCREEN_HEIGHT - 18, "A: CLOSE", TextStyle::Classic,
              0xFF5A5050u);
}

} // namespace morva
