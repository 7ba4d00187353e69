// Stacking recoloured layers into one sheet, for players and townsfolk, and picking dye swatches.
#include "client/render/puny/sheet.h"
#include "model/ints.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace morva {

namespace {

// The map that recolours one layer: its ramp row, then its accent.
RampMap layer_colour_map(PunyLibrary& library, const PunyLayer& layer)
{
    RampMap map;
    // Art without a ramp keeps its painted shades, accent included.
    if (!layer.ramp)
        return map;
    if (layer.colour_row != 0 || layer.accent_ramp) {
        const PaletteRamp* ramp = load_palette_ramp(library, *layer.ramp);
        // Row 0 is the art's own shades and adds nothing.
        if (ramp && layer.colour_row != 0)
            map = make_ramp_map(ramp->rows, ramp->rows.size(), layer.colour_row);
    }
    if (!layer.accent_ramp)
        return map;

    if (!layer.accent_colours.empty()) {
        // The accent shades are spread over the whole accent row, lightest to
        // darkest, whatever the two lengths; they override the main ramp.
        const PaletteRamp* accent = load_palette_ramp(library, *layer.accent_ramp);
        if (!accent || accent->rows.empty())
            return map;
        const RampRow& row = accent->rows[layer.accent_row % accent->rows.size()];
        if (row.empty())
            return map;
        const std::size_t length = row.size();
        const std::size_t count = layer.accent_colours.size();
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t column = count == 1 ? 0 : std::min(j * (length - 1) / (count - 1), length - 1);
            if (!is_opaque(row[column]))
                continue;
            const Rgb& shade = layer.accent_colours[j];
            map.insert_or_assign(puny_pixel(shade.r, shade.g, shade.b), row[column]);
        }
    } else if (layer.accent_row != 0) {
        // Shades both ramps know keep the main ramp's colour.
        const PaletteRamp* accent = load_palette_ramp(library, *layer.accent_ramp);
        if (!accent)
            return map;
        for (const auto& [from, to] : make_ramp_map(accent->rows, accent->rows.size(), layer.accent_row))
            map.try_emplace(from, to);
    }
    return map;
}

constexpr u32 SKIP_RUN = 8;

// Whether the eight indices starting at `indices` are all 0, the transparent place.
bool is_transparent_run(const u8* indices)
{
    u64 word;
    std::memcpy(&word, indices, sizeof word);
    return word == 0;
}

// Calls `draw_row(values, width, target)` for every row of every box the
// layer draws into a sheet of the first `sheet_width` columns of pixels: the
// box row's first value and the sheet pixel it goes to. The art's rows are
// drawn top first, so where the headwear offsets move two pixels onto one
// place, the one lower in the art wins, as it always has.
template <class Value, class DrawRow>
void each_box_row(std::vector<u8>& sheet, u32 sheet_width, const PunyLayerArt& art, const Value* values,
                  const std::optional<std::vector<i32>>& frame_offsets, DrawRow draw_row)
{
    const u32 columns = std::min(art.frame_columns, sheet_width / PUNY_FRAME_SIZE);
    const u32 height = std::min(art.height, PUNY_SHEET_HEIGHT);
    for (u32 y = 0; y < height; ++y) {
        const u32 frame_row = y / PUNY_FRAME_SIZE;
        const u32 dy = y % PUNY_FRAME_SIZE;
        for (u32 column = 0; column < columns; ++column) {
            const PunyFrameBox& box = art.frame(frame_row, column);
            if (dy < box.top || dy >= u32{box.top} + box.height)
                continue;
            i64 row = y;
            if (frame_offsets) {
                const std::size_t frame = std::size_t{frame_row} * PUNY_SHEET_COLUMNS + column;
                if (frame < frame_offsets->size())
                    row += (*frame_offsets)[frame];
            }
            if (row < 0 || row >= PUNY_SHEET_HEIGHT)
                continue;
            const Value* source = values + box.offset + std::size_t{dy - box.top} * box.width;
            u8* target = sheet.data() +
                         (static_cast<std::size_t>(row) * sheet_width + column * PUNY_FRAME_SIZE + box.left) * 4;
            draw_row(source, box.width, target);
        }
    }
}

