// The run's input datagram.
#include "client/dungeon/link/datagram.h"

#include "client/dungeon/link/prediction.h"
#include "client/dungeon/input/targeting.h"

namespace morva {

namespace {

i8 facing_byte(i32 value) { return value < 0 ? i8{-1} : (value > 0 ? i8{1} : i8{0}); }

void decay_holds(RunActions& actions)
{
    for (PulsedAction* action : {&actions.light, &actions.ability, &actions.heavy, &actions.charge,
                                 &actions.echo_step, &actions.void_shift, &actions.tome})
        action->decay();
    actions.health_potion = false;
    actions.food = false;
    actions.stamina_potion = false;
}

// What the attack just triggered shows locally: ranged weapons turn toward the
// target, a sword swings, an empty hand swings at nothing.
void start_attack(DungeonRun& run)
{
    if (run.input.attack_started == 2)
        return;
    const bool heavy = run.input.attack_started == 1;
    run.input.attack_started = 2;
    const Item* weapon = equipped_weapon(run);
    const bool has_target = run.input.target_enemy || run.input.target_player;
    if (!weapon || !has_target) {
        run.input.unarmed_swing = UNARMED_SWING;
        return;
    }
    run.input.attack_anim_frame = 0;
    run.input.attack_anim_time = 0.0f;
    if (weapon->slot == ItemKind::Bow || weapon->slot == ItemKind::Staff) {
        run.input.aim_request = true;
        run.input.aim_hold = heavy ? 0.3f : 0.25f;
    }
}

} // namespace

std::array<u8, 2> action_bytes(const DungeonRun& run)
{
    const RunActions& a = run.input.actions;
    u8 first = 0;
    u8 second = 0;
    first |= a.light.active ? ACTION_LIGHT : 0;
    first |= a.ability.active ? ACTION_ABILITY : 0;
    first |= a.health_potion ? ACTION_HEALTH : 0;
    first |= a.heavy.active ? ACTION_HEAVY : 0;
    first |= run.input.sprint_held ? ACTION_SPRINT : 0;
    first |= a.food ? ACTION_FOOD : 0;
    first |= a.stamina_potion ? ACTION_STAMINA : 0;
    second |= a.charge.active ? ACTION_CHARGE : 0;
    second |= a.echo_step.active ? ACTION_ECHO_STEP : 0;
    second |= a.void_shift.active ? ACTION_VOID_SHIFT : 0;
    second |= a.tome.active ? ACTION_TOME : 0;
    return {first, second};
}

const Item* equipped_weapon(const DungeonRun& run)
{
    for (const Item& item : run.equipped)
        if (item.slot == ItemKind::Sword || item.slot == ItemKind::Bow || item.slot == ItemKind::Staff)
            return &item;
    return nullptr;
}

std::string_view attack_cue(const Item* weapon, bool heavy)
{
    if (weapon && weapon->slot == ItemKind::Bow)
        return heavy ? "M2" : "M1";
    if (weapon && weapon->slot == ItemKind::Staff)
        return heavy ? "E4" : "E3";
    return heavy ? "E4" : "E1";
}

void send_input_datagram(DungeonRun& run, Nanoseconds now)
{
    if (!run.link.udp_socket)
        return;
    run.link.input_seq += 1; // unsigned: wraps

    // A stunned character does nothing, and the holds still run out, so an
    // action triggered while stunned is lost.
    std::array<u8, 2> actions = local_stun_ticks(run) == 0 ? action_bytes(run) : std::array<u8, 2>{};

    if (actions[0] & ACTION_HEAVY) {
        // Repeats with every datagram that carries the bit until the snapshot
        // shows the server started the cooldown.
        const EntityState* local = local_entity(run);
        const Item* weapon = equipped_weapon(run);
        if ((!local || local->heavy_attack_cooldown == 0) && weapon) {
            run.input.attack_started = 1;
            play_run_cue(run.sounds, attack_cue(weapon, true));
        }
    }
    decay_holds(run.input.actions);
    if ((actions[0] & (ACTION_LIGHT | ACTION_ABILITY)) != 0 || actions[1] != 0)
        auto_target(run);
    start_attack(run);
    aim_at_target(run);

    if (run.death_reason || run.local_downed)
        actions = {};
    UdpInput input;
    input.player_id = run.link.player_id;
    input.run_token = run.link.run_token;
    input.seq = run.link.input_seq;
    input.x = run.x;
    input.y = run.y;
    input.facing_dx = facing_byte(run.facing.dx);
    input.facing_dy = facing_byte(run.facing.dy);
    input.actions = actions;
    input.target_enemy = run.input.target_enemy;
    input.target_player = run.input.target_player;
    // One buffer for the run's whole life: the steady frame does not allocate.
    static thread_local std::vector<u8> bytes;
    bytes.clear();
    serialize_udp_input(input, bytes);
    if (run.link.server_udp_addr)
        (void)send_datagram(*run.link.udp_socket, *run.link.server_udp_addr, bytes); // a lost datagram is the next one's job
    run.link.input_history.push({now, run.link.input_seq, run.x, run.y});
}

} // namespace morva
