// The shutdown-status poll and the update check against a scripted loopback server.
#include "client/services/updater/update_check.h"

#include "tests/client/services/updater/loopback_update_server.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/http_test_server.h"

#include <gtest/gtest.h>

#include <thread>

namespace morva {
namespace {

using test::HttpTestServer;
using namespace std::chrono_literals;
using test::loopback;


// Builds a manifest body whose version and minimum vary per test; the single file entry only fills
// the list, since no test in this file downloads it.
std::string manifest_json(std::string_view version, std::string_view minimum)
{
    return "{\"version\":\"" + std::string(version) + "\",\"min_client_version\":\"" + std::string(minimum)
           + "\",\"files\":[{\"path\":\"morva\",\"hash\":\"00\",\"size\":1}]}";
}

// Wraps each description in its own item after a channel-level description, so the scanner must
// skip descriptions outside items; the "no items" case in ChangelogScanRules expects an empty
// changelog from the channel's text alone.
std::string rss_with(const std::vector<std::string>& descriptions)
{
    std::string rss = "<?xml version=\"1.0\"?><rss><channel><title>Morva</title>"
                      "<description>The channel's own description</description>";
    for (const std::string& description : descriptions)
        rss += "<item><title>t</title><description>" + description + "</description></item>\n";
    return rss + "</channel></rss>";
}

// The outcome of one synchronous check: the last phase and update written to the shared records,
// plus every pause asked of the fake clock, which lets retry timing be checked without real
// waiting.
struct CheckRun {
    UpdateCheckPhase phase;
    UpdateCheck update;
    std::vector<Nanoseconds> sleeps;
};

// Runs check_for_update on the calling thread with fresh records and a fake clock, so both records
// hold their final values when it returns; the client version is CLIENT_VERSION unless a test
// passes its own.
CheckRun run_check(const HttpTestServer& server, std::string_view client_version = CLIENT_VERSION)
{
    SharedRecord<UpdateCheckPhase> phase;
    SharedRecord<UpdateCheck> update;
    test::FakeClock clock;
    check_for_update(phase, update, loopback(server), clock, client_version);
    return {phase.read(), update.read(), clock.sleeps};
}

// Polls every millisecond, up to 5000 times, returning the first value that satisfies done; on
// time-out it returns the latest value so the caller's expectations fail with something to show
// instead of hanging.
template <class T, class Done>
T wait_for_record(const SharedRecord<T>& record, Done done)
{
    for (int i = 0; i < 5000; ++i) {
        T value = record.read();
        if (done(value))
            return value;
        std::this_thread::sleep_for(1ms);
    }
    return record.read();
}

TEST(UpdaterCheck, StatusTexts)
{
    struct Case {
        const char* text;
        std::uint8_t state;
        std::uint32_t seconds;
    };
    // The key must appear exactly as "shutting_down":true, with no space and in this case, or the
    // state stays Running; secs is optional and reads as 0 when missing, quoted, empty, negative
    // or 4294967296, while a leading + or spaces around it are accepted, and an unclosed object
    // still yields its number.
    const Case cases[] = {
        {R"({"shutting_down":true,"secs":90})", ShutdownStatus::ShuttingDown, 90},
        {R"({"shutting_down": true})", ShutdownStatus::Running, 0},
        {R"({"shutting_down":true})", ShutdownStatus::ShuttingDown, 0},
        {R"({"secs": 45 ,"shutting_down":true})", ShutdownStatus::ShuttingDown, 45},
        {R"({"shutting_down":true,"secs":"soon"})", ShutdownStatus::ShuttingDown, 0},
        {R"({"shutting_down":true,"secs":})", ShutdownStatus::ShuttingDown, 0},
        {R"({"shutting_down":true,"secs":+7})", ShutdownStatus::ShuttingDown, 7},
        {R"({"shutting_down":true,"secs":4294967296})", ShutdownStatus::ShuttingDown, 0},
        {R"({"shutting_down":true,"secs":-5})", ShutdownStatus::ShuttingDown, 0},
        {R"({"shutting_down":true,"secs": 12 )", ShutdownStatus::ShuttingDown, 12},
        {R"({"shutting_down":false,"secs":90})", ShutdownStatus::Running, 0},
        {R"({"Shutting_Down":true})", ShutdownStatus::Running, 0},
        {"", ShutdownStatus::Running, 0},
    };
    // One server serves every case; each iteration rescripts /status.json before polling.
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        server.serve("/status.json", test::http_ok(c.text));
        SharedRecord<ShutdownStatus> status;
        // One poll, run synchronously, writes its result into status before returning.
        poll_server_status(status, loopback(server));
        EXPECT_EQ(status.read().state, c.state);
        EXPECT_EQ(status.read().seconds_left, c.seconds);
    }
}

// A 500 carrying a shutting-down body and an endpoint that cannot even be parsed both leave the
// state Running, so a failed query never announces a shutdown.
TEST(UpdaterCheck, AFailedStatusQueryReadsAsRunning)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/status.json", test::http_status("HTTP/1.0 500 Internal Server Error", R"({"shutting_down":true})"));
    SharedRecord<ShutdownStatus> status;
    poll_server_status(status, loopback(server));
    EXPECT_EQ(status.read().state, ShutdownStatus::Running);

