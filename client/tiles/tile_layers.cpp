// The tile-layer table, built once from the tileset description.
#include "client/tiles/tile_layers.h"

#include <charconv>

namespace morva {

namespace {

// Plain decimal as "{}" prints a u32: digits only, no sign, no leading zero.
std::optional<u32> parse_plain_decimal(std::string_view text)
{
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    u32 value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    // from_chars accepts a leading '-' for signed types only; a u32 parse never does.
    return value;
}

} // namespace

std::optional<TilePos> parse_tile_key(std::string_view key)
{
    const auto comma = key.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto col = parse_plain_decimal(key.substr(0, comma));
    auto row = parse_plain_decimal(key.substr(comma + 1));
    if (!col || !row)
        return std::nullopt;
    return TilePos{*col, *row};
}

TileLayerTable build_tile_layer_table(const TilesetConfig& config)
{
    std::vector<std::pair<TilePos, u8>> entries;
    entries.reserve(config.tile_layers.size());
    for (const auto& [key, layer] : config.tile_layers) {
        // The description's member names are unique, so no two entries share a tile.
        if (auto tile = parse_tile_key(key))
            entries.emplace_back(*tile, static_cast<u8>(layer));
    }
    return TileLayerTable(entries, LAYER_GROUND);
}

} // namespace morva
