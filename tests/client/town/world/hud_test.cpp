// The town's HUD and overlays: zone prompts, the prompt rules, the objective
// markers, the shutdown banner, and golden frames of the HUD, the pause menu
// and the fall screen.
#include "client/town/world/hud.h"

#include "client/town/town_state.h"
#include "tests/client/panels/town_overlay_fixture.h"
#include "tests/client/town/town_draw_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace morva {
namespace {

using test::add_townsfolk;
using test::small_town;

struct ZonePromptCase {
    MapObjectKind kind;
    std::string name;
    std::string text;
    Colour colour;
};

// zone_prompt_text hands the line back through its string argument and returns the colour. A Spawn
// zone shows its name as it stands, even an empty one. The kinds that open something give an "A: "
// line. EnemySpawn, Npc, Exit and Other all give the name followed by two spaces and "[COMING
// SOON]", each in the same colour.
TEST(ZonePrompt, EachKindHasItsTextAndColour)
{
    const ZonePromptCase cases[] = {
        {MapObjectKind::Spawn, "VARNHOLT", "VARNHOLT", 0xFF264E78u},
        {MapObjectKind::Spawn, "", "", 0xFF264E78u},
        {MapObjectKind::Portal, "DUNGEON PORTAL", "A: ENTER DUNGEON", 0xFF5AC8DCu},
        {MapObjectKind::EnemySpawn, "DEN", "DEN  [COMING SOON]", 0xFF8C8C8Cu},
        {MapObjectKind::Npc, "STALL", "STALL  [COMING SOON]", 0xFF8C8C8Cu},
        {MapObjectKind::Exit, "GATE", "GATE  [COMING SOON]", 0xFF8C8C8Cu},
        {MapObjectKind::Other, "WELL", "WELL  [COMING SOON]", 0xFF8C8C8Cu},
        {MapObjectKind::Crucible, "TOWN CRUCIBLE", "A: OPEN CRUCIBLE", 0xFFB96E23u},
        {MapObjectKind::Ironvault, "THE IRONVAULT", "A: OPEN IRONVAULT", 0xFF8CB450u},
        {MapObjectKind::BountyBoard, "BOUNTY BOARD", "A: BOUNTY BOARD", 0xFF50AAC8u},
        {MapObjectKind::AuctionHouse, "AUCTION HOUSE", "A: AUCTION HOUSE", 0xFF6E4B28u},
        {MapObjectKind::VaultUpgrade, "VAULT UPGRADE", "A: VAULT UPGRADE", 0xFF5082B4u},
        {MapObjectKind::AetherForge, "AETHER FORGE", "A: AETHER FORGE", 0xFFC8466Eu},
        {MapObjectKind::Crowe, "CROWE", "A: CROWE", 0xFF5082B4u},
    };
    for (const ZonePromptCase& c : cases) {
        // Zone 0 stays default and only zone 1 gets the case's kind, so the index passed in is the
        // one read.
        std::vector<InteractionZone> zones(2);
        zones[1].kind = c.kind;
        zones[1].name = c.name;
        // Starting from a non-empty string shows that the text is replaced, not appended to: the
        // nameless Spawn case must come back as "" and not "left over".
        std::string text = "left over";
        EXPECT_EQ(zone_prompt_text(zones, 1, text), c.colour) << c.name;
        EXPECT_EQ(text, c.text);
    }
}

// One row of the prompt rules: set_up puts the town into a state, and the kind, text and colour
// are what interaction_prompt must give for it; what labels any failure.
struct PromptCase {
    const char* what;
    std::function<void(TownState&)> set_up;
    PromptKind kind;
    std::string text;
    Colour colour;
};

// The cases pair rules that could both apply. An npc in reach beats a zone. A nameless Spawn zone
// gives an empty floating line that still hides a player beside it. A conversation hides the npc
// and the zone but not a player. A used chest outranks a player. The pause menu and the log-out
// box give no prompt at all, with colour 0.
TEST(InteractionPrompt, TheFirstRuleThatAppliesGivesTheLine)
{
    // Builds a set-up instead of applying one, so a case can use it alone or call it inside a
    // longer set-up. kind and name are captured by value because the returned lambda outlives this
    // call.
    auto at_zone = [](MapObjectKind kind, std::string name) {
        return [kind, name](TownState& town) {
            town.map.zones[0].kind = kind;
            town.map.zones[0].name = name;
            town.zone_here = 0;
        };
    };
    auto with_player = [](TownState& town) { town.player_here = TownInvite{"Bran", 11, CharacterClass::Warrior}; };
    // Tile (48, 39) is the chest in reach; the "24 px away" case moves it to row 41, whose centre
    // y is 41·16 + 8 = 664 against the reach point's 640.
    auto at_chest = [](TownState& town) { town.spawn_chest = std::pair<u16, u16>{48, 39}; };
    // Grim stands at tile (49, 38) and becomes the npc in reach through npc_here = 0.
    auto npc = [](TownState& town) {
        add_townsfolk(town, "grim", "Grim", 49.0f, 38.0f);
        town.npc_here = 0;
    };
    auto talking = [](TownState& town) { town.conversation.mode = DialogueMode::Text; };
    const PromptCase cases[] = {
        {"nothing", [](TownState&) {}, PromptKind::StartMenu, "START: MENU", 0xFF463737u},
        {"npc", npc, PromptKind::Floating, "A: GRIM", 0xFFA0C83Cu},
        {"npc over zone",
         [&](TownState& town) {
             npc(town);
             at_zone(MapObjectKind::Portal, "P")(town);
         },
         PromptKind::Floating, "A: GRIM", 0xFFA0C83Cu},
        {"zone", at_zone(MapObjectKind::Portal, "P"), PromptKind::Floating, "A: ENTER DUNGEON", 0xFF5AC8DCu},
        {"exit zone", at_zone(MapObjectKind::Exit, "GATE"), PromptKind::Floating, "GATE  [COMING SOON]", 0xFF8C8C8Cu},
        {"nameless spawn hides the rest",
         [&](TownState& town) {
             at_zone(MapObjectKind::Spawn, "")(town);
             with_player(town);
         },
         PromptKind::Floating, "", 0xFF264E78u},
        {"a conversation hides the npc and the zone",
         [&](TownState& town) {
             // The conversation is set after the npc and the zone, but the prompt reads only the
             // final state, so the order of these set-up calls does not decide the result.
             npc(town);
             at_zone(MapObjectKind::Portal, "P")(town);
             talking(town);
             with_player(town);
         },
         PromptKind::Floating, "A: Bran", 0xFF8CC864u},
        {"talking, nothing else", talking, PromptKind::StartMenu, "START: MENU", 0xFF463737u},
        {"chest", at_chest, PromptKind::Floating, "A: OPEN CHEST", 0xFFDCC81Eu},
        {"chest used",
         [&](TownState& town) {
             at_chest(town);
             town.spawn_chest_opened = true;
             with_player(town);
         },
         PromptKind::Floating, "CHEST OPENED", 0xFF786E6Eu},
        {"chest 24 px away is not near",
         [](TownState& town) { town.spawn_chest = std::pair<u16, u16>{48, 41}; }, PromptKind::StartMenu,
         "START: MENU", 0xFF463737u},
        {"player", with_player, PromptKind::Floating, "A: Bran", 0xFF8CC864u},
        {"pause menu", [](TownState& town) { town.pause_menu.open = true; }, PromptKind::None, "", 0},
        {"log-out box", [](TownState& town) { town.logout_confirm = true; }, PromptKind::None, "", 0},
    };
    for (const PromptCase& c : cases) {
        // The reach point (x + 16, y + 18) is (784, 640): the centre of tile (48, 39) is 8 px off on each axis.
        TownState town = small_town(768.0f, 622.0f);
        c.set_up(town);
        // Each case gets a fresh town and a fresh scratch string, so nothing built for one case
        // carries into the next.
        std::string scratch;
        const InteractionPrompt prompt = interaction_prompt(town, scratch);
        EXPECT_EQ(prompt.kind, c.kind) << c.what;
        // The text is turned into a std::string so the comparison is by content.
        EXPECT_EQ(std::string(prompt.text), c.text) << c.what;
        EXPECT_EQ(prompt.colour, c.colour) << c.what;
    }
}

// A point in screen pixels, whether a marker should show for it, and the marker centre it should
// get.
struct MarkerCase {
    f32 x;
    f32 y;
    bool shown;
    i32 ex;
    i32 ey;
};

TEST(ObjectiveMarker, SitsWhereTheLineFromTheCentreMeetsTheInsetEdge)
{
    // The screen is 640×480 with a 16-pixel inset, so the edges the marker sits on are x = 16 and
    // 624 and y = 16 and 464, and the line starts at (320, 240). For (928, 544) the offset is
    // (608, 304). Reaching x = 624 takes half of it, giving y = 240 + 152 = 392, which is inside
    // the bottom edge, so the side is met first. x = 640 already counts as off the screen, while
    // (639, 479) does not.
    const MarkerCase cases[] = {
        {928.0f, 240.0f, true, 624, 240},  // right
        {-288.0f, 240.0f, true, 16, 240},  // left
        {320.0f, -208.0f, true, 320, 16},  // above
        {320.0f, 688.0f, true, 320, 464},  // below
        {928.0f, 544.0f, true, 624, 392},  // right and below: the side edge is met first
        {320.0f, 1000.0f, true, 320, 464}, // far below
        {0.0f, 0.0f, false, 0, 0},         // on the screen
        {639.0f, 479.0f, false, 0, 0},
        {640.0f, 240.0f, true, 624, 240},
    };
    for (const MarkerCase& c : cases) {
        const auto centre = objective_marker_centre(c.x, c.y);
        // ASSERT ends the test at the first wrong verdict, before a missing centre could be read.
        ASSERT_EQ(centre.has_value(), c.shown) << c.x << "," << c.y;
        if (centre) {
            EXPECT_EQ(centre->first, c.ex) << c.x << "," << c.y;
            EXPECT_EQ(centre->second, c.ey) << c.x << "," << c.y;
        }
    }
    // A point that is not a finite number gets no marker at all.
    EXPECT_FALSE(objective_marker_centre(std::numeric_limits<f32>::quiet_NaN(), 5.0f).has_value());
    EXPECT_FALSE(objective_marker_centre(std::numeric_limits<f32>::infinity(), 5.0f).has_value());
}

// Where the portal's zone is anchored, in tiles, and the marker centre expected on that side.
struct PortalSideCase {
    const char* side;
    i32 anchor_x;
    i32 anchor_y;
    i32 ex;
    i32 ey;
};

// Tutorial step 4 leads to the portal; with the camera at (48.5, 48.5) tiles a
// zone anchored at (x, y) shows at ((x − 38)·32, (y − 40.5)·32).
TEST(ObjectiveMarker, APortalOffEachSideOfTheScreenIsMarkedThere)
{
    // With the existing mapping, anchor 67 gives x = (67 − 38)·32 = 928 and anchor 29 gives −288.
    // These are the same off-screen points as the right and left marker cases above, and they
    // clamp to 624 and 16.
    const PortalSideCase cases[] = {
        {"right", 67, 48, 624, 240},
        {"left", 29, 48, 16, 240},
        // Above, the marker slides down off the tutorial strip, its journal
        // hint and "START: MENU" under them.
        {"above", 48, 34, 320, 65},
        {"below", 48, 62, 320, 464},
    };
    for (const PortalSideCase& c : cases) {
        TownState town = small_town(760.0f, 760.0f);
        town.tutorial_step = 4;
        test::move_portal(town, c.anchor_x, c.anchor_y);
        Framebuffer framebuffer;
        draw_town_frame(town, framebuffer, 30);
        constexpr Colour gold = 0xFFE6BE50u;
        constexpr Colour mark = 0xFF1E1814u;
        // The counts are exact: a full 3-by-8 block and a 3-by-3 block in the dark colour, one
        // gold pixel 11 rows down, and 19 gold pixels in a 21-pixel row. A marker one pixel off in
        // any direction fails at least one of them.
        EXPECT_EQ(test::count_pixels(framebuffer, mark, {c.ex - 1, c.ey - 6, 3, 8}), 24u) << c.side;
        EXPECT_EQ(test::count_pixels(framebuffer, mark, {c.ex - 1, c.ey + 4, 3, 3}), 9u) << c.side;
        EXPECT_EQ(test::count_pixels(framebuffer, gold, {c.ex, c.ey + 11, 1, 1}), 1u) << c.side;
        EXPECT_EQ(test::count_pixels(framebuffer, gold, {c.ex - 10, c.ey + 2, 21, 1}), 19u) << c.side;
    }
}

// The tutorial's target and at most three posters, a poster repeated right
// after itself counted once.
TEST(ObjectiveMarker, TargetsAreTheStepsThenTheReadyPosters)
{
    TownState town = small_town(760.0f, 760.0f);
    // All four townsfolk start at tile (10, 10); only mira is moved to x = 20, so a target's x
    // tells mira (20.5·16) from the others (10.5·16).
    for (const char* id : {"grim", "mira", "veyra", "crowe"})
        add_townsfolk(town, id, id, 10.0f, 10.0f);
    town.townfolk.npcs[1].x = 20.0f;
    // An accepted bounty whose progress has reached its count, which is what makes its poster a
    // target.
    auto ready = [](const char* poster) {
        BountyStatus posting;
        posting.def.poster = poster;
        posting.def.count = 2;
        posting.progress = 2;
        posting.accepted = true;
        return posting;
    };
    town.bounties = {ready("grim"), ready("grim"), ready("mira"), ready("grim"), ready("veyra")};
    // The list becomes grim, untaken, grim, mira, grim, veyra. The untaken bounty is skipped
    // before the repeat check, so the second grim still counts as a repeat of the first. The
    // posters are then grim, mira and grim, and the three-poster limit leaves veyra out.
    town.bounties.insert(town.bounties.begin() + 1, BountyStatus{}); // not taken: not a target
    town.tutorial_step = 2;
    const ObjectiveTargets targets = objective_targets(town);
    ASSERT_EQ(targets.count, 4u);
    EXPECT_FLOAT_EQ(targets.points[0].first, 20.5f * 16.0f); // mira, the step's target
    EXPECT_FLOAT_EQ(targets.points[1].first, 10.5f * 16.0f); // grim
    EXPECT_FLOAT_EQ(targets.points[2].first, 20.5f * 16.0f); // mira
    EXPECT_FLOAT_EQ(targets.points[3].first, 10.5f * 16.0f); // grim again, not veyra
    // Once the tutorial is done there is no step target, and only the three posters remain.
    town.tutorial_step = TUTORIAL_DONE_STEP;
    EXPECT_EQ(objective_targets(town).count, 3u);
}

TEST(ShutdownBanner, A45SecondCountIsA348PixelBoxCentredAtTheTop)
{
    Framebuffer framebuffer;
    // "SERVER SHUTTING DOWN IN 45s" is 27 characters and fills columns 146 to 493, which is 348
    // pixels centred on x = 320. It fills rows 8 to 33, and the column and row just outside each
    // side are empty.
    draw_shutdown_banner(framebuffer, 45, SHUTDOWN_BANNER_TOP);
    constexpr Colour fill = 0xDC780000u;
    EXPECT_EQ(test::count_pixels(framebuffer, fill, {146, 8, 1, 26}), 26u);
    EXPECT_EQ(test::count_pixels(framebuffer, fill, {493, 8, 1, 26}), 26u);
    EXPECT_EQ(test::count_pixels(framebuffer, fill, {145, 0, 1, 480}), 0u);
    EXPECT_EQ(test::count_pixels(framebuffer, fill, {494, 0, 1, 480}), 0u);
    EXPECT_EQ(test::count_pixels(framebuffer, fill, {0, 7, 640, 1}), 0u);
    EXPECT_EQ(test::count_pixels(framebuffer, fill, {0, 34, 640, 1}), 0u);

    Framebuffer no_count;
    // A count of 0 drops the count, so only "SERVER SHUTTING DOWN" is drawn. Both widths fit
    // twelve pixels a character plus 24: 27·12 + 24 = 348 and 20·12 + 24 = 264, which spans
    // columns 188 to 451.
    draw_shutdown_banner(no_count, 0, SHUTDOWN_BANNER_TOP);
    // "SERVER SHUTTING DOWN": 20 characters, a 264-pixel box.
    EXPECT_EQ(test::count_pixels(no_count, fill, {188, 8, 1, 1}), 1u);
    EXPECT_EQ(test::count_pixels(no_count, fill, {187, 8, 1, 1}), 0u);
    EXPECT_EQ(test::count_pixels(no_count, fill, {451, 8, 1, 1}), 1u);
    EXPECT_EQ(test::count_pixels(no_count, fill, {452, 8, 1, 1}), 0u);
}

TEST(PauseMenu, OptionsFollowTheSwitches)
{
    // The first argument drives the GRID line (index 1) and the second the HITBOX line (index 2).
    // Crossing the two switches makes a swap fail.
    EXPECT_EQ(pause_menu_options(false, true)[1], "GRID: OFF");
    EXPECT_EQ(pause_menu_options(false, true)[2], "HITBOX: ON");
    EXPECT_EQ(pause_menu_options(true, false)[1], "GRID: ON");
    EXPECT_EQ(pause_menu_options(true, false)[2], "HITBOX: OFF");
}

struct GoldenCase {
    const char* file;
    std::function<void(TownState&)> set_up;
    u64 hash;
};

// The plaza with the HUD at work: the tutorial strip and its marker, a notice,
// a prompt and the counters; the banners and the shutdown banner; the pause
// menu with the grid and the hitbox on; the fall screen, alone and under the
// log-out box.
TEST(TownHud, GoldenFrames)
{
    const GoldenCase cases[] = {
        {"town_hud.png",
         [](TownState& town) {
             town.tutorial_step = 4;
             town.town_notice = TownNotice{"LIST REFRESHED - TRY AGAIN", 2.0f};
             town.player_here = TownInvite{"Bran", 11, CharacterClass::Warrior};
             town.ping_ms = 42;
         },
         0xa66a0b92fe821d77ull},
        {"town_banners.png",
         [](TownState& town) {
             town.town_banner = TownNotice{"YOUR VAULT IS FULL", 2.0f};
             town.friend_banner = CountBanner{true, 2, 3.0f};
             town.mailbox_banner = CountBanner{true, 1, 3.0f};
             town.shutdown_seconds = 45;
         },
         0x7277eb90140b1b3bull},
        {"town_pause_menu.png",
         [](TownState& town) {
             town.pause_menu.open = true;
             town.pause_menu.cursor = 1;
             town.show_grid = true;
             town.show_hitboxes = true;
         },
         0x3cf67f9b9a2ec781ull},
        {"town_fall_screen.png", [](TownState& town) { town.death_notice = "SLAIN BY A BARROW GHOUL"; },
         0xe795e0ebd21f8126ull},
        {"town_fall_and_logout.png",
         [](TownState& town) {
             town.death_notice = "SLAIN BY A BARROW GHOUL";
             town.logout_confirm = true;
         },
         0xd42cb0e6b3a0830aull},
    };
    // Every frame starts from the same town at tile (46, 60). The picture is saved before its hash
    // is checked, so a frame that fails can still be looked at.
    for (const GoldenCase& c : cases) {
        TownState town = small_town(46.0f * 16.0f, 60.0f * 16.0f);
        c.set_up(town);
        Framebuffer framebuffer;
        draw_town_frame(town, framebuffer, 30);
        test::save_screen(framebuffer, c.file);
        EXPECT_EQ(test::picture_hash(framebuffer.back), c.hash) << c.file;
    }
}

// What one frame of the HUD shows: each strip that can be on screen with the others.
struct HudShowing {
    // true puts the tutorial at step 3; false marks it done.
    bool tutorial = false;
    bool town_banner = false;
    bool friend_banner = false;
    bool mailbox_banner = false;
    // Only one of the three prompt sources is set at a time, so a single value stands for all of
    // them.
    enum class Prompt : u8 { None, Notice, PartyInvite, FriendRequest } prompt = Prompt::None;
    bool party = false;
    bool queue = false;
    bool shutdown = false;
    bool craft_page = false;
};

// Shows in `town` exactly the strips `showing` asks for.
void show_strips(TownState& town, const HudShowing& showing)
{
    // Every field is written or reset on each call, because the combination test reuses one town
    // and nothing from the previous combination may stay on screen.
    town.tutorial_step = showing.tutorial ? 3 : TUTORIAL_DONE_STEP;
    town.town_banner.reset();
    if (showing.town_banner)
        town.town_banner = TownNotice{"YOUR VAULT IS FULL", 2.0f};
    // Both banners are always built, with the flag deciding whether they show, so their counts are
    // the same in every combination.
    town.friend_banner = CountBanner{showing.friend_banner, 12, 3.0f};
    town.mailbox_banner = CountBanner{showing.mailbox_banner, 1, 3.0f};
    town.town_notice.reset();
    town.party_invite.reset();
    town.friend_request.reset();
    switch (showing.prompt) {
    case HudShowing::Prompt::None: break;
    case HudShowing::Prompt::Notice: town.town_notice = TownNotice{"LIST REFRESHED - TRY AGAIN", 2.0f}; break;
    case HudShowing::Prompt::PartyInvite: town.party_invite = TownInvite{"Bran", 32, CharacterClass::Warrior}; break;
    case HudShowing::Prompt::FriendRequest: town.friend_request = TownInvite{"Wren", 31, CharacterClass::Ranger}; break;
    }
    town.party_members.clear();
    if (showing.party) {
        for (const char* name : {"KESTREL", "WREN", "PELL"}) {
            PartyMember member;
            member.name = name;
            // The first member pushed, while the list is still empty, is the leader.
            member.is_leader = town.party_members.empty();
            town.party_members.push_back(member);
        }
    }
    town.queue_overlay.reset();
    if (showing.queue) {
        town.queue_overlay = queue_overlay_started(ServerMessage::PartyQueueStarted{PortalMode::Empowered, 60, false, true, true});
        town.queue_overlay->elapsed = 3.0f;
    }
    town.shutdown_seconds.reset();
    if (showing.shutdown)
        town.shutdown_seconds = 45;
    town.conversation = NpcDialogueState{};
    if (showing.craft_page) {
        // Crowe's page for crafting aether cores, whose hint reaches the screen's right edge.
        town.conversation.mode = DialogueMode::Confirm;
        // Index 0 is Crowe, the first townsfolk hud_town adds.
        town.conversation.npc_index = 0;
        town.conversation.confirm_action = "craft_core";
        town.conversation.confirm_text = "Twenty ingots a core. Shall I start the forge?";
    }
}

// A town whose objective markers point past every corner and edge the strips
// use: the tutorial's target above the middle, ready bounties' posters above
// the name, above the party box and below the counters.
TownState hud_town(const HudShowing& showing)
{
    TownState town = small_town(46.0f * 16.0f, 60.0f * 16.0f);
    // A long name and fixed ping make the name strip and the counters the same in every frame.
    town.character.name = "KESTRELWOOD";
    town.character.class_ = CharacterClass::Arcanist;
    town.ping_ms = 48;
    add_townsfolk(town, "crowe", "Crowe", 47.0f, 40.0f);
    add_townsfolk(town, "mira", "Mira", 20.0f, 40.0f);
    add_townsfolk(town, "veyra", "Veyra", 75.0f, 40.0f);
    add_townsfolk(town, "grim", "Grim", 70.0f, 80.0f);
    // Three ready bounties give one objective marker each, pointing past the areas described
    // above.
    for (const char* poster : {"mira", "veyra", "grim"}) {
        BountyStatus ready;
        ready.def.poster = poster;
        ready.def.count = 1;
        ready.progress = 1;
        ready.accepted = true;
        town.bounties.push_back(ready);
    }
    // The strips come last, over townsfolk and bounties that stay fixed.
    show_strips(town, showing);
    return town;
}

// Every combination of the HUD's strips that can be on screen together: no
// text of one lies under another strip, a marker, a counter or a box. (A
// friend request's prompt over the conversation box is one layer over
// another, which the focus list decides, so that pair is left out.)
TEST(TownHud, StripsShownTogetherNeverCoverOneAnother)
{
    using Prompt = HudShowing::Prompt;
    u32 combinations = 0;
    // One town and one framebuffer serve all combinations; show_strips resets what each
    // combination changes.
    TownState town = hud_town(HudShowing{});
    Framebuffer framebuffer;
    // Eight on/off strips give 256 bit patterns, times four prompts.
    for (u32 bits = 0; bits < 256; ++bits) {
        for (Prompt prompt : {Prompt::None, Prompt::Notice, Prompt::PartyInvite, Prompt::FriendRequest}) {
            HudShowing showing;
            showing.tutorial = (bits & 1) != 0;
            showing.town_banner = (bits & 2) != 0;
            showing.friend_banner = (bits & 4) != 0;
            showing.mailbox_banner = (bits & 8) != 0;
            showing.party = (bits & 16) != 0;
            showing.queue = (bits & 32) != 0;
            showing.shutdown = (bits & 64) != 0;
            showing.craft_page = (bits & 128) != 0;
            showing.prompt = prompt;
            // The 128 patterns with the craft page on each skip the friend-request prompt once,
            // which leaves 1024 − 128 = 896, the count checked at the end.
            if (showing.craft_page && prompt == Prompt::FriendRequest)
                continue;
            ++combinations;
            show_strips(town, showing);
            test::DrawRecorder recorder;
            draw_town_frame(town, framebuffer, 30);
            const std::vector<std::string> covered = recorder.texts_drawn_under();
            // gtest streams the message only when the expectation fails, so covered.front() is
            // read only when covered has an entry.
            EXPECT_TRUE(covered.empty()) << "strips " << bits << ", prompt " << static_cast<int>(prompt) << ": "
                                         << covered.front() << (covered.size() > 1 ? " (and more)" : "");
            // Every strip's text is on the screen, whole rows and columns.
            for (const test::RecordedDraw& text : recorder.of_kind(PanelDrawCall::Kind::Text)) {
                const ScreenRect area = test::drawn_area(text);
                // The bottom is summed in i64, so the check of y + h against the screen's height
                // cannot overflow. Only the top, bottom and left edges are tested here.
                EXPECT_TRUE(area.y >= 0 && i64{area.y} + area.h <= SCREEN_HEIGHT && area.x >= 0)
                    << "strips " << bits << ": '" << text.text << "' at " << text.x << ", " << text.y;
            }
        }
    }
    EXPECT_EQ(combinations, 256u * 4 - 128);
}

// The counters stand above the conversation box while it is open: the craft
// page's hint runs to the screen's right edge, where they would otherwise be.
TEST(TownHud, TheCountersStandAboveAnOpenConversation)
{
    HudShowing showing;
    showing.craft_page = true;
    const TownState town = hud_town(showing);
    test::DrawRecorder recorder;
    Framebuffer framebuffer;
    draw_town_frame(town, framebuffer, 30);
    const auto hint = recorder.text("LEFT/RIGHT: QUANTITY    A: CONFIRM    B: CANCEL");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(test::text_shows_whole(framebuffer, *hint));
    const auto ping = recorder.text("P48");
    const auto frames = recorder.text("F30");
    ASSERT_TRUE(ping);
    ASSERT_TRUE(frames);
    EXPECT_EQ(ping->y, SCREEN_HEIGHT - 160 - 30);
    EXPECT_EQ(frames->y, SCREEN_HEIGHT - 160 - 17);

    TownState walking = hud_town(HudShowing{});
    // The recorder is made before the draw so that it records this frame's calls; the framebuffer
    // is reused from the first draw.
    test::DrawRecorder walking_recorder;
    draw_town_frame(walking, framebuffer, 30);
    ASSERT_TRUE(walking_recorder.text("F30"));
    EXPECT_EQ(walking_recorder.text("F30")->y, SCREEN_HEIGHT - 17) << "without a conversation, at their own rows";
}

// Every strip at once over the world, and a member's countdown over a
// full-screen panel with the shutdown banner.
TEST(TownHud, GoldenFramesOfCrowdedStrips)
{
    // Every flag is on, including the craft page, with the party invite as the prompt. This
    // combination is among those the strip test checks.
    HudShowing every;
    every.tutorial = true;
    every.town_banner = true;
    every.friend_banner = true;
    every.mailbox_banner = true;
    every.prompt = HudShowing::Prompt::PartyInvite;
    every.party = true;
    every.queue = true;
    every.shutdown = true;
    every.craft_page = true;
    Framebuffer framebuffer;
    draw_town_frame(hud_town(every), framebuffer, 30);
    test::save_screen(framebuffer, "town_hud_every_strip.png");
    EXPECT_EQ(test::picture_hash(framebuffer.back), 0x919fa84462eb0a00ull);

    HudShowing clocks;
    clocks.queue = true;
    clocks.shutdown = true;
    TownState over_panel = hud_town(clocks);
    // A vendor panel stands over the world while the queue countdown and the shutdown banner run.
    over_panel.vendor = VendorPanel{};
    over_panel.vendor->title = "CROWE'S WARES";
    Framebuffer panel_frame;
    draw_town_frame(over_panel, panel_frame, 30);
    test::save_screen(panel_frame, "town_countdown_over_vendor.png");
    EXPECT_EQ(test::picture_hash(panel_frame.back), 0x8caebe22a6a18f2eull);
}

} // namespace
} // namespace morva
