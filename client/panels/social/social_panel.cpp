// The social panel, the player menu, the party box and the prompts: their steps and drawers.
#include "client/panels/social/social_panel.h"

#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/text_box.h"
#include "client/render/ascii_case.h"
#include "client/render/text.h"

#include <algorithm>
#include <array>
#include <string>

namespace morva {
namespace {

// Lists longer than any screen are still walked only this far when drawn.
constexpr std::size_t DRAWN_ROWS_LIMIT = 64;

using CM = ClientMessage;

// Both tag tables are indexed by the CharacterClass value; class_tag returns "?" for any value
// past their end.
constexpr std::array<std::string_view, 3> PARTY_CLASS_TAGS = {"WAR", "SKM", "ARC"};
constexpr std::array<std::string_view, 3> FRIEND_CLASS_TAGS = {"WAR", "SKI", "ARC"};
// Index-matched with FRIEND_CLASS_TAGS; a class outside it is drawn in the grey fallback when the
// friends tab is drawn.
constexpr std::array<Colour, 3> FRIEND_CLASS_COLOURS = {0xff5050b4u, 0xff78b450u, 0xffc85078u};

std::string_view class_tag(const std::array<std::string_view, 3>& tags, CharacterClass class_)
{
    const auto index = static_cast<std::size_t>(class_);
    return index < tags.size() ? tags[index] : std::string_view("?");
}

// Caps list sizes at one million before narrowing to u32, so the row counts and the sums of
// section sizes stay far from wrapping.
u32 list_size(std::size_t size) { return static_cast<u32>(std::min<std::size_t>(size, 1'000'000)); }

// An empty list always gives cursor 0; otherwise the cursor is held in 0..rows-1, and the i64
// argument lets a negative step arrive unclamped: cursor 2 with step -5 gives -3, held at 0.
u32 clamp_cursor(i64 cursor, u32 rows) { return rows == 0 ? 0 : static_cast<u32>(std::clamp<i64>(cursor, 0, rows - 1)); }

// Null unless the Party tab is open and the cursor is on an existing member.
const PartyMember* selected_member(const SocialPanel& panel, std::span<const PartyMember> party)
{
    return panel.tab == SocialTab::Party && panel.cursor < party.size() ? &party[panel.cursor] : nullptr;
}

// The leader may act on the member: someone else, not in a run.
bool member_actionable(const PartyMember& member, std::span<const PartyMember> party, std::string_view own_name)
{
    // The player leads only when a member marked leader has their exact name.
    return leads_party(party, own_name) && member.name != own_name && !member.in_dungeon;
}

// Only a friend who is in town and not already in a party can be invited; offline and in-dungeon
// friends cannot.
bool friend_invitable(const FriendEntry& entry)
{
    const auto* in_town = std::get_if<friend_status::InTown>(&entry.status);
    return in_town && !in_town->in_party;
}

SocialResult party_action(const SocialPanel& panel, const SocialPresses& presses, const SocialContext& context)
{
    const PartyMember* member = selected_member(panel, context.party);
    // Nothing happens when the cursor is off the list or the player may not act on that member, so
    // X and Y are ignored for non-leaders, for themselves and for members in a run.
    if (!member || !member_actionable(*member, context.party, context.own_name))
        return {};
    // The party list carries each member's town id, so no name lookup is needed.
    if (presses.x)
        return {false, CM::KickPartyMember{member->player_id}, std::nullopt};
    if (presses.y)
        return {false, CM::TransferLeadership{member->player_id}, std::nullopt};
    return {};
}

SocialResult friends_action(SocialPanel& panel, const SocialPresses& presses, const SocialContext& context)
{
    // An empty friends list or a cursor past its end does nothing.
    if (panel.cursor >= panel.friends.size())
        return {};
    const FriendEntry& entry = panel.friends[panel.cursor];
    SocialResult result;
    if (presses.a && friend_invitable(entry)) {
        if (context.party.size() < PARTY_SIZE_LIMIT) {
            // The invite goes by the friend's town id found by name; a friend not among the town
            // players gets no message and no notice.
            if (const auto id = town_player_id(context.players, entry.name))
                result.send = CM::InviteToParty{*id};
        } else {
            result.notice = TownNotice{std::string(PARTY_IS_FULL), 2.5f};
        }
    }
    // Y opens the confirmation and remembers the character id rather than the row, so the right
    // friend is removed even if the list is replaced before A is pressed; A and Y can both act in
    // the same call.
    if (presses.y) {
        panel.state = SocialState::ConfirmRemove;
        panel.remove_id = entry.character_id;
    }
    return result;
}

// Takes an answered request out of its section and keeps the cursor on a row
// of that section when it was on the section's last one.
void drop_request(SocialPanel& panel, std::vector<FriendRequestEntry>& section, u32 index)
{
    // Example: pending holds two rows and the cursor is on the second; after erasing it the
    // section has one row, so the cursor steps back to 0.
    section.erase(section.begin() + index);
    if (index >= section.size() && panel.cursor > 0)
        --panel.cursor;
    // The count uses party size 0 because only the Requests tab reaches this, and its count does
    // not depend on the party.
    panel.cursor = clamp_cursor(panel.cursor, social_row_count(panel, 0));
    // The refresh countdown restarts from the answer delay, so social_refresh_due next fires after
    // that many seconds.
    panel.refresh_timer = SOCIAL_ANSWER_REFRESH_SECONDS;
}

SocialResult requests_action(SocialPanel& panel, const SocialPresses& presses, const SocialContext& context)
{
    // The flat cursor is turned into a section and an index within it; a cursor past all sections
    // does nothing.
    const auto row = request_row(panel, panel.cursor);
    if (!row)
        return {};
    switch (row->section) {
    case RequestSection::Pending: {
        std::optional<FriendAnswer> answer;
        // A wins over X, and X over Y, when more than one is pressed in a frame.
        if (presses.a)
            answer = FriendAnswer::Accept;
        else if (presses.x)
            answer = FriendAnswer::Deny;
        else if (presses.y)
            answer = FriendAnswer::Defer;
        if (!answer)
            return {};
        // The entry is copied before the erase because the erase would invalidate a reference into
        // pending_in; a deferred request moves into the Deferred section locally.
        FriendRequestEntry entry = panel.pending_in[row->index];
        const u32 id = entry.character_id;
        if (*answer == FriendAnswer::Defer)
            panel.ignored.push_back(std::move(entry));
        drop_request(panel, panel.pending_in, row->index);
        return {false, CM::RespondFriendRequest{id, *answer}, std::nullopt};
    }
    case RequestSection::Deferred: {
        // In the Deferred section A accepts and X or Y both deny.
        if (!presses.a && !presses.x && !presses.y)
            return {};
        const FriendAnswer answer = presses.a ? FriendAnswer::Accept : FriendAnswer::Deny;
        const u32 id = panel.ignored[row->index].character_id;
        drop_request(panel, panel.ignored, row->index);
        return {false, CM::RespondFriendRequest{id, answer}, std::nullopt};
    }
    case RequestSection::Recent: {
        // Recent players are asked by town id found by name; a player not in town gets a notice
        // instead of a message.
        if (!presses.a)
            return {};
        if (const auto id = town_player_id(context.players, panel.recent[row->index].name))
            return {false, CM::SendFriendRequest{*id}, std::nullopt};
        return {false, std::nullopt, TownNotice{std::string(PLAYER_MUST_BE_ONLINE), 2.0f}};
    }
    // Sent requests take no action.
    case RequestSection::Sent: break;
    }
    return {};
}

// A party member's name with its marks: from x 24 to 12 pixels short of
// "IN DUNGEON", right-aligned 24 pixels inside the screen.
constexpr TextSpan PARTY_NAME_SPAN{24, SCREEN_WIDTH - 24 - 9 * 10 - 12 - 24};
// A friend's name: from x 60 to 12 pixels short of the widest status, a count
// of days of up to five digits beside OFFLINE.
constexpr TextSpan FRIEND_NAME_SPAN{60, SCREEN_WIDTH - 24 - 72 - 9 * 10 - 12 - 60};

// A list row whose base line is y: the selection band and accent bar.
void draw_row_band(Framebuffer& fb, i32 y, bool selected, std::optional<Colour> accent)
{
    if (!selected)
        return;
    // The band covers the 20 pixel rows from y-19 to y, with a 3-pixel accent bar at the left edge
    // when an accent is given.
    panel_fill(fb, 0, y - 19, SCREEN_WIDTH, 20, 0xff321e14u);
    if (accent)
        panel_fill(fb, 0, y - 19, 3, 20, *accent);
}

// Rows whose base line falls within 24 pixels of the bottom are not drawn, which keeps them clear
// of the hint strip.
bool row_visible(i32 y) { return y <= SCREEN_HEIGHT - 24; }

void right_text(Framebuffer& fb, i32 right, i32 y, std::string_view text, Colour colour)
{
    // The text ends at `right`, counting CLASSIC_ADVANCE per byte; the length is capped at 1000 so
    // the multiplication stays within i32.
    panel_text(fb, right - CLASSIC_ADVANCE * static_cast<i32>(std::min<std::size_t>(text.size(), 1000)), y, text,
               TextStyle::Classic, colour);
}

void draw_empty_line(Framebuffer& fb, std::string_view text)
{
    // Centred across the screen at y 68, where the first list row would start.
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, text.size(), CLASSIC_ADVANCE), 68, text, TextStyle::Classic, 0xff6e5a50u);
}

