// The run frame's input step: presses and releases in order, then the
// gestures, then the held-A heavy attack, then the input datagram.
#include "client/dungeon/run_input.h"

#include "client/core/log.h"
#include "client/dungeon/run_datagram.h"
#include "client/dungeon/run_prediction.h"
#include "client/dungeon/run_targeting.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>

namespace morva {

namespace {

// Written into screenshot_flash when the pause menu's first entry takes a screenshot.
constexpr f32 SCREENSHOT_FLASH = 0.4f;
// Compared with squared world distances between entity positions, so no square root is taken: 900
// is a reach of 30 units, and an ally at dx 18, dy 24 is exactly at the edge and still counts.
constexpr f32 REVIVE_REACH_SQUARED = 900.0f;
// A reach of 24 units, squared, measured from a loot tile's centre to the character's feet in
// loot_in_reach.
constexpr f32 LOOT_REACH_SQUARED = 576.0f;
// Half the screen in tiles: an enemy chasing the player within it keeps loot
// from being picked up.
constexpr f32 CHASE_HALF_WIDTH_TILES = SCREEN_WIDTH / 32 / 2.0f;
// Compared with enemy-to-player offsets in tiles, one axis at a time, so the test area is a box
// around the player, not a circle.
constexpr f32 CHASE_HALF_HEIGHT_TILES = (SCREEN_HEIGHT / 32) / 2.0f;

// The button's own enum value is the index into dpad_held, so it is only used after is_dpad has
// picked out one of the four directions.
std::size_t dpad_index(Button button) { return static_cast<std::size_t>(button); }

bool is_dpad(Button button)
{
    return button == Button::Up || button == Button::Down || button == Button::Left || button == Button::Right;
}

// Either a recorded death reason or the downed flag stops A from starting anything; A's release is
// still handled.
bool dead_or_downed(const DungeonRun& run) { return run.death_reason.has_value() || run.local_downed; }

// Tiles are the character's centre in whole tiles, saturated to the wire's u16.
u16 tile_of(f32 position) { return saturating_cast<u16>((position + 16.0f) / 16.0f); }

// The weapon case resets attack_started to 0; without a weapon the unarmed swing timer is set
// instead.
void light_attack(DungeonRun& run)
{
    run.actions.light.trigger(LIGHT_ATTACK_DATAGRAMS);
    if (equipped_weapon(run))
        run.attack_started = 0;
    else
        run.unarmed_swing = UNARMED_SWING;
}

// Unlike the light attack, the heavy one leaves attack_started alone and only sets the unarmed
// swing when no weapon is equipped.
void heavy_attack(DungeonRun& run)
{
    run.actions.heavy.trigger(PULSE_DATAGRAMS);
    if (!equipped_weapon(run))
        run.unarmed_swing = UNARMED_SWING;
}

// Without a snapshot nobody can be revived; the local player and entities whose downed_frac tests
// false are skipped.
std::optional<u32> nearest_downed_in_reach(const DungeonRun& run)
{
    if (!run.latest_snapshot)
        return std::nullopt;
    std::optional<u32> best;
    f32 best_key = 0.0f;
    for (const EntityState& player : run.latest_snapshot->entities) {
        if (player.id == run.player_id || !player.downed_frac)
            continue;
        const f32 dx = player.x - run.x;
        const f32 dy = player.y - run.y;
        const f32 key = dx * dx + dy * dy;
        // The strict less-than keeps the first of two equally near allies, the reverse of
        // loot_in_reach's tie rule.
        if (key <= REVIVE_REACH_SQUARED && (!best || key < best_key)) {
            best = player.id;
            best_key = key;
        }
    }
    return best;
}

bool enemy_chasing_on_screen(const DungeonRun& run)
{
    if (!run.latest_snapshot)
        return false;
    // The player's centre in tiles uses the +16 offset, while enemy positions are only divided by
    // 16: with run.x 144, px is 10, and an enemy at x 400 sits 15 tiles away on that axis.
    const f32 px = (run.x + 16.0f) / 16.0f;
    const f32 py = (run.y + 16.0f) / 16.0f;
    return std::any_of(run.latest_snapshot->enemies.begin(), run.latest_snapshot->enemies.end(),
                       [&](const EnemyState& enemy) {
                           return enemy.chasing_player_id == run.player_id &&
                                  std::fabs(enemy.x / 16.0f - px) <= CHASE_HALF_WIDTH_TILES &&
                                  std::fabs(enemy.y / 16.0f - py) <= CHASE_HALF_HEIGHT_TILES;
                       });
}

// The loot nearest the character's feet within reach; the later entry wins a tie.
const GroundLoot* loot_in_reach(const DungeonRun& run)
{
    const GroundLoot* best = nullptr;
    f32 best_key = 0.0f;
    for (const GroundLoot& loot : run.ground_loot) {
        // The tile's centre (x*16+8) against the feet (run.x+16, run.y+18): loot at tile (10,10)
        // is centred at (168,168), and a character at (150,150) has feet at (166,168), giving key
        // 4.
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

// A, in order: revive, loot, a breakable in front, else the start of an attack hold.
void press_a(DungeonRun& run, Nanoseconds now)
{
    // Each branch that acts returns, so one press does exactly one of these things; a revive in
    // reach beats loot or a breakable.
    if (auto ally = nearest_downed_in_reach(run)) {
        run.reviving = *ally;
        send_run_message(run.game_stream, ClientMessage::ReviveStart{*ally});
        return;
    }
    // When an enemy is chasing on screen the loot is left alone and the press falls through to the
    // breakable check and the attack hold.
    if (const GroundLoot* loot = loot_in_reach(run); loot && !enemy_chasing_on_screen(run)) {
        send_run_message(run.game_stream, ClientMessage::PickupItem{loot->item.id});
        return;
    }
    // The facing offset is added in whole tiles and cast to u16, so a step of -1 from tile 0 wraps
    // rather than going negative.
    const MapCellPos facing_tile{static_cast<u16>(tile_of(run.x) + run.facing.dx),
                                 static_cast<u16>(tile_of(run.y) + run.facing.dy)};
    if (run.breakable_tiles.contains(facing_tile)) {
        send_run_message(run.game_stream, ClientMessage::HitBreakable{facing_tile.first, facing_tile.second});
        return;
    }
    // Only the hold's start is recorded here; release_a or run_input_phase later decides between
    // light and heavy.
    run.a_pressed_at = now;
    run.a_heavy_sent = false;
}

// Ends whatever the A press started: a revive, or a hold that becomes an attack.
void release_a(DungeonRun& run, Nanoseconds now)
{
    // Stopping a revive also clears the hold state, so the release never turns into an attack.
    if (run.reviving) {
        run.reviving.reset();
        send_run_message(run.game_stream, ClientMessage::ReviveStop{});
        run.a_heavy_sent = false;
        run.a_pressed_at.reset();
        return;
    }
    // When run_input_phase has already sent the heavy attack while A was down, a_heavy_sent is set
    // and the release attacks no more; otherwise a hold shorter than HEAVY_ATTACK_HOLD is a light
    // attack.
    if (run.a_pressed_at && !run.a_heavy_sent) {
        const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(now - *run.a_pressed_at);
        if (held >= HEAVY_ATTACK_HOLD)
            heavy_attack(run);
        else
            light_attack(run);
        run.a_heavy_sent = false;
    }
    run.a_pressed_at.reset();
}

// Needs the local entity in the snapshot with its tome cooldown at zero, and uses the first
// equipped tome that has an ability.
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
    run.actions.tome.trigger(PULSE_DATAGRAMS);
    // Fae Steps starts a 12-frame watch from the position where the cast happened.
    if (*tome->tome_ability == TomeAbility::FaeSteps) {
        run.jump_watch_frames = 12;
        run.jump_watch_pos = {run.x, run.y};
    }
}

// Member pointers let one code path read each class's cooldown field and trigger its own pulsed
// action.
struct DashRule {
    u32 EntityState::*cooldown;
    f32 cost;
    PulsedAction RunActions::*action;
};

void class_dash(DungeonRun& run)
{
    // Indexed by run.class_: 0 charges, 1 echo-steps, 2 void-shifts; any other class has no dash.
    static constexpr std::array<DashRule, 3> RULES{{
        {&EntityState::charge_cooldown, 40.0f, &RunActions::charge},
        {&EntityState::echo_step_cooldown, 52.0f, &RunActions::echo_step},
        {&EntityState::void_shift_cooldown, 30.0f, &RunActions::void_shift},
    }};
    if (run.class_ >= RULES.size())
        return;
    const DashRule& rule = RULES[run.class_];
    const EntityState* local = local_entity(run);
    // A missing local entity does not block the dash, but a running cooldown, too little stamina
    // or exhaustion does.
    if ((local && local->*rule.cooldown != 0) || run.stamina < rule.cost || run.exhausted)
        return;
    // Stamina drops by the cost, never below zero, and its regeneration waits 0.5.
    run.stamina = std::max(run.stamina - rule.cost, 0.0f);
    run.stamina_regen_delay = 0.5f;
    (run.actions.*rule.action).trigger(PULSE_DATAGRAMS);
    // Only the charge class keeps a direction: the facing vector normalised, so facing (1,1) gives
    // about (0.707, 0.707); a zero facing charges toward (0, 1).
    if (run.class_ == 0) {
        const f32 length = vector_length(static_cast<f32>(run.facing.dx), static_cast<f32>(run.facing.dy));
        run.charge_dir = length > 0.001f ? WorldPoint{run.facing.dx / length, run.facing.dy / length}
                                         : WorldPoint{0.0f, 1.0f};
        run.charging = true;
        run.charge_time = 0.0f;
    }
}

// The pointer is into run.bag and stops being valid once the bag is erased from or grows.
Item* bag_item(DungeonRun& run, u64 id)
{
    const auto found = std::find_if(run.bag.begin(), run.bag.end(), [id](const Item& item) { return item.id == id; });
    return found == run.bag.end() ? nullptr : &*found;
}

// The picker's A: drinks or eats what the slot resolves to. The server acts on
// the action bit; the bag and stamina change here at once.
void use_quick_slot(DungeonRun& run, u32 slot)
{
    // The picker closes even when the use is refused below.
    run.quick_picker_open = false;
    const EntityState* local = local_entity(run);
    if (run.quick_use_cooldown > 0.0f || (local && local->potion_cooldown != 0))
        return;
    const std::optional<u64> id = resolve_quick_slot(run, slot);
    if (!id)
        return;
    Item* item = bag_item(run, *id);
    // Slot 0 is the stamina potion, slot 1 the health potion, and every other slot is food; food
    // whose item is missing or has no food kind is recorded as kind 5.
    switch (slot) {
    case 0:
        run.actions.stamina_potion = true;
        run.exhausted = false;
        run.stamina = std::min(run.stamina + 30.0f, run.stamina_max);
        break;
    case 1: run.actions.health_potion = true; break;
    default:
        run.actions.food = true;
        run.food_tick_timer = 1.0f;
        run.food_kind_eaten = item && item->food_kind ? static_cast<u8>(*item->food_kind) : u8{5};
        break;
    }
    run.quick_use_cooldown = 2.0f;
    run.quick_slot_flash = std::pair<u32, f32>{slot, 2.0f};
    if (!item)
        return;
    // The last unit unbinds the slot only when the slot was bound to this item; a food picked by
    // resolve_quick_slot's fallback is erased without touching any binding.
    if (item->amount <= 1) {
        if (run.quick_slot_ids[slot] == item->id)
            run.quick_slot_ids[slot].reset();
        // The pointer's offset from bag.data() gives the iterator to erase.
        run.bag.erase(run.bag.begin() + (item - run.bag.data()));
    } else {
        item->amount -= 1;
    }
}

// The cursor moves between 0 and 2 without wrapping; B and R1 close the picker.
void press_in_quick_picker(DungeonRun& run, Button button)
{
    switch (button) {
    case Button::Left: run.quick_picker_cursor = run.quick_picker_cursor == 0 ? 0 : run.quick_picker_cursor - 1; break;
    case Button::Right: run.quick_picker_cursor = std::min<u32>(run.quick_picker_cursor + 1, 2); break;
    case Button::A: use_quick_slot(run, std::min<u32>(run.quick_picker_cursor, 2)); break;
    case Button::B:
    case Button::R1: run.quick_picker_open = false; break;
    default: break;
    }
}

// The run's inventory screen: the bag without the items bound to quick slots,
// which the screen shows in its quick slots instead.
void open_run_inventory(DungeonRun& run)
{
    // Items bound to any quick slot are left out of the loose list and shown in the screen's quick
    // slots instead, so none appears twice.
    std::vector<Item> loose;
    for (const Item& item : run.bag)
        if (std::find(run.quick_slot_ids.begin(), run.quick_slot_ids.end(), std::optional<u64>(item.id)) ==
            run.quick_slot_ids.end())
            loose.push_back(item);
    InventoryState screen = open_inventory(std::move(loose), run.equipped, run.bag_capacity, run.character);
    // A slot whose bound item is no longer in the bag stays empty on the screen.
    for (std::size_t slot = 0; slot < run.quick_slot_ids.size() && slot < screen.quick.size(); ++slot)
        if (run.quick_slot_ids[slot])
            if (const Item* item = bag_item(run, *run.quick_slot_ids[slot]))
                screen.quick[slot] = *item;
    run.inventory = std::move(screen);
}

void close_pause_menu(DungeonRun& run)
{
    run.pause_menu.open = false;
    run.pause_menu.frozen_frame.reset();
}

RunStep press_in_pause_menu(DungeonRun& run, Button button)
{
    PauseMenu& menu = run.pause_menu;
    switch (button) {
    // Adding PAUSE_MENU_ENTRIES - 1 before the modulo makes Up from entry 0 wrap to the last entry
    // without going below zero.
    case Button::Up: menu.cursor = (menu.cursor + PAUSE_MENU_ENTRIES - 1) % PAUSE_MENU_ENTRIES; break;
    case Button::Down: menu.cursor = (menu.cursor + 1) % PAUSE_MENU_ENTRIES; break;
    case Button::B:
    case Button::Start: close_pause_menu(run); break;
    case Button::A:
        switch (menu.cursor) {
        // The frozen frame captured when the menu opened becomes the screenshot request, and the
        // menu closes.
        case 0:
            menu.open = false;
            run.screenshot_flash = SCREENSHOT_FLASH;
            run.screenshot_request = std::move(menu.frozen_frame);
            menu.frozen_frame.reset();
            break;
        case 1: run.grid_overlay = !run.grid_overlay; break;
        case 2: run.hitbox_overlay = !run.hitbox_overlay; break;
        // In the test chamber this entry leaves it and returns to town; anywhere else it logs out
        // and quits the run.
        case 3:
            if (run.is_test_chamber) {
                send_run_message(run.game_stream, ClientMessage::LeaveTestChamber{});
                return DungeonOutcome{DungeonOutcome::ReturnToTown{""}};
            }
            send_run_message(run.game_stream, ClientMessage::RequestLogout{});
            return DungeonOutcome{DungeonOutcome::Quit{}};
        // Any other entry simply closes the menu.
        default: close_pause_menu(run); break;
        }
        break;
    default: break;
    }
    return std::nullopt;
}

// A d-pad press only marks the direction held; every other play key acts at once or starts a timed
// press.
void press_play_key(DungeonRun& run, Button button, Nanoseconds now)
{
    if (is_dpad(button)) {
        run.dpad_held[dpad_index(button)] = true;
        return;
    }
    switch (button) {
    case Button::A:
        if (!dead_or_downed(run))
            press_a(run, now);
        break;
    case Button::X: cast_tome(run); break;
    case Button::Y: run.actions.ability.trigger(ABILITY_DATAGRAMS); break;
    // The L1 press only starts timing; the release and the gestures decide between cycling,
    // nearest-target and target mode.
    case Button::L1:
        run.l1_pressed_at = now;
        run.l1_held_long = false;
        run.l1_cycled = false;
        break;
    case Button::R1:
        run.quick_picker_open = true;
        // The picker opens on the middle slot, the health potion.
        run.quick_picker_cursor = 1;
        break;
    case Button::R2:
        // Held directions are cleared before the bounty request.
        run.dpad_held = {};
        send_run_message(run.game_stream, ClientMessage::RequestBounties{});
        break;
    case Button::Select:
        run.select_held = true;
        run.select_pressed_at = now;
        break;
    default: break;
    }
}

// Releases reach here even when a menu is open, so held flags and timers never stick.
void release(DungeonRun& run, const DungeonAssets& assets, Button button, Nanoseconds now)
{
    if (is_dpad(button)) {
        run.dpad_held[dpad_index(button)] = false;
        return;
    }
    if (button == Button::A) {
        release_a(run, now);
    } else if (button == Button::L1) {
        const std::optional<Nanoseconds> pressed = std::exchange(run.l1_pressed_at, std::nullopt);
        // Only a short L1 tap with no long hold or double tap, outside the pause menu, cycles the
        // target; l1_cycled then keeps the Tap gesture for the same press from cycling again.
        if (pressed && !run.l1_held_long && !run.l1_double_tapped && !run.pause_menu.open && now - *pressed < L1_CYCLE_PRESS) {
            cycle_target(run, assets);
            run.l1_cycled = true;
        }
        run.l1_double_tapped = false;
    } else if (button == Button::Select) {
        const std::optional<Nanoseconds> pressed = std::exchange(run.select_pressed_at, std::nullopt);
        // A short Select tap opens the inventory, except in the test chamber.
        if (pressed && now - *pressed < SELECT_TAP && !run.is_test_chamber)
            open_run_inventory(run);
        run.select_held = false;
    }
}

void open_pause_menu(DungeonRun& run, const Framebuffer& framebuffer)
{
    // Returns early when already open, so a Start tap and hold on the same press freeze the frame
    // only once.
    if (run.pause_menu.open)
        return;
    run.pause_menu.open = true;
    run.pause_menu.cursor = 0;
    run.pause_menu.frozen_frame = framebuffer.back;
}

} // namespace

// Resolves a quick slot to a bag item id: the bound item when it is still in the bag with amount
// above zero, or for slot 2 alone the first unbound food in bag order; a slot out of range
// resolves to nothing.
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
        // Presses go to the first open layer in this order: pause menu, quick picker, target mode,
        // inventory (which swallows them), then the play keys.
        if (run.pause_menu.open) {
            // A pause-menu outcome returns at once, leaving the frame's later events unprocessed.
            if (RunStep step = press_in_pause_menu(run, event.button))
                return step;
            continue;
        }
        if (run.quick_picker_open) {
            press_in_quick_picker(run, event.button);
            continue;
        }
        // In target mode the d-pad steps the target in its direction and other presses are
        // ignored.
        if (run.target_mode) {
            switch (event.button) {
            case Button::Up: target_in_direction(run, assets, 0, -1); break;
            case Button::Down: target_in_direction(run, assets, 0, 1); break;
            case Button::Left: target_in_direction(run, assets, -1, 0); break;
            case Button::Right: target_in_direction(run, assets, 1, 0); break;
            default: break;
            }
            continue;
        }
        if (run.inventory)
            continue;
        press_play_key(run, event.button, now);
    }
    return std::nullopt;
}

