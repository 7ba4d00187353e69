// Start-up choices of paths and fallbacks.
#include "client/shell/startup.h"

#include "client/render/framebuffer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morva {

namespace {

// Any metadata query that succeeds counts as existing, whatever the entry is.
bool entry_exists(const std::filesystem::path& path)
{
    // stat follows symbolic links, so a link whose target is missing counts as not existing.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

} // namespace

std::string choose_asset_root(const std::filesystem::path& working_dir)
{
    // `working_dir` is used only for the check; the returned root is relative and is resolved
    // against the process's working directory wherever it is opened.
    return entry_exists(working_dir / "assets") ? "assets" : "../assets";
}

FramebufferChoice choose_framebuffer_path(const char* environment_value)
{
    // An empty value is treated the same as an unset one.
    if (environment_value && *environment_value)
        return {environment_value, true};
    return {entry_exists("/dev/fb0") ? "/dev/fb0" : "/dev/null", false};
}

std::optional<std::string> prepare_framebuffer_stand_in(const FramebufferChoice& choice)
{
    // Only an environment-chosen path that does not exist yet is created; anything that already
    // exists is left untouched.
    if (!choice.from_environment || entry_exists(choice.path))
        return std::nullopt;
    // O_EXCL makes the open fail if the file appeared since the check, and that error text is
    // returned; the file is created empty, with 0644 reduced by the umask.
    int fd = ::open(choice.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::string(std::strerror(errno));
    ::close(fd);
    return std::nullopt;
}

Sprite blank_title_image()
{
    Sprite image;
    image.width = SCREEN_WIDTH;
    image.height = SCREEN_HEIGHT;
    // Sized to BACK_BUFFER_BYTES, which draw_title_image's screen-sized case copies whole.
    image.pixels.assign(BACK_BUFFER_BYTES, 0);
    return image;
}

} // namespace morva
