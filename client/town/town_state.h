// The town as the shell sees it: the whole town mode in one TownState, built
// from a connection and a character, run one frame at a time into a
// TownOutcome, and drawn.
#pragma once

#include "client/core/clock.h"
#include "client/core/queue_handoff.h"
#include "client/core/run_entry.h"
#include "client/core/town_entry.h"
#include "client/input/button.h"
#include "client/net/frame_receiver.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "client/render/puny/library.h"
#include "client/render/sprite.h"
#include "client/panels/shops/auction_panel.h"
#include "client/panels/bounties/bounty_board.h"
#include "client/panels/shops/dye_screen.h"
#include "client/panels/shops/forge_panel.h"
#include "client/panels/inventory/inventory_actions.h"
#include "client/panels/inventory/inventory_state.h"
#include "client/panels/inventory/player_loadout.h"
#include "client/panels/vault/mailbox_panel.h"
#include "client/panels/panel_records.h"
#include "client/panels/social/portal_panel.h"
#include "client/panels/social/quick_chat.h"
#include "client/panels/social/social_panel.h"
#include "client/panels/social/trade_window.h"
#include "client/panels/shops/vendor_panel.h"
#include "client/town/talk/npc_dialogue.h"
#include "client/town/town_holdings.h"
#include "client/town/world/remote_looks.h"
#include "client/town/world/draw.h"
#include "client/town/world/images.h"
#include "client/town/world/map.h"
#include "client/town/world/player.h"
#include "client/town/world/townsfolk.h"
#include "client/town/input/vault_panels.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace morva {

struct TownOutcome {
    struct Stay {};
    // The player joined a queue: the connection moves on to the waiting room
    // with the refreshed character.
    struct StartRun {
        UniqueFd connection;
        CharacterSummary character;
        QueueDetails queue;
    };
    // TestChamberJoined: the connection moves into the run.
    struct EnterTestChamber {
        UniqueFd connection;
        RunEntryData run;
    };
    struct Logout {};
    struct LinkLost {
        // What the town the player reconnects to says about the loss, when
        // it undid something the player asked for (a portal entry).
        std::optional<std::string> notice = std::nullopt;
    };
    struct Kicked {
        std::string reason;
    };
    // Draw the frame, then save it as a screenshot.
    struct Screenshot {};
    using Value = std::variant<Stay, StartRun, EnterTestChamber, Logout, LinkLost, Kicked, Screenshot>;
    Value value;
};

// What most handlers return: the town goes on.
inline TownOutcome stay() { return {TownOutcome::Stay{}}; }

// The buttons the town tracks while they are held.
struct HeldButtons {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool b = false;
    bool l1 = false;
    bool operator==(const HeldButtons&) const = default;
};

// The pause menu over the town.
struct TownPauseMenu {
    bool open = false;
    u8 cursor = 0; // 0..5
};

// How many of each queue are waiting and running, in the server's field order:
// five waiting counters, then five running ones.
inline constexpr std::size_t QUEUE_COUNTER_COUNT = 10;

// No queue chosen yet.
inline constexpr u8 QUEUE_MODE_NONE = 3;
// No tutorial until the server says otherwise.
inline constexpr u8 TUTORIAL_STEP_NONE = 9;
inline constexpr u8 BASE_BAG_CAPACITY = 10;

// One frame's button events, in the order they came.
using TownInput = std::span<const RawInput>;

// Plays a named sound cue; the program passes the audio system's.
using TownCuePlayer = std::function<void(std::string_view)>;

// The whole town mode. It owns the game connection until an outcome carries it out.
struct TownState {
    // Link and timing.
    UniqueFd town_socket;
    // The part of a server message that has arrived on `town_socket` so far:
    // the pump, every wait and the spawn handshake read through it, so a
    // message that is merely slow is finished on a later read.
    FrameReceiver town_inbox;
    bool link_dead = false;
    // Why the link was given up, for the town the player comes back to.
    std::optional<std::string> link_lost_notice;
    f32 traffic_silence = 0.0f;
    std::optional<std::string> kick_reason;
    f32 ping_timer = 0.0f;
    u32 ping_counter = 0;
    std::optional<Nanoseconds> ping_sent_at;
    u32 ping_ms = 0;
    f32 town_clock = 0.0f;
    f32 anim_phase = 0.0f;
    f32 hub_move_timer = 0.0f;
    // The monotonic clock the link's deadlines and the ping read; tests pass their own.
    Clock* clock = nullptr;
    TownCuePlayer play_cue;