    UpdateServer nowhere;
    nowhere.endpoint = "not an address";
    SharedRecord<ShutdownStatus> unreachable;
    poll_server_status(unreachable, nowhere);
    EXPECT_EQ(unreachable.read().state, ShutdownStatus::Running);
}

TEST(UpdaterCheck, VersionComparisons)
{
    struct Case {
        const char* version;
        const char* minimum;
        const char* client;
        UpdateCheck::State state;
    };
    // A version newer than the client gives UpdateAvailable; a minimum above the client gives
    // UpdateRequired whatever the version; an unreadable version or client ("latest", "dev") gives
    // UpToDate; an unreadable minimum is ignored; numbers compare as integers, so 0.5.1000 is
    // newer than 0.5.999.
    const Case cases[] = {
        {"0.5.566", "0.5.0", "0.5.565", UpdateCheck::UpdateAvailable},
        {"0.5.565", "0.5.565", "0.5.565", UpdateCheck::UpToDate},
        {"0.5.565", "0.6.0", "0.5.565", UpdateCheck::UpdateRequired},
        {"0.7.0", "0.6.0", "0.5.565", UpdateCheck::UpdateRequired},
        {"latest", "0.5.0", "0.5.565", UpdateCheck::UpToDate},
        {"0.5.566", "soon", "0.5.565", UpdateCheck::UpdateAvailable},
        {"0.5.566", "0.9.0", "dev", UpdateCheck::UpToDate},
        {"0.5.564", "0.5.0", "0.5.565", UpdateCheck::UpToDate},
        {"0.5.1000", "0.5.0", "0.5.999", UpdateCheck::UpdateAvailable},
        {"1.0.0", "0.5.565", "0.5.565", UpdateCheck::UpdateAvailable},
        {"0.5.565", "0.5.566", "0.5.565", UpdateCheck::UpdateRequired},
    };
    for (const Case& c : cases)
        EXPECT_EQ(judge_manifest({c.version, c.minimum}, c.client), c.state)
            << c.version << " / " << c.minimum << " / client " << c.client;
}

// Two items join with one blank line between them, and a first fetch that works asks the clock for
// no pause.
TEST(UpdaterCheck, AvailableCarriesTheVersionAndTheChangelog)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/manifest.json", test::http_ok(manifest_json("0.5.566", "0.5.0")));
    server.serve("/changelog.rss", test::http_ok(rss_with({"Faster town", "New dungeon"})));
    CheckRun run = run_check(server);
    EXPECT_EQ(run.phase.phase, UpdateCheckPhase::Finished);
    EXPECT_EQ(run.update.state, UpdateCheck::UpdateAvailable);
    EXPECT_EQ(run.update.offered_version, "0.5.566");
    EXPECT_EQ(run.update.changelog, "Faster town\n\nNew dungeon");
    EXPECT_TRUE(run.sleeps.empty());
}

