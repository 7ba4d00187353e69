// System calls on the framebuffer device.
#include "client/platform/fb_device.h"
#include "model/ints.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morva {

// These checks tie the header's literal request numbers to the kernel's macros and fix the size of
// the struct that FBIOGET_VSCREENINFO fills, so a mismatch fails the build.
static_assert(FBIOGET_VSCREENINFO_REQUEST == FBIOGET_VSCREENINFO);
static_assert(FBIO_WAITFORVSYNC_REQUEST == FBIO_WAITFORVSYNC);
static_assert(sizeof(fb_var_screeninfo) == 160);

// Unmaps only while a mapping is held, then empties the value, so a second call or a call on a
// moved-from value does nothing.
void MappedMemory::reset()
{
    if (m_address)
        ::munmap(m_address, m_length);
    m_address = nullptr;
    m_length = 0;
}

Expected<UniqueFd, std::string> open_fb_device(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return unexpected(std::string(std::strerror(errno)));
    return UniqueFd(fd);
}

std::optional<PanelSize> query_panel_size(int fd)
{
    fb_var_screeninfo info;
    std::memset(&info, 0, sizeof(info));
    if (::ioctl(fd, FBIOGET_VSCREENINFO_REQUEST, &info) != 0)
        return std::nullopt;
    if (info.xres == 0 || info.yres == 0)
        return std::nullopt;
    return PanelSize{info.xres, info.yres};
}

// Nothing comes back both when a device is left alone and when a regular file already has, or was
// given, `length` bytes; text comes back only when fstat or ftruncate fails.
std::optional<std::string> size_file_stand_in(int fd, std::size_t length)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::string(std::strerror(errno));
    if (!S_ISREG(status.st_mode) || static_cast<std::size_t>(status.st_size) == length)
        return std::nullopt;
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0)
        return std::string(std::strerror(errno));
    return std::nullopt;
}

Expected<MappedMemory, std::string> map_shared(int fd, std::size_t length)
{
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED)
        return unexpected(std::string(std::strerror(errno)));
    return MappedMemory(address, length);
}

void wait_for_vsync(int fd)
{
    // The request takes a u32 screen index, here 0, and its result is dropped, so on a file or a
    // driver without vsync the call returns at once.
    u32 screen = 0;
    ::ioctl(fd, FBIO_WAITFORVSYNC_REQUEST, &screen);
}

} // namespace morva
