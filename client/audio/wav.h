// Loading RIFF/WAVE files with 16-bit PCM samples, one or more channels at any
// sample rate, as 8000 Hz mono sounds.
#pragma once

#include "client/audio/sound.h"
#include "model/ints.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morva {

// Reads a whole asset by path; the asset store in the program, a table of bytes in tests.
using AssetBytesReader = std::function<std::optional<std::vector<u8>>(const std::string& path)>;

// Rates below this would grow a small file more than eightfold when brought to
// 8000 Hz; such files are refused rather than allowed to exhaust memory.
inline constexpr u32 MIN_WAV_SAMPLE_RATE = 1000;
// More than an hour at 8000 Hz and more than the handheld can spare; a longer
// sound is refused.
inline constexpr u64 MAX_DECODED_SOUND_BYTES = 64ull * 1024 * 1024;

// Decodes a file held in memory; `path` only names it in log lines. Malformed
// headers give none without a message; a format the mixer cannot use gives
// none with one.
std::optional<Sound> decode_wav(std::span<const u8> bytes, const std::string& path);

// Reads the file through `read` and decodes it.
std::optional<Sound> load_wav(const std::string& path, const AssetBytesReader& read);

} // namespace morva
