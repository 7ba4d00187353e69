// The process-wide asset store: pack files indexed at start-up, loose files otherwise.
#pragma once

#include "client/assets/pak_index.h"
#include "client/platform/unique_fd.h"
#include "model/ints.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morva {

// Opened in this order; a later pack's entry replaces an earlier one of the same name.
inline constexpr std::array<std::string_view, 3> PAK_FILE_NAMES = {"art.pak", "sfx.pak", "music.pak"};
// The root assumed for lookup names before the store is set.
inline constexpr std::string_view DEFAULT_ASSET_ROOT = "assets";

// The name an asset has inside a pack: the path with the root folder and any
// leading slashes removed. A path outside the root is its own name. The root
// only matches a whole folder name, so "assetsx/a.png" keeps its full path.
std::string_view asset_lookup_name(std::string_view path, std::string_view root);

// The most one asset may take in memory, from a pack or a loose file: the
// handheld has 128 MB in all, and no asset of the game comes close.
inline constexpr u64 MAX_ASSET_BYTES = 16 * 1024 * 1024;

// The whole content of a regular file, or nothing when it cannot be read. A file
// larger than `max_bytes` is refused by its size, before anything is read.
std::optional<std::vector<u8>> read_loose_file(const std::string& path, u64 max_bytes = MAX_ASSET_BYTES);

class AssetStore {
public:
    // Opens the three packs under root (missing ones silently skipped) and logs
    // one summary line. Never fails: with no pack every asset is a loose file.
    static AssetStore open(std::string root);

    AssetStore(AssetStore&&) = default;
    AssetStore& operator=(AssetStore&&) = default;

    // The asset's bytes: from its pack (unscrambled) when indexed, else from the
    // file at `path` exactly as given. An indexed asset whose read fails gives nothing.
    std::optional<std::vector<u8>> read(std::string_view path) const;

    std::optional<PakEntry> find(std::string_view name) const;
    const std::string& root() const { return m_root; }
    std::size_t pack_count() const { return m_packs.size(); }
    std::size_t entry_count() const { return m_index.size(); }

private:
    AssetStore() = default;

    struct Pack {
        std::string name;
        UniqueFd fd;
    };

    std::optional<std::vector<u8>> read_entry(const PakEntry& entry, std::string_view name) const;

    std::string m_root;
    // Reads use positioned reads on the pack's descriptor, which never move a
    // shared file offset, so any number of threads may read any pack at once.
    std::vector<Pack> m_packs;
    std::unordered_map<std::string, PakEntry> m_index;
};

// Sets the process-wide store once at start-up; a later call keeps the first
// store and closes the packs it opened itself.
void init_asset_store(std::string_view dir);

// The process-wide store, or null before init_asset_store.
const AssetStore* asset_store();

// An asset's whole content, from any thread; before init_asset_store it reads loose files.
std::optional<std::vector<u8>> read_asset_bytes(std::string_view path);

} // namespace morva
