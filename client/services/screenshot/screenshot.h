// Screenshots: the back buffer saved as a PNG in the save folder by a worker
// thread, so encoding never stalls the frame.
#pragma once

#include "model/ints.h"

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morva {

// The save folder's "screenshots" folder: on the handheld
// "/mnt/SDCARD/Saves/CurrentProfile/saves/MORVA/screenshots"; off it, under the
// working directory, like the crash log.
std::string screenshot_folder();

// "{folder}/morva_{seconds}.png" for the first picture of a second; later ones of
// the same second get "_2", "_3", ... before ".png".
std::string screenshot_path(const std::string& folder, i64 unix_seconds, u32 number = 1);

// Hands out file names so that no screenshot replaces another: two pictures in
// one second, or a file already on disk (a clock set back), get distinct names.
// The name is chosen when the picture is taken, before its writer thread runs,
// so two writers never race for one name.
class ScreenshotNames {
public:
    std::string next_path(const std::string& folder, i64 unix_seconds);

private:
    std::mutex m_mutex;
    std::string m_folder;
    i64 m_seconds = -1;
    std::vector<std::string> m_given; // names handed out in m_seconds
};

// What a writer thread owns: where to write, its own copy of the frame (B, G, R,
// A a pixel, rows from the top) and the frame's size.
struct ScreenshotJob {
    std::string path;
    std::vector<u8> pixels;
    u32 width = 0;
    u32 height = 0;
};

// The back buffer's B, G, R, A order turned into R, G, B, A, pixel by pixel; a
// trailing part of a pixel stays 0.
std::vector<u8> bgra_to_rgba(std::span<const u8> bgra);

// An 8-bit RGBA PNG of the frame in memory; nothing when the frame is smaller
// than its size says or the encoder fails.
std::optional<std::vector<u8>> encode_screenshot_png(std::span<const u8> bgra,
                                                               u32 width, u32 height);

// Writes the bytes through "{path}.tmp", flushed to the card and then renamed
// over `path`, so a half-written file never carries the real name. False (and
// no temporary file left) when any step fails.
bool write_file_replacing(const std::string& path, std::span<const u8> bytes);

// The writer thread's body: convert, encode, write; logs
// "[screenshot] saved to {path}" once the file is in place. Failures are
// silent: an unwritable card must not spam the log. Returns whether it saved.
bool write_screenshot_png(ScreenshotJob job);

// Creates `folder` (and its parents, mode 0777; errors ignored), picks the
// file name for `unix_seconds`, copies the frame and starts the writer on a
// detached thread. Returns the path it will write. A thread that cannot start
// stops the program ("failed to spawn thread").
std::string take_screenshot_into(const std::string& folder, i64 unix_seconds,
                                 std::span<const u8> frame, u32 width,
                                 u32 height);

// The main loop's call, right after a frame was drawn: the save folder's
// screenshots folder and the wall clock. Returns at once.
std::string take_screenshot(std::span<const u8> frame, u32 width, u32 height);

} // namespace morva
