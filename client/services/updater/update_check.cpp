// Shutdown-status poll and update check against the update server.
#include "client/services/updater/update_check.h"

#include "client/core/log.h"

#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace morva {

namespace {

// The six characters the C locale's isspace accepts, tested directly so no locale or signed-char
// conversion is involved.
bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's buffer, so it lives only as long as that storage; an
// all-space text becomes empty.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_white_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// The piece of `text` from `start` up to `end_marker`, or nothing when the marker never comes.
std::optional<std::string_view> text_until(std::string_view text, std::size_t start, std::string_view end_marker)
{
    // A `start` beyond the text finds nothing, so the result is nothing and substr's range check
    // is never reached.
    std::size_t end = text.find(end_marker, start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return text.substr(start, end - start);
}

// Runs `body` on a detached thread; false when the system refuses a thread.
template <class F>
bool spawn_detached(F&& body)
{
    // std::thread reports a refused thread with std::system_error, which derives from
    // std::exception; the detached thread owns the moved-in body.
    try {
        std::thread(std::forward<F>(body)).detach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

ShutdownStatus read_status_text(std::string_view text)
{
    constexpr std::string_view SHUTTING_DOWN = "\"shutting_down\":true";
    constexpr std::string_view SECS = "\"secs\":";
    // A byte-exact substring test: "shutting_down": true written with a space is read as Running.
    if (text.find(SHUTTING_DOWN) == std::string_view::npos)
        return {ShutdownStatus::Running, 0};
    // Only the first "secs": anywhere in the text is read, even one belonging to another object.
    std::size_t secs = text.find(SECS);
    if (secs == std::string_view::npos)
        return {ShutdownStatus::ShuttingDown, 0};
    std::string_view after = text.substr(secs + SECS.size());
    // The number runs to the next comma or closing brace; with neither, npos makes substr take the
    // rest. Example: {"shutting_down":true,"secs": 30} leaves " 30}", the number is "30", and the
    // result is ShuttingDown with 30.
    std::size_t end = after.find_first_of(",}");
    std::string_view number = trim(after.substr(0, end));
    return {ShutdownStatus::ShuttingDown, parse_u32_decimal(number).value_or(0)};
}

void poll_server_status(SharedRecord<ShutdownStatus> status, const UpdateServer& server)
{
    // Any transport, status or size failure is stored as Running, so an unreachable server never
    // reports a shutdown.
    auto text = http_get_text(server, "/status.json");
    status.write(text ? read_status_text(*text) : ShutdownStatus{ShutdownStatus::Running, 0});
}

UpdateCheck::State judge_manifest(const Manifest& manifest, std::string_view client_version)
{
    auto client = parse_version(client_version);
    auto minimum = parse_version(manifest.min_client_version);
    auto offered = parse_version(manifest.version);
    // Versions compare member by member through the defaulted <=>. Example: client 1.2.0 and
    // minimum 1.3.0 give UpdateRequired whatever is offered; client 1.4.0, minimum 1.3.0 and
    // offered 1.5.0 give UpdateAvailable; an unparsable client version gives UpToDate.
    bool meets_min = !client || !minimum || *client >= *minimum;
    bool newer = client && offered && *offered > *client;
    if (!meets_min)
        return UpdateCheck::UpdateRequired;
    return newer ? UpdateCheck::UpdateAvailable : UpdateCheck::UpToDate;
}

std::string extract_changelog(std::string_view rss)
{
    constexpr std::string_view ITEM = "<item>";
    constexpr std::string_view DESCRIPTION = "<description>";
    constexpr std::string_view CDATA_OPEN = "<![CDATA[";
    std::string changelog;
    std::size_t entries = 0;
    std::size_t cursor = 0;
    // Each pass moves past one "<item>", so the loop ends at the entry limit or when no further
    // item or description is found.
    while (entries < MAX_CHANGELOG_ENTRIES) {
        std::size_t item = rss.find(ITEM, cursor);
        if (item == std::string_view::npos)
            break;
        cursor = item + ITEM.size();
        // Not bounded by the item's end: an item without a description takes the next one's.
        std::size_t description = rss.find(DESCRIPTION, cursor);
        if (description == std::string_view::npos)
            break;
        std::size_t content = description + DESCRIPTION.size();
        std::optional<std::string_view> text;
        // substr clamps at the text's end, so a description tag at the very end compares short and
        // takes the plain form.
        if (rss.substr(content, CDATA_OPEN.size()) == CDATA_OPEN)
            text = text_until(rss, content + CDATA_OPEN.size(), "]]>");
        else
            text = text_until(rss, content, "</description>");
        // An unterminated description skips only this item; the next pass searches on from just
        // after its "<item>".
        if (!text)
            continue;
        std::string_view entry = trim(*text);
        if (entry.empty())
            continue;
        // Example: descriptions " A ", "" and "B" give "A\n\nB"; the empty one is neither joined
        // nor counted.
        if (entries > 0)
            changelog += "\n\n";
        changelog += entry;
        ++entries;
    }
    return changelog;
}

void check_for_update(SharedRecord<UpdateCheckPhase> phase, SharedRecord<UpdateCheck> update,
                      const UpdateServer& server, Clock& clock, std::string_view client_version)
{
    std::optional<std::string> manifest_text;
    // Three tries with two pauses: besides the fetches' own time-outs, the check can wait 8 s on
    // `clock`.
    for (int attempt = 1; attempt <= MANIFEST_FETCH_ATTEMPTS; ++attempt) {
        auto fetched = http_get_text(server, "/manifest.json");
        if (fetched) {
            manifest_text = std::move(*fetched);
            break;
        }
        log_line("[updater] manifest fetch failed (attempt " + std::to_string(attempt) + "): " + fetched.error());
        if (attempt < MANIFEST_FETCH_ATTEMPTS)
            clock.sleep_for(MANIFEST_RETRY_PAUSE);
    }
    // A manifest that never arrived marks the phase Failed, while an unparsable one below counts
    // as Finished; both publish UpToDate, so nothing is offered.
    if (!manifest_text) {
        phase.write({UpdateCheckPhase::Failed});
        update.write({UpdateCheck::UpToDate, {}, {}});
        return;
    }

    auto manifest = parse_manifest(*manifest_text);
    if (!manifest) {
        log_line("[updater] manifest parse failed: " + manifest.error().text());
        phase.write({UpdateCheckPhase::Finished});
        update.write({UpdateCheck::UpToDate, {}, {}});
        return;
    }

    UpdateCheck::State state = judge_manifest(*manifest, client_version);
    if (state == UpdateCheck::UpToDate) {
        phase.write({UpdateCheckPhase::Finished});
        update.write({UpdateCheck::UpToDate, {}, {}});
        return;
    }

    // A changelog that cannot be fetched is simply empty: the update is still offered.
    auto rss = http_get_text(server, "/changelog.rss");
    std::string changelog = rss ? extract_changelog(*rss) : std::string();
    // For UpdateRequired the named target is the minimum version, not the offered one.
    std::string offered = state == UpdateCheck::UpdateAvailable ? manifest->version : manifest->min_client_version;
    phase.write({UpdateCheckPhase::Finished});
    update.write({state, std::move(offered), std::move(changelog)});
}

bool spawn_update_check_thread(SharedRecord<UpdateCheck> update, SharedRecord<UpdateCheckPhase> phase,
                               UpdateServer server)
{
    // The lambda copies the records, which share their state with the caller's; the clock lives on
    // the new thread's stack for the whole check, which uses CLIENT_VERSION.
    return spawn_detached([update, phase, server = std::move(server)]() mutable {
        MonotonicClock clock;
        check_for_update(std::move(phase), std::move(update), server, clock);
    });
}

bool spawn_status_poll_thread(SharedRecord<ShutdownStatus> status, UpdateServer server)
{
    // One poll per call; nothing repeats it once its record is written.
    return spawn_detached(
        [status, server = std::move(server)]() mutable { poll_server_status(std::move(status), server); });
}

} // namespace morva