void draw_party_tab(Framebuffer& fb, const SocialPanel& panel, const SocialView& view)
{
    if (view.party.empty()) {
        draw_empty_line(fb, "Not in a party. Invite a friend from the Friends tab.");
        return;
    }
    for (std::size_t i = 0; i < view.party.size() && i < DRAWN_ROWS_LIMIT; ++i) {
        const i32 y = 66 + 18 * static_cast<i32>(i);
        if (!row_visible(y))
            break;
        const PartyMember& member = view.party[i];
        draw_row_band(fb, y, panel.cursor == i, 0xffc85064u);
        std::string marks;
        if (member.is_leader)
            marks += " (LEADER)";
        if (member.name == view.own_name)
            marks += " (YOU)";
        // The name and its marks stop 12 pixels short of the widest status.
        const std::string name = line_with_name("", member.name, marks, TextStyle::Classic, PARTY_NAME_SPAN.width);
        panel_text(fb, PARTY_NAME_SPAN.left, y - 17, name, TextStyle::Classic,
                   member.is_leader ? 0xff50bedcu : 0xffe6d2c8u);
        // The status is right-aligned 24 pixels from the screen edge, the same edge
        // PARTY_NAME_SPAN measures from.
        if (member.in_dungeon)
            right_text(fb, SCREEN_WIDTH - 24, y - 17, "IN DUNGEON", 0xffdca050u);
        else
            right_text(fb, SCREEN_WIDTH - 24, y - 17, "IN TOWN", 0xff82dc50u);
    }
}

