// One town frame: the pump, the watchdog, the ways out, the upkeep that runs
// whatever is open, and the dispatch that gives the frame's buttons to the
// layer drawn on top.
#include "client/town/town_frame.h"

#include "client/core/log.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "client/panels/bounties/bounty_board.h"
#include "client/town/talk/conversation.h"
#include "client/town/input/inventory_input.h"
#include "client/town/input/market_input.h"
#include "client/town/input/portal_input.h"
#include "client/town/input/shop_input.h"
#include "client/town/input/social_input.h"
#include "client/town/link/server_link.h"
#include "client/town/world/movement.h"
#include "client/town/input/vault_input.h"
#include "client/town/link/waiting_room_start.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace morva {

namespace {

bool is_stay(const TownOutcome& outcome) { return std::holds_alternative<TownOutcome::Stay>(outcome.value); }

bool any_pressed(TownInput input, Button button)
{
    return std::any_of(input.begin(), input.end(), [button](const RawInput& event) {
        return event.kind == RawInput::Kind::Pressed && event.button == button;
    });
}

bool bounty_view_open(const BountyBoardView& view) { return view.mode != BountyViewMode::Closed; }

bool trade_open(const TownState& town) { return !std::holds_alternative<TradeNone>(town.trade); }

// Which of the frame's timers stop while a layer takes the buttons: the menus
// and prompts of the town's own frame hold the queue counts' flashes and the
// timed messages, the panels hold the timed messages, and the world with the
// light prompts over it holds neither.
enum class LayerHold : u8 { Everything, TimedMessages, Nothing };

LayerHold layer_hold(TownLayer layer)
{
    switch (layer) {
    case TownLayer::Social:
    case TownLayer::Trade:
    case TownLayer::FriendRequest:
    case TownLayer::QuickChat:
    case TownLayer::PauseMenu:
    case TownLayer::LogoutConfirm:
    case TownLayer::DeathNotice:
        return LayerHold::Everything;
    case TownLayer::World:
    case TownLayer::QueueStrip:
    case TownLayer::Conversation:
    case TownLayer::LoadoutInspect:
    case TownLayer::PlayerMenu:
    case TownLayer::PartyInvite:
    case TownLayer::ChestPopup:
        return LayerHold::Nothing;
    default:
        return LayerHold::TimedMessages;
    }
}

// The party invite prompt answers A and B only; any other frame goes on to
// the layer below it, which shows around the small prompt box. A party
// member's call takes at most one B and lets the rest of the frame through.
bool passes_frame_down(const TownState& town, TownInput input, TownLayer layer)
{
    if (layer == TownLayer::QueueStrip)
        return !queue_strip_b(town, input);
    return layer == TownLayer::PartyInvite && town.party_invite && !any_pressed(input, Button::A) &&
           !any_pressed(input, Button::B);
}

// The frame's presses without the one at `taken`, which a layer took: it acts
// once, and the layers below see the rest.
std::vector<RawInput> without_press(TownInput input, std::size_t taken)
{
    std::vector<RawInput> rest;
    rest.reserve(input.size());
    for (std::size_t k = 0; k < input.size(); ++k)
        if (k != taken)
            rest.push_back(input[k]);
    return rest;
}

// L1 and L2 open the social panel and the quick-chat wheel from the world and
// from the light prompts drawn over it, never from behind a panel or menu:
// what they open is drawn above everything they may open over.
bool world_opens_over(const TownState& town, TownLayer top)
{
    return world_free(town) && top < TownLayer::Social;
}

// The courier, the board and the journal let no button stay held across them.
TownOutcome without_held_buttons(TownState& town, TownOutcome outcome)
{
    town.held_buttons = {};
    return outcome;
}

// The spawn-chest popup answers A alone: the first A closes it and the rest of
// the frame's presses do nothing, as the world behind it is not shown.
TownOutcome chest_popup_input(TownState& town, TownInput input)
{
    if (any_pressed(input, Button::A))
        town.chest_popup = false;
    return stay();
}

TownOutcome death_notice_input(TownState& town, TownInput input)
{
    if (any_pressed(input, Button::A))
        town.death_notice.reset();
    return stay();
}

TownOutcome free_world_input(TownState& town, TownInput input, f32 dt);

// The handler of a layer that takes the frame's buttons.
TownOutcome run_layer(TownState& town, TownInput input, f32 dt, TownLayer layer)
{
    switch (layer) {
    case TownLayer::World: return free_world_input(town, input, dt);
    case TownLayer::Conversation: return conversation_input(town, input, dt);
    // The dispatch gives a member's call its B and hands the rest of the
    // frame on; the call never holds a frame.
    case TownLayer::QueueStrip: return stay();
    case TownLayer::QueueOverlay: return queue_overlay_input(town, input, 0.0f);
    case TownLayer::LoadoutInspect: return loadout_inspect_input(town, input, dt);
    case TownLayer::PlayerMenu: return player_menu_input(town, input, dt);
    case TownLayer::FriendRequest: return friend_request_input(town, input, dt);
    case TownLayer::PartyInvite: return party_invite_input(town, input, dt);
    case TownLayer::Social: return social_panel_input(town, input, dt);
    case TownLayer::Trade: return trade_window_input(town, input, dt);
    case TownLayer::DeathNotice: return death_notice_input(town, input);
    case TownLayer::LogoutConfirm: return logout_confirm_input(town, input);
    case TownLayer::QuickChat: return quick_chat_input(town, input, dt);
    case TownLayer::PauseMenu: return pause_menu_input(town, input);
    case TownLayer::ChestPopup: return chest_popup_input(town, input);
    case TownLayer::Portal: return portal_panel_input(town, input, dt);
    case TownLayer::Courier: return without_held_buttons(town, courier_input(town, input, dt));
    case TownLayer::Auction: return auction_input(town, input, dt);
    case TownLayer::Buyback: return buyback_input(town, input, dt);
    case TownLayer::Vendor: return vendor_input(town, input, dt);
    case TownLayer::Mailbox: return mailbox_input(town, input, dt);
    case TownLayer::BountyBoard: return without_held_buttons(town, bounty_board_input(town, input, dt));
    case TownLayer::Journal: return without_held_buttons(town, journal_input(town, input, dt));
    case TownLayer::Forge: return forge_input(town, input, dt);
    case TownLayer::Dye: return dye_shop_input(town, input, dt);
    case TownLayer::Crucible: return crucible_panel_input(town, input, dt);
    case TownLayer::Vault: return vault_panel_input(town, input, dt);
    case TownLayer::VaultUpgradeOffer: return vault_upgrade_offer_input(town, input, dt);
    case TownLayer::Inventory: return inventory_screen_input(town, input, dt);
    case TownLayer::DropWarning: return drop_warning_input(town, input, dt);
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
    UniqueFd connection = take_connection_for_queue(town);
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
    static_assert(std::size(CROWE_GRIM) <= TUTORIAL_STEP_NPCS_AT_MOST);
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

TownOutcome free_world_input(TownState& town, TownInput input, f32 dt)
{
    run_free_world(town, input, dt);
    ping_if_due(town, dt);
    return stay();
}

// Gives the frame's buttons to the top layer. The queue counts' flashes and
// the timed messages count down unless the layer that takes the buttons
// holds them. A party member's call, on top, takes its B and hands the rest
// of the frame to the world below it.
TownOutcome dispatch_to_layers(TownState& town, TownInput input, f32 dt, const TownFocusLayers& layers)
{
    bool flashes_counted = false;
    bool messages_counted = false;
    std::vector<RawInput> rest;
    for (std::size_t k = layers.size(); k-- > 0;) {
        const TownLayer layer = layers[k];
        if (passes_frame_down(town, input, layer))
            continue;
        if (layer == TownLayer::QueueStrip) {
            if (const auto taken = queue_strip_input(town, input)) {
                // The B was the call's: the member does not start running on
                // it, unless a later B of the frame says otherwise.
                const auto later = input.begin() + static_cast<std::ptrdiff_t>(*taken) + 1;
                if (std::none_of(later, input.end(), [](const RawInput& event) { return event.button == Button::B; }))
                    town.held_buttons.b = false;
                rest = without_press(input, *taken);
                input = rest;
            }
            continue;
        }
        const LayerHold hold = layer_hold(layer);
        if (hold != LayerHold::Everything && !flashes_counted) {
            for (f32& flash : town.queue_count_flash)
                flash = std::max(flash - dt, 0.0f);
            flashes_counted = true;
        }
        if (hold == LayerHold::Nothing && !messages_counted) {
            count_down_timed_messages(town, dt);
            messages_counted = true;
        }
        return run_layer(town, input, dt, layer);
    }
    return stay();
}

// The failed handshake: the connection is closed and the next frame reports the loss.
TownOutcome test_chamber_failed(TownState& town, UniqueFd socket, std::string_view why)
{
    log_line(std::string("[hub] test chamber: ") + std::string(why));
    town.link_dead = true;
    town.link_lost_notice = std::string(NOTICE_TEST_CHAMBER_LINK_LOST);
    socket.reset();
    return stay();
}

TownOutcome enter_test_chamber(TownState& town)
{
    UniqueFd socket = take_connection_for_queue(town, NOTICE_TEST_CHAMBER_LINK_LOST);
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

TownLayer town_press_layer(const TownState& town, TownInput input)
{
    const TownFocusLayers layers = town_focus_layers(town);
    for (std::size_t k = layers.size(); k-- > 0;)
        if (!passes_frame_down(town, input, layers[k]))
            return layers[k];
    return TownLayer::World;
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
        return {TownOutcome::LinkLost{std::exchange(town.link_lost_notice, std::nullopt)}};

    // The fall screen holds everything below it: nothing moves or counts down
    // until A dismisses it. Only what is drawn over it takes a press.
    if (town.death_notice)
        return run_layer(town, input, dt, town_focus_layers(town).top());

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

    tick_queue_overlay(town, dt);

    const TownFocusLayers layers = town_focus_layers(town);
    if (any_pressed(input, Button::L1) && world_opens_over(town, layers.top())) {
        open_social_panel(town);
        return stay();
    }
    // The friend request prompt keeps L2 for itself, as it keeps every button.
    if (any_pressed(input, Button::L2) && world_opens_over(town, layers.top()) &&
        layers.top() != TownLayer::FriendRequest && town.quick_chat_cooldown <= 0.0f) {
        open_quick_chat_wheel(town);
        return stay();
    }
    return dispatch_to_layers(town, input, dt, layers);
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
