// The portal choice, the party queue overlay and the portal courier: their steps and drawers.
#include "client/panels/social/portal_panel.h"

#include "client/panels/inventory/bag_ops.h"
#include "client/panels/panel_draw.h"
#include "client/render/text_box.h"
#include "client/render/ascii_case.h"
#include "client/render/format_decimal.h"
#include "client/render/icons/atlas.h"
#include "client/render/text.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace morva {
namespace {

constexpr i32 PANEL_W = 608;
constexpr i32 PANEL_H = 450;
// The large panel is centred on the screen both ways.
constexpr i32 PANEL_LEFT = (SCREEN_WIDTH - PANEL_W) / 2;
constexpr i32 PANEL_TOP = (SCREEN_HEIGHT - PANEL_H) / 2;
// The large panel's inside, 12 pixels in from either side.
constexpr TextSpan INSIDE{PANEL_LEFT + 12, PANEL_W - 24};


// The text ends at `right`, with its start found from the ClassicLarge advance; the length is
// capped at 1000 so the product stays small.
void right_aligned_large(Framebuffer& fb, i32 right, i32 y, std::string_view text, Colour colour)
{
    panel_text(fb, right - CLASSIC_LARGE_ADVANCE * static_cast<i32>(std::min<std::size_t>(text.size(), 1000)), y, text,
               TextStyle::ClassicLarge, colour);
}

// One count line of a tier row: its label, the counters it adds up and where it stands.
struct CountLine {
    std::string_view label;
    // Indices into the board's counts and flash arrays; only the first field_count of them are
    // read.
    std::array<u8, 2> fields;
    u8 field_count;
    // Offset below the tier row's top; lines are 16 pixels apart.
    i32 dy;
    // Picks the colour rule: queuing lines light green when the count is above 0, the other line
    // is gold.
    bool queuing;
};

struct TierCounts {
    std::array<CountLine, 3> lines;
    u8 count;
};

// Tier 0 has two lines, each reading one counter (0 and 5). Tiers 1 and 2 have three lines each,
// where the in-dungeon line sums two counters (6 and 7, or 8 and 9).
constexpr std::array<TierCounts, PORTAL_TIER_COUNT> TIER_COUNTS = {{
    {{{{"QUEUING: ", {0, 0}, 1, 32, true}, {"IN DUNGEON: ", {5, 0}, 1, 48, false}, {}}}, 2},
    {{{{"QUEUING CO-OP: ", {1, 0}, 1, 32, true},
       {"QUEUING PVP: ", {2, 0}, 1, 48, true},
       {"IN DUNGEON: ", {6, 7}, 2, 64, false}}},
     3},
    {{{{"QUEUING CO-OP: ", {3, 0}, 1, 32, true},
       {"QUEUING PVP: ", {4, 0}, 1, 48, true},
       {"IN DUNGEON: ", {8, 9}, 2, 64, false}}},
     3},
}};

void draw_count_lines(Framebuffer& fb, u32 tier, i32 y, bool affordable, const QueueBoard& board)
{
    // tier must be below PORTAL_TIER_COUNT; draw_tier_row only passes tiers from its loop.
    const TierCounts& counts = TIER_COUNTS[tier];
    for (u8 i = 0; i < counts.count; ++i) {
        const CountLine& line = counts.lines[i];
        u32 value = 0;
        f32 flash = 0.0f;
        // The value is the saturating sum of the fields, and the flash is the strongest of them.
        for (u8 f = 0; f < line.field_count; ++f) {
            value = saturating_add(value, board.counts[line.fields[f]]);
            flash = std::max(flash, board.flash[line.fields[f]]);
        }
        Colour base = 0;
        // For queuing lines: dim when the tier is unaffordable, green when someone is queuing,
        // grey at 0.
        if (line.queuing)
            base = !affordable ? 0xff2d3728u : value > 0 ? 0xff64d232u : 0xff3e413cu;
        else
            base = affordable ? 0xffc8a032u : 0xff413723u;
        const std::string text = std::string(line.label) + std::to_string(value);
        // The counts end 20 pixels inside the panel's right edge, under the crucible text.
        right_aligned_large(fb, PANEL_LEFT + 588, y + line.dy, text, queue_count_colour(base, flash));
    }
}

// The currency mark beside a paid tier's cost: the atlas icon, or a small
// painted stand-in when the atlas has none.
void draw_cost_icon(Framebuffer& fb, u32 tier, i32 y)
{
    // Tier 0 has no cost and gets no mark.
    const i32 left = PANEL_LEFT;
    if (tier == 1) {
        // draw_icon reports whether the atlas icon was drawn; only when it was not is the painted
        // mark drawn.
        if (draw_icon(fb, left + 274, y + 100, 16, "currency.aether"))
            return;
        panel_fill(fb, left + 278, y + 106, 8, 5, 0xffe63ca0u);
        panel_fill(fb, left + 279, y + 105, 6, 1, 0xfffa78d2u);
        panel_fill(fb, left + 278, y + 104, 3, 2, 0xfffa78d2u);
        panel_fill(fb, left + 283, y + 109, 3, 2, 0xff9b1e69u);
    } else if (tier == 2) {
        if (draw_icon(fb, left + 274, y + 100, 16, "currency.aether_core"))
            return;
        const i32 cx = left + 282;
        const i32 cy = y + 108;
        // Fills the 11×11 square around the centre where dx² + dy² < 26, which gives a disc of
        // radius 5.
        for (i32 dy = -5; dy <= 5; ++dy)
            for (i32 dx = -5; dx <= 5; ++dx)
                if (dx * dx + dy * dy < 26)
                    panel_fill(fb, cx + dx, cy + dy, 1, 1, 0xffffb414u);
        panel_fill(fb, cx - 1, cy - 1, 2, 2, 0xffd232b9u);
        panel_fill(fb, cx, cy, 2, 1, 0xff6400a0u);
        panel_fill(fb, cx + 1, cy - 2, 1, 1, 0xffd232b9u);
    }
}

void draw_tier_row(Framebuffer& fb, const PortalPanel& panel, u32 tier, const QueueBoard& board)
{
    const PortalTier& t = PORTAL_TIERS[tier];
    const i32 left = PANEL_LEFT;
    // Rows are 124 pixels tall from 48 below the panel top: tier 0 at +48, 1 at +172 and 2 at
    // +296, ending at +420 where draw_tier_list draws its rule.
    const i32 y = PANEL_TOP + 48 + 124 * static_cast<i32>(tier);
    const bool current = panel.cursor == tier;
    const bool affordable = portal_tier_affordable(panel, tier);

    panel_fill(fb, left + 2, y, 604, 124, current ? 0xff261612u : 0xff120c0cu);
    // Only the first two rows get a separator; the last row meets the rule at +420.
    if (tier < 2)
        panel_fill(fb, left + 6, y + 123, 596, 1, 0xff4b3219u);
    // The vertical divider between the tier's text on the left and its counts on the right.
    panel_fill(fb, left + 304, y + 10, 1, 104, 0xff4b3219u);
    if (current)
        panel_fill(fb, left + 2, y, 3, 124, t.accent);

    const Colour title = !affordable ? 0xff6e5a5au : current ? 0xfffff0f0u : 0xffc8b4b4u;
    panel_text(fb, left + 20, y + 14, t.title, TextStyle::PixelLarge, title);
    const Colour size = affordable ? 0xff826e64u : 0xff584646u;
    panel_text(fb, left + 20, y + 43, t.size, TextStyle::ClassicLarge, size);
    // The modes line uses the accent's colour with its alpha replaced by 0xc8.
    const Colour modes = affordable ? ((t.accent & 0x00ffffffu) | 0xc8000000u) : 0xff524141u;
    panel_text(fb, left + 20, y + 61, t.modes, TextStyle::ClassicLarge, modes);
    panel_text(fb, left + 20, y + 102, "COST: ", TextStyle::ClassicLarge, size);
    panel_text(fb, left + 98, y + 102, t.cost, TextStyle::ClassicLarge, affordable ? t.accent : 0xff645050u);
    draw_cost_icon(fb, tier, y);
    right_aligned_large(fb, left + 588, y + 14, t.crucible, affordable ? 0xff87736eu : 0xff524141u);
    draw_count_lines(fb, tier, y, affordable, board);
    if (!affordable)
        panel_text(fb, left + 354, y + 104, "INSUFFICIENT FUNDS", TextStyle::ClassicLarge, 0xff3c3ca0u);
}

// The darkened screen and the 608×450 box both portal panels stand in: its
// frame and title in the accent colour, a rule under the title.
void draw_large_frame(Framebuffer& fb, Colour accent, std::string_view title, i32 title_dy, i32 rule_dy)
{
    // The whole screen is dimmed before the box is drawn over it.
    panel_dim(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 3);
    panel_box(fb, PANEL_LEFT, PANEL_TOP, PANEL_W, PANEL_H, 0xff0e0a0au, 2, accent);
    // The title is centred with an 18-pixel advance for PixelLarge.
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, title.size(), 18), PANEL_TOP + title_dy, title, TextStyle::PixelLarge, accent);
    panel_fill(fb, PANEL_LEFT + 6, PANEL_TOP + rule_dy, 596, 1, 0xff64461eu);
}

