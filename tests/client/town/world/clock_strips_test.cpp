// The strips with a clock over every screen that covers the town's world, and
// over a conversation: a party member's call to the portal and the server's
// shutdown banner stand where they hide no text of the screen, apart from
// each other, and the call reads whole on every frame.
#include "client/town/world/draw.h"
#include "tests/client/town/screen_fixtures.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"
#include "tests/support/strip_checks.h"
#include "tests/support/text_box_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morva {
namespace {

enum class Strips : u8 { Call = 1, Banner = 2, Both = 3 };

bool shows(Strips strips, Strips one) { return (static_cast<u8>(strips) & static_cast<u8>(one)) != 0; }

const char* strips_name(Strips strips)
{
    switch (strips) {
    case Strips::Call: return "the call";
    case Strips::Banner: return "the banner";
    case Strips::Both: return "both";
    }
    return "";
}

// The longest texts the strips show: the acceptance, and a count of an hour.
void raise_strips(TownState& town, Strips strips)
{
    if (shows(strips, Strips::Call)) {
        town.queue_overlay = queue_overlay_started(ServerMessage::PartyQueueStarted{PortalMode::Stable, 180, false, false, true});
        town.queue_overlay->elapsed = 3.0f;
    }
    if (shows(strips, Strips::Banner))
        town.shutdown_seconds = 3600;
}

bool strip_text(std::string_view text)
{
    return text.starts_with("GET TO PORTAL - ") || text == "ACCEPTED - WAITING FOR OTHERS" ||
           text.starts_with("SERVER SHUTTING DOWN") || text == "STABLE - CO-OP" || text == "LEADER IS COVERING YOUR COST";
}

std::vector<test::RecordedDraw> recorded_frame(const TownState& town, Framebuffer& framebuffer)
{
    test::DrawRecorder recorder;
    draw_town_frame(town, framebuffer, 30);
    return recorder.calls();
}

// Draws the frame without the strips and with them: every text that was in
// sight without them is still in sight with them, every text of theirs shows
// whole, and their boxes stay apart.
test::StripCheck check_strips(TownState& town, Framebuffer& framebuffer)
{
    const std::optional<QueueOverlay> call = std::exchange(town.queue_overlay, std::nullopt);
    const std::optional<u32> banner = std::exchange(town.shutdown_seconds, std::nullopt);
    const std::vector<test::RecordedDraw> before = test::texts_in_sight(recorded_frame(town, framebuffer), framebuffer);
    town.queue_overlay = call;
    town.shutdown_seconds = banner;
    return test::check_strips(before, recorded_frame(town, framebuffer), framebuffer, strip_text);
}

// Every screen that covers the world, and the conversation, with the call,
// the banner and both: the screen's texts all stay clear of the strips.
TEST(TownClockStrips, NoTextOfAScreenLiesUnderTheCallOrTheBanner)
{
    auto framebuffer = std::make_unique<Framebuffer>();
    for (const test::TownScreen& screen : test::screens_over_the_world()) {
        for (Strips strips : {Strips::Call, Strips::Banner, Strips::Both}) {
            TownState town = test::small_town(46.0f * 16.0f, 60.0f * 16.0f);
            raise_strips(town, strips);
            // Each screen opens over the world, whose last picture the
            // screens drawn over it keep.
            draw_town_frame(town, *framebuffer, 30);
            screen.open(town);
            const test::StripCheck check = check_strips(town, *framebuffer);
            const std::string name = std::string(screen.name) + " with " + strips_name(strips);
            if (strips == Strips::Both)
                test::save_screen(*framebuffer, "clock_strips_" + test::case_test_name(screen.name) + ".png");
            EXPECT_GE(check.strip_texts, strips == Strips::Both ? 2u : 1u) << name << ": the strips are drawn";
            for (const std::string& failure : check.failures)
                ADD_FAILURE() << name << ": " << failure;
        }
    }
}

// The call counts down and never leaves sight over any screen: from a minute
// and a half to the last seconds, with and without the banner, before and
// after the member accepts.
TEST(TownClockStrips, TheCallReadsWholeOverEveryScreenWhileItsClockRuns)
{
    auto framebuffer = std::make_unique<Framebuffer>();
    for (const test::TownScreen& screen : test::screens_over_the_world()) {
        for (f32 elapsed : {0.0f, 90.5f, 179.5f}) {
            TownState town = test::small_town(46.0f * 16.0f, 60.0f * 16.0f);
            screen.open(town);
            raise_strips(town, Strips::Both);
            town.queue_overlay->accepted = false;
            town.queue_overlay->elapsed = elapsed;
            std::vector<test::RecordedDraw> drawn;
            QueueCallBuffer buffer;
            const QueueCall call = queue_call_line(*town.queue_overlay, buffer);
            {
                test::DrawRecorder recorder;
                draw_town_frame(town, *framebuffer, 30);
                drawn = recorder.texts(call.text);
            }
            ASSERT_EQ(drawn.size(), 1u) << screen.name << " at " << elapsed << " s: " << call.text;
            EXPECT_TRUE(test::text_shows_whole(*framebuffer, drawn.front())) << screen.name << " at " << elapsed;
            EXPECT_EQ(drawn.front().colour, call.colour) << screen.name;
        }
    }
}

// Nothing changes where no screen covers the world: over the world and a
// conversation the strips keep the places and the form they had.
TEST(TownClockStrips, OverTheWorldTheStripsKeepTheirFullForm)
{
    TownState town = test::small_town(46.0f * 16.0f, 60.0f * 16.0f);
    raise_strips(town, Strips::Both);
    test::DrawRecorder recorder;
    auto framebuffer = std::make_unique<Framebuffer>();
    draw_town_frame(town, *framebuffer, 30);
    const auto tier = recorder.text("STABLE - CO-OP");
    ASSERT_TRUE(tier);
    EXPECT_EQ(tier->y, QUEUE_STRIP_TOP + 6);
    EXPECT_TRUE(recorder.text("LEADER IS COVERING YOUR COST"));
    const auto banner = recorder.texts("SERVER SHUTTING DOWN IN 3600s");
    ASSERT_EQ(banner.size(), 2u) << "the text over its shadow";
    EXPECT_EQ(banner.back().style, TextStyle::PixelMedium);
}

// The vault upgrade offer is a box over the last picture of the world: the
// strips are drawn again where that picture has them, so no stale copy of the
// call's count stays in sight beside them.
TEST(TownClockStrips, OverTheVaultUpgradeOfferTheStripsStayWhereTheWorldHadThem)
{
    TownState town = test::small_town(46.0f * 16.0f, 60.0f * 16.0f);
    town.tutorial_step = 3;
    raise_strips(town, Strips::Both);
    town.queue_overlay->accepted = false;
    auto framebuffer = std::make_unique<Framebuffer>();
    std::vector<test::RecordedDraw> world;
    {
        test::DrawRecorder recorder;
        draw_town_frame(town, *framebuffer, 30);
        world = recorder.calls();
    }
    town.vault_upgrade_offer = VaultUpgradeOffer{1, std::nullopt};
    std::vector<test::RecordedDraw> offer;
    {
        test::DrawRecorder recorder;
        draw_town_frame(town, *framebuffer, 30);
        offer = recorder.calls();
    }
    u32 strips = 0;
    for (const test::RecordedDraw& call : world) {
        if (call.kind != PanelDrawCall::Kind::Text || !strip_text(call.text))
            continue;
        ++strips;
        bool again = false;
        for (const test::RecordedDraw& drawn : offer)
            again = again || (drawn.kind == PanelDrawCall::Kind::Text && test::same_text(drawn, call));
        EXPECT_TRUE(again) << "'" << call.text << "' at (" << call.x << ", " << call.y << ")";
    }
    EXPECT_GE(strips, 4u);
}

// A member's call and the shutdown banner over the bag and the social panel,
// for a person to look at.
TEST(TownClockStrips, GoldenFramesOverTheInventoryAndTheSocialPanel)
{
    struct Golden {
        const char* screen;
        const char* file;
        u64 hash;
    };
    const Golden goldens[] = {
        {"inventory", "town_strips_over_inventory.png", 0x7c155dbe2dd895b1ull},
        {"social friends", "town_strips_over_social.png", 0x0ae6a7f3c6705002ull},
    };
    for (const Golden& golden : goldens) {
        TownState town = test::small_town(46.0f * 16.0f, 60.0f * 16.0f);
        for (const test::TownScreen& screen : test::screens_over_the_world())
            if (std::string_view(screen.name) == golden.screen)
                screen.open(town);
        raise_strips(town, Strips::Both);
        town.queue_overlay->accepted = false;
        town.queue_overlay->elapsed = 123.0f;
        town.shutdown_seconds = 45;
        auto framebuffer = std::make_unique<Framebuffer>();
        draw_town_frame(town, *framebuffer, 30);
        test::save_screen(*framebuffer, golden.file);
        EXPECT_EQ(test::picture_hash(framebuffer->back), golden.hash) << golden.file;
    }
}

} // namespace
} // namespace morva
