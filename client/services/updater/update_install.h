// The update installer: brings the program's files to the state the update
// server's full manifest describes, reporting progress in a shared record.
#pragma once

#include "client/core/service_records.h"
#include "client/data/update_manifest.h"
#include "client/services/updater/update_http.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// Where the installer writes. Manifest paths are relative to `root` (the
// working directory the program starts from); the launcher's icon folder is the
// handheld's. Tests point both into a temporary folder.
struct InstallFolders {
    std::filesystem::path root = ".";
    std::filesystem::path launcher_icon_folder = "/mnt/SDCARD/Icons/Default/app";
};

// The most one download may bring, and all downloads of one install together,
// whatever sizes the manifest lists. Downloads go straight to disk, so these
// bound the storage an update server can fill, not memory.
inline constexpr u64 MAX_DOWNLOAD_FILE_BYTES = 256ull * 1024 * 1024;
inline constexpr u64 MAX_INSTALL_BYTES = 1024ull * 1024 * 1024;
struct DownloadCaps {
    u64 file = MAX_DOWNLOAD_FILE_BYTES;
    u64 install = MAX_INSTALL_BYTES;
};

// Local files are hashed in blocks of this size.
inline constexpr std::size_t HASH_BLOCK_BYTES = 64 * 1024;

// True when the local file cannot be read, is not a regular file (a folder, a
// FIFO, a device: never opened for reading, so a FIFO cannot hold the thread),
// or the SHA-256 of its contents, as 64 lowercase hex digits, differs from the
// listed hash. The size is not compared. A download then replaces it, or fails
// where nothing can be renamed over it (a folder).
bool file_needs_update(const ManifestFile& file, const std::filesystem::path& root = ".");

// The entries, in manifest order, whose local file needs an update.
std::vector<ManifestFile> collect_outdated_files(std::span<const ManifestFile> files,
                                                 const std::filesystem::path& root = ".");

// Logs "[updater] {message}" and marks the install failed with the message.
void fail_install(SharedRecord<InstallState>& state, std::string message);

// The path with its extension replaced by "tmp" ("data/a.png" -> "data/a.tmp");
// a path without an extension gains one, and a path that already ends in
// ".tmp" gains a second ".tmp" so it is never its own temporary file.
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// Replaces `target` with `bytes` in one step: written to the temporary path,
// flushed to disk, then renamed over the target. A replaced file keeps its
// permission bits; a new one gets the usual 0666 less the umask. On failure the
// temporary file is removed and the target is left as it was. Returns the
// operating system's error text on failure.
std::optional<std::string> replace_file(const std::filesystem::path& target, std::span<const u8> bytes);

// The installer: fetches "/manifest.json", checks every listed path, hashes the
// local files, downloads and verifies each outdated one, puts it in place,
// copies the launcher icon and ends Done or Failed. Thread body.
void install_update(SharedRecord<InstallState> state, const UpdateServer& server = {},
                    const InstallFolders& folders = {}, const DownloadCaps& caps = {});

// Starts install_update on a detached thread sharing the record. False when no
// thread could be started.
[[nodiscard]] bool spawn_install_thread(SharedRecord<InstallState> state, UpdateServer server = {},
                                        InstallFolders folders = {});

// True once the install finished having changed at least one file: the program
// then ends and executes its own (new) file again.
bool install_needs_restart(const InstallState& state);

} // namespace morva
