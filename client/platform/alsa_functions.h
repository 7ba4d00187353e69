// The five libasound playback calls the mixer uses, looked up at run time so
// the program also runs where the library is missing. Tests fill the table
// with fakes.
#pragma once

#include <optional>
#include <span>

namespace morva {

// An open PCM device as libasound hands it out; never looked into.
using PcmHandle = void*;

// libasound's values for the few enumerations the mixer passes.
inline constexpr int ALSA_STREAM_PLAYBACK = 0;
inline constexpr int ALSA_OPEN_BLOCKING = 0;
inline constexpr int ALSA_FORMAT_S16_LE = 2;
inline constexpr int ALSA_ACCESS_RW_INTERLEAVED = 3;
inline constexpr int ALSA_RECOVER_SILENT = 1;

struct AlsaFunctions {
    int (*pcm_open)(PcmHandle* handle, const char* name, int stream, int mode) = nullptr;
    int (*pcm_set_params)(PcmHandle handle, int format, int access, unsigned channels, unsigned rate,
        int soft_resample, unsigned latency_us)
        = nullptr;
    long (*pcm_writei)(PcmHandle handle, const void* buffer, unsigned long frames) = nullptr;
    int (*pcm_close)(PcmHandle handle) = nullptr;
    int (*pcm_recover)(PcmHandle handle, int error, int silent) = nullptr;
};

// The places the handheld's firmware images keep libasound, then the usual ones.
inline constexpr const char* LIBASOUND_PATHS[] = {
    "/customer/lib/libasound.so.2",
    "/mnt/SDCARD/miyoo/lib/libasound.so.2",
    "/usr/lib/libasound.so.2",
    "libasound.so.2",
};

// Loads the first library of `paths` that opens (it stays loaded for the life
// of the process) and looks up the five calls. None when no library opens or
// the opened one lacks any of them.
std::optional<AlsaFunctions> load_alsa_functions_from(std::span<const char* const> paths);
std::optional<AlsaFunctions> load_alsa_functions();

} // namespace morva