void apply_run_gestures(DungeonRun& run, const DungeonAssets& assets, const Framebuffer& framebuffer,
                        std::span<const Gesture> gestures)
{
    for (const Gesture& gesture : gestures) {
        // Read for each gesture, so a Start that opens the pause menu blocks the gestures after it
        // in the same list.
        const bool paused = run.pause_menu.open;
        switch (gesture.kind) {
        case Gesture::Kind::Tap:
            if (gesture.button == Button::L1 && !paused && !run.l1_cycled)
                cycle_target(run, assets);
            if (gesture.button == Button::Start)
                open_pause_menu(run, framebuffer);
            break;
        case Gesture::Kind::DoubleTap:
            if (gesture.button == Button::B && !paused)
                class_dash(run);
            if (gesture.button == Button::L1 && !paused) {
                run.l1_double_tapped = true;
                target_nearest(run, assets);
            }
            break;
        case Gesture::Kind::Hold:
            if (gesture.button == Button::Start)
                open_pause_menu(run, framebuffer);
            if (gesture.button == Button::B && !paused)
                run.sprint_held = true;
            // A long L1 hold enters target mode and clears the held directions so the character
            // stops while aiming.
            if (gesture.button == Button::L1 && !paused) {
                run.target_mode = true;
                run.l1_held_long = true;
                run.dpad_held = {};
            }
            break;
        // Hold releases apply even while paused, so sprint and target mode cannot stay on behind
        // the menu.
        case Gesture::Kind::HoldRelease:
            if (gesture.button == Button::B)
                run.sprint_held = false;
            if (gesture.button == Button::L1)
                run.target_mode = false;
            break;
        case Gesture::Kind::Chord:
            // The Select+Start chord only writes a log line.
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
    // A pause-menu outcome ends the step before the gestures and the input datagram.
    if (RunStep step = apply_run_buttons(run, assets, framebuffer, frame.input, now))
        return step;
    apply_run_gestures(run, assets, framebuffer, frame.gestures);
    // A held long enough is a heavy attack while it is still down; the release then does nothing more.
    if (run.a_pressed_at && !run.a_heavy_sent && now - *run.a_pressed_at >= HEAVY_ATTACK_HOLD) {
        heavy_attack(run);
        run.a_heavy_sent = true;
    }
    // Sent after every button, gesture and held-A change of the frame, so the datagram carries
    // this frame's action bits.
    send_input_datagram(run, now);
    return std::nullopt;
}

} // namespace morva