void draw_friend_status(Framebuffer& fb, const FriendEntry& entry, i32 text_y, i64 now_unix)
{
    if (const auto* offline = std::get_if<friend_status::Offline>(&entry.status)) {
        right_text(fb, SCREEN_WIDTH - 24, text_y, "OFFLINE", 0xff645a5au);
        // A last-seen time of 0 shows only OFFLINE, with no day count.
        if (offline->last_seen_secs > 0) {
            // Both texts would end at the same edge; the days stand left of OFFLINE.
            const std::string ago = std::to_string(days_since(now_unix, offline->last_seen_secs)) + "d ago";
            // "OFFLINE" is 7 cells, so ending the day count 8 cells further left leaves one empty
            // cell between them; 3 days reads "3d ago".
            right_text(fb, SCREEN_WIDTH - 24 - CLASSIC_ADVANCE * 8, text_y, ago, 0xff5a4b46u);
        }
    } else if (std::holds_alternative<friend_status::InDungeon>(entry.status)) {
        right_text(fb, SCREEN_WIDTH - 24, text_y, "IN DUNGEON", 0xffdca050u);
    } else if (const auto* in_town = std::get_if<friend_status::InTown>(&entry.status)) {
        if (in_town->in_party)
            right_text(fb, SCREEN_WIDTH - 24, text_y, "IN TOWN (PARTY)", 0xff64a050u);
        else
            right_text(fb, SCREEN_WIDTH - 24, text_y, "IN TOWN", 0xff82dc50u);
    }
}

void draw_friends_tab(Framebuffer& fb, const SocialPanel& panel, const SocialView& view)
{
    // The empty line is drawn only when there are no friends at all; otherwise rows follow the
    // same 18-pixel spacing and limits as the party tab.
    if (panel.friends.empty()) {
        draw_empty_line(fb, "No friends yet. Use 'Add Friend' near a player.");
        return;
    }
    for (std::size_t i = 0; i < panel.friends.size() && i < DRAWN_ROWS_LIMIT; ++i) {
        const i32 y = 66 + 18 * static_cast<i32>(i);
        if (!row_visible(y))
            break;
        const FriendEntry& entry = panel.friends[i];
        draw_row_band(fb, y, panel.cursor == i, 0xffc8783cu);
        const auto class_index = static_cast<std::size_t>(entry.class_);
        // The class tag sits at x 24 ahead of the name span that starts at x 60.
        panel_text(fb, 24, y - 17, class_tag(FRIEND_CLASS_TAGS, entry.class_), TextStyle::Classic,
                   class_index < FRIEND_CLASS_COLOURS.size() ? FRIEND_CLASS_COLOURS[class_index] : 0xff645a5au);
        draw_text_in_span(fb, FRIEND_NAME_SPAN, y - 17, entry.name, TextStyle::Classic, 0xffe6d2c8u);
        draw_friend_status(fb, entry, y - 17, view.now_unix);
    }
}

// How one request section is drawn: its label, the label and name colours, and the accent bar for
// a selected row, absent for Sent so a selected sent row gets the band alone.
struct SectionLook {
    std::string_view label;
    Colour label_colour;
    Colour name_colour;
    std::optional<Colour> accent;
};

// Ordered Pending, Sent, Deferred, Recent, the same order request_row walks and the order the name
// lists are filled below.
constexpr std::array<SectionLook, 4> SECTION_LOOKS = {{
    {"PENDING", 0xff508ca0u, 0xffe6d2c8u, 0xff508ca0u},
    {"SENT", 0xffa07864u, 0xffafa096u, std::nullopt},
    {"DEFERRED", 0xff82645au, 0xffaa918cu, 0xff8c5a50u},
    {"RECENTLY PLAYED WITH", 0xff6e8250u, 0xffa5c396u, 0xff6ea050u},
}};