void draw_tier_list(Framebuffer& fb, const PortalPanel& panel, const QueueBoard& board)
{
    const i32 left = PANEL_LEFT;
    const i32 top = PANEL_TOP;
    draw_large_frame(fb, 0xffffb414u, "DUNGEON PORTAL", 13, 47);
    for (u32 tier = 0; tier < PORTAL_TIER_COUNT; ++tier)
        draw_tier_row(fb, panel, tier, board);
    panel_fill(fb, left + 6, top + 420, 596, 1, 0xff64461eu);
    // The cursor is clamped so the hint can always test a real tier.
    const u32 cursor = std::min(panel.cursor, PORTAL_TIER_COUNT - 1);
    const std::string_view hint = portal_tier_affordable(panel, cursor) ? "A:SELECT  B:CANCEL" : "B:CANCEL";
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, hint.size(), CLASSIC_LARGE_ADVANCE), top + 429, hint, TextStyle::ClassicLarge, 0xff73585au);
}

// The chosen and the other option of a row.
void draw_options(Framebuffer& fb, bool row_selected, bool second_chosen, i32 x1, i32 x2, i32 y,
                  std::string_view first, std::string_view second)
{
    // The chosen option is cyan on the selected row and green elsewhere; the other option is
    // always grey.
    const Colour chosen = row_selected ? 0xff78ffffu : 0xff5ac81eu;
    const Colour other = 0xff645050u;
    panel_text(fb, x1, y, first, TextStyle::Classic, second_chosen ? other : chosen);
    panel_text(fb, x2, y, second, TextStyle::Classic, second_chosen ? chosen : other);
}

