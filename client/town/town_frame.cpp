// One town frame: the pump, the watchdog, the ways out, the upkeep that runs
// whatever is open, and the priority chain that gives the frame's buttons to
// exactly one handler.
#include "client/town/town_frame.h"

#include "client/core/log.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "client/panels/bounty_board.h"
#include "client/town/conversation.h"
#include "client/town/inventory_input.h"
#include "client/town/market_input.h"
#include "client/town/portal_input.h"
#include "client/town/shop_input.h"
#include "client/town/social_input.h"
#include "client/town/town_link.h"
#include "client/town/town_movement.h"
#include "client/town/vault_input.h"
#include "client/town/waiting_room_start.h"

#include <algorithm>
#include <cmath>

namespace morva {

namespace {

using Row = TownChainRow;

bool is_stay(const TownOutcome& outcome) { return std::holds_alternative<TownOutcome::Stay>(outcome.value); }

bool any_pressed(TownInput input, Button button)
{
    return std::any_of(input.begin(), input.end(), [button](const RawInput& event) {
        return event.kind == RawInput::Kind::Pressed && event.button == button;
    });
}

bool bounty_view_open(const BountyBoardView& view) { return view.mode != BountyViewMode::Closed; }

bool trade_open(const TownState& town) { return !std::holds_alternative<TradeNone>(town.trade); }

// Whether a row's condition holds; rows 1 and 5 open a panel from the world.
bool row_matches(const TownState& town, TownInput input, Row row)
{
    switch (row) {
    case Row::OpenSocial:
        return any_pressed(input, Button::L1) && !town.social && world_free(town) && !town.quick_chat.open;
    case Row::Social: return town.social.has_value();
    case Row::Trade: return trade_open(town);
    case Row::FriendRequest: return town.friend_request.has_value();
    case Row::OpenQuickChat:
        return any_pressed(input, Button::L2) && !town.quick_chat.open && world_free(town) &&
               town.quick_chat_cooldown <= 0.0f;
    case Row::QuickChat: return town.quick_chat.open;
    case Row::PauseMenu: return town.pause_menu.open;
    case Row::LogoutConfirm: return town.logout_confirm;
    case Row::Courier: return town.courier.has_value();
    case Row::Portal: return town.portal_panel.has_value();
    case Row::QueueOverlay: return town.queue_overlay.has_value();
    case Row::DropWarning: return town.drop_warning.has_value();
    case Row::VaultUpgradeOffer: return town.vault_upgrade_offer.has_value();
    case Row::Vault: return town.vault.has_value();
    case Row::Crucible: return town.crucible.has_value();
    case Row::Dye: return town.dye.has_value();
    case Row::Forge: return town.forge.has_value();
    case Row::Journal: return bounty_view_open(town.journal);
    case Row::BountyBoard: return bounty_view_open(town.bounty_board);
    case Row::Mailbox: return town.mailbox.has_value();
    case Row::Buyback: return town.buyback.has_value();
    case Row::Vendor: return town.vendor.has_value();
    case Row::Auction: return town.auction.has_value();
    case Row::Inventory: return town.inventory.has_value();
    case Row::PartyInvite:
        return town.party_invite && (any_pressed(input, Button::A) || any_pressed(input, Button::B));
    case Row::LoadoutInspect: return town.loadout_inspect.has_value();
    case Row::PlayerMenu: return town.player_menu.has_value();
    case Row::Conversation: return dialogue_open(town.conversation);
    case Row::FreeWorld: return true;
    }
    return true;
}

// The courier, the board and the journal let no button stay held across them.
TownOutcome without_held_buttons(TownState& town, TownOutcome outcome)
{
    town.held_buttons = {};
    return outcome;
}

// The handler of a row that holds the frame (every row but the free world).
TownOutcome run_row(TownState& town, TownInput input, f32 dt, Row row)
{
    switch (row) {
    case Row::OpenSocial:
        open_social_panel(town);
        return stay();
    case Row::Social: return social_panel_input(town, input, dt);
    case Row::Trade: return trade_window_input(town, input, dt);
    case Row::FriendRequest: return friend_request_input(town, input, dt);
    case Row::OpenQuickChat:
        open_quick_chat_wheel(town);
        return stay();
    case Row::QuickChat: return quick_chat_input(town, input, dt);
    case Row::PauseMenu: return pause_menu_input(town, input);
    case Row::LogoutConfirm: return logout_confirm_input(town, input);
    case Row::Courier: return without_held_buttons(town, courier_input(town, input, dt));
    case Row::Portal: return portal_panel_input(town, input, dt);
    case Row::QueueOverlay: return queue_overlay_input(town, input, dt);
    case Row::DropWarning: return drop_warning_input(town, input, dt);
    case Row::VaultUpgradeOffer: return vault_upgrade_offer_input(town, input, dt);
    case Row::Vault: return vault_panel_input(town, input, dt);
    case Row::Crucible: return crucible_panel_input(town, input, dt);
    case Row::Dye: return dye_shop_input(town, input, dt);
    case Row::Forge: return forge_input(town, input, dt);
    case Row::Journal: return without_held_buttons(town, journal_input(town, input, dt));
    case Row::BountyBoard: return without_held_buttons(town, bounty_board_input(town, input, dt));
    case Row::Mailbox: return mailbox_input(town, input, dt);
    case Row::Buyback: return buyback_input(town, input, dt);
    case Row::Vendor: return vendor_input(town, input, dt);
    case Row::Auction: return auction_input(town, input, dt);
    case Row::Inventory: return inventory_screen_input(town, input, dt);
    case Row::PartyInvite: return party_invite_input(town, input, dt);
    case Row::LoadoutInspect: return loadout_inspect_input(town, input, dt);
    case Row::PlayerMenu: return player_menu_input(town, input, dt);
    case Row::Conversation: return conversation_input(town, input, dt);
    case Row::FreeWorld: break;
    }
    return stay();
}

void count_down_notice(std::optional<TownNotice>& notice, f32 dt)
{
    if (!notice)
        return;
    notice->seconds -= dt;
    if (notice->seconds <= 0.0f)
        notice.reset();
}

void count_down_banner(CountBanner& banner, f32 dt)
{
    if (!banner.shown)
        return;
    banner.seconds -= dt;
    if (banner.seconds <= 0.0f)
        banner.shown = false;
}

void count_down_timed_messages(TownState& town, f32 dt)
{
    count_down_notice(town.town_notice, dt);
    count_down_notice(town.town_banner, dt);
    count_down_banner(town.friend_banner, dt);
    count_down_banner(town.mailbox_banner, dt);
}

// The queue the pump announced: the connection moves on to the waiting room.
std::optional<TownOutcome> start_queued_run(TownState& town)
{
    if (!town.queue_start_pending)
        return std::nullopt;
    town.queue_start_pending = false;
    if (!town.town_socket.valid() || town.queue_mode == QUEUE_MODE_NONE)
        return std::nullopt;
    UniqueFd connection = take_town_connection(town);
    if (!connection.valid())
        return std::nullopt;
    const u8 mode = std::exchange(town.queue_mode, QUEUE_MODE_NONE);
    TownOutcome::StartRun start = start_waiting_room(town, std::move(connection), mode, QueueStart::Announced);
    town.queue_overlay.reset();
    return TownOutcome{std::move(start)};
}

void glide_remote_players(TownState& town, f32 dt)
{
    const f32 step = REMOTE_GLIDE_SPEED * dt;
    for (auto& [id, player] : town.remote_players) {
        const f32 dx = player.server_x - player.drawn_x;
        const f32 dy = player.server_y - player.drawn_y;
        const f32 distance = std::sqrt(dx * dx + dy * dy);
        if (!(distance <= REMOTE_SNAP_DISTANCE) || distance <= step) {
            player.drawn_x = player.server_x;
            player.drawn_y = player.server_y;
        } else {
            player.drawn_x += dx / distance * step;
            player.drawn_y += dy / distance * step;
        }
        player.moving_timer = std::max(player.moving_timer - dt, 0.0f);
        player.walking = player.moving_timer > 0.0f;
        advance_walk_cycle(player.walk_frame, player.frame_timer, player.walking, dt);
    }
}

void wander_townsfolk(TownState& town, f32 dt)
{
    NpcTalkFocus focus;
    if (dialogue_open(town.conversation)) {
        focus.open = true;
        focus.npc = town.conversation.npc_index;
        focus.x = (town.x + 16.0f) / static_cast<f32>(TOWN_TILE_PIXELS);
        focus.y = (town.y + 16.0f) / static_cast<f32>(TOWN_TILE_PIXELS);
    }
    const TownMap* map = &town.map;
    update_npc_wander(town.townfolk, focus, [map](i32 tx, i32 ty) { return is_tile_blocked(*map, tx, ty); }, dt);
}

// The townsfolk a tutorial step sends the player to.
std::span<const std::string_view> tutorial_step_npcs(u8 step)
{
    static constexpr std::string_view GRIM[] = {"grim"};
    static constexpr std::string_view MIRA[] = {"mira"};
    static constexpr std::string_view CROWE_GRIM[] = {"crowe", "grim"};
    static constexpr std::string_view VEYRA[] = {"veyra"};
    switch (step) {
    case 1: case 4: case 7: case 8: return GRIM;
    case 2: return MIRA;
    case 3: return CROWE_GRIM;
    case 6: return VEYRA;
    default: return {};
    }
}

// Stores `id` at `count` in the list, reusing the string already there, so a
// list that keeps its length from frame to frame allocates nothing.
void put_marked(std::vector<std::string>& marked, std::size_t& count, std::string_view id)
{
    if (count < marked.size())
        marked[count].assign(id);
    else
        marked.emplace_back(id);
    ++count;
}

void rebuild_marked_ids(TownState& town)
{
    std::vector<std::string>& marked = town.townfolk.marked_ids;
    std::size_t count = 0;
    for (const BountyStatus& bounty : town.bounties)
        if (bounty_ready_to_hand_in(bounty))
            put_marked(marked, count, bounty.def.poster);
    const std::size_t bounty_count = count;
    for (std::string_view id : tutorial_step_npcs(town.tutorial_step)) {
        const auto begin = marked.begin();
        const auto end = begin + static_cast<std::ptrdiff_t>(bounty_count);
        if (std::find(begin, end, id) == end)
            put_marked(marked, count, id);
    }
    marked.resize(count);
}

void report_position(TownState& town, f32 dt)
{
    town.hub_move_timer += dt;
    if (town.hub_move_timer < HUB_MOVE_INTERVAL)
        return;
    town.hub_move_timer = 0.0f;
    send_town_request(town, ClientMessage::HubMove{town.x, town.y, town.facing});
}

void track_held_buttons(HeldButtons& held, TownInput input)
{
    for (const RawInput& event : input) {
        const bool down = event.kind == RawInput::Kind::Pressed;
        switch (event.button) {
        case Button::Up: held.up = down; break;
        case Button::Down: held.down = down; break;
        case Button::Left: held.left = down; break;
        case Button::Right: held.right = down; break;
        case Button::B: held.b = down; break;
        case Button::L1: held.l1 = down; break;
        default: break;
        }
    }
}

void ping_if_due(TownState& town, f32 dt)
{
    town.ping_timer += dt;
    if (town.ping_timer < PING_INTERVAL || town.ping_sent_at)
        return;
    town.ping_counter += 1;
    town.ping_timer = 0.0f;
    if (!town.town_socket.valid())
        return;
    send_town_request(town, ClientMessage::Ping{town.ping_counter});
    town.ping_sent_at = town_now(town);
}

// The failed handshake: the connection is closed and the next frame reports the loss.
TownOutcome test_chamber_failed(TownState& town, UniqueFd socket, std::string_view why)
{
    log_line(std::string("[hub] test chamber: ") + std::string(why));
    town.link_dead = true;
    socket.reset();
    return stay();
}

TownOutcome enter_test_chamber(TownState& town)
{
    UniqueFd socket = take_town_connection(town);
    if (!socket.valid())
        return stay();
    const int fd = socket.get();
    set_nonblocking(fd, false);
    set_read_timeout(fd, TEST_CHAMBER_READ_LIMIT);
    if (!write_client_message(fd, ClientMessage::EnterTestChamber{}))
        return test_chamber_failed(town, std::move(socket), "the request did not go out");
    const Nanoseconds deadline = town_now(town) + TEST_CHAMBER_TOTAL_LIMIT;
    for (;;) {
        const Nanoseconds now = town_now(town);
        if (now >= deadline)
            return test_chamber_failed(town, std::move(socket), "no answer within the time allowed");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        const auto limit = std::max(std::min(left, TEST_CHAMBER_READ_LIMIT), std::chrono::milliseconds(1));
        std::optional<ServerMessage> message = read_server_message_within(fd, limit);
        if (!message)
            return test_chamber_failed(town, std::move(socket), "the server did not answer");
        auto* joined = message->get_if<ServerMessage::TestChamberJoined>();
        if (!joined)
            continue;
        clear_read_timeout(fd);
        TownOutcome::EnterTestChamber enter;
        enter.connection = std::move(socket);
        enter.run.player_id = joined->player_id;
        enter.run.run_token = joined->run_token;
        enter.run.map = std::move(joined->map);
        enter.run.roster = std::move(joined->roster);
        enter.run.portal_mode = PortalMode::Unstable;
        enter.run.spawn = RunSpawn{static_cast<f32>(joined->spawn_x), static_cast<f32>(joined->spawn_y)};
        return {std::move(enter)};
    }
}

} // namespace

bool world_free(const TownState& town)
{
    return !town.inventory && !town.vault && !town.crucible && !town.mailbox && !bounty_view_open(town.bounty_board) &&
           !bounty_view_open(town.journal) && !town.vendor && !town.buyback && !town.auction && !trade_open(town) &&
           !town.logout_confirm && !town.death_notice && !town.drop_warning && !town.pause_menu.open &&
           !dialogue_open(town.conversation) && !town.forge && !town.dye && !town.vault_upgrade_offer &&
           !town.courier && !town.player_menu;
}

TownChainRow town_chain_row(const TownState& town, TownInput input, TownChainRow from)
{
    for (u8 r = static_cast<u8>(from); r < static_cast<u8>(Row::FreeWorld); ++r)
        if (row_matches(town, input, static_cast<Row>(r)))
            return static_cast<Row>(r);
    return Row::FreeWorld;
}

TownOutcome pause_menu_input(TownState& town, TownInput input)
{
    TownPauseMenu& menu = town.pause_menu;
    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        switch (event.button) {
        case Button::Up:
            menu.cursor = static_cast<u8>((menu.cursor % PAUSE_MENU_ITEMS + PAUSE_MENU_ITEMS - 1) % PAUSE_MENU_ITEMS);
            break;
        case Button::Down:
            menu.cursor = static_cast<u8>((menu.cursor % PAUSE_MENU_ITEMS + 1) % PAUSE_MENU_ITEMS);
            break;
        case Button::B:
        case Button::Start:
            menu.open = false;
            return stay();
        case Button::A:
            switch (static_cast<PauseMenuItem>(menu.cursor)) {
            case PauseMenuItem::Screenshot:
                menu.open = false;
                return {TownOutcome::Screenshot{}};
            case PauseMenuItem::Grid:
                town.show_grid = !town.show_grid;
                break;
            case PauseMenuItem::Hitbox:
                town.show_hitboxes = !town.show_hitboxes;
                break;
            case PauseMenuItem::TestChamber:
                menu.open = false;
                return enter_test_chamber(town);
            case PauseMenuItem::Logout:
                town.logout_confirm = true;
                menu.open = false;
                return stay();
            case PauseMenuItem::Cancel:
                menu.open = false;
                return stay();
            }
            break;
        default:
            break;
        }
    }
    return stay();
}