void draw_requests_tab(Framebuffer& fb, const SocialPanel& panel)
{
    std::array<std::vector<std::string_view>, 4> names;
    for (const auto& e : panel.pending_in)
        names[0].push_back(e.name);
    for (const auto& e : panel.pending_out)
        names[1].push_back(e.name);
    for (const auto& e : panel.ignored)
        names[2].push_back(e.name);
    for (const auto& e : panel.recent)
        names[3].push_back(e.name);
    // The empty line shows only when all four sections are empty.
    if (std::all_of(names.begin(), names.end(), [](const auto& n) { return n.empty(); })) {
        draw_empty_line(fb, "No pending requests or recent matches.");
        return;
    }
    i32 label_y = 48;
    // flat numbers every row across the sections in the order request_row uses, so comparing it
    // with the cursor finds the selected row.
    u32 flat = 0;
    for (std::size_t s = 0; s < names.size(); ++s) {
        if (names[s].empty())
            continue;
        const SectionLook& look = SECTION_LOOKS[s];
        // Sections with no rows get no label and take no space; a label past the visible area is
        // skipped but its rows are still counted.
        if (row_visible(label_y))
            panel_text(fb, 24, label_y, look.label, TextStyle::Classic, look.label_colour);
        i32 y = label_y + 30;
        for (std::size_t i = 0; i < names[s].size(); ++i, ++flat, y += 18) {
            // continue rather than break keeps flat counting rows that are past the limit or off
            // screen, so rows in later sections keep their numbers.
            if (i >= DRAWN_ROWS_LIMIT || !row_visible(y))
                continue;
            draw_row_band(fb, y, panel.cursor == flat, look.accent);
            draw_text_in_span(fb, {24, SCREEN_WIDTH - 48}, y - 17, names[s][i], TextStyle::Classic, look.name_colour);
        }
        // The next label starts at the last row's base line, 17 pixels below that row's text: with
        // two rows from label 48 the rows sit at 78 and 96 and the next label at 96.
        label_y = y - 18;
    }
}

void draw_remove_confirmation(Framebuffer& fb, const SocialPanel& panel)
{
    const i32 x = (SCREEN_WIDTH - 340) / 2;
    const i32 y = (SCREEN_HEIGHT - 70) / 2;
    panel_fill(fb, x, y, 340, 70, 0xff160e0cu);
    panel_fill(fb, x, y, 340, 2, 0xff3c3ca0u);
    panel_fill(fb, x, y + 68, 340, 2, 0xff3c3ca0u);
    // The name is looked up by the stored id and stays "?" when that friend is no longer in the
    // list.
    std::string name = "?";
    for (const FriendEntry& entry : panel.friends)
        if (entry.character_id == panel.remove_id) {
            name = upper_ascii(entry.name);
            break;
        }
    const std::string question = line_with_name("REMOVE ", name, " AS FRIEND?", TextStyle::Classic, 340 - 12);
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, question.size(), CLASSIC_ADVANCE), y + 10, question, TextStyle::Classic, 0xffb4b4d2u);
    // The 19-character key line is 171 pixels wide in Classic, hence the centring offset; Y
    // cancels too, as social_panel_step shows.
    panel_text(fb, (SCREEN_WIDTH - 171) / 2, y + 26, "A:CONFIRM  X:CANCEL", TextStyle::Classic, 0xff786464u);
}

} // namespace

SocialPanel make_social_panel(bool in_party, u32 pending_requests)
{
    SocialPanel panel;
    // The first tab is Party when in a party, else Requests when any request is pending, else
    // Friends.
    panel.tab = in_party ? SocialTab::Party : pending_requests != 0 ? SocialTab::Requests : SocialTab::Friends;
    return panel;
}

void apply_social_data(SocialPanel& panel, ServerMessage::SocialData& data)
{
    // The lists are moved out of the message, which is left holding moved-from vectors.
    panel.friends = std::move(data.friends);
    panel.pending_in = std::move(data.pending_in);
    panel.pending_out = std::move(data.pending_out);
    panel.ignored = std::move(data.ignored);
    panel.recent = std::move(data.recent);
    // Only the first data received switches to Requests for pending incoming requests; later
    // refreshes keep the tab and cursor the player chose.
    if (!panel.received && !panel.pending_in.empty()) {
        panel.tab = SocialTab::Requests;
        panel.cursor = 0;
    }
    panel.received = true;
}

bool social_refresh_due(SocialPanel& panel, f32 dt)
{
    // Counts down by dt and reports true once each time it reaches zero or below, then restarts at
    // SOCIAL_REFRESH_SECONDS; any overshoot past zero is dropped.
    panel.refresh_timer -= dt;
    if (panel.refresh_timer > 0.0f)
        return false;
    panel.refresh_timer = SOCIAL_REFRESH_SECONDS;
    return true;
}

std::optional<RequestRow> request_row(const SocialPanel& panel, u32 cursor)
{
    const std::array<std::pair<RequestSection, std::size_t>, 4> sections = {{
        {RequestSection::Pending, panel.pending_in.size()},
        {RequestSection::Sent, panel.pending_out.size()},
        {RequestSection::Deferred, panel.ignored.size()},
        {RequestSection::Recent, panel.recent.size()},
    }};
    // Subtracts each section's size in turn: with sizes 2, 1, 0 and 3, cursor 4 becomes 2, then 1,
    // then 1 again, and lands on Recent index 1; a cursor past all of them gives nullopt.
    std::size_t index = cursor;
    for (const auto& [section, size] : sections) {
        if (index < size)
            return RequestRow{section, static_cast<u32>(index)};
        index -= size;
    }
    return std::nullopt;
}

