// The places of the town's HUD strips, worked out once a frame before any of
// them is drawn.
#include "client/town/world/hud_layout.h"

#include "client/panels/compact_strips.h"
#include "client/panels/social/portal_panel.h"
#include "client/panels/social/social_panel.h"
#include "client/panels/vault/crucible_lists.h"
#include "client/panels/town_banners.h"
#include "client/render/text.h"
#include "client/town/talk/npc_dialogue.h"
#include "client/town/town_state.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {

namespace {

// The row of the social panel's slots: under its list, above its hint band
// at H - 14.
constexpr i32 SOCIAL_SLOT_ROW = 444;
// The quick-chat wheel's header: the previous category's name ends by x 92,
// the current one's title, centred, spans x 275 to 366 at its longest, and
// the next category's name starts at x 549.
constexpr i32 WHEEL_PAGER_RIGHT = 92;
constexpr i32 WHEEL_TITLE_RIGHT = 366;
// Rows left between a strip that moved and the one it moved below.
constexpr i32 STRIP_GAP = 2;
// The two counters' rows above the bottom of the room they have.
constexpr i32 PING_ABOVE_BOTTOM = 30;
constexpr i32 FRAMES_ABOVE_BOTTOM = 17;
// The counters' widest text: a prefix and five digits, its left edge at W - 8·6 - 4.
constexpr i32 COUNTERS_WIDTH = 8 * 6 + 4;
constexpr i32 COUNTER_HEIGHT = 8;
// The conversation box across the bottom of the screen.
constexpr i32 CONVERSATION_BOX_HEIGHT = 160;
// An objective marker's diamond is 23 pixels across and bobs 3 rows up and down.
constexpr i32 MARKER_HALF_WIDTH = 11;
constexpr i32 MARKER_REACH_UP = 14;
constexpr i32 MARKER_REACH_DOWN = 15;

HudBox centred_box(i64 width, i32 top, i32 height)
{
    return {clamp_cast<i32>((i64{SCREEN_WIDTH} - width) / 2), top, clamp_cast<i32>(width), height};
}

i64 bottom_of(const HudBox& box) { return i64{box.y} + box.h; }

// Places strips one after another, each at its own row or, when a strip placed
// before it is in the way, just below that strip.
class StripPlacer {
public:
    explicit StripPlacer(TownHudLayout& layout) : m_layout(layout) { }

    void place(HudStrip strip, HudBox box)
    {
        const auto index = static_cast<std::size_t>(strip);
        // Every move takes the box past the bottom of a strip it can then never
        // meet again, as it only moves down: at most one move per strip placed.
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t k = 0; k < index; ++k) {
                if (!m_layout.shown[k] || !m_layout.strips[k].overlaps(box))
                    continue;
                box.y = clamp_cast<i32>(bottom_of(m_layout.strips[k]) + STRIP_GAP);
                moved = true;
            }
        }
        m_layout.strips[index] = box;
        m_layout.shown[index] = true;
    }

private:
    TownHudLayout& m_layout;
};

void add_lower(TownHudLayout& layout, HudBox box)
{
    if (layout.lower_count < layout.lower.size())
        layout.lower[layout.lower_count++] = box;
}

HudBox counters_box(const TownHudLayout& layout)
{
    return {SCREEN_WIDTH - COUNTERS_WIDTH, layout.ping_y, COUNTERS_WIDTH,
            layout.frames_y + COUNTER_HEIGHT - layout.ping_y};
}

void place_world_strips(const TownState& town, StripPlacer& placer)
{
    const auto class_index = static_cast<std::size_t>(town.character.class_);
    const std::string_view class_label = class_index < CLASS_LABELS.size() ? CLASS_LABELS[class_index] : "";
    const i32 name_width = std::max(text_width(town.character.name, TextStyle::Classic),
                                    text_width(class_label, TextStyle::Classic));
    if (name_width > 0)
        placer.place(HudStrip::NameAndClass,
                     {NAME_LEFT, NAME_TOP, name_width, CLASS_TOP + text_height(TextStyle::Classic) - NAME_TOP});
    if (town.tutorial_step < TUTORIAL_DONE_STEP) {
        placer.place(HudStrip::TutorialStrip, top_strip_box(TUTORIAL_OBJECTIVES[town.tutorial_step], TUTORIAL_STRIP_TOP));
        // The hint's shadow reaches one pixel right and down of its text.
        placer.place(HudStrip::JournalHint, {JOURNAL_HINT_LEFT, JOURNAL_HINT_TOP,
                                             text_width(JOURNAL_HINT, TextStyle::Classic) + 1,
                                             text_height(TextStyle::Classic) + 1});
    }
    if (!town.party_members.empty())
        placer.place(HudStrip::PartyBox,
                     {PARTY_BOX_LEFT, PARTY_BOX_TOP, PARTY_BOX_WIDTH, party_box_height(town.party_members.size())});
}

