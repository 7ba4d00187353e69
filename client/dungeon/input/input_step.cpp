// The run frame's input step: presses and releases in order, then the
// gestures, then the held-A heavy attack, then the input datagram.
#include "client/dungeon/input/input_step.h"

#include "client/core/log.h"
#include "client/dungeon/link/load_sync.h"
#include "client/dungeon/link/datagram.h"
#include "client/dungeon/focus.h"
#include "client/dungeon/input/interactions.h"
#include "client/dungeon/link/prediction.h"
#include "client/dungeon/input/targeting.h"
#include "client/dungeon/messages/combat_upkeep.h"
#include "client/dungeon/panels/panel_input.h"
#include "client/dungeon/panels/spawn_menu.h"
#include "client/tiles/breakables.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace morva {

namespace {

constexpr f32 SCREENSHOT_FLASH = 0.4f;
constexpr f32 ORB_CHANNEL_SECONDS = 5.0f;
constexpr f32 QUICK_USE_COOLDOWN = 2.0f;
constexpr f32 QUICK_SLOT_FLASH_SECONDS = 2.0f;
constexpr u32 HEALTH_POTION_HEAL = 40;
// The lesson notes of the tutorial run have this many pages.
constexpr u32 LESSON_NOTE_PAGES = 9;
// The class ability's cue by class: Warrior, Ranger, Arcanist.
constexpr std::array<std::string_view, 3> CLASS_ABILITY_CUES{"F2", "F4", "F5"};
// The tome ability's cue, in the order of TomeAbility.
constexpr std::array<std::string_view, 22> TOME_ABILITY_CUES{
    "G1",  "G2",  "G4",  "G5",  "G7",  "G8",  "G9",  "G10", "G11", "G12", "G13",
    "G14", "G15", "G16", "G17", "G18", "G19", "G20", "G21", "G21", "G21", "M10"};
// Impact particles the tome actions leave: the GaleForce gust at the feet and
// the crystal ball's reveal over the head.
constexpr ImpactParticle GUST_PARTICLE{.kind = 0, .frames_left = 10};
constexpr ImpactParticle REVEAL_PARTICLE{.kind = 3, .frames_left = 16};
constexpr u8 GRASP_TETHER_FRAMES = 8;
// Half the screen in tiles: an enemy chasing the player within it keeps loot
// from being picked up.
constexpr f32 CHASE_HALF_WIDTH_TILES = SCREEN_WIDTH / 32 / 2.0f;
constexpr f32 CHASE_HALF_HEIGHT_TILES = (SCREEN_HEIGHT / 32) / 2.0f;

std::size_t dpad_index(Button button) { return static_cast<std::size_t>(button); }

bool is_dpad(Button button)
{
    return button == Button::Up || button == Button::Down || button == Button::Left || button == Button::Right;
}

bool dead_or_downed(const DungeonRun& run) { return run.death_reason.has_value() || run.local_downed; }

void light_attack(DungeonRun& run)
{
    run.input.actions.light.trigger(LIGHT_ATTACK_DATAGRAMS);
    play_run_cue(run.sounds, attack_cue(equipped_weapon(run), false));
    if (equipped_weapon(run))
        run.input.attack_started = 0;
    else
        run.input.unarmed_swing = UNARMED_SWING;
}

void heavy_attack(DungeonRun& run)
{
    run.input.actions.heavy.trigger(PULSE_DATAGRAMS);
    if (!equipped_weapon(run))
        run.input.unarmed_swing = UNARMED_SWING;
}

bool enemy_chasing_on_screen(const DungeonRun& run)
{
    if (!run.link.latest_snapshot)
        return false;
    const f32 px = (run.x + 16.0f) / 16.0f;
    const f32 py = (run.y + 16.0f) / 16.0f;
    return std::any_of(run.link.latest_snapshot->enemies.begin(), run.link.latest_snapshot->enemies.end(),
                       [&](const EnemyState& enemy) {
                           return enemy.chasing_player_id == run.link.player_id &&
                                  std::fabs(enemy.x / 16.0f - px) <= CHASE_HALF_WIDTH_TILES &&
                                  std::fabs(enemy.y / 16.0f - py) <= CHASE_HALF_HEIGHT_TILES;
                       });
}

// The loot nearest the character's feet within reach; the later entry wins a tie.
const GroundLoot* loot_in_reach(const DungeonRun& run)
{
    const GroundLoot* best = nullptr;
    f32 best_key = 0.0f;
    for (const GroundLoot& loot : run.world.ground_loot) {
        const f32 dx = static_cast<f32>(loot.x) * 16.0f + 8.0f - (run.x + 16.0f);
        const f32 dy = static_cast<f32>(loot.y) * 16.0f + 8.0f - (run.y + 18.0f);
        const f32 key = dx * dx + dy * dy;
        if (key <= LOOT_REACH_SQUARED && (!best || key <= best_key)) {
            best = &loot;
            best_key = key;
        }
    }
    return best;
}

// The hit shows at once: one more crack and a shake, until the third breaks it.
void crack_breakable(DungeonRun& run, MapCellPos tile)
{
    if (!run.world.breakable_states.contains(tile) &&
        !room_for_object_state(run, run.world.breakable_states.size(), "broken breakables"))
        return;
    u8& cracks = run.world.breakable_states[tile];
    if (cracks >= BREAKABLE_BROKEN_HITS)
        return;
    ++cracks;
    // The shake's length is the drawer's own, which bounds how far the
    // wobble can carry the breakable off its cell.
    run.world.breakable_shakes[tile] = BREAKABLE_WOBBLE_SECONDS;
}

// A, in order: revive, the summoning circle, loot, a chest in front, remains,
// a crucible, a breakable in front, else the start of an attack hold.
void press_a(DungeonRun& run, Nanoseconds now)
{
    if (auto ally = find_nearest_downed_ally(run)) {
        run.reviving = *ally;
        send_run_message(run.link.game_stream, ClientMessage::ReviveStart{*ally});
        return;
    }
    if (open_summoning_circle(run))
        return;
    if (const GroundLoot* loot = loot_in_reach(run); loot && !enemy_chasing_on_screen(run)) {
        send_run_message(run.link.game_stream, ClientMessage::PickupItem{loot->item.id});
        return;
    }
    if (open_container(run))
        return;
    if (const auto facing_tile = run_facing_tile(run); facing_tile && run.world.breakable_tiles.contains(*facing_tile)) {
        send_run_message(run.link.game_stream, ClientMessage::HitBreakable{facing_tile->first, facing_tile->second});
        crack_breakable(run, *facing_tile);
        return;
    }
    run.input.a_pressed_at = now;
    run.input.a_heavy_sent = false;
}

void release_a(DungeonRun& run, Nanoseconds now)
{
    if (run.reviving) {
        run.reviving.reset();
        send_run_message(run.link.game_stream, ClientMessage::ReviveStop{});
        run.input.a_heavy_sent = false;
        run.input.a_pressed_at.reset();
        return;
    }
    if (run.input.a_pressed_at && !run.input.a_heavy_sent) {
        const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(now - *run.input.a_pressed_at);
        if (held >= HEAVY_ATTACK_HOLD)
            heavy_attack(run);
        else
            light_attack(run);
        run.input.a_heavy_sent = false;
    }
    run.input.a_pressed_at.reset();
}

void add_particle(DungeonRun& run, ImpactParticle particle, f32 x, f32 y)
{
    particle.x = x;
    particle.y = y;
    push_capped(run.world.impact_particles, particle);
}

// X with a crystal ball (a soul-bound tome, or one with charges): five seconds
// of pondering, which the local upkeep ends.
void reveal_with_crystal_ball(DungeonRun& run)
{
    const bool has_ball = std::any_of(run.equipped.begin(), run.equipped.end(), [](const Item& item) {
        return item.slot == ItemKind::Tome && (item.soul_bound || item.charges.has_value());
    });
    if (!has_ball || run.input.orb_cooldown > 0.0f || run.input.orb_channel > 0.0f)
        return;
    run.input.orb_channel = ORB_CHANNEL_SECONDS;
    play_run_cue(run.sounds, "G24");
    add_particle(run, REVEAL_PARTICLE, run.x + 16.0f, run.y + 10.0f);
}

// The Grasp tome pulls the targeted enemy: a tether from it to the character.
void show_grasp_tether(DungeonRun& run)
{
    if (!run.input.target_enemy || !run.link.latest_snapshot)
        return;
    for (const EnemyState& enemy : run.link.latest_snapshot->enemies)
        if (enemy.id == *run.input.target_enemy) {
            run.world.grasp_tether = GraspTether{true, enemy.x + 8.0f, enemy.y + 8.0f, run.x + 16.0f, run.y + 18.0f,
                                           GRASP_TETHER_FRAMES};
            return;
        }
}

void cast_tome(DungeonRun& run)
{
    const EntityState* local = local_entity(run);
    if (!local || local->tome_cooldown != 0)
        return;
    const auto tome = std::find_if(run.equipped.begin(), run.equipped.end(), [](const Item& item) {
        return item.slot == ItemKind::Tome && item.tome_ability.has_value();
    });
    if (tome == run.equipped.end())
        return;
    run.input.actions.tome.trigger(PULSE_DATAGRAMS);
    const TomeAbility ability = *tome->tome_ability;
    if (const auto index = static_cast<std::size_t>(ability); index < TOME_ABILITY_CUES.size())
        play_run_cue(run.sounds, TOME_ABILITY_CUES[index]);
    switch (ability) {
    case TomeAbility::FaeSteps:
        run.jump_watch_frames = 12;
        run.jump_watch_pos = {run.x, run.y};
        break;
    case TomeAbility::GaleForce: add_particle(run, GUST_PARTICLE, run.x + 16.0f, run.y + 18.0f); break;
    case TomeAbility::Grasp: show_grasp_tether(run); break;
    default: break;
    }
}

void press_x(DungeonRun& run)
{
    reveal_with_crystal_ball(run);
    cast_tome(run);
}

void press_y(DungeonRun& run)
{
    run.input.actions.ability.trigger(ABILITY_DATAGRAMS);
    if (run.class_ < CLASS_ABILITY_CUES.size())
        play_run_cue(run.sounds, CLASS_ABILITY_CUES[run.class_]);
}

struct DashRule {
    u32 EntityState::*cooldown;
    f32 cost;
    PulsedAction RunActions::*action;
    std::string_view cue;
};

void class_dash(DungeonRun& run)
{
    static constexpr std::array<DashRule, 3> RULES{{
        {&EntityState::charge_cooldown, 40.0f, &RunActions::charge, "F1"},
        {&EntityState::echo_step_cooldown, 52.0f, &RunActions::echo_step, "F3"},
        {&EntityState::void_shift_cooldown, 30.0f, &RunActions::void_shift, "F6"},
    }};
    if (run.class_ >= RULES.size())
        return;
    const DashRule& rule = RULES[run.class_];
    const EntityState* local = local_entity(run);
    if ((local && local->*rule.cooldown != 0) || run.stamina < rule.cost || run.exhausted)
        return;
    run.stamina = std::max(run.stamina - rule.cost, 0.0f);
    run.input.stamina_regen_delay = 0.5f;
    (run.input.actions.*rule.action).trigger(PULSE_DATAGRAMS);
    play_run_cue(run.sounds, rule.cue);
    if (run.class_ == 0) {
        const f32 length = vector_length(static_cast<f32>(run.facing.dx), static_cast<f32>(run.facing.dy));
        run.input.charge_dir = length > 0.001f ? WorldPoint{run.facing.dx / length, run.facing.dy / length}
                                         : WorldPoint{0.0f, 1.0f};
        run.input.charging = true;
        run.input.charge_time = 0.0f;
    }
}

Item* bag_item(DungeonRun& run, u64 id)
{
    const auto found = std::find_if(run.bag.begin(), run.bag.end(), [id](const Item& item) { return item.id == id; });
    return found == run.bag.end() ? nullptr : &*found;
}

// The picker's A: drinks or eats what the slot resolves to. The server acts on
// the action bit; the bag and stamina change here at once.
void use_quick_slot(DungeonRun& run, u32 slot)
{
    run.panels.quick_picker_open = false;
    const EntityState* local = local_entity(run);
    if (run.input.quick_use_cooldown > 0.0f || (local && local->potion_cooldown != 0))
        return;
    const std::optional<u64> id = resolve_quick_slot(run, slot);
    if (!id)
        return;
    Item* item = bag_item(run, *id);
    switch (slot) {
    case 0:
        run.input.actions.stamina_potion = true;
        run.exhausted = false;
        run.stamina = std::min(run.stamina + 30.0f, run.stamina_max);
        play_run_cue(run.sounds, "B8");
        break;
    case 1:
        run.input.actions.health_potion = true;
        play_run_cue(run.sounds, "B8");
        push_capped(run.world.floating_texts,
                    FloatingText{.x = run.x + 16.0f, .y = run.y, .value = HEALTH_POTION_HEAL, .heal = true});
        break;
    default:
        run.input.actions.food = true;
        play_run_cue(run.sounds, "B9");
        run.food_tick_timer = 1.0f;
        run.input.food_kind_eaten = item && item->food_kind ? static_cast<u8>(*item->food_kind) : u8{5};
        break;
    }
    run.input.quick_use_cooldown = QUICK_USE_COOLDOWN;
    run.hud.quick_slot_flash = std::pair<u32, f32>{slot, QUICK_SLOT_FLASH_SECONDS};
    if (!item)
        return;
    if (item->amount <= 1) {
        if (run.quick_slot_ids[slot] == item->id)
            run.quick_slot_ids[slot].reset();
        run.bag.erase(run.bag.begin() + (item - run.bag.data()));
    } else {
        item->amount -= 1;
    }
}

void press_in_quick_picker(DungeonRun& run, Button button)
{
    switch (button) {
    case Button::Left: run.panels.quick_picker_cursor = run.panels.quick_picker_cursor == 0 ? 0 : run.panels.quick_picker_cursor - 1; break;
    case Button::Right: run.panels.quick_picker_cursor = std::min<u32>(run.panels.quick_picker_cursor + 1, 2); break;
    case Button::A: use_quick_slot(run, std::min<u32>(run.panels.quick_picker_cursor, 2)); break;
    case Button::B:
    case Button::R1: run.panels.quick_picker_open = false; break;
    default: break;
    }
}

// In the test chamber Select calls up creatures instead of the bag.
void toggle_spawn_menu(DungeonRun& run)
{
    run.panels.spawn_menu_open = !run.panels.spawn_menu_open;
    if (run.panels.spawn_menu_open) {
        run.panels.spawn_page = 0;
        run.panels.spawn_cursor = 0;
    }
}

void close_pause_menu(DungeonRun& run)
{
    run.panels.pause_menu.open = false;
    run.panels.pause_menu.frozen_frame.reset();
}

RunStep press_in_pause_menu(DungeonRun& run, Button button)
{
    PauseMenu& menu = run.panels.pause_menu;
    switch (button) {
    case Button::Up: menu.cursor = (menu.cursor + PAUSE_MENU_ENTRIES - 1) % PAUSE_MENU_ENTRIES; break;
    case Button::Down: menu.cursor = (menu.cursor + 1) % PAUSE_MENU_ENTRIES; break;
    case Button::B: close_pause_menu(run); break;
    case Button::Start:
        close_pause_menu(run);
        menu.start_press_closed = true;
        break;
    case Button::A:
        switch (menu.cursor) {
        case 0:
            menu.open = false;
            run.hud.screenshot_flash = SCREENSHOT_FLASH;
            run.screenshot_request = std::move(menu.frozen_frame);
            menu.frozen_frame.reset();
            break;
        case 1: run.world.grid_overlay = !run.world.grid_overlay; break;
        case 2: run.world.hitbox_overlay = !run.world.hitbox_overlay; break;
        case 3:
            if (run.is_test_chamber) {
                send_run_message(run.link.game_stream, ClientMessage::LeaveTestChamber{});
                return DungeonOutcome{DungeonOutcome::ReturnToTown{""}};
            }
            send_run_message(run.link.game_stream, ClientMessage::RequestLogout{});
            return DungeonOutcome{DungeonOutcome::Quit{}};
        default: close_pause_menu(run); break;
        }
        break;
    default: break;
    }
    return std::nullopt;
}

// The wheel's own keys; a chosen phrase goes to the server.
void press_in_quick_chat(DungeonRun& run, Button button)
{
    const QuickChatPress result =
        quick_chat_press(run.panels.quick_chat, run.panels.quick_chat.open, run.panels.quick_chat_cooldown, button);
    if (result.send)
        send_run_message(run.link.game_stream, ClientMessage::QuickChat{std::string(*result.send)});
}

// The R2 panel lists the nine lesson pages in the tutorial run, else the
// bounties taken and not yet claimed.
u32 notes_count(const DungeonRun& run)
{
    if (run.hud.objectives_known)
        return LESSON_NOTE_PAGES;
    const auto taken = [](const BountyStatus& bounty) { return bounty.accepted && !bounty.claimed; };
    return static_cast<u32>(std::count_if(run.hud.bounty_states.begin(), run.hud.bounty_states.end(), taken));
}

void press_in_notes(DungeonRun& run, Button button)
{
    const u32 count = notes_count(run);
    if (run.panels.notes_detail) {
        if (button == Button::A || button == Button::B || button == Button::R2)
            run.panels.notes_detail.reset();
        return;
    }
    switch (button) {
    case Button::Up: run.panels.notes_cursor = run.panels.notes_cursor == 0 ? 0 : run.panels.notes_cursor - 1; break;
    case Button::Down:
        if (count > 0)
            run.panels.notes_cursor = std::min(run.panels.notes_cursor + 1, count - 1);
        break;
    case Button::A:
        if (count > 0)
            run.panels.notes_detail = std::min(run.panels.notes_cursor, count - 1);
        break;
    case Button::B:
    case Button::R2: run.panels.notes_panel_open = false; break;
    default: break;
    }
}

// The circle's offer: 1 calls the dungeon's dragon, 2 the primordial drakon.
// The panel stays open until the server's answer or B.
void press_in_summon_panel(DungeonRun& run, Button button)
{
    switch (button) {
    case Button::Up:
    case Button::Down: run.panels.summon_choice = run.panels.summon_choice == 0 ? 1 : 0; break;
    case Button::A:
        send_run_message(run.link.game_stream, ClientMessage::SummonBoss{static_cast<u8>(run.panels.summon_choice + 1)});
        break;
    case Button::B: run.panels.summon_panel_open = false; break;
    default: break;
    }
}

void press_play_key(DungeonRun& run, Button button, Nanoseconds now)
{
    if (is_dpad(button)) {
        run.input.dpad_held[dpad_index(button)] = true;
        return;
    }
    switch (button) {
    case Button::A:
        if (!dead_or_downed(run))
            press_a(run, now);
        break;
    case Button::X: press_x(run); break;
    case Button::Y: press_y(run); break;
    case Button::L1:
        run.input.l1_pressed_at = now;
        run.input.l1_held_long = false;
        run.input.l1_cycled = false;
        break;
    case Button::R1:
        run.panels.quick_picker_open = true;
        run.panels.quick_picker_cursor = 1;
        break;
    case Button::R2:
        run.input.dpad_held = {};
        run.panels.notes_panel_open = true;
        send_run_message(run.link.game_stream, ClientMessage::RequestBounties{});
        break;
    case Button::Select:
        run.input.select_held = true;
        run.input.select_pressed_at = now;
        break;
    default: break;
    }
}

// Releases always let go of what their press held; what a release would
// start (an attack, a target cycle, a screen) only happens while the world is
// on top, so nothing hidden acts.
void release(DungeonRun& run, const DungeonAssets& assets, Button button, Nanoseconds now)
{
    if (is_dpad(button)) {
        run.input.dpad_held[dpad_index(button)] = false;
        return;
    }
    const RunLayer focus = run_focus(run);
    if (button == Button::A) {
        if (focus == RunLayer::World || run.reviving)
            release_a(run, now);
        else
            run.input.a_pressed_at.reset();
    } else if (button == Button::L1) {
        const std::optional<Nanoseconds> pressed = std::exchange(run.input.l1_pressed_at, std::nullopt);
        if (pressed && !run.input.l1_held_long && !run.input.l1_double_tapped && focus == RunLayer::World &&
            now - *pressed < L1_CYCLE_PRESS) {
            cycle_target(run, assets);
            run.input.l1_cycled = true;
        }
        run.input.l1_double_tapped = false;
    } else if (button == Button::Select) {
        const std::optional<Nanoseconds> pressed = std::exchange(run.input.select_pressed_at, std::nullopt);
        if (pressed && now - *pressed < SELECT_TAP) {
            // The spawn menu's own second tap closes it again.
            if (run.is_test_chamber && (focus == RunLayer::World || focus == RunLayer::SpawnMenu))
                toggle_spawn_menu(run);
            else if (!run.is_test_chamber && focus == RunLayer::World)
                open_run_inventory(run);
        }
        run.input.select_held = false;
        run.input.extract_hold = 0.0f;
    }
}

// The menu opens only where it would be drawn on top: over the world and the
// quick-slot picker, never behind a panel or a full-screen picture, and not
// over the fall.
void open_pause_menu(DungeonRun& run, const Framebuffer& framebuffer)
{
    const RunLayer focus = run_focus(run);
    if (run.panels.pause_menu.open || run.death_reason || (focus != RunLayer::World && focus != RunLayer::QuickPicker))
        return;
    run.panels.pause_menu.open = true;
    run.panels.pause_menu.cursor = 0;
    run.panels.pause_menu.frozen_frame = framebuffer.back;
}

// L2 opens the wheel over the world, the notes, the loot panel and the
// circle's offer, which the wheel is drawn over; the press goes no further.
bool l2_opens_quick_chat(DungeonRun& run, RunLayer focus, Button button)
{
    if (button != Button::L2)
        return false;
    if (focus != RunLayer::World && focus != RunLayer::NotesPanel && focus != RunLayer::LootPanel &&
        focus != RunLayer::SummonPanel)
        return false;
    return quick_chat_press(run.panels.quick_chat, run.panels.quick_chat.open, run.panels.quick_chat_cooldown, button).taken;
}

// One press, to the layer on top when it comes. A press that closes or opens
// a layer changes where the frame's next press goes: [B, Down] under the pause
// menu closes it and then walks. A dead player's presses go nowhere, so the
// fall plays out with nothing opened over it.
RunStep press_top_layer(DungeonRun& run, const DungeonAssets& assets, const RawInput& press, Nanoseconds now)
{
    if (run.death_reason)
        return std::nullopt;
    const Button button = press.button;
    const RunLayer focus = run_focus(run);
    if (l2_opens_quick_chat(run, focus, button))
        return std::nullopt;
    switch (focus) {
    case RunLayer::PauseMenu: return press_in_pause_menu(run, button);
    case RunLayer::QuickPicker: press_in_quick_picker(run, button); break;
    case RunLayer::QuickChat: press_in_quick_chat(run, button); break;
    case RunLayer::NotesPanel: press_in_notes(run, button); break;
    case RunLayer::SummonPanel: press_in_summon_panel(run, button); break;
    case RunLayer::SpawnMenu:
        // Select still goes down here, so that a second tap closes the menu.
        if (button == Button::Select)
            press_play_key(run, button, now);
        else
            spawn_menu_press(run, button);
        break;
    case RunLayer::LootPanel:
    case RunLayer::DeleteConfirm:
    case RunLayer::DropDialog:
    case RunLayer::Inventory:
    case RunLayer::CruciblePanel: press_run_panel(run, focus, press); break;
    case RunLayer::World:
        if (!run.input.target_mode) {
            press_play_key(run, button, now);
            break;
        }
        switch (button) {
        case Button::Up: target_in_direction(run, assets, 0, -1); break;
        case Button::Down: target_in_direction(run, assets, 0, 1); break;
        case Button::Left: target_in_direction(run, assets, -1, 0); break;
        case Button::Right: target_in_direction(run, assets, 1, 0); break;
        default: break;
        }
        break;
    case RunLayer::Reconnecting: break;
    }
    return std::nullopt;
}

// A Start gesture after the press that closed the pause menu belongs to that
// press: its Tap or Hold is dropped, and any Start gesture ends the wait (as
// does the next Start press, which the buttons step sees first).
bool swallow_closing_start(DungeonRun& run, const Gesture& gesture)
{
    const bool start = gesture.button == Button::Start ||
                       (gesture.kind == Gesture::Kind::Chord && gesture.second == Button::Start);
    if (!start || !run.panels.pause_menu.start_press_closed)
        return false;
    run.panels.pause_menu.start_press_closed = false;
    return gesture.kind == Gesture::Kind::Tap || gesture.kind == Gesture::Kind::Hold;
}

} // namespace

