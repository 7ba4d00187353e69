// Screenshots: choosing the file name, converting and encoding the frame, and
// writing it through a temporary file on a detached thread.
#include "client/services/screenshot/screenshot.h"
#include "model/ints.h"

#include "client/core/clock.h"
#include "client/core/crash_log.h"
#include "client/core/log.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace morva {

namespace {

// Partial writes are resumed. EINTR is retried, and a write of zero bytes counts as failure so the
// loop cannot spin forever.
bool write_all(int fd, std::span<const u8> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// With the error_code overload a failed check does not throw; it counts the path as absent.
bool path_exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

std::string screenshot_folder()
{
    return std::string(choose_save_folder()) + "/screenshots";
}

// Number 1 gives no suffix: folder "/s" and second 1000 give "/s/morva_1000.png", then
// "/s/morva_1000_2.png".
std::string screenshot_path(const std::string& folder, i64 unix_seconds, u32 number)
{
    std::string name = folder + "/morva_" + std::to_string(unix_seconds);
    if (number > 1)
        name += "_" + std::to_string(number);
    return name + ".png";
}

// The mutex guards m_seconds, m_folder and m_given, since one ScreenshotNames is shared by every
// caller.
std::string ScreenshotNames::next_path(const std::string& folder, i64 unix_seconds)
{
    std::lock_guard lock(m_mutex);
    // A new second or a new folder clears the list, so m_given only holds names for the current
    // second and folder.
    if (unix_seconds != m_seconds || folder != m_folder) {
        m_seconds = unix_seconds;
        m_folder = folder;
        m_given.clear();
    }
    // A name counts as taken when this process handed it out in this second
    // (its writer may not have run yet) or a file of that name is there already.
    for (u32 number = 1;; ++number) {
        std::string candidate = screenshot_path(folder, unix_seconds, number);
        // Either a name already given or an existing file moves on to the next number.
        if (std::find(m_given.begin(), m_given.end(), candidate) != m_given.end() || path_exists(candidate))
            continue;
        m_given.push_back(candidate);
        return candidate;
    }
}

// Bytes 0 and 2 of each 4-byte pixel are swapped. A trailing 1 to 3 bytes are not copied and stay
// 0, but the output keeps the input's size.
std::vector<u8> bgra_to_rgba(std::span<const u8> bgra)
{
    std::vector<u8> rgba(bgra.size(), 0);
    const std::size_t whole = bgra.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        rgba[i + 0] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i + 0];
        rgba[i + 3] = bgra[i + 3];
    }
    return rgba;
}

std::optional<std::vector<u8>> encode_screenshot_png(std::span<const u8> bgra,
                                                               u32 width, u32 height)
{
    // libpng's simplified interface keeps its error jumps to itself, so no
    // setjmp crosses this C++ frame.
    const u64 needed = u64{width} * height * 4;
    // needed is computed in u64 so that large sizes cannot wrap. A buffer longer than needed is
    // accepted, and first() drops the extra bytes.
    if (width == 0 || height == 0 || width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX
        || bgra.size() < needed)
        return std::nullopt;
    std::vector<u8> rgba = bgra_to_rgba(bgra.first(static_cast<std::size_t>(needed)));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;

    // Room for the image stored uncompressed, which every encoding fits in.
    std::vector<u8> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    // A row stride of 0 tells libpng the rows are tightly packed. `size` goes in as the buffer's
    // capacity and comes back as the encoded length.
    int ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr);
    png_image_free(&image);
    if (!ok || size > png.size())
        return std::nullopt;
    png.resize(size);
    return png;
}

bool write_file_replacing(const std::string& path, std::span<const u8> bytes)
{
    // The bytes go to path + ".tmp" and are renamed only after a full write and fsync, so the
    // final name only ever appears with complete contents.
    const std::string temp_path = path + ".tmp";
    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // close runs even after a failed write or fsync, and its own failure also makes the result
    // false.
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp_path.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp_path.c_str());
    return false;
}

// The job is taken by value, so the detached thread owns its pixels and path.
bool write_screenshot_png(ScreenshotJob job)
{
    auto png = encode_screenshot_png(job.pixels, job.width, job.height);
    // The frame copy is no longer needed; free it before the slow file write.
    std::vector<u8>().swap(job.pixels);
    if (!png || !write_file_replacing(job.path, *png))
        return false;
    log_line("[screenshot] saved to " + job.path);
    return true;
}

std::string take_screenshot_into(const std::string& folder, i64 unix_seconds,
                                 std::span<const u8> frame, u32 width,
                                 u32 height)
{
    // The static instance makes names unique across every call in the process.
    static ScreenshotNames names;

    std::error_code ignored;
    // Errors are ignored here; a missing folder surfaces later as a failed open in the writer
    // thread.
    std::filesystem::create_directories(folder, ignored);

    ScreenshotJob job;
    job.path = names.next_path(folder, unix_seconds);
    job.pixels.assign(frame.begin(), frame.end());
    job.width = width;
    job.height = height;
    // The path is copied before the job is moved into the thread.
    std::string path = job.path;
    try {
        std::thread(write_screenshot_png, std::move(job)).detach();
    } catch (const std::system_error&) {
        // A thread that cannot start ends the program through panic instead of losing the
        // screenshot silently.
        panic("failed to spawn thread");
    }
    return path;
}

std::string take_screenshot(std::span<const u8> frame, u32 width, u32 height)
{
    // A clock reading before the epoch is clamped to 0 seconds.
    return take_screenshot_into(screenshot_folder(), std::max<i64>(unix_seconds_now(), 0), frame, width,
                                height);
}

} // namespace morva