void draw_confirm_box(Framebuffer& fb, const PortalPanel& panel)
{
    // Clamped to the paid tiers, since only they open the confirm box.
    const u32 tier = std::clamp<u32>(panel.cursor, 1, PORTAL_TIER_COUNT - 1);
    const Colour accent = PORTAL_TIERS[tier].accent;
    panel_dim(fb, PANEL_LEFT, PANEL_TOP, PANEL_W, PANEL_H, 2);
    const u32 rows = portal_option_rows(panel);
    // 32 pixels for each option row plus 113 for the header, the ENTER DUNGEON bar and the hint:
    // 145 for one row, 177 for two.
    const i32 height = 32 * static_cast<i32>(rows) + 113;
    const i32 x = (SCREEN_WIDTH - 420) / 2;
    // Centred on the panel's middle (450 / 2 = 225).
    const i32 y = PANEL_TOP + 225 - height / 2;
    panel_box(fb, x, y, 420, height, 0xff120a08u, 2, accent);

    const std::string_view title = tier == 1 ? "STABLE: SPEND 20 AETHER" : "EMPOWERED: SPEND 1 AETHER CORE";
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, title.size(), CLASSIC_LARGE_ADVANCE), y + 12, title, TextStyle::ClassicLarge, accent);
    const std::string have = "YOU HAVE: " + std::to_string(tier == 1 ? panel.aether : panel.cores);
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, have.size(), CLASSIC_ADVANCE), y + 30, have, TextStyle::Classic, 0xffa08c8cu);
    panel_fill(fb, x + 4, y + 48, 412, 1, 0xff5a3c28u);

    // Highlights a row when it is panel.row and tells the caller whether it is selected.
    const auto row_look = [&](u32 index, i32 r) {
        const bool selected = panel.row == index;
        if (selected)
            panel_fill(fb, x + 2, r, 416, 32, 0xff281914u);
        return selected;
    };
    const i32 mode_y = y + 49;
    const bool mode_selected = row_look(0, mode_y);
    panel_text(fb, x + 14, mode_y + 10, "MODE", TextStyle::ClassicLarge, mode_selected ? 0xfff0dcdcu : 0xffa08c8cu);
    draw_options(fb, mode_selected, panel.pvp, x + 330, x + 379, mode_y + 12, "CO-OP", "PVP");
    panel_fill(fb, x + 4, mode_y + 31, 412, 1, 0xff462d1eu);
    // The LEADER PAYS row appears only for a party leader, where portal_option_rows gives 2.
    if (rows == 2) {
        const i32 r = y + 81;
        const bool selected = row_look(1, r);
        panel_text(fb, x + 14, r + 10, "LEADER PAYS", TextStyle::ClassicLarge, selected ? 0xfff0dcdcu : 0xffa08c8cu);
        draw_options(fb, selected, panel.leader_pays, x + 357, x + 379, r + 12, "NO", "YES");
        panel_fill(fb, x + 4, r + 31, 412, 1, 0xff462d1eu);
    }
    // The bar's index equals the row count, which is the row that opening the box selects.
    const i32 b = y + 49 + 32 * static_cast<i32>(rows);
    panel_fill(fb, x + 2, b, 416, 32, 0xff121e0au);
    panel_text(fb, (SCREEN_WIDTH - 169) / 2, b + 10, "ENTER DUNGEON", TextStyle::ClassicLarge, 0xff64d21eu);
    panel_text(fb, (SCREEN_WIDTH - 243) / 2, b + 34, "A:CONFIRM  < >:MODE  B:BACK", TextStyle::Classic, 0xff6e5550u);
}