void open_run_inventory(DungeonRun& run)
{
    std::vector<Item> loose;
    for (const Item& item : run.bag)
        if (std::find(run.quick_slot_ids.begin(), run.quick_slot_ids.end(), std::optional<u64>(item.id)) ==
            run.quick_slot_ids.end())
            loose.push_back(item);
    InventoryState screen = open_inventory(std::move(loose), run.equipped, run.bag_capacity, run.character);
    for (std::size_t slot = 0; slot < run.quick_slot_ids.size() && slot < screen.quick.size(); ++slot)
        if (run.quick_slot_ids[slot])
            if (const Item* item = bag_item(run, *run.quick_slot_ids[slot]))
                screen.quick[slot] = *item;
    // A worn item is taken off only in the town: in the run A on an equipment
    // slot does nothing and the hint does not offer it.
    screen.no_unequip = true;
    run.panels.inventory = std::move(screen);
}

std::optional<u64> resolve_quick_slot(const DungeonRun& run, u32 slot)
{
    if (slot >= run.quick_slot_ids.size())
        return std::nullopt;
    const auto usable = [&](u64 id) {
        return std::any_of(run.bag.begin(), run.bag.end(),
                           [id](const Item& item) { return item.id == id && item.amount > 0; });
    };
    if (const auto bound = run.quick_slot_ids[slot]; bound && usable(*bound))
        return bound;
    if (slot != 2)
        return std::nullopt;
    for (const Item& item : run.bag)
        if (item.food_kind && item.amount > 0 &&
            std::find(run.quick_slot_ids.begin(), run.quick_slot_ids.end(), std::optional<u64>(item.id)) ==
                run.quick_slot_ids.end())
            return item.id;
    return std::nullopt;
}