u32 social_row_count(const SocialPanel& panel, std::size_t party_size)
{
    // The party is not held by the panel, so its size comes from the caller; Requests counts all
    // four sections, the same rows request_row walks.
    switch (panel.tab) {
    case SocialTab::Party: return list_size(party_size);
    case SocialTab::Friends: return list_size(panel.friends.size());
    case SocialTab::Requests:
        return list_size(panel.pending_in.size() + panel.pending_out.size() + panel.ignored.size() +
                         panel.recent.size());
    }
    return 0;
}

SocialPresses summarise_social_presses(std::span<const RawInput> input)
{
    SocialPresses presses;
    for (const RawInput& event : input) {
        // Only press events count; releases and other kinds are skipped.
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        switch (event.button) {
        // Up and Down net out into one step held within ±1000; the other buttons only set flags,
        // so pressing one twice in a frame counts once.
        case Button::Up: presses.step = std::max(presses.step - 1, -1000); break;
        case Button::Down: presses.step = std::min(presses.step + 1, 1000); break;
        case Button::A: presses.a = true; break;
        case Button::B: presses.b = true; break;
        case Button::X: presses.x = true; break;
        case Button::Y: presses.y = true; break;
        case Button::L1: presses.l1 = true; break;
        case Button::R1: presses.r1 = true; break;
        default: break;
        }
    }
    return presses;
}

SocialResult social_panel_step(SocialPanel& panel, const SocialPresses& presses, const SocialContext& context)
{
    // B closes the panel before anything else, even while the remove confirmation is open.
    if (presses.b)
        return {true, std::nullopt, std::nullopt};
    if (panel.state == SocialState::ConfirmRemove) {
        // A removes the friend from the local list at once, leaves the confirmation and clamps the
        // cursor to the shorter list before sending the removal.
        if (presses.a) {
            const u32 id = panel.remove_id;
            std::erase_if(panel.friends, [id](const FriendEntry& entry) { return entry.character_id == id; });
            panel.state = SocialState::Open;
            panel.cursor = clamp_cursor(panel.cursor, social_row_count(panel, context.party.size()));
            return {false, CM::RemoveFriend{id}, std::nullopt};
        }
        // X or Y cancels; any other input keeps the confirmation open and does nothing.
        if (presses.x || presses.y)
            panel.state = SocialState::Open;
        return {};
    }
    if (presses.l1 || presses.r1) {
        // L1 and R1 together cancel out to no turn, yet the cursor still resets; adding 3 keeps
        // the modulo non-negative, so L1 on tab 0 gives (0 + 3 - 1) % 3 = 2.
        const i32 turn = (presses.r1 ? 1 : 0) - (presses.l1 ? 1 : 0);
        panel.tab = static_cast<SocialTab>((static_cast<i32>(panel.tab) + 3 + turn) % 3);
        panel.cursor = 0;
        return {};
    }
    // The cursor moves and is clamped before the tab's action runs, so a press in the same frame
    // acts on the new row.
    panel.cursor = clamp_cursor(static_cast<i64>(panel.cursor) + presses.step,
                                social_row_count(panel, context.party.size()));
    switch (panel.tab) {
    case SocialTab::Party: return party_action(panel, presses, context);
    case SocialTab::Friends: return friends_action(panel, presses, context);
    case SocialTab::Requests: return requests_action(panel, presses, context);
    }
    return {};
}

bool leads_party(std::span<const PartyMember> party, std::string_view own_name)
{
    // True when any member is both marked leader and named exactly own_name; an empty party gives
    // false.
    return std::any_of(party.begin(), party.end(),
                       [&](const PartyMember& member) { return member.is_leader && member.name == own_name; });
}

std::optional<u32> town_player_id(std::span<const HubPlayerState> players, std::string_view name)
{
    // Returns the first town player whose name matches exactly, or nullopt when none does.
    for (const HubPlayerState& player : players)
        if (player.name == name)
            return player.player_id;
    return std::nullopt;
}

PlayerMenu make_player_menu(const TownInvite& player)
{
    PlayerMenu menu;
    menu.name = player.name;
    menu.player_id = player.player_id;
    menu.class_ = player.class_;
    return menu;
}