// The colour each palette place is drawn in: the map recolours colours, not
// places, so each is looked up once and every pixel then reads its colour by
// its place.
template <class Colours>
void map_palette(const PunyLayerArt& art, const RampMap& ramp_map, Colours& colours)
{
    for (std::size_t k = 1; k < art.palette.size() && k < colours.size(); ++k) {
        const auto mapped = ramp_map.find(art.palette[k]);
        colours[k] = mapped == ramp_map.end() ? art.palette[k] : mapped->second;
    }
}

// Draws the layer into a sheet of the first `sheet_width` columns of pixels,
// every opaque pixel in its colour through the map.
void draw_layer(std::vector<u8>& sheet, u32 sheet_width, const PunyLayerArt& art, const RampMap& ramp_map,
                const std::optional<std::vector<i32>>& frame_offsets)
{
    if (!art.wide_indices.empty()) {
        std::vector<PunyPixel> colours(art.palette.size(), 0);
        map_palette(art, ramp_map, colours);
        each_box_row(sheet, sheet_width, art, art.wide_indices.data(), frame_offsets,
                     [&](const u16* source, u32 width, u8* target) {
                         for (u32 i = 0; i < width; ++i)
                             if (source[i] != 0)
                                 write_puny_pixel(target + std::size_t{i} * 4, colours[source[i]]);
                     });
        return;
    }
    if (!art.words.empty()) {
        // Art of more colours than two bytes name: each word through the map.
        each_box_row(sheet, sheet_width, art, art.words.data(), frame_offsets,
                     [&](const PunyPixel* source, u32 width, u8* target) {
                         for (u32 i = 0; i < width; ++i) {
                             if (source[i] == 0)
                                 continue;
                             const auto mapped = ramp_map.find(source[i]);
                             write_puny_pixel(target + std::size_t{i} * 4,
                                              mapped == ramp_map.end() ? source[i] : mapped->second);
                         }
                     });
        return;
    }
    std::array<PunyPixel, PALETTE_SIZE> colours{};
    map_palette(art, ramp_map, colours);
    each_box_row(sheet, sheet_width, art, art.indices.data(), frame_offsets,
                 [&](const u8* source, u32 width, u8* target) {
                     for (u32 i = 0; i < width; ++i) {
                         // Most of a box is still transparent: empty runs are passed over whole.
                         if (i % SKIP_RUN == 0 && i + SKIP_RUN <= width && is_transparent_run(source + i)) {
                             i += SKIP_RUN - 1;
                             continue;
                         }
                         if (source[i] != 0)
                             write_puny_pixel(target + std::size_t{i} * 4, colours[source[i]]);
                     }
                 });
}

// Only the first 928 x 256 pixels are ever composed, so the sheet is always
// whole. The sheet's own buffer becomes the sprite's, turned in place.
Sprite finish_sheet(std::vector<u8>&& rgba_sheet)
{
    return sprite_from_rgba(PUNY_SHEET_WIDTH, PUNY_SHEET_HEIGHT, std::move(rgba_sheet));
}

u32 sheet_width_of(u32 columns) { return std::min(columns, PUNY_SHEET_COLUMNS) * PUNY_FRAME_SIZE; }

// The first `columns` frame columns of the sheet the layers make: the work
// and the bytes grow with the columns composed.
std::vector<u8> compose_columns(PunyLibrary& library, std::span<const PunyLayer> layers, const PunyProgress& progress,
                                u32 columns)
{
    const PunyBuild build(library);
    const u32 width = sheet_width_of(columns);
    std::vector<u8> sheet(std::size_t{width} * PUNY_SHEET_HEIGHT * 4, 0);
    const std::size_t count = layers.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (progress)
            progress(static_cast<float>(k) / static_cast<float>(count));
        const PunyLayer& layer = layers[k];
        const RampMap map = layer_colour_map(library, layer);
        const PunyLayerArt* art = load_puny_image(library, layer.category, layer.asset, layer.substitutions);
        if (!art)
            continue;
        draw_layer(sheet, width, *art, map, layer.frame_offsets);
    }
    return sheet;
}

} // namespace

std::vector<u8> compose_puny_sheet(PunyLibrary& library, std::span<const PunyLayer> layers,
                                             const PunyProgress& progress)
{
    return compose_columns(library, layers, progress, PUNY_SHEET_COLUMNS);
}

Sprite build_puny_sprite(PunyLibrary& library, const CharacterRecipe& recipe, const GearVisual& gear)
{
    return build_puny_sprite_with(library, recipe, gear, {});
}