// A required update offers the minimum 0.6.0 rather than the manifest's 0.5.565, and a 404 for the
// changelog leaves it empty without turning the phase to Failed.
TEST(UpdaterCheck, RequiredCarriesTheMinimumEvenWithoutAChangelog)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/manifest.json", test::http_ok(manifest_json("0.5.565", "0.6.0")));
    server.serve("/changelog.rss", test::http_status("HTTP/1.0 404 Not Found"));
    CheckRun run = run_check(server);
    EXPECT_EQ(run.phase.phase, UpdateCheckPhase::Finished);
    EXPECT_EQ(run.update.state, UpdateCheck::UpdateRequired);
    EXPECT_EQ(run.update.offered_version, "0.6.0");
    EXPECT_EQ(run.update.changelog, "");
}

TEST(UpdaterCheck, UpToDateAsksForNoChangelog)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/manifest.json", test::http_ok(manifest_json("0.5.565", "0.5.565")));
    CheckRun run = run_check(server);
    EXPECT_EQ(run.phase.phase, UpdateCheckPhase::Finished);
    EXPECT_EQ(run.update.state, UpdateCheck::UpToDate);
    // Only the manifest was requested, so the changelog is fetched only when an update is offered.
    EXPECT_EQ(server.request_paths(), std::vector<std::string>{"/manifest.json"});
}

// A 503 on every try: three requests with a 4-second pause between each pair and none after the
// last, the phase Failed while the update record keeps UpToDate, and one log line per attempt
// numbered from 1.
TEST(UpdaterCheck, ThreeFailedFetchesEndFailedAfterTwoPauses)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/manifest.json", test::http_status("HTTP/1.0 503 Service Unavailable"));
    // Stderr is captured so the per-attempt log lines can be searched.
    testing::internal::CaptureStderr();
    CheckRun run = run_check(server);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.phase.phase, UpdateCheckPhase::Failed);
    EXPECT_EQ(run.update.state, UpdateCheck::UpToDate);
    EXPECT_EQ(run.sleeps, (std::vector<Nanoseconds>{4s, 4s}));
    EXPECT_EQ(server.request_paths(), (std::vector<std::string>(3, "/manifest.json")));
    for (int attempt = 1; attempt <= 3; ++attempt)
        EXPECT_NE(log.find("[updater] manifest fetch failed (attempt " + std::to_string(attempt)
                           + "): server returned non-200 for /manifest.json\n"),
                  std::string::npos)
            << log;
}

TEST(UpdaterCheck, ASecondTryThatWorksCountsAsFinished)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    // The first request is dropped without a response and the second succeeds, so exactly one
    // 4-second pause is taken before the check finishes.
    server.serve("/manifest.json",
                 {test::http_hang_up(), test::http_ok(manifest_json("0.5.566", "0.5.0"))});
    testing::internal::CaptureStderr();
    CheckRun run = run_check(server);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.phase.phase, UpdateCheckPhase::Finished);
    EXPECT_EQ(run.update.state, UpdateCheck::UpdateAvailable);
    EXPECT_EQ(run.sleeps, (std::vector<Nanoseconds>{4s}));
}

// A manifest missing min_client_version is not retried: no pause, the phase still Finished, the
// state UpToDate, and the parse error logged with the missing field's name.
TEST(UpdaterCheck, AManifestThatDoesNotReadIsUpToDateAndFinished)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/manifest.json", test::http_ok(R"({"version":"9.0.0","files":[]})"));
    testing::internal::CaptureStderr();
    CheckRun run = run_check(server);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.phase.phase, UpdateCheckPhase::Finished);
    EXPECT_EQ(run.update.state, UpdateCheck::UpToDate);
    EXPECT_NE(log.find("[updater] manifest parse failed: missing field `min_client_version`"), std::string::npos)
        << log;
    EXPECT_TRUE(run.sleeps.empty());
}

