// Downloading, verifying and putting in place the files of an update.
#include "client/services/updater/update_install.h"

#include "client/assets/sha256.h"
#include "model/expected.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/core/relative_path.h"
#include "client/platform/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace morva {

namespace {

std::string system_error_text(int error)
{
    return std::strerror(error);
}

// What a listed local file is: missing (or unreadable), a regular file with
// its digest, or something that must never be read as one.
struct LocalFile {
    enum class Kind { Missing, Regular, NotRegular } kind = Kind::Missing;
    std::string hash;
};

// Hashes the file in fixed blocks, so a large file never sits in memory. A
// FIFO, a device or a folder is recognised by its status before it is opened,
// and the file is opened without blocking, so one swapped in meanwhile cannot
// hang the thread either.
LocalFile hash_local_file(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return {LocalFile::Kind::NotRegular, {}};
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return {};
    if (::fstat(fd.get(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return {LocalFile::Kind::NotRegular, {}};
    Sha256Stream digest;
    std::vector<u8> block(HASH_BLOCK_BYTES);
    for (;;) {
        ssize_t got = ::read(fd.get(), block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            return {LocalFile::Kind::Regular, digest.finish_hex()};
        digest.update(std::span<const u8>(block.data(), static_cast<std::size_t>(got)));
    }
}

std::optional<std::string> write_all_or_error(int fd, std::span<const u8> bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return system_error_text(errno);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

// A fresh temporary file for writing, with the permission bits the replaced
// file had.
Expected<UniqueFd, std::string> open_temporary(const std::filesystem::path& temporary, std::optional<mode_t> mode)
{
    // A stale temporary file (or anything planted under its name) goes first, so
    // the new one is created fresh and never written through a link.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        return unexpected(system_error_text(errno));
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd)
        return unexpected(system_error_text(errno));
    // Set after opening so the umask cannot take bits the old file had.
    if (mode && ::fchmod(fd.get(), *mode) != 0)
        return unexpected(system_error_text(errno));
    return fd;
}

// Flushes and closes the written temporary file, then renames it over the target.
std::optional<std::string> finish_temporary(UniqueFd fd, const std::filesystem::path& temporary,
                                            const std::filesystem::path& target)
{
    if (::fsync(fd.get()) != 0)
        return system_error_text(errno);
    if (::close(fd.release()) != 0)
        return system_error_text(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return system_error_text(errno);
    return std::nullopt;
}

// The permission bits of the file a new one replaces, when it is a regular file.
std::optional<mode_t> kept_mode(const std::filesystem::path& target)
{
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 0777;
    return std::nullopt;
}

// One text for a download of the wrong size, short or long; a long one counts
// the bytes read up to the piece that went past the listed size.
std::string size_mismatch_text(const std::string& path, u64 got, u64 expected)
{
    return "size mismatch for " + path + ": got " + std::to_string(got) + " bytes, expected "
           + std::to_string(expected) + (got < expected ? " (truncated download)" : "");
}

// Fetches one file straight into its temporary file while hashing it, checks
// it and puts it in place; the failure text otherwise. `budget` is what the
// whole install may still bring, and shrinks by what this file brought.
std::optional<std::string> install_one_file(const ManifestFile& file, const UpdateServer& server,
                                            const std::filesystem::path& root, u64 file_cap, u64& budget)
{
    std::filesystem::path relative(file.path);
    if (!relative.parent_path().empty()) {
        std::error_code error;
        std::filesystem::create_directories(root / relative.parent_path(), error);
        if (error)
            return error.message();
    }
    const std::filesystem::path target = root / relative;
    const std::filesystem::path temporary = temporary_path_for(target);
    auto fd = open_temporary(temporary, kept_mode(target));
    if (!fd) {
        ::unlink(temporary.c_str());
        return fd.error();
    }

    Sha256Stream digest;
    u64 received = 0;
    // The listed size comes from an unsigned document, so the fixed caps bound
    // what a download may bring whatever it lists.
    const u64 cap = std::min(file_cap, budget);
    auto failure = http_fetch(server, "/" + file.path, cap, [&](std::span<const u8> bytes) {
        received += bytes.size();
        if (received > file.size)
            return std::optional<std::string>(size_mismatch_text(file.path, received, file.size));
        digest.update(bytes);
        return write_all_or_error(fd->get(), bytes);
    });
    budget -= std::min(budget, received);
    if (!failure && received != file.size)
        failure = size_mismatch_text(file.path, received, file.size);
    if (!failure && digest.finish_hex() != file.hash)
        failure = "hash mismatch for " + file.path + ": download corrupt";
    if (!failure)
        failure = finish_temporary(std::move(*fd), temporary, target);
    if (failure)
        ::unlink(temporary.c_str());
    return failure;
}

void copy_launcher_icon(const InstallFolders& folders)
{
    std::error_code error;
    std::filesystem::path icon = folders.root / "icon.png";
    if (!std::filesystem::exists(icon, error) || !std::filesystem::exists(folders.launcher_icon_folder, error))
        return;
    // A missing or stale launcher icon does not make the update fail.
    std::filesystem::copy_file(icon, folders.launcher_icon_folder / "morva.png",
                               std::filesystem::copy_options::overwrite_existing, error);
}

u32 saturating_u32(std::size_t count)
{
    return static_cast<u32>(std::min<std::size_t>(count, std::numeric_limits<u32>::max()));
}

} // namespace

bool file_needs_update(const ManifestFile& file, const std::filesystem::path& root)
{
    const LocalFile local = hash_local_file(root / file.path);
    return local.kind != LocalFile::Kind::Regular || local.hash != file.hash;
}

std::vector<ManifestFile> collect_outdated_files(std::span<const ManifestFile> files, const std::filesystem::path& root)
{
    std::vector<ManifestFile> outdated;
    for (const ManifestFile& file : files)
        if (file_needs_update(file, root))
            outdated.push_back(file);
    return outdated;
}

void fail_install(SharedRecord<InstallState>& state, std::string message)
{
    log_line("[updater] " + message);
    state.write(InstallFailed{std::move(message)});
}

std::filesystem::path temporary_path_for(const std::filesystem::path& path)
{
    std::filesystem::path temporary = path;
    temporary.replace_extension("tmp");
    // A listed file that already ends in ".tmp" must not be its own temporary
    // file: a failed write would then destroy the file it was meant to replace.
    if (temporary == path)
        temporary += ".tmp";
    return temporary;
}

std::optional<std::string> replace_file(const std::filesystem::path& target, std::span<const u8> bytes)
{
    std::filesystem::path temporary = temporary_path_for(target);
    auto fd = open_temporary(temporary, kept_mode(target));
    std::optional<std::string> error;
    if (!fd)
        error = fd.error();
    else if (!(error = write_all_or_error(fd->get(), bytes)))
        error = finish_temporary(std::move(*fd), temporary, target);
    if (error)
        ::unlink(temporary.c_str());
    return error;
}

void install_update(SharedRecord<InstallState> state, const UpdateServer& server, const InstallFolders& folders,
                    const DownloadCaps& caps)
{
    auto text = http_get_text(server, "/manifest.json");
    if (!text)
        return fail_install(state, "Manifest fetch failed: " + text.error());
    auto manifest = parse_full_manifest(*text);
    if (!manifest)
        return fail_install(state, "Manifest parse failed: " + manifest.error().text());

    // Every path is checked before any file is read, requested or written, so a
    // bad entry anywhere in the list leaves the installed files as they are.
    for (const ManifestFile& file : manifest->files)
        if (auto reason = unsafe_relative_path(file.path))
            return fail_install(state, "Unsafe path in manifest (" + std::string(*reason) + "): \""
                                           + escape_text(file.path) + "\"");

    std::vector<ManifestFile> outdated = collect_outdated_files(manifest->files, folders.root);
    const u32 total = saturating_u32(outdated.size());
    state.write(InstallWorking{std::string(), total, 0});

    u64 budget = caps.install;
    for (std::size_t index = 0; index < outdated.size(); ++index) {
        const ManifestFile& file = outdated[index];
        state.update([&](InstallState& current) {
            current = InstallWorking{file.path, total, saturating_u32(index)};
        });
        if (auto failure = install_one_file(file, server, folders.root, caps.file, budget))
            return fail_install(state, "Download failed (" + file.path + "): " + *failure);
    }

    copy_launcher_icon(folders);
    state.write(InstallDone{total});
}

bool spawn_install_thread(SharedRecord<InstallState> state, UpdateServer server, InstallFolders folders)
{
    try {
        std::thread([state, server = std::move(server), folders = std::move(folders)]() mutable {
            install_update(std::move(state), server, folders);
        }).detach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool install_needs_restart(const InstallState& state)
{
    const auto* done = std::get_if<InstallDone>(&state);
    return done && done->files_changed > 0;
}

} // namespace morva
