// The two one-shot start-up services of the update server: the shutdown-status
// poll and the update check, each writing its outcome into a shared record.
#pragma once

#include "client/core/clock.h"
#include "client/core/service_records.h"
#include "client/core/version.h"
#include "client/data/update_manifest.h"
#include "client/services/updater/update_http.h"

#include <chrono>
#include <string>
#include <string_view>

namespace morva {

// How many times the update check asks for the manifest, and the pause between tries.
inline constexpr int MANIFEST_FETCH_ATTEMPTS = 3;
inline constexpr std::chrono::seconds MANIFEST_RETRY_PAUSE{4};
// At most this many changelog entries are kept for the update screens.
inline constexpr std::size_t MAX_CHANGELOG_ENTRIES = 5;

// What a "/status.json" text says: Running unless it holds the exact bytes
// "shutting_down":true; then ShuttingDown with the number after the first
// "secs": (0 when there is none or it does not read as a number). The text is
// searched, not parsed as JSON.
ShutdownStatus read_status_text(std::string_view text);

// Asks "/status.json" once and stores Running (also on any failure) or
// ShuttingDown in the record. Thread body.
void poll_server_status(SharedRecord<ShutdownStatus> status, const UpdateServer& server = {});

// UpToDate, UpdateAvailable or UpdateRequired for a client at `client_version`.
// A version that does not parse never holds the player back: it counts as
// meeting the minimum and as not newer.
UpdateCheck::State judge_manifest(const Manifest& manifest, std::string_view client_version = CLIENT_VERSION);

// The first five non-empty item descriptions of an RSS text, trimmed, joined by
// blank lines. A plain text scan; CDATA is unwrapped, nothing is unescaped.
std::string extract_changelog(std::string_view rss);

// The update check: up to three tries for "/manifest.json" with 4 s pauses on
// `clock`, the version comparison, and the changelog when an update is due.
// Writes the phase record first, then the result. Thread body.
void check_for_update(SharedRecord<UpdateCheckPhase> phase, SharedRecord<UpdateCheck> update,
                      const UpdateServer& server, Clock& clock, std::string_view client_version = CLIENT_VERSION);

// Start the services on detached threads that share the records with the
// caller. False when the thread could not be started (the caller stops the
// program: start-up cannot do without them).
[[nodiscard]] bool spawn_update_check_thread(SharedRecord<UpdateCheck> update, SharedRecord<UpdateCheckPhase> phase,
                                             UpdateServer server = {});
[[nodiscard]] bool spawn_status_poll_thread(SharedRecord<ShutdownStatus> status, UpdateServer server = {});

} // namespace morva
