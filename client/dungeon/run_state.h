// The state of one dungeon run: everything the run keeps between frames, built
// once when the player enters and dropped (closing its sockets) when the run
// ends. The phase of the run is not stored: it is read from the flags.
#pragma once

#include "client/core/channel.h"
#include "client/core/clock.h"
#include "client/core/repeated_log_line.h"
#include "client/core/run_entry.h"
#include "client/dungeon/input/controls.h"
#include "client/dungeon/messages/effect_records.h"
#include "client/dungeon/messages/run_holdings.h"
#include "client/dungeon/link/sockets.h"
#include "client/dungeon/panels/panel_records.h"
#include "client/dungeon/world/figure_sheets.h"
#include "client/dungeon/world/view_records.h"
#include "client/dungeon/link/snapshot_records.h"
#include "client/net/reconnect.h"
#include "client/panels/inventory/inventory_state.h"
#include "client/panels/social/quick_chat.h"
#include "client/render/framebuffer.h"
#include "client/render/puny/library.h"
#include "client/render/sprite.h"
#include "client/render/zone_fx.h"
#include "client/tiles/ground.h"
#include "client/tiles/loot.h"
#include "client/tiles/objects.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tile_bake.h"
#include "client/tiles/tile_layers.h"
#include "model/datagrams.h"
#include "model/movement.h"
#include "model/records/dungeon_map.h"
#include "model/records/item.h"
#include "model/server_message.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace morva {

// Server ticks in a second: the server counts lives, cooldowns and timers in ticks.
inline constexpr f32 TICKS_PER_SECOND = 30.0f;

// portal_opens_in_ticks before any portal is known.
inline constexpr u32 NO_PORTAL = 0xFFFFFFFF;
// The last 30 s of the collapse: its cue, and the countdown's flashing.
inline constexpr u32 COLLAPSE_WARNING_TICKS = 900;

// A timer that stops at 0.
inline void count_down(f32& timer, f32 amount)
{
    timer = std::max(timer - amount, 0.0f);
}

// The StatusEffect index of Songstruck, which scrambles the d-pad.
inline constexpr u8 SONGSTRUCK_EFFECT = 10;
// The StatusEffect indices of Root, which holds the player in place, and Slow.
inline constexpr u8 ROOT_EFFECT = 5;
inline constexpr u8 SLOW_EFFECT = 6;

// How long an unarmed attack's swing shows, in seconds.
inline constexpr f32 UNARMED_SWING = 0.3f;

// A short-lived spark drawn and aged by the world draw.
struct ImpactParticle {
    f32 x = 0.0f;
    f32 y = 0.0f;
    u8 kind = 0; // 0..5
    u8 frames_left = 0;
    bool operator==(const ImpactParticle&) const = default;
};

// The gold burst over a player who got back up.
struct SparkleBurst {
    f32 x = 0.0f;
    f32 y = 0.0f;
    u8 frames_left = 0;
    bool operator==(const SparkleBurst&) const = default;
};

// One of the local player's status effects.
struct LocalEffect {
    f32 remaining = 0.0f; // server ticks
    u8 kind = 0;          // StatusEffect index
    u32 total = 0;        // ticks
};

struct WorldPoint {
    f32 x = 0.0f;
    f32 y = 0.0f;
    bool operator==(const WorldPoint&) const = default;
};

struct RunFacing {
    i32 dx = 0;
    i32 dy = 1;
    bool operator==(const RunFacing&) const = default;
};

// The run's link: its sockets and channels, the snapshots as they arrive, the
// load and sync handshake, the reconnect, the input datagrams' numbering and
// what reconciliation measures.
struct RunLinkState {
    u32 player_id = 0;
    u64 run_token = 0;
    std::optional<RunUdpSocket> udp_socket;
    std::optional<SocketAddress> server_udp_addr;
    std::optional<UniqueFd> game_stream;
    std::optional<Receiver<ServerMessage>> server_messages;
    std::optional<Receiver<UniqueFd>> reconnect_result; // an invalid descriptor: the reconnect failed
    std::optional<Nanoseconds> reconnect_deadline;
    Nanoseconds last_snapshot_at{0};
    std::optional<WorldSnapshot> latest_snapshot;
    std::string server_address;
    std::string session_token;
    u8 ready_count = 0;
    u8 ready_total = 0; // 0 until ReadyToPlay went out
    f32 sync_started_at = 0.0f;
    f32 last_registration_at = 0.0f;
    // Every datagram of the run is received into this one buffer.
    std::array<u8, MAX_SNAPSHOT_DATAGRAM_BYTES> datagram_buffer{};
    // Undecodable snapshots, logged at most once a second with a count.
    RepeatedLogLine snapshot_failures;
    std::unordered_map<u32, f32> last_health; // enemy id, or player id | 0x80000000
    std::unordered_set<u32> seen_friendlies;
    std::optional<std::vector<u8>> reconnect_backdrop; // the picture frozen under the countdown
    ReconnectTiming reconnect_timing; // tests shorten the worker's window
    u32 input_seq = 0; // 0 is the registration datagram's
    InputHistory input_history;
    u32 rtt_ms = 0;
    f32 correction_px = 0.0f;
    std::unordered_map<u32, WorldPoint> previous_enemy_positions;
    std::unordered_map<u32, WorldPoint> previous_player_positions;
};