void draw_leader_overlay(std::span<const PartyMember> party, Framebuffer& fb, const QueueOverlay& overlay)
{
    panel_dim(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 3);
    // At least one row of height is kept, and at most 16 members are listed; the box is 11 pixels
    // a member plus 74.
    const i32 n = std::max<i32>(1, static_cast<i32>(std::min<std::size_t>(party.size(), 16)));
    const i32 x = (SCREEN_WIDTH - 240) / 2;
    const i32 y = (SCREEN_HEIGHT - 11 * n - 74) / 2;
    panel_box(fb, x, y, 240, 11 * n + 74, 0xff0e0a0au, 2, 0xffffb414u);
    panel_text(fb, (SCREEN_WIDTH - 153) / 2, y + 8, "WAITING FOR PARTY", TextStyle::Classic, 0xffffb414u);
    // A mode outside the tiers gives no title.
    const PortalTier* tier = portal_tier(overlay.mode);
    const std::string_view title = tier ? tier->title : std::string_view{};
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, title.size(), CLASSIC_ADVANCE), y + 19, title, TextStyle::Classic, 0xffaa9696u);
    panel_fill(fb, x + 6, y + 30, 228, 1, 0xff645028u);
    // Members past the 16th are not drawn.
    for (i32 i = 0; i < static_cast<i32>(party.size()) && i < n; ++i) {
        const PartyMember& member = party[static_cast<std::size_t>(i)];
        const i32 row = y + 34 + 11 * i;
        // The name stops 4 pixels short of the dots after it.
        draw_text_in_span(fb, {x + 10, 189}, row, upper_ascii(member.name), TextStyle::Classic,
                          member.is_leader ? 0xff5ac8dcu : 0xffb4a0a0u);
        panel_text(fb, x + 203, row, "...", TextStyle::Classic, 0xff645050u);
    }
    const i32 bar_y = y + 11 * n + 36;
    panel_fill(fb, x + 10, bar_y, 220, 5, 0xff231919u);
    const f32 left = queue_time_left(overlay);
    // A queue without a time-out has nothing to show; the share is never computed from 0.
    const i32 fill = overlay.timeout_secs == 0
                         ? 0
                         : saturating_floor<i32>(left / static_cast<f32>(overlay.timeout_secs) * 220.0f);
    // The bar is drawn only from a width of 1 pixel, capped at its full 220; it turns to the
    // warning colour at 10 seconds left.
    if (fill >= 1)
        panel_fill(fb, x + 10, bar_y, std::min(fill, 220), 5, left > 10.0f ? 0xffffb414u : 0xff5050dcu);
    panel_fill(fb, x + 6, y + 11 * n + 54, 228, 1, 0xff645028u);
    panel_text(fb, (SCREEN_WIDTH - 72) / 2, y + 11 * n + 61, "B:CANCEL", TextStyle::Classic, 0xff73585au);
}

