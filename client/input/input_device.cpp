// Opening the evdev button device and turning its key records into RawInput events.
#include "client/input/input_device.h"

#include "client/assets/utf8.h"
#include "client/core/log.h"
#include "client/platform/evdev.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace morva {

UniqueFd open_input_device()
{
    // A value that is not valid text counts as unset.
    const char* configured = std::getenv("MORVA_INPUT_DEV");
    std::string path = configured && is_valid_utf8(std::string_view(configured)) ? configured : DEFAULT_INPUT_DEVICE;
    auto opened = open_evdev_device(path);
    if (!opened) {
        log_line("[input] could not open " + path + ": " + std::strerror(opened.error()));
        log_line("[input] set MORVA_INPUT_DEV to override the device path");
        return UniqueFd();
    }
    log_line("[input] reading from " + path);
    return std::move(opened.value());
}

std::vector<RawInput> poll_input_events(int fd)
{
    // Only the main loop polls the device, so the process-wide log needs no lock.
    static UnknownKeyLog unknown;
    return poll_input_events(fd, unknown);
}

std::vector<RawInput> poll_input_events(int fd, UnknownKeyLog& unknown)
{
    std::vector<RawInput> events;
    if (fd < 0)
        return events;
    // A partial record or a read error ends the frame's poll, and so does the
    // frame's share of records; whatever is still queued on the device is read
    // next frame.
    for (std::size_t count = 0; count < MAX_INPUT_RECORDS_PER_FRAME; ++count) {
        auto record = read_evdev_record(fd);
        if (!record)
            break;
        if (record->type != EVDEV_TYPE_KEY)
            continue;
        auto button = button_for_key_code(record->code);
        if (!button) {
            if (record->value == 1 && !unknown.logged.test(record->code)) {
                unknown.logged.set(record->code);
                log_line("[input] unknown key press: code=" + std::to_string(record->code));
            }
            continue;
        }
        if (record->value == 1)
            events.push_back(RawInput::pressed(*button));
        else if (record->value == 0)
            events.push_back(RawInput::released(*button));
        // Auto-repeat (2) and anything else carry no new press or release.
    }
    return events;
}

} // namespace morva