// The world view: the baked map and its tile sets, the camera, the figures'
// animation and display positions, the objects' states, and every short-lived
// effect and particle the world draw ages.
struct RunWorldState {
    std::unordered_map<u32, f32> downed_time;
    DungeonMap map;
    BakedLayers baked;
    GroundWindow ground; // the ground picture near the camera
    CellSet canal_tiles;
    CellSet platform_tiles;
    CellSet chest_tiles;
    CellSet breakable_tiles;
    CellSet blocked_tiles;
    AnimationTable tile_animations;
    TileLayerTable tile_layers; // the tileset description's drawing pass of each tile
    std::optional<MapCellPos> portal_tile;
    u8 tier = 0; // 0..2
    std::vector<DungeonAlly> party; // the loading screen's party lines
    std::map<u32, std::string> roster_names;
    std::map<u32, Colour> team_colours;
    // The other players' looks (the weapon a figure swings with among them)
    // and the sheets built from them for the frames that draw them.
    LookCache other_looks{RUN_LOOK_LIMITS};
    // Each class's plain sheet, for the players the frames draw without a
    // sheet of their own: one a class at most, never replaced.
    LookCache plain_looks{RUN_PLAIN_LOOK_LIMITS};
    // Appearances for players outside the roster, logged at most once a second with a count.
    RepeatedLogLine ignored_appearances;
    PunyLibrary puny;
    std::vector<GroundLoot> ground_loot;
    std::vector<ImpactParticle> impact_particles;
    std::vector<SparkleBurst> sparkle_bursts;
    f32 camera_x = 0.0f; // tiles, the screen centre of the last drawn frame
    f32 camera_y = 0.0f;
    u8 camera_lag = 0; // frames of smooth follow left after a stun
    u32 camera_glide_frames = 0;
    std::optional<WorldPoint> camera_glide_from; // tiles
    bool portal_seen = false;
    std::set<u32> crucibles_seen; // indices into map.crucibles
    std::unordered_map<u32, PlayerAnim> remote_anims;
    std::unordered_map<u32, EnemyAnim> enemy_anims;
    std::vector<DrawEntry> draw_list;
    // Map objects the depth list left out past its bound, logged at most once a second with a count.
    RepeatedLogLine depth_list_cuts;
    f32 view_clock = 0.0f; // clock of the last drawn frame, for the animators' dt
    bool unknown_creature_logged = false;
    std::unordered_map<u32, WorldPoint> enemy_display_positions;
    std::unordered_map<u32, WorldPoint> player_display_positions;
    bool grid_overlay = false;
    bool hitbox_overlay = false;
    u32 walk_frame = 0; // the local walk step 0..3
    bool moving = false;
    CellMap<u8> chest_opened;
    CellMap<f32> chest_open_timers;
    CellMap<u8> breakable_states;
    CellMap<f32> breakable_shakes;
    CellMap<u8> crucible_lit;
    std::vector<FloatingText> floating_texts;
    std::vector<DyingEnemy> dying_enemies;
    std::vector<BlinkTrail> blink_trails;
    std::vector<FlashRing> flash_rings;
    std::unordered_map<u32, RemoteSwing> remote_swings;
    std::unordered_map<u32, u32> remote_heavy_cooldowns;
    std::unordered_map<u32, u32> remote_light_cooldowns;
    f32 anim_clock = 0.0f;
    f32 portal_glow = 0.0f; // 0..1
    f32 portal_phase = 0.0f;
    // Chests, corpses, breakables and crucibles (the chest messages own these).
    std::vector<MapKindCell> chests; // the map's chests, to which ChestSpawned appends
    CellSet emptied_chests;
    CellMap<Corpse> corpses; // at most MAX_RUN_CORPSES
    u32 corpses_spawned = 0;
    // Combat and world effects (the combat messages own these).
    std::vector<GroundZone> zones;
    std::vector<Beam> beams;
    std::vector<RoarRing> roar_rings;
    std::vector<SprungTrap> sprung_traps;
    std::vector<TrapPuff> trap_puffs;
    std::vector<Telegraph> telegraphs;
    std::vector<WatcherMark> watcher_marks;
    std::vector<SpellImpact> spell_impacts;
    std::vector<EffectRing> effect_rings;
    std::unordered_map<u32, f32> beam_windups; // enemy id -> ticks
    std::unordered_map<u32, f32> cast_windups; // player id -> ticks
    // Wind-ups dropped because their map was full, logged at most once a second with a count.
    RepeatedLogLine dropped_windups;
    std::unordered_map<u32, MapCellPos> thorn_wall_tiles; // zone id -> blocked tile
    std::optional<MapCellPos> summon_circle;
    u8 summon_circle_used = 0;
    f32 circle_glow = 1.0f;
    std::unordered_map<u32, ShotMemory> enemy_shot_memory;
    std::vector<ShotBurst> shot_bursts;
    std::vector<FallingStreak> falling_streaks;
    GraspTether grasp_tether;
    ChatBubbles chat_bubbles;
    // The ground zones' drawing: the masks the zone drawer keeps between
    // frames, and the zones as it takes them, refilled every frame.
    ZoneMaskCache zone_masks;
    std::vector<GroundZoneSnapshot> zone_draw_list;
};