// Seven descriptions are cut to the first five, both by extract_changelog directly and through a
// full check.
TEST(UpdaterCheck, ChangelogOfSevenItemsKeepsTheFirstFive)
{
    std::string rss = rss_with({"one", "two", "three", "four", "five", "six", "seven"});
    EXPECT_EQ(extract_changelog(rss), "one\n\ntwo\n\nthree\n\nfour\n\nfive");

    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/manifest.json", test::http_ok(manifest_json("0.5.566", "0.5.0")));
    server.serve("/changelog.rss", test::http_ok(rss));
    EXPECT_EQ(run_check(server).update.changelog, "one\n\ntwo\n\nthree\n\nfour\n\nfive");
}

// The item case expects "later" twice: the search for a description starts at each item and is not
// stopped by that item's end, so the first item picks up the second's text. An unclosed CDATA
// gives nothing for its item, yet the next item is still read.
TEST(UpdaterCheck, ChangelogScanRules)
{
    struct Case {
        const char* name;
        std::string rss;
        const char* changelog;
    };
    // CDATA is unwrapped and trimmed only when it starts right after the opening tag, otherwise
    // the text is kept as it is after trimming; blank descriptions are skipped and take none of
    // the five places; markup and entities pass through undecoded.
    const Case cases[] = {
        {"CDATA is unwrapped and trimmed", rss_with({"<![CDATA[  Bigger bags \n ]]>", "plain"}),
         "Bigger bags\n\nplain"},
        {"CDATA only right after the tag", rss_with({" <![CDATA[x]]>"}), "<![CDATA[x]]>"},
        {"empty descriptions do not count", rss_with({"", "  ", "a", "b", "c", "d", "e", "f"}),
         "a\n\nb\n\nc\n\nd\n\ne"},
        {"an item without a description takes the next one's",
         "<item><title>x</title></item><item><description>later</description></item>", "later\n\nlater"},
        {"an unclosed CDATA yields nothing for its item",
         "<item><description><![CDATA[open</description></item><item><description>b</description></item>", "b"},
        {"markup and entities are left as they are", rss_with({"<b>bold</b> &amp; more"}),
         "<b>bold</b> &amp; more"},
        {"no items", "<rss><channel><description>only the channel</description></channel></rss>", ""},
        {"nothing", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extract_changelog(c.rss), c.changelog) << c.name;
}

// Both services run on their own threads against one server at once; each wait ends at the first
// non-zero state or after about five seconds.
TEST(UpdaterCheck, SpawnedServicesFillTheirRecords)
{
    HttpTestServer server;
    ASSERT_TRUE(server.started());
    server.serve("/status.json", test::http_ok(R"({"shutting_down":true,"secs":30})"));
    server.serve("/manifest.json", test::http_ok(manifest_json("0.5.565", "0.9.0")));
    server.serve("/changelog.rss", test::http_ok(rss_with({"Required fixes"})));

    SharedRecord<ShutdownStatus> status;
    SharedRecord<UpdateCheck> update;
    SharedRecord<UpdateCheckPhase> phase;
    ASSERT_TRUE(spawn_status_poll_thread(status, loopback(server)));
    ASSERT_TRUE(spawn_update_check_thread(update, phase, loopback(server)));

    ShutdownStatus shutdown = wait_for_record(status, [](const ShutdownStatus& s) { return s.state != 0; });
    EXPECT_EQ(shutdown.state, ShutdownStatus::ShuttingDown);
    EXPECT_EQ(shutdown.seconds_left, 30u);
    UpdateCheck check = wait_for_record(update, [](const UpdateCheck& u) { return u.state != 0; });
    EXPECT_EQ(check.state, UpdateCheck::UpdateRequired);
    EXPECT_EQ(check.offered_version, "0.9.0");
    EXPECT_EQ(check.changelog, "Required fixes");
    // The phase is read only after the update record has a state, and is expected to be Finished
    // by then.
    EXPECT_EQ(phase.read().phase, UpdateCheckPhase::Finished);
}

} // namespace
} // namespace morva