Sprite build_puny_sprite_with(PunyLibrary& library, const CharacterRecipe& recipe, const GearVisual& gear,
                              const PunyProgress& progress)
{
    const PunyBuild build(library);
    const std::vector<PunyLayer> layers = build_puny_layers(library, recipe, gear);
    return finish_sheet(compose_puny_sheet(library, layers, progress));
}

Sprite build_puny_figure(PunyLibrary& library, const CharacterRecipe& recipe, const GearVisual& gear, u32 columns)
{
    const PunyBuild build(library);
    const std::vector<PunyLayer> layers = build_puny_layers(library, recipe, gear);
    return sprite_from_rgba(sheet_width_of(columns), PUNY_SHEET_HEIGHT, compose_columns(library, layers, {}, columns));
}

std::vector<PunyLayer> npc_puny_layers(PunyLibrary& library, std::span<const NpcPunyLayer> entries)
{
    const PunyBuild build(library);
    std::vector<PunyLayer> layers;
    for (const NpcPunyLayer& entry : entries) {
        if (!entry.asset)
            continue;
        PunyLayer layer;
        layer.category = entry.category == "skin" ? std::string("race") : entry.category;
        layer.asset = *entry.asset;
        layer.ramp = entry.ramp;
        layer.colour_row = entry.color_row;
        layer.accent_ramp = entry.accent_ramp;
        layer.accent_row = entry.accent_color_row;
        if (layer.category == "headwear")
            layer.frame_offsets = headwear_frame_offsets(library, layer.category, layer.asset);
        // The same recolourings the gear tables give these two pieces.
        if (layer.category == "gloves" && layer.asset == "leather-gloves" && layer.ramp == "clothes")
            layer.substitutions.assign(BROWNS_TO_REDS.begin(), BROWNS_TO_REDS.end());
        else if (layer.category == "headwear" && layer.asset == "rogue-hood" && layer.ramp == "leather")
            layer.substitutions.assign(REDS_TO_BROWNS.begin(), REDS_TO_BROWNS.end());
        layers.push_back(std::move(layer));
    }
    return layers;
}

Sprite build_npc_puny_sprite(PunyLibrary& library, std::span<const NpcPunyLayer> entries)
{
    const PunyBuild build(library);
    const std::vector<PunyLayer> layers = npc_puny_layers(library, entries);
    return finish_sheet(compose_puny_sheet(library, layers));
}

std::vector<PunyPixel> distinct_ramp_entries(const RampRow& row0, const RampRow& row)
{
    std::vector<PunyPixel> entries;
    const std::size_t columns = std::min(row0.size(), row.size());
    for (std::size_t k = 0; k < columns; ++k) {
        const PunyPixel entry = row[k];
        if (!is_opaque(entry))
            continue;
        int distance = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((entry >> shift) & 0xFF);
            const int b = static_cast<int>((row0[k] >> shift) & 0xFF);
            distance += a > b ? a - b : b - a;
        }
        if (distance >= 49)
            entries.push_back(entry);
    }
    return entries;
}

std::optional<Colour> ramp_swatch_colour(PunyLibrary& library, std::string_view ramp_name, u32 row)
{
    const PaletteRamp* ramp = load_palette_ramp(library, ramp_name);
    if (!ramp || row >= ramp->rows.size())
        return std::nullopt;
    const RampRow& chosen = ramp->rows[row];
    std::vector<PunyPixel> entries;
    if (row != 0)
        entries = distinct_ramp_entries(ramp->rows[0], chosen);

    PunyPixel swatch = 0;
    if (entries.empty()) {
        if (chosen.empty())
            return std::nullopt;
        swatch = chosen[chosen.size() / 2];
    } else {
        auto brightness = [](PunyPixel pixel) {
            return 30 * (pixel & 0xFF) + 59 * ((pixel >> 8) & 0xFF) + 11 * ((pixel >> 16) & 0xFF);
        };
        std::stable_sort(entries.begin(), entries.end(),
                         [&](PunyPixel a, PunyPixel b) { return brightness(a) < brightness(b); });
        swatch = entries[entries.size() / 2];
    }
    const Colour r = swatch & 0xFF;
    const Colour g = (swatch >> 8) & 0xFF;
    const Colour b = (swatch >> 16) & 0xFF;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

} // namespace morva