void place_clock_strips(const TownState& town, StripPlacer& placer)
{
    if (town.queue_overlay && !town.queue_overlay->you_are_leader)
        placer.place(HudStrip::QueueStrip,
                     centred_box(QUEUE_STRIP_WIDTH, QUEUE_STRIP_TOP, queue_strip_height(*town.queue_overlay)));
    if (town.shutdown_seconds)
        placer.place(HudStrip::ShutdownBanner, centred_box(shutdown_banner_width(*town.shutdown_seconds),
                                                           SHUTDOWN_BANNER_TOP, SHUTDOWN_BANNER_HEIGHT));
}

// The right edge of slots that keep left of the counters' widest text.
constexpr i32 CLEAR_OF_COUNTERS = SCREEN_WIDTH - COUNTERS_WIDTH - SLOT_MARGIN;

void place_compact_clock_strips(const TownState& town, TownLayer covering, TownHudLayout& layout)
{
    const ClockStripSlots slots = clock_strip_slots(covering);
    auto show = [&layout](HudStrip strip, HudBox box) {
        layout.strips[static_cast<std::size_t>(strip)] = box;
        layout.shown[static_cast<std::size_t>(strip)] = true;
    };
    if (town.queue_overlay && !town.queue_overlay->you_are_leader) {
        QueueCallBuffer buffer;
        show(HudStrip::QueueStrip, compact_strip_box(slots.call, queue_call_line(*town.queue_overlay, buffer).text.size()));
    }
    if (town.shutdown_seconds)
        show(HudStrip::ShutdownBanner, compact_shutdown_banner_box(slots.shutdown, *town.shutdown_seconds));
    layout.compact_clocks = true;
}

void place_passing_strips(const TownState& town, StripPlacer& placer, PromptKind prompt)
{
    if (town.town_banner)
        placer.place(HudStrip::TownBanner, top_strip_box(town.town_banner->text, TOWN_BANNER_TOP));
    BannerBuffer buffer;
    if (town.friend_banner.shown)
        placer.place(HudStrip::FriendBanner,
                     centred_box(banner_width(friend_request_banner_text(town.friend_banner.count, buffer).size()),
                                 FRIEND_BANNER_TOP, BANNER_HEIGHT));
    if (town.mailbox_banner.shown)
        placer.place(HudStrip::MailboxBanner,
                     centred_box(banner_width(mailbox_banner_text(town.mailbox_banner.count, buffer).size()),
                                 MAILBOX_BANNER_TOP, BANNER_HEIGHT));
    // The invitation and the notice share one place; a friend request's prompt
    // near the bottom keeps the notice away as well.
    if (town.party_invite)
        placer.place(HudStrip::PromptBox, centred_box(PARTY_INVITE_WIDTH, PARTY_INVITE_TOP, PARTY_INVITE_HEIGHT));
    else if (!town.friend_request && town.town_notice)
        placer.place(HudStrip::PromptBox,
                     centred_box(notice_box_width(town.town_notice->text.size()), NOTICE_BOX_TOP, NOTICE_BOX_HEIGHT));
    if (prompt == PromptKind::StartMenu)
        placer.place(HudStrip::StartMenu, {START_MENU_LEFT, START_MENU_TOP,
                                           text_width("START: MENU", TextStyle::ClassicLarge),
                                           text_height(TextStyle::ClassicLarge)});
}

} // namespace