// The HUD and its overlays: flashes and tints, timed notices, the objectives
// and bounty rows, the team rows.
struct RunHudState {
    f32 revive_flash = 0.0f;
    std::unordered_set<u32> half_health_bosses;
    f32 hurt_flash = 0.0f; // seconds
    f32 stun_flash = 0.0f; // server ticks
    std::vector<bool> party_present; // one per entry of `party`
    std::optional<u32> shutdown_seconds;
    std::vector<BountyStatus> bounty_states;
    u64 bounty_daily_reset_in = 0;
    u64 bounty_weekly_reset_in = 0;
    bool objectives_known = false;
    u8 objectives_mask = 0;
    u8 objectives_light_hits = 0;
    f32 objectives_banner = 0.0f; // seconds
    f32 screenshot_flash = 0.0f; // seconds
    std::optional<std::pair<u32, f32>> quick_slot_flash; // slot and seconds of highlight
    f32 bag_full_timer = 0.0f; // seconds of the BAG FULL notice
    TimedText notice; // the green line over the HUD
    f32 roar_tint = 0.0f; // server ticks
    std::optional<f32> summon_countdown; // seconds
    TimedText summon_failure; // the summon notice
    TimedText watcher;        // the gold line
};

// The run's own panels and menus: the inventory, the drop and delete dialogs,
// the loot and crucible panels, the spawn menu, the notes, the summoning offer,
// the quick picker, the pause menu and the quick-chat wheel.
struct RunPanelState {
    std::optional<InventoryState> inventory;
    PauseMenu pause_menu;
    bool quick_picker_open = false;
    u32 quick_picker_cursor = 1; // 0 stamina, 1 health, 2 food
    std::optional<DropDialog> drop_dialog;
    std::optional<Item> delete_confirm; // a soul-bound item waiting for its deletion to be confirmed
    std::optional<LootPanel> loot_panel;
    bool summon_panel_open = false;
    u8 summon_choice = 0; // 0 the one-core offer, 1 the three-core offer
    std::optional<DungeonCruciblePanel> crucible_panel;
    bool spawn_menu_open = false;
    u32 spawn_page = 0;
    u32 spawn_cursor = 0;
    SpawnRequests spawn_requests; // this frame's, carried out by the local step
    bool notes_panel_open = false;
    u32 notes_cursor = 0;
    std::optional<u32> notes_detail; // the page or entry shown in full
    QuickChatState quick_chat;
    f32 quick_chat_cooldown = 0.0f;
    // The crucible the last OpenDungeonCrucible asked for.
    std::optional<MapCellPos> crucible_requested;
};