PlayerMenuResult player_menu_press(PlayerMenu& menu, Button button, std::size_t party_size)
{
    // Once an invite is sent the menu ignores every button until player_menu_expired reports true.
    if (menu.invite_sent)
        return {};
    switch (button) {
    case Button::Up:
        if (menu.cursor > 0)
            --menu.cursor;
        break;
    case Button::Down:
        // The cursor runs 0 to 3, one per option drawn by draw_player_menu.
        if (menu.cursor < 3)
            ++menu.cursor;
        break;
    case Button::B: return {true, std::nullopt, std::nullopt};
    case Button::A:
        switch (menu.cursor) {
        case 0: return {true, CM::RequestPlayerLoadout{menu.player_id}, std::nullopt};
        case 1:
            // A full party closes the menu with a notice instead of inviting.
            if (party_size >= PARTY_SIZE_LIMIT)
                return {true, std::nullopt, TownNotice{std::string(PARTY_IS_FULL), 2.5f}};
            // An invite keeps the menu open (leading false) and starts the timer that will close
            // it; every other option closes it at once.
            menu.invite_sent = true;
            menu.invite_timer = PARTY_INVITE_SENT_SECONDS;
            return {false, CM::InviteToParty{menu.player_id}, std::nullopt};
        case 2: return {true, CM::SendFriendRequest{menu.player_id}, std::nullopt};
        case 3: return {true, CM::RequestTrade{menu.player_id}, std::nullopt};
        default: break;
        }
        break;
    default: break;
    }
    return {};
}

bool player_menu_expired(PlayerMenu& menu, f32 dt)
{
    if (!menu.invite_sent)
        return false;
    menu.invite_timer -= dt;
    // Written as not-greater-than so the menu expires once the timer reaches zero or below, and
    // also if the timer is not a number.
    return !(menu.invite_timer > 0.0f);
}

std::optional<FriendAnswer> friend_prompt_answer(Button button)
{
    switch (button) {
    case Button::A: return FriendAnswer::Accept;
    case Button::X: return FriendAnswer::Deny;
    case Button::Y:
    // B answers the prompt as Defer, the same as Y.
    case Button::B: return FriendAnswer::Defer;
    default: return std::nullopt;
    }
}

i64 days_since(i64 now_unix, i64 then_unix)
{
    if (now_unix <= then_unix)
        return 0;
    // Both are server or wall-clock seconds; the difference of two i64 could
    // overflow only for values no clock gives, and is held at 0 then.
    const i64 difference = then_unix < 0 && now_unix > INT64_MAX + then_unix ? 0 : now_unix - then_unix;
    // Whole days, rounded down: 90,000 seconds gives 1; a time now or in the future gives 0.
    return difference / 86'400;
}

std::string_view social_panel_hint(const SocialPanel& panel, std::span<const PartyMember> party,
                                   std::string_view own_name)
{
    switch (panel.tab) {
    case SocialTab::Party: {
        const PartyMember* member = selected_member(panel, party);
        // Offers kick and promote only when party_action would act on the selected member.
        if (member && member_actionable(*member, party, own_name))
            return "X:KICK  Y:PROMOTE  B:CLOSE  L1/R1:TAB";
        return "B:CLOSE  L1/R1:TAB";
    }
    case SocialTab::Friends:
        // No hint while the remove confirmation is open; draw_social_panel then leaves the strip
        // empty.
        if (panel.state == SocialState::ConfirmRemove)
            return {};
        // The invite key is offered only when friend_invitable holds, matching friends_action.
        if (panel.cursor < panel.friends.size() && friend_invitable(panel.friends[panel.cursor]))
            return "A:PARTY INVITE  Y:REMOVE  B:CLOSE  L1/R1:TAB";
        return "Y:REMOVE  B:CLOSE  L1/R1:TAB";
    case SocialTab::Requests: {
        const auto row = request_row(panel, panel.cursor);
        // Hints follow the section of the selected row; any other row, and a cursor past all of
        // them, gets the last line.
        if (row && row->section == RequestSection::Pending)
            return "A:ACCEPT  X:DENY  Y:DEFER  B:CLOSE  L1/R1:TAB";
        if (row && row->section == RequestSection::Deferred)
            return "A:ACCEPT  X:DELETE  B:CLOSE  L1/R1:TAB";
        return "A:ADD FRIEND  B:CLOSE  L1/R1:TAB";
    }
    }
    return {};
}