void draw_member_overlay(Framebuffer& fb, const QueueOverlay& overlay, i32 top)
{
    // Centred across the screen at the caller's top, with a height from queue_strip_height.
    const i32 x = (SCREEN_WIDTH - QUEUE_STRIP_WIDTH) / 2;
    panel_box(fb, x, top, QUEUE_STRIP_WIDTH, queue_strip_height(overlay), 0xdc100a08u, 2, 0xffffb414u);
    const PortalTier* tier = portal_tier(overlay.mode);
    // The free tier always reads CO-OP, whatever pvp holds.
    const std::string_view mode = overlay.mode != 0 && overlay.pvp ? "PVP" : "CO-OP";
    const std::string first = std::string(tier ? tier->title : std::string_view{}) + " - " + std::string(mode);
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, first.size(), CLASSIC_ADVANCE), top + 6, first, TextStyle::Classic, 0xffc8b4b4u);
    // The call text is a view into this buffer, so the buffer must live while the text is drawn.
    QueueCallBuffer buffer;
    const QueueCall call = queue_call_line(overlay, buffer);
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, call.text.size(), CLASSIC_ADVANCE), top + 16, call.text,
               TextStyle::Classic, call.colour);
    // The extra line is why queue_strip_height gives 42 instead of 32 when the leader pays.
    if (overlay.leader_pays)
        panel_text(fb, (SCREEN_WIDTH - 252) / 2, top + 26, "LEADER IS COVERING YOUR COST", TextStyle::Classic, 0xff5fc346u);
}

} // namespace

// Returns nullptr for a mode outside the tiers; callers then use an empty title.
const PortalTier* portal_tier(u32 mode) { return mode < PORTAL_TIER_COUNT ? &PORTAL_TIERS[mode] : nullptr; }

// Only the party flag and the two currency totals come from the bag; the step, cursor, row and
// choices keep their defaults.
PortalPanel make_portal_panel(std::span<const Item> bag, bool leads_party)
{
    PortalPanel panel;
    panel.leads_party = leads_party;
    panel.aether = bag_total_of_kind(bag, ItemKind::Aether);
    panel.cores = bag_total_of_kind(bag, ItemKind::AetherCore);
    return panel;
}

// The free tier is always affordable, and any index past the tiers never is.
bool portal_tier_affordable(const PortalPanel& panel, u32 tier)
{
    switch (tier) {
    case 0: return true;
    case 1: return panel.aether >= STABLE_AETHER_COST;
    case 2: return panel.cores >= EMPOWERED_CORE_COST;
    default: return false;
    }
}