// The input's memory between frames: held buttons and their gestures, the
// action flags, targeting and aim, the attack and charge animations, the
// input's own cooldowns.
struct RunInputState {
    f32 extract_hold = 0.0f;
    bool select_held = false; // set and cleared by the input phase's Select
    f32 orb_channel = 0.0f; // seconds of the crystal-ball channel left; started by the input phase
    f32 orb_cooldown = 0.0f;
    f32 orb_spent_timer = 0.0f;
    std::array<bool, 4> dpad_held{}; // up, down, left, right
    f32 quick_use_cooldown = 0.0f; // seconds
    u8 food_kind_eaten = 5; // FoodKind index, 5 when the item was missing
    std::optional<Nanoseconds> a_pressed_at;
    bool a_heavy_sent = false;
    u8 attack_started = 2; // 0 light just triggered, 1 heavy just triggered, 2 handled
    f32 unarmed_swing = 0.0f; // seconds
    std::optional<Nanoseconds> l1_pressed_at;
    bool target_mode = false;
    bool l1_held_long = false;
    bool l1_double_tapped = false;
    bool l1_cycled = false;
    std::optional<Nanoseconds> select_pressed_at;
    bool sprint_held = false;
    RunActions actions;
    std::optional<u32> target_enemy;
    std::optional<u32> target_player;
    bool manual_lock = false; // the enemy target was the player's pick
    bool aim_request = false;
    f32 aim_hold = 0.0f;
    std::array<i8, 2> aim_facing{0, 1};
    f32 aim_timer = 0.0f;
    i32 attack_anim_frame = -1; // -1 idle
    f32 attack_anim_time = 0.0f;
    f32 walk_time = 0.0f;
    f32 stamina_regen_delay = 0.0f;
    bool charging = false;
    WorldPoint charge_dir{0.0f, 1.0f};
    f32 charge_time = 0.0f;
    u32 charge_anim_frame = 0;
    f32 charge_anim_time = 0.0f;
};

// One run in memory: the phase flags and the local character at the top, and
// one record per part of the frame, each kept by that part's folder.
struct DungeonRun {
    // The monotonic clock every instant of the run reads; never null once built.
    Clock* time_source = nullptr;
    // Phase flags and timers (seconds unless stated).
    f32 clock = 0.0f; // seconds since the build, dt added at the start of every frame
    bool loading = true;
    bool is_test_chamber = false;
    bool syncing = false;
    std::optional<std::string> death_reason;
    u32 death_items_lost = 0;
    f32 death_elapsed = 0.0f;
    std::optional<std::string> forced_logout_reason;
    std::optional<u32> reviving;
    bool local_downed = false;
    u8 jump_watch_frames = 0;
    WorldPoint jump_watch_pos;
    bool controls_scrambled = false;
    u8 scramble_permutation = 0; // 1..3 while scrambled
    std::vector<LocalEffect> local_effects;
    // Set when the build refused the run (a map beyond the tile engine's
    // limits, or a required image missing); the first frame goes back to the
    // town with it.
    std::optional<std::string> refused;

    // Local character.
    f32 x = 0.0f; // world pixels, top-left of the 32x32 cell
    f32 y = 0.0f;
    RunFacing facing;
    u8 class_ = 0; // CharacterClass index
    u8 team = 1;
    CharacterSummary character;
    Sprite local_sheet; // 928 pixels wide
    f32 stamina = 0.0f;
    f32 stamina_max = 0.0f;

    // Items.
    std::array<std::optional<u64>, 3> quick_slot_ids;
    std::vector<Item> bag;
    std::vector<Item> equipped;
    u8 bag_capacity = 10;

    // What the snapshots and the local upkeep keep of the local character and
    // of the run's clocks.
    RunSounds sounds;
    bool was_echo_stepping = false;
    u8 was_sinking = 0;
    bool exhausted = false;
    u32 stun_ticks = 0; // the local character's, from the snapshot
    u32 bleed_ticks = 0;
    u32 portal_opens_in_ticks = 0xFFFFFFFF; // 0 = open, 0xFFFFFFFF = no portal yet
    u32 collapse_in_ticks = 0;
    bool in_portal_area = false;
    bool near_portal = false;
    bool near_circle = false;
    f32 food_tick_timer = 0.0f;
    bool portal_revealed = false;
    u32 downed_window_secs = 30;
    // The frozen frame of a SCREENSHOT from the pause menu, waiting for the main
    // loop to write it (the screenshot writer sits above the run).
    std::optional<std::vector<u8>> screenshot_request;
    // The items of the DropItems sent and not refused, oldest first, each with
    // the amount that went out: DropFailed puts one back. No message confirms a
    // drop, so only the latest few are kept.
    std::vector<Item> pending_drops;
    // What the run keeps from the server's messages, against RUN_HOLDINGS_BUDGET.
    RunHoldings holdings;

    // Each part of the frame keeps its own record; one run is still one value
    // in memory, reached without indirection.
    RunLinkState link;
    RunWorldState world;
    RunHudState hud;
    RunPanelState panels;
    RunInputState input;
};

// Read from the flags in this order of precedence.
enum class RunPhase : u8 { DeathPending, Loading, Syncing, Reconnecting, Playing };

RunPhase run_phase(const DungeonRun& run);

// The process's monotonic clock, which a run reads unless it was given another.
Clock& process_monotonic_clock();

// The monotonic time on the run's clock.
Nanoseconds run_now(const DungeonRun& run);

} // namespace morva