ClockStripSlots clock_strip_slots(TownLayer screen)
{
    switch (screen) {
    // The vault's and the forge's hints reach the bottom right; their top
    // right is free for two rows, beside the detail column's header.
    case TownLayer::Vault:
    case TownLayer::Forge: return {right_slot(TOP_SLOT_ROW), right_slot(SECOND_SLOT_ROW)};
    // The buyback's hint reaches the bottom right and its ingots the top
    // right below the first row; the banner stands left of the call.
    case TownLayer::Buyback:
        return {right_slot(TOP_SLOT_ROW), right_slot(TOP_SLOT_ROW, SCREEN_WIDTH - 2 * SLOT_MARGIN - COMPACT_STRIP_WIDTH)};
    // The auction house keeps its page count at the top right and its hints
    // across the bottom; its header is free at the left.
    case TownLayer::Auction: return {left_slot(TOP_SLOT_ROW), left_slot(SECOND_SLOT_ROW)};
    // The crucible's header and hint run across the screen; under its list,
    // above the status line, the left side is free.
    case TownLayer::Crucible: return {CRUCIBLE_FIRST_SLOT, CRUCIBLE_SECOND_SLOT};
    // The social panel's server line and tabs fill its top, its hint the
    // bottom; between the list and the hint the right side is free, left of
    // the counters that show through it.
    case TownLayer::Social:
        return {right_slot(SOCIAL_SLOT_ROW, CLEAR_OF_COUNTERS), right_slot(SOCIAL_SLOT_ROW + SECOND_SLOT_ROW, CLEAR_OF_COUNTERS)};
    // The trade window's column headers reach the top right, its item
    // picker down to the row above the last ones; those are free side by
    // side, right of its hint and left of the counters, which show through
    // its dimmed prompts.
    case TownLayer::Trade:
        return {right_slot(BOTTOM_SLOT_ROW, CLEAR_OF_COUNTERS - COMPACT_STRIP_WIDTH - SLOT_MARGIN),
                right_slot(BOTTOM_SLOT_ROW, CLEAR_OF_COUNTERS)};
    // The wheel dims the world, whose counters show at the bottom right; its
    // header covers the world's top, and between the category's title and
    // the neighbouring categories its first rows are free.
    case TownLayer::QuickChat:
        return {right_slot(TOP_SLOT_ROW, WHEEL_TITLE_RIGHT + COMPACT_STRIP_WIDTH), left_slot(TOP_SLOT_ROW, WHEEL_PAGER_RIGHT)};
    // Every other screen keeps its first rows free at the top right, above
    // its title, and its last rows at the bottom right, beside its hints.
    default: return {TOP_RIGHT_SLOT, BOTTOM_RIGHT_SLOT};
    }
}

TownHudLayout layout_town_hud(const TownState& town, HudFrame frame, TownLayer covering, PromptKind prompt)
{
    TownHudLayout layout;
    StripPlacer placer(layout);
    const bool world = frame == HudFrame::World;
    const bool covered = covering != TownLayer::World;
    if (world)
        place_world_strips(town, placer);
    if (!covered)
        place_clock_strips(town, placer);
    if (world)
        place_passing_strips(town, placer, prompt);
    // Over a screen that covers the world the strips with a clock stand in
    // slots of their own, which the strips under the screen do not move.
    if (covered)
        place_compact_clock_strips(town, covering, layout);
    if (!world)
        return layout;

    // The counters stand in the bottom-right corner, or just above the
    // conversation box, whose text and hints reach the screen's right edge.
    i32 bottom = SCREEN_HEIGHT;
    if (dialogue_open(town.conversation)) {
        bottom = SCREEN_HEIGHT - CONVERSATION_BOX_HEIGHT;
        add_lower(layout, {0, bottom, SCREEN_WIDTH, CONVERSATION_BOX_HEIGHT});
    }
    if (town.friend_request && !town.party_invite)
        add_lower(layout, centred_box(FRIEND_PROMPT_WIDTH, FRIEND_PROMPT_TOP, FRIEND_PROMPT_HEIGHT));
    layout.ping_y = bottom - PING_ABOVE_BOTTOM;
    layout.frames_y = bottom - FRAMES_ABOVE_BOTTOM;
    return layout;
}

std::optional<i32> marker_row_clear_of_hud(const TownHudLayout& layout, i32 ex, i32 ey)
{
    std::array<HudBox, HUD_STRIP_COUNT + 3> in_the_way{};
    std::size_t count = 0;
    for (std::size_t k = 0; k < HUD_STRIP_COUNT; ++k)
        if (layout.shown[k])
            in_the_way[count++] = layout.strips[k];
    for (std::size_t k = 0; k < layout.lower_count; ++k)
        in_the_way[count++] = layout.lower[k];
    in_the_way[count++] = counters_box(layout);

    // A marker in the upper half slides down, one in the lower half up; each
    // slide takes it past a box it cannot meet again.
    const bool slides_down = ey < SCREEN_HEIGHT / 2;
    i64 row = ey;
    for (std::size_t moves = 0; moves <= count; ++moves) {
        const HudBox marker{ex - MARKER_HALF_WIDTH, clamp_cast<i32>(row - MARKER_REACH_UP), 2 * MARKER_HALF_WIDTH + 1,
                            MARKER_REACH_UP + MARKER_REACH_DOWN};
        const HudBox* blocking = nullptr;
        for (std::size_t k = 0; k < count && !blocking; ++k)
            if (in_the_way[k].overlaps(marker))
                blocking = &in_the_way[k];
        if (!blocking)
            return row >= 0 && row < SCREEN_HEIGHT ? std::optional<i32>(static_cast<i32>(row)) : std::nullopt;
        row = slides_down ? bottom_of(*blocking) + MARKER_REACH_UP : i64{blocking->y} - MARKER_REACH_DOWN;
    }
    return std::nullopt;
}

} // namespace morva