// A leader gets the LEADER PAYS row in addition to MODE.
u32 portal_option_rows(const PortalPanel& panel) { return panel.leads_party ? 2 : 1; }

PortalPress portal_panel_press(PortalPanel& panel, Button button)
{
    if (panel.step == PortalStep::TierList) {
        switch (button) {
        // Adding 2 modulo the tier count steps back with wrap-around for three tiers (0 → 2, 2 →
        // 1); the inner modulo first brings an out-of-range cursor back into range.
        case Button::Up: panel.cursor = (panel.cursor % PORTAL_TIER_COUNT + 2) % PORTAL_TIER_COUNT; break;
        case Button::Down: panel.cursor = (panel.cursor % PORTAL_TIER_COUNT + 1) % PORTAL_TIER_COUNT; break;
        case Button::B: return {.kind = PortalPress::Kind::Close};
        case Button::A:
            // The free tier enters at once as co-op, with no confirm box.
            if (panel.cursor == 0)
                return {.kind = PortalPress::Kind::Enter, .mode = 0, .pvp = false, .leader_pays = false};
            // A on a paid tier that is not affordable does nothing.
            if (portal_tier_affordable(panel, panel.cursor)) {
                panel.step = PortalStep::Confirm;
                // The box opens with the ENTER DUNGEON bar selected, since its index is the option
                // row count.
                panel.row = portal_option_rows(panel);
            }
            break;
        default: break;
        }
        return {};
    }
    // last is the bar's index: 1 for a member, 2 for a leader.
    const u32 last = portal_option_rows(panel);
    switch (button) {
    // Up from the top wraps to the bar; min pulls an out-of-range row back before stepping.
    case Button::Up: panel.row = panel.row == 0 ? last : std::min(panel.row, last) - 1; break;
    // Down from the bar, or from any row past it, wraps to the MODE row.
    case Button::Down: panel.row = panel.row >= last ? 0 : panel.row + 1; break;
    case Button::Left:
    case Button::Right:
        // The MODE row and the ENTER DUNGEON bar both turn the mode; the bar
        // of a one-row box is index 1, of a leader's box index 2.
        if (panel.leads_party && panel.row == 1)
            panel.leader_pays = !panel.leader_pays;
        else
            panel.pvp = !panel.pvp;
        break;
    case Button::A:
        // A enters from any row of the box, not only from the bar.
        return {.kind = PortalPress::Kind::Enter,
                .mode = static_cast<u8>(std::min(panel.cursor, PORTAL_TIER_COUNT - 1)),
                .pvp = panel.pvp,
                .leader_pays = panel.leader_pays};
    // B goes back to the list at the free tier; the pvp and leader_pays choices are kept.
    case Button::B:
        panel.step = PortalStep::TierList;
        panel.cursor = 0;
        panel.row = 0;
        break;
    default: break;
    }
    return {};
}

QueueOverlay queue_overlay_started(const ServerMessage::PartyQueueStarted& started)
{
    // The queue starts with no time elapsed and not yet accepted, with the mode and choices taken
    // from the server.
    return {.timeout_secs = started.timeout_secs,
            .elapsed = 0.0f,
            .mode = static_cast<u8>(started.mode),
            .you_are_leader = started.you_are_leader,
            .accepted = false,
            .pvp = started.pvp,
            .leader_pays = started.leader_pays};
}

QueueOverlay leader_queue_overlay(u8 mode, bool pvp, bool leader_pays)
{
    // The leader's own overlay, opened without a server message, uses the local time-out.
    return {.timeout_secs = PARTY_QUEUE_TIMEOUT_SECS,
            .elapsed = 0.0f,
            .mode = mode,
            .you_are_leader = true,
            .accepted = false,
            .pvp = pvp,
            .leader_pays = leader_pays};
}

