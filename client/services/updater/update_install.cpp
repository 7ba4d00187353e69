// Downloading, verifying and putting in place the files of an update.
#include "client/services/updater/update_install.h"

#include "client/assets/sha256.h"
#include "client/core/log.h"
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

// The whole file, or nothing when it cannot be opened or read to the end.
std::optional<std::vector<u8>> read_whole_file(const std::filesystem::path& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    std::vector<u8> contents;
    u8 chunk[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return contents;
        contents.insert(contents.end(), chunk, chunk + got);
    }
}

std::optional<std::string> write_all(int fd, std::span<const u8> bytes)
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

// Writes the body to a fresh temporary file and flushes it; the caller renames it.
std::optional<std::string> write_temporary(const std::filesystem::path& temporary, std::span<const u8> bytes,
                                           std::optional<mode_t> mode)
{
    // A stale temporary file (or anything planted under its name) goes first, so
    // the new one is created fresh and never written through a link.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        return system_error_text(errno);
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd)
        return system_error_text(errno);
    // Set after opening so the umask cannot take bits the old file had.
    if (mode && ::fchmod(fd.get(), *mode) != 0)
        return system_error_text(errno);
    if (auto error = write_all(fd.get(), bytes))
        return error;
    if (::fsync(fd.get()) != 0)
        return system_error_text(errno);
    if (::close(fd.release()) != 0)
        return system_error_text(errno);
    return std::nullopt;
}

std::string size_mismatch_text(const std::string& path, u64 got, u64 expected)
{
    return "size mismatch for " + path + ": got " + std::to_string(got) + " bytes, expected "
           + std::to_string(expected) + " (truncated download)";
}

// Fetches, verifies and puts one file in place; the failure text otherwise.
std::optional<std::string> install_one_file(const ManifestFile& file, const UpdateServer& server,
                                            const std::filesystem::path& root)
{
    // The manifest's size is also the most this download may bring.
    auto body = http_get(server, "/" + file.path, file.size);
    if (!body)
        return body.error();
    if (static_cast<u64>(body->size()) != file.size)
        return size_mismatch_text(file.path, body->size(), file.size);
    if (sha256_hex(std::span<const unsigned char>(body->data(), body->size())) != file.hash)
        return "hash mismatch for " + file.path + ": download corrupt";

    std::filesystem::path relative(file.path);
    if (!relative.parent_path().empty()) {
        std::error_code error;
        std::filesystem::create_directories(root / relative.parent_path(), error);
        if (error)
            return error.message();
    }
    return replace_file(root / relative, *body);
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
    auto contents = read_whole_file(root / file.path);
    if (!contents)
        return true;
    return sha256_hex(std::span<const unsigned char>(contents->data(), contents->size())) != file.hash;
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

std::optional<std::string> unsafe_install_path(std::string_view path)
{
    if (path.empty())
        return "empty path";
    if (path.front() == '/')
        return "absolute path";
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f)
            return "byte outside printable ASCII";
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string_view component =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (component.empty())
            return "empty path component";
        if (component == "..")
            return "\"..\" in path";
        if (slash == std::string_view::npos)
            return std::nullopt;
        start = slash + 1;
    }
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
    std::optional<mode_t> mode;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 0777;

    std::filesystem::path temporary = temporary_path_for(target);
    std::optional<std::string> error = write_temporary(temporary, bytes, mode);
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = system_error_text(errno);
    if (error)
        ::unlink(temporary.c_str());
    return error;
}

void install_update(SharedRecord<InstallState> state, const UpdateServer& server, const InstallFolders& folders)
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
        if (auto reason = unsafe_install_path(file.path))
            return fail_install(state, "Unsafe path in manifest (" + *reason + "): \""
                                           + escape_for_message(file.path) + "\"");

    std::vector<ManifestFile> outdated = collect_outdated_files(manifest->files, folders.root);
    const u32 total = saturating_u32(outdated.size());
    state.write(InstallWorking{std::string(), total, 0});

    for (std::size_t index = 0; index < outdated.size(); ++index) {
        const ManifestFile& file = outdated[index];
        state.update([&](InstallState& current) {
            current = InstallWorking{file.path, total, saturating_u32(index)};
        });
        if (auto failure = install_one_file(file, server, folders.root))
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