    // The player.
    CharacterSummary character;
    f32 x = 0.0f;
    f32 y = 0.0f;
    u8 facing = 0;
    bool moving = false;
    u32 walk_frame = 0;
    f32 walk_timer = 0.0f;
    HeldButtons held_buttons;
    Sprite player_sprite;
    std::optional<Sprite> player_base_sprite;
    std::optional<CharacterRecipe> player_recipe;
    // The player's own look as the server last sent it, until a frame that
    // shows the world builds its figure into `player_sprite`: however many
    // arrive between two frames, one figure is built, of the last.
    std::optional<PlayerLook> player_look_to_build;
    PunyLibrary puny_library;
    QuickSlotItems quick_slots;
    u8 bag_capacity = BASE_BAG_CAPACITY;
    bool skip_hub_drop_warning = false;
    // The running program's configuration, lent by the shell for the town's
    // life, and how to save it: the drop warning's "never show" choice goes
    // into it. Null where the town runs without a program around it.
    ClientConfig* config = nullptr;
    ConfigSaver save_config;

    // The world.
    TownMap map;
    TownImages images;
    RegionGrid region_grid{};
    std::string asset_root;
    TownfolkSet townfolk;
    std::optional<u8> spawn_zone;
    std::optional<std::pair<u16, u16>> spawn_chest; // tile
    bool spawn_chest_opened = false;
    bool chest_popup = false;
    std::vector<Item> chest_popup_items;
    std::optional<u32> zone_here;
    std::optional<u32> npc_here;
    std::optional<TownInvite> player_here;

    // Other players.
    std::unordered_map<u32, TownPlayer> remote_players;
    std::vector<HubPlayerState> hub_players;
    u32 snapshot_count = 0;
    u32 players_in_hub = 0;
    u32 players_in_dungeon = 0;
    // Their looks and the sheets built from them, bounded however many players
    // and looks the server sends.
    RemoteLooks remote_looks;
    ChatBubbles chat_bubbles;
    QuickChatState quick_chat;
    f32 quick_chat_cooldown = 0.0f;

    // Party and queue.
    std::vector<PartyMember> party_members;
    std::optional<TownInvite> party_invite;
    u8 queue_mode = QUEUE_MODE_NONE;
    bool queue_start_pending = false;
    std::optional<u32> pvp_search_timeout;
    std::array<u32, QUEUE_COUNTER_COUNT> queue_counts{};
    std::array<f32, QUEUE_COUNTER_COUNT> queue_count_flash{};
    std::optional<QueueOverlay> queue_overlay;
    std::optional<PortalPanel> portal_panel;
    std::optional<CourierPanel> courier;

    // Social.
    std::optional<TownInvite> friend_request;
    u32 pending_friend_count = 0;
    CountBanner friend_banner;
    std::optional<SocialPanel> social;
    TradeState trade;
    std::optional<PlayerMenu> player_menu;
    std::optional<LoadoutInspect> loadout_inspect;

    // Services.
    std::optional<InventoryState> inventory;
    std::optional<DropWarning> drop_warning;
    std::optional<VaultPanel> vault;
    std::optional<VaultUpgradeOffer> vault_upgrade_offer;
    u8 vault_tier = 0;
    std::optional<CruciblePanel> crucible;
    std::optional<DyeScreen> dye;
    std::optional<ForgePanel> forge;
    std::optional<VendorPanel> vendor;
    std::optional<BuybackPanel> buyback;
    std::optional<AuctionPanel> auction;
    std::optional<MailboxPanel> mailbox;
    CountBanner mailbox_banner;

    // Bounties, garden and tutorial.
    std::vector<BountyStatus> bounties;
    u64 daily_reset_in = 0;
    u64 weekly_reset_in = 0;
    std::optional<Nanoseconds> bounties_received_at;
    BountyBoardView bounty_board;
    BountyBoardView journal;
    u32 garden_donated = 0;
    u32 garden_colors = 0;
    u32 met_npcs_mask = 0;
    u8 tutorial_step = TUTORIAL_STEP_NONE;
    u32 hand_in_count = 0;

    // Conversation, notices and menus.
    NpcDialogueState conversation;
    std::optional<TownNotice> town_notice;
    std::optional<TownNotice> town_banner;
    std::optional<std::string> death_notice;
    std::optional<u32> shutdown_seconds;
    TownPauseMenu pause_menu;
    bool logout_confirm = false;
    bool show_grid = false;
    bool show_hitboxes = false;

    // What the town keeps from the server's messages, against its budget.
    TownHoldings holdings;

    // What drawing a frame reuses; drawing changes nothing else.
    mutable TownDrawScratch draw_scratch;
};

// Now on the state's clock, or on the process's monotonic clock when it has none.
Nanoseconds town_now(const TownState& town);

// Plays a cue through the state's player, when it has one.
void town_cue(TownState& town, std::string_view cue);

// Takes ownership of the connection; loads the town map, sprites and townsfolk
// from the asset root (missing files only degrade it) and sends the first
// town requests.
TownState build_town_state(UniqueFd connection, CharacterSummary character, const std::string& asset_root,
                           bool skip_hub_drop_warning, TownEntryDetails entry);

// One town frame: network pump, watchdog, movement, panels.
TownOutcome update_town_frame(TownState& town, std::span<const RawInput> input, float dt);

// `fps` is the last completed frames-per-second count. Reads the state only.
void draw_town_frame(const TownState& town, Framebuffer& framebuffer, u32 fps);

} // namespace morva