QueueCall queue_call_line(const QueueOverlay& overlay, QueueCallBuffer& buffer)
{
    // Once accepted, the line no longer counts down.
    if (overlay.accepted)
        return {"ACCEPTED - WAITING FOR OTHERS", 0xff64c850u};
    const f32 left = queue_time_left(overlay);
    constexpr std::string_view lead = "GET TO PORTAL - ";
    DecimalBuffer digits_buffer;
    // The seconds left are turned into whole-number digits for the call line.
    const std::string_view digits = format_decimal(saturating_cast<u32>(left), digits_buffer);
    std::copy(lead.begin(), lead.end(), buffer.begin());
    std::copy(digits.begin(), digits.end(), buffer.begin() + lead.size());
    buffer[lead.size() + digits.size()] = 'S';
    // The returned view points into the caller's buffer. The colour switches at 10 seconds left,
    // as the leader's bar does.
    return {{buffer.data(), lead.size() + digits.size() + 1}, left > 10.0f ? 0xff5ac8dcu : 0xff5050dcu};
}

f32 queue_time_left(const QueueOverlay& overlay)
{
    // Never below 0, even after the time-out has passed.
    const f32 left = static_cast<f32>(overlay.timeout_secs) - overlay.elapsed;
    return left > 0.0f ? left : 0.0f;
}

// A time-out of 0 counts as timed out from the start.
bool queue_timed_out(const QueueOverlay& overlay) { return overlay.elapsed >= static_cast<f32>(overlay.timeout_secs); }

bool is_portal_blocked_kind(ItemKind kind)
{
    return kind == ItemKind::HealthPotion || kind == ItemKind::StaminaPotion || kind == ItemKind::Food;
}

bool bag_has_blocked_stack(std::span<const Item> bag)
{
    return std::any_of(bag.begin(), bag.end(), [](const Item& item) { return is_portal_blocked_kind(item.slot); });
}

CourierPanel make_courier_panel(std::span<const Item> bag, const ServerMessage::PortalEntryCheck& check,
                                bool then_accept_queue)
{
    // Every blocked stack is listed in bag order with its name and amount.
    CourierPanel courier;
    for (const Item& item : bag)
        if (is_portal_blocked_kind(item.slot))
            courier.blocked.push_back({item.name, item.amount});
    courier.fee = check.fee;
    courier.ingots = check.ingots;
    courier.mailbox_ok = check.mailbox_ok;
    courier.then_accept_queue = then_accept_queue;
    return courier;
}

// Ready needs both: a fee the ingots cover and a mailbox with room.
bool courier_ready(const CourierPanel& courier) { return courier.fee <= courier.ingots && courier.mailbox_ok; }

std::optional<std::string_view> courier_error_line(const CourierPanel& courier)
{
    // A message from the panel outranks the derived errors; the mailbox check comes before the
    // fee.
    if (courier.message)
        return *courier.message;
    if (!courier.mailbox_ok)
        return "MAILBOX FULL - CLAIM ITEMS FIRST";
    if (courier.fee > courier.ingots)
        return "NOT ENOUGH INGOTS - USE THE VAULT INSTEAD";
    return std::nullopt;
}

Colour queue_count_colour(Colour base, f32 flash)
{
    // The negated test also returns the base for a NaN flash.
    if (!(flash > 0.0f))
        return base;
    // The mix factor is half the flash, capped at 1, so a flash of 2 or more gives the full
    // target. At flash 1 a red channel of 100 moves halfway, to about 177.
    const f32 f = std::min(flash * 0.5f, 1.0f);
    const auto channel = [&](u32 shift, u32 target) {
        const f32 c = static_cast<f32>((base >> shift) & 0xffu);
        const i32 mixed = saturating_cast<i32>(c + f * (static_cast<f32>(target) - c));
        return static_cast<u32>(std::clamp(mixed, 0, 255)) << shift;
    };
    // The alpha is kept while each channel is blended toward the target colour (255, 220, 50).
    return (base & 0xff000000u) | channel(16, 255) | channel(8, 220) | channel(0, 50);
}

