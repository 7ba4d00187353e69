// Reading the kernel's input_event records from an evdev device.
#include "client/platform/evdev.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

namespace morva {

Expected<UniqueFd, int> open_evdev_device(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unexpected(errno);
    return UniqueFd(fd);
}

std::size_t evdev_record_size()
{
    return sizeof(struct input_event);
}

std::optional<EvdevRecord> read_evdev_record(int fd)
{
    if (fd < 0)
        return std::nullopt;
    // The record layout differs between 32-bit and 64-bit builds only in the
    // width of the time fields, so the platform's own struct is read whole and
    // type, code and value are taken from it by name.
    struct input_event event {};
    ssize_t got = ::read(fd, &event, sizeof(event));
    if (got != static_cast<ssize_t>(sizeof(event)))
        return std::nullopt;
    return EvdevRecord{event.type, event.code, event.value};
}

} // namespace morva