TownOutcome logout_confirm_input(TownState& town, TownInput input)
{
    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        if (event.button == Button::A)
            return {TownOutcome::Logout{}};
        if (event.button == Button::B || event.button == Button::Start)
            town.logout_confirm = false;
    }
    return stay();
}

namespace {

TownOutcome run_town_frame(TownState& town, std::span<const RawInput> input, float dt)
{
    pump_town_messages(town);

    town.traffic_silence += dt;
    if (town.traffic_silence > LINK_SILENCE_LIMIT && !town.link_dead) {
        log_line("[hub] no server traffic for 20s — treating link as dead");
        town.link_dead = true;
    }
    if (town.kick_reason) {
        std::string reason = std::move(*town.kick_reason);
        town.kick_reason.reset();
        return {TownOutcome::Kicked{std::move(reason)}};
    }
    if (town.link_dead)
        return {TownOutcome::LinkLost{}};

    // The fall screen holds everything below it until A dismisses it.
    if (town.death_notice) {
        if (any_pressed(input, Button::A))
            town.death_notice.reset();
        return stay();
    }

    advance_crucible_progress(town, dt);
    if (auto start = start_queued_run(town))
        return std::move(*start);

    glide_remote_players(town, dt);
    wander_townsfolk(town, dt);
    rebuild_marked_ids(town);
    town.town_clock += dt;
    town.anim_phase += 16.0f * dt;
    count_down_quick_chat(town.quick_chat_cooldown, dt);
    age_chat_bubbles(town.chat_bubbles, dt);
    report_position(town, dt);
    track_held_buttons(town.held_buttons, input);

    Row row = town_chain_row(town, input);
    if (row <= Row::LogoutConfirm)
        return run_row(town, input, dt, row);

    for (f32& flash : town.queue_count_flash)
        flash = std::max(flash - dt, 0.0f);

    if (row == Row::QueueOverlay) {
        const bool leader = town.queue_overlay->you_are_leader;
        TownOutcome outcome = run_row(town, input, dt, row);
        if (leader || !is_stay(outcome))
            return outcome;
        // A party member's overlay leaves the rest of the town usable.
        row = town_chain_row(town, input, Row::DropWarning);
    }
    if (row <= Row::Inventory)
        return run_row(town, input, dt, row);

    count_down_timed_messages(town, dt);

    if (row != Row::FreeWorld)
        return run_row(town, input, dt, row);
    run_free_world(town, input, dt);
    ping_if_due(town, dt);
    return stay();
}

} // namespace

TownOutcome update_town_frame(TownState& town, std::span<const RawInput> input, float dt)
{
    TownOutcome outcome = run_town_frame(town, input, dt);
    // A wait inside this frame may have read the server's queue start: the
    // town leaves for the waiting room now, before another frame reads on.
    // The fall screen holds it, as it holds everything below it.
    if (is_stay(outcome) && !town.death_notice)
        if (auto start = start_queued_run(town))
            return std::move(*start);
    return outcome;
}

} // namespace morva