void draw_portal_panel(Framebuffer& framebuffer, const PortalPanel& portal, const QueueBoard& board)
{
    // The tier list is always drawn, and the confirm box goes over it.
    draw_tier_list(framebuffer, portal, board);
    if (portal.step == PortalStep::Confirm)
        draw_confirm_box(framebuffer, portal);
}

i32 queue_strip_height(const QueueOverlay& overlay) { return overlay.leader_pays ? 42 : 32; }

void draw_queue_overlay(std::span<const PartyMember> party, Framebuffer& framebuffer, const QueueOverlay& overlay,
                        i32 strip_top)
{
    // The leader gets the full waiting box; a member gets only the strip at strip_top.
    if (overlay.you_are_leader)
        draw_leader_overlay(party, framebuffer, overlay);
    else
        draw_member_overlay(framebuffer, overlay, strip_top);
}

void draw_courier_panel(Framebuffer& framebuffer, const CourierPanel& courier)
{
    Framebuffer& fb = framebuffer;
    const i32 top = PANEL_TOP;
    draw_large_frame(fb, 0xffdca03cu, "PORTAL COURIER", 16, 52);
    panel_text(fb, (SCREEN_WIDTH - 507) / 2, top + 66, "CONSUMABLES TRAVEL IN QUICK SLOTS ONLY.", TextStyle::ClassicLarge,
               0xffe6c8c8u);
    panel_text(fb, (SCREEN_WIDTH - 324) / 2, top + 86, "These bagged items can't come along:", TextStyle::Classic, 0xff968278u);

    // At most 10 stacks are listed; the rest are counted in one line.
    constexpr std::size_t SHOWN = 10;
    i32 y = top + 116;
    // Each listed stack moves y down 12 pixels, and the offer below follows from wherever the list
    // ended.
    for (std::size_t i = 0; i < courier.blocked.size() && i < SHOWN; ++i, y += 12) {
        const BlockedStack& stack = courier.blocked[i];
        const std::string line = line_with_name("", upper_ascii(stack.name), " x" + std::to_string(stack.amount),
                                                TextStyle::Classic, INSIDE.width);
        panel_text(fb, centred_text_x(0, SCREEN_WIDTH, line.size(), CLASSIC_ADVANCE), y, line, TextStyle::Classic, 0xffe6c85au);
    }
    // The "...AND N MORE" line takes one more 12-pixel line.
    if (courier.blocked.size() > SHOWN) {
        const std::string more = "...AND " + std::to_string(courier.blocked.size() - SHOWN) + " MORE";
        panel_text(fb, centred_text_x(0, SCREEN_WIDTH, more.size(), CLASSIC_ADVANCE), y, more, TextStyle::Classic, 0xff78645au);
        y += 12;
    }
    const bool ready = courier_ready(courier);
    // "INGOT" gets an S for any fee but 1, including 0.
    const std::string offer = "DELIVER TO MAILBOX FOR " + std::to_string(courier.fee) + " INGOT" +
                              (courier.fee == 1 ? "" : "S") + "  (HAVE " + std::to_string(courier.ingots) + ")";
    // Large counts make the offer wider than the panel; it goes on to a
    // second line in the room above the error line.
    draw_wrapped_text_in_box(fb, {PANEL_LEFT + 2, y + 14, PANEL_W - 4, 26}, 13, offer, TextStyle::ClassicLarge,
                             ready ? 0xff8cdc78u : 0xff5a4646u, TextAlign::Centre);
    // The error line sits 40 below the list, under the offer's two-line box.
    if (const auto error = courier_error_line(courier))
        draw_text_in_span(fb, INSIDE, y + 40, *error, TextStyle::Classic, 0xffc83c3cu, TextAlign::Centre);
    // A is only offered when courier_ready holds.
    const std::string_view hint = ready ? "A: SEND TO MAILBOX   B: CANCEL" : "B: CANCEL";
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, hint.size(), CLASSIC_ADVANCE), top + 430, hint, TextStyle::Classic, 0xffaa8c8cu);
}

} // namespace morva
