// The sound-cue manifest ("sfx/manifest.json"): cue names with their variant
// files, aliases between cues, and preloading every file once.
#pragma once

#include "client/audio/sound.h"
#include "client/audio/wav.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morva {

// Cue name → the paths of its variant files, in manifest order.
using CuePaths = std::map<std::string, std::vector<std::string>>;

struct CueNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view> {}(name); }
};

// Cue name → its variants; every list holds at least one sound.
using CueTable = std::unordered_map<std::string, std::vector<Sound>, CueNameHash, std::equal_to<>>;

// The paths "{root}/sfx/{name}" for the string elements of a cue's array, in
// order. Elements that are not strings are ignored, and so are names that
// would lead out of the sound folder (absolute, or with a ".." part).
std::vector<std::string> collect_json_strings(const nlohmann::json& elements, const std::string& asset_root);

// Reads the manifest's members in ascending byte order of their names: arrays
// define cues, then objects with a string "alias" naming a cue already defined
// copy that cue's paths. A text that is not a JSON object defines nothing.
CuePaths parse_cue_manifest(std::string_view text, const std::string& asset_root);

struct PreloadedCues {
    CueTable cues;
    std::size_t files_loaded = 0; // distinct files decoded
    std::size_t total_bytes = 0;  // their decoded size
};

// Decodes every file named by the cues once. A file that fails is logged and
// left out of each cue that names it; a cue left without sounds is dropped.
PreloadedCues preload_cue_sounds(const CuePaths& paths, const AssetBytesReader& read);

} // namespace morva