void draw_social_panel(Framebuffer& framebuffer, const SocialPanel& social, const SocialView& view)
{
    Framebuffer& fb = framebuffer;
    // Paint order: dim the scene, lay a translucent fill over it, then draw the header, tab strip,
    // tab body, confirmation box and hint strip, each over the one before.
    panel_dim(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 3);
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xc80e0806u);
    panel_fill(fb, 0, 0, SCREEN_WIDTH, 20, 0xff18100eu);
    // Town players are shown as at least 1, counting the viewer even when the reported count is 0.
    const std::string server = "SERVER: " + std::to_string(std::max<u32>(view.players_in_hub, 1)) + " IN TOWN  \xB7  " +
                               std::to_string(view.players_in_dungeon) + " IN DUNGEON";
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, server.size(), CLASSIC_ADVANCE), 6, server, TextStyle::Classic, 0xff8c6e5au);

    panel_fill(fb, 0, 20, SCREEN_WIDTH, 26, 0xff140c0au);
    // The Requests tab count includes all four sections, the same rows its cursor can reach.
    const std::size_t requests = social.pending_in.size() + social.pending_out.size() + social.ignored.size() +
                                 social.recent.size();
    const std::array<std::pair<std::string, i32>, 3> tabs = {{
        {"PARTY (" + std::to_string(view.party.size()) + ")", 20},
        {"FRIENDS (" + std::to_string(social.friends.size()) + ")", SCREEN_WIDTH / 3},
        {"REQUESTS (" + std::to_string(requests) + ")", 2 * SCREEN_WIDTH / 3 - 10},
    }};
    for (std::size_t i = 0; i < tabs.size(); ++i)
        panel_text(fb, tabs[i].second, 23, tabs[i].first, TextStyle::ClassicLarge,
                   static_cast<std::size_t>(social.tab) == i ? 0xffffdcc8u : 0xff785f50u);
    panel_text(fb, 4, 23, "\x11", TextStyle::ClassicLarge, 0xff64503cu);
    panel_text(fb, SCREEN_WIDTH - 10, 23, "\x10", TextStyle::ClassicLarge, 0xff64503cu);

    switch (social.tab) {
    case SocialTab::Party: draw_party_tab(fb, social, view); break;
    case SocialTab::Friends: draw_friends_tab(fb, social, view); break;
    case SocialTab::Requests: draw_requests_tab(fb, social); break;
    }
    // The confirmation is drawn after the tab body so it sits over the list.
    if (social.state == SocialState::ConfirmRemove)
        draw_remove_confirmation(fb, social);

    panel_fill(fb, 0, SCREEN_HEIGHT - 14, SCREEN_WIDTH, 14, 0xff140c0au);
    const std::string_view hint = social_panel_hint(social, view.party, view.own_name);
    if (!hint.empty())
        panel_text(fb, centred_text_x(0, SCREEN_WIDTH, hint.size(), CLASSIC_ADVANCE), SCREEN_HEIGHT - 11, hint, TextStyle::Classic, 0xff6e5a50u);
}

void draw_player_menu(Framebuffer& framebuffer, const PlayerMenu& menu)
{
    Framebuffer& fb = framebuffer;
    panel_dim(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 3);
    const i32 x = (SCREEN_WIDTH - 220) / 2;
    const i32 y = (SCREEN_HEIGHT - 156) / 2;
    // The menu is a centred 220 by 156 box with a 2-pixel border.
    panel_box(fb, x, y, 220, 156, 0xff120c0au, 2, 0xffffb414u);
    draw_text_in_span(fb, {x + 2, 216}, y + 6, menu.name, TextStyle::ClassicLarge, 0xffffe6c8u, TextAlign::Centre);
    const std::string_view class_word = class_name(static_cast<u8>(menu.class_));
    panel_text(fb, centred_text_x(x, 220, class_word.size(), CLASSIC_ADVANCE), y + 21, class_word, TextStyle::Classic,
               0xffa58c50u);
    panel_fill(fb, x + 6, y + 36, 208, 1, 0xff503c1eu);
    constexpr std::array<std::string_view, 4> OPTIONS = {"View Loadout", "Party Invite", "Add Friend", "Trade"};
    for (u32 i = 0; i < OPTIONS.size(); ++i) {
        // Options are 22 pixels apart from y+45; the selected one gets a 22-pixel band with a
        // 3-pixel bar that starts 7 above its text.
        const i32 option_y = y + 45 + 22 * static_cast<i32>(i);
        const bool current = menu.cursor == i;
        if (current) {
            panel_fill(fb, x + 2, option_y - 7, 216, 22, 0xff3c2812u);
            panel_fill(fb, x + 2, option_y - 7, 3, 22, 0xffffb414u);
        }
        Colour colour = current ? 0xfff0e1dcu : 0xffbeaaa0u;
        // The invite option turns green once sent, whether or not it is selected.
        if (i == 1 && menu.invite_sent)
            colour = 0xff64c850u;
        panel_text(fb, x + 14, option_y, OPTIONS[i], TextStyle::Classic, colour);
    }
    if (menu.invite_sent)
        panel_text(fb, x + 122, y + 67, "  SENT", TextStyle::Classic, 0xff64c850u);
    panel_fill(fb, x + 6, y + 128, 208, 1, 0xff503c1eu);
    // After an invite only B is shown, since player_menu_press ignores A until the menu expires.
    if (menu.invite_sent)
        panel_text(fb, x + 78, y + 133, "B:CLOSE", TextStyle::Classic, 0xff735f5au);
    else
        panel_text(fb, x + 33, y + 133, "A:SELECT  B:CLOSE", TextStyle::Classic, 0xff735f5au);
}

i32 party_box_height(std::size_t members)
{
    if (members == 0)
        return 0;
    // 11 pixels per drawn row, capped at DRAWN_ROWS_LIMIT, plus 34 for the title and footer; 3
    // members give 67, and an empty party 0 so nothing is drawn or reserved.
    return 11 * static_cast<i32>(std::min<std::size_t>(members, DRAWN_ROWS_LIMIT)) + 34;
}

