// Parsing the cue manifest and preloading its sounds.
#include "client/audio/cue_manifest.h"

#include "client/core/escape.h"
#include "client/core/log.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace morva {
namespace {

// A manifest name must stay inside the sound folder: the manifest travels in
// the asset packs, and a name must not reach other files on the device.
bool is_safe_file_name(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos
        || name.find('\\') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::vector<std::string> collect_json_strings(const nlohmann::json& elements, const std::string& asset_root)
{
    std::vector<std::string> paths;
    if (!elements.is_array())
        return paths;
    for (const auto& element : elements) {
        if (!element.is_string())
            continue;
        const auto& name = element.get_ref<const std::string&>();
        if (!is_safe_file_name(name)) {
            log_line("[sound] unsafe file name skipped: " + escape_text(name));
            continue;
        }
        paths.push_back(asset_root + "/sfx/" + name);
    }
    return paths;
}

CuePaths parse_cue_manifest(std::string_view text, const std::string& asset_root)
{
    CuePaths cues;
    auto manifest = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (manifest.is_discarded() || !manifest.is_object())
        return cues;

    // The library keeps object members in a std::map, so both passes run in
    // ascending byte order of the names.
    for (const auto& [name, value] : manifest.items()) {
        if (!value.is_array())
            continue;
        auto paths = collect_json_strings(value, asset_root);
        if (!paths.empty())
            cues.emplace(name, std::move(paths));
    }
    // An alias sees only cues defined so far, so an alias of an alias works
    // when the target's name sorts first.
    for (const auto& [name, value] : manifest.items()) {
        if (!value.is_object())
            continue;
        auto alias = value.find("alias");
        if (alias == value.end() || !alias->is_string())
            continue;
        auto target = cues.find(alias->get_ref<const std::string&>());
        if (target == cues.end())
            continue;
        auto copy = target->second;
        cues.emplace(name, std::move(copy));
    }
    return cues;
}

PreloadedCues preload_cue_sounds(const CuePaths& paths, const AssetBytesReader& read)
{
    PreloadedCues result;
    std::map<std::string, Sound> loaded;
    for (const auto& [cue, files] : paths) {
        std::vector<Sound> variants;
        for (const std::string& path : files) {
            if (auto cached = loaded.find(path); cached != loaded.end()) {
                variants.push_back(cached->second);
                continue;
            }
            auto sound = load_wav(path, read);
            if (!sound) {
                // Tried and logged again for every cue that names it.
                log_line("[sound] failed to load " + escape_text(path));
                continue;
            }
            result.files_loaded += 1;
            result.total_bytes += sound->size_bytes();
            loaded.emplace(path, *sound);
            variants.push_back(std::move(*sound));
        }
        if (!variants.empty())
            result.cues.emplace(cue, std::move(variants));
    }
    return result;
}

} // namespace morva