RunStep apply_run_buttons(DungeonRun& run, const DungeonAssets& assets, const Framebuffer&,
                          std::span<const RawInput> input, Nanoseconds now)
{
    for (const RawInput& event : input) {
        if (event.kind == RawInput::Kind::Released) {
            release(run, assets, event.button, now);
            continue;
        }
        // A new Start press settles the gesture of the press that closed the
        // pause menu: it is a double tap now, or it is forgotten (Start came
        // back too late for one), and either way no Tap or Hold of it follows.
        if (event.button == Button::Start)
            run.panels.pause_menu.start_press_closed = false;
        if (RunStep step = press_top_layer(run, assets, event, now))
            return step;
    }
    return std::nullopt;
}

void apply_run_gestures(DungeonRun& run, const DungeonAssets& assets, const Framebuffer& framebuffer,
                        std::span<const Gesture> gestures)
{
    for (const Gesture& gesture : gestures) {
        if (swallow_closing_start(run, gesture))
            continue;
        // Only the world takes the gestures that act (a panel, the wheel or
        // a full-screen picture on top keeps them from acting unseen); the
        // pause menu decides for itself where it may open.
        const bool busy = run_focus(run) != RunLayer::World;
        switch (gesture.kind) {
        case Gesture::Kind::Tap:
            if (gesture.button == Button::L1 && !busy && !run.input.l1_cycled)
                cycle_target(run, assets);
            if (gesture.button == Button::Start)
                open_pause_menu(run, framebuffer);
            break;
        case Gesture::Kind::DoubleTap:
            if (gesture.button == Button::B && !busy)
                class_dash(run);
            if (gesture.button == Button::L1 && !busy) {
                run.input.l1_double_tapped = true;
                target_nearest(run, assets);
            }
            break;
        case Gesture::Kind::Hold:
            if (gesture.button == Button::Start)
                open_pause_menu(run, framebuffer);
            if (gesture.button == Button::B && !busy)
                run.input.sprint_held = true;
            if (gesture.button == Button::L1 && !busy) {
                run.input.target_mode = true;
                run.input.l1_held_long = true;
                run.input.dpad_held = {};
            }
            break;
        case Gesture::Kind::HoldRelease:
            if (gesture.button == Button::B)
                run.input.sprint_held = false;
            if (gesture.button == Button::L1)
                run.input.target_mode = false;
            break;
        case Gesture::Kind::Chord:
            if (gesture.button == Button::Select && gesture.second == Button::Start)
                log_line("[client] debug menu (TODO)");
            break;
        }
    }
}

RunStep run_input_phase(DungeonRun& run, const DungeonAssets& assets, const Framebuffer& framebuffer,
                        const RunFrame& frame)
{
    const Nanoseconds now = run_now(run);
    if (RunStep step = apply_run_buttons(run, assets, framebuffer, frame.input, now))
        return step;
    apply_run_gestures(run, assets, framebuffer, frame.gestures);
    // A held long enough is a heavy attack while it is still down; the release then does nothing more.
    if (run.input.a_pressed_at && !run.input.a_heavy_sent && now - *run.input.a_pressed_at >= HEAVY_ATTACK_HOLD &&
        run_focus(run) == RunLayer::World) {
        heavy_attack(run);
        run.input.a_heavy_sent = true;
    }
    send_input_datagram(run, now);
    return std::nullopt;
}

} // namespace morva