void draw_party_panel(std::span<const PartyMember> party, Framebuffer& framebuffer, i32 top)
{
    if (party.empty())
        return;
    Framebuffer& fb = framebuffer;
    // Uses the same cap as party_box_height so the rows always fit the box.
    const i32 n = static_cast<i32>(std::min<std::size_t>(party.size(), DRAWN_ROWS_LIMIT));
    const i32 h = party_box_height(party.size());
    panel_fill(fb, PARTY_BOX_LEFT, top, PARTY_BOX_WIDTH, h, 0xd70e0808u);
    panel_fill(fb, PARTY_BOX_LEFT, top, PARTY_BOX_WIDTH, 1, 0xff645028u);
    panel_fill(fb, PARTY_BOX_LEFT, top + h - 1, PARTY_BOX_WIDTH, 1, 0xff645028u);
    panel_fill(fb, PARTY_BOX_LEFT, top, 1, h, 0xff645028u);
    panel_fill(fb, PARTY_BOX_LEFT + PARTY_BOX_WIDTH - 1, top, 1, h, 0xff645028u);
    // The count as a number: a party the server reports above three still reads right.
    const std::string title = "PARTY (" + std::to_string(party.size()) + "/3)";
    panel_text(fb, SCREEN_WIDTH - 128, top + 4, title, TextStyle::Classic, 0xffffb414u);
    panel_fill(fb, SCREEN_WIDTH - 130, top + 16, 124, 1, 0xff645028u);
    for (i32 i = 0; i < n; ++i) {
        const PartyMember& member = party[static_cast<std::size_t>(i)];
        // Rows start 20 below the top, 11 pixels apart, each with a 4-pixel square that is bright
        // for the leader.
        const i32 y = top + 20 + 11 * i;
        panel_fill(fb, SCREEN_WIDTH - 128, y, 4, 4, member.is_leader ? 0xff28a0c8u : 0xff503c3cu);
        // The name stops 4 pixels short of the class tag.
        draw_text_in_span(fb, {SCREEN_WIDTH - 120, 81}, y - 2, member.name, TextStyle::Classic, 0xffe6d2d2u);
        panel_text(fb, SCREEN_WIDTH - 35, y - 2, class_tag(PARTY_CLASS_TAGS, member.class_), TextStyle::Classic, 0xff786437u);
    }
    // With 3 rows the lower rule is at top+52 and the leave line at top+54, inside the 67-pixel
    // box.
    panel_fill(fb, SCREEN_WIDTH - 130, top + 11 * n + 19, 124, 1, 0xff645028u);
    panel_text(fb, SCREEN_WIDTH - 128, top + 11 * n + 21, "X:LEAVE PARTY", TextStyle::Classic, 0xff73585au);
}

void draw_party_invite_prompt(Framebuffer& framebuffer, const TownInvite& invite, i32 top)
{
    Framebuffer& fb = framebuffer;
    const i32 x = (SCREEN_WIDTH - PARTY_INVITE_WIDTH) / 2;
    panel_box(fb, x, top, PARTY_INVITE_WIDTH, PARTY_INVITE_HEIGHT, 0xe6100a0au, 2, 0xffffb414u);
    // The name and its class fit in the box width less 12 pixels.
    const std::string who = line_with_name("", invite.name, " (" + std::string(class_name(static_cast<u8>(invite.class_))) + ")",
                                           TextStyle::Classic, PARTY_INVITE_WIDTH - 12);
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, who.size(), CLASSIC_ADVANCE), top + 8, who, TextStyle::Classic, 0xffffe6c8u);
    // The 20-character line is 180 pixels wide in Classic, hence the centring offset.
    panel_text(fb, (SCREEN_WIDTH - 180) / 2, top + 19, "INVITES YOU TO PARTY", TextStyle::Classic, 0xff5ac8dcu);
    panel_fill(fb, x + 6, top + 42, 198, 1, 0xff645028u);
    panel_text(fb, (SCREEN_WIDTH - 171) / 2, top + 48, "A:ACCEPT  B:DECLINE", TextStyle::Classic, 0xff786464u);
}

void draw_friend_request_prompt(Framebuffer& framebuffer, std::string_view sender)
{
    Framebuffer& fb = framebuffer;
    const i32 x = (SCREEN_WIDTH - FRIEND_PROMPT_WIDTH) / 2;
    panel_box(fb, x, FRIEND_PROMPT_TOP, FRIEND_PROMPT_WIDTH, FRIEND_PROMPT_HEIGHT, 0xff160e0au, 2, 0xffc88c50u);
    // The sender's name is upper-cased and fitted to the prompt width less 12 pixels.
    const std::string text = line_with_name("FRIEND REQUEST FROM ", upper_ascii(sender), "", TextStyle::Classic, FRIEND_PROMPT_WIDTH - 12);
    // Both text lines are placed from the bottom of the screen, not from FRIEND_PROMPT_TOP.
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, text.size(), CLASSIC_ADVANCE), SCREEN_HEIGHT - 60, text, TextStyle::Classic, 0xffe6c8b4u);
    // The 25-character key line is 225 pixels wide in Classic; its three keys are the answers
    // friend_prompt_answer gives.
    panel_text(fb, (SCREEN_WIDTH - 225) / 2, SCREEN_HEIGHT - 46, "A:ACCEPT  X:DENY  Y:DEFER", TextStyle::Classic, 0xff826e64u);
}

} // namespace morva
