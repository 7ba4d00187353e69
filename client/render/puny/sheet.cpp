// Stacking recoloured layers into one sheet, for players and townsfolk, and picking dye swatches.
#include "client/render/puny/sheet.h"
#include "model/ints.h"

#include <algorithm>
#include <bit>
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

// Whether the eight pixels starting at `rgba` all have alpha 0, read as four
// 64-bit words whose alpha bytes are the 4th and 8th bytes of each.
bool is_transparent_run(const u8* rgba)
{
    constexpr u64 ALPHA_BYTES =
        std::endian::native == std::endian::little ? 0xFF000000FF000000ull : 0x000000FF000000FFull;
    u64 words[4];
    std::memcpy(words, rgba, sizeof words);
    return ((words[0] | words[1] | words[2] | words[3]) & ALPHA_BYTES) == 0;
}

// A layer's colour map laid out for the pixel loop: open addressing over a
// power-of-two table, one multiply and usually one probe a lookup. Keys are
// opaque pixels, so the transparent word 0 marks an empty slot.
class FlatPixelMap {
public:
    explicit FlatPixelMap(const RampMap& map)
    {
        u32 bits = 4;
        while ((std::size_t{1} << bits) < map.size() * 2)
            ++bits;
        m_shift = 32 - bits;
        m_keys.assign(std::size_t{1} << bits, 0);
        m_values.assign(m_keys.size(), 0);
        for (const auto& [from, to] : map) {
            if (from == 0)
                continue;
            std::size_t slot = slot_of(from);
            while (m_keys[slot] != 0)
                slot = (slot + 1) & (m_keys.size() - 1);
            m_keys[slot] = from;
            m_values[slot] = to;
        }
        m_empty = map.empty();
    }

    bool empty() const { return m_empty; }

    // The mapped pixel, or the pixel itself when the map does not hold it.
    PunyPixel apply(PunyPixel pixel) const
    {
        for (std::size_t slot = slot_of(pixel);; slot = (slot + 1) & (m_keys.size() - 1)) {
            if (m_keys[slot] == pixel)
                return m_values[slot];
            if (m_keys[slot] == 0)
                return pixel;
        }
    }

private:
    std::size_t slot_of(PunyPixel pixel) const { return (pixel * 2654435761u) >> m_shift; }

    std::vector<PunyPixel> m_keys;
    std::vector<PunyPixel> m_values;
    u32 m_shift = 28;
    bool m_empty = true;
};

// Draws the layer into a sheet of the first `sheet_width` columns of pixels.
void draw_layer(std::vector<u8>& sheet, u32 sheet_width, const DecodedImage& image, const RampMap& ramp_map,
                const std::optional<std::vector<i32>>& frame_offsets)
{
    const FlatPixelMap map(ramp_map);
    const u32 width = std::min(image.width, sheet_width);
    const u32 height = std::min(image.height, PUNY_SHEET_HEIGHT);
    const std::size_t stride = std::size_t{image.width} * 4;
    if (image.rgba.size() < stride * image.height)
        return;
    for (u32 y = 0; y < height; ++y) {
        const u8* line = image.rgba.data() + std::size_t{y} * stride;
        for (u32 x = 0; x < width; ++x) {
            // Most of a layer is transparent: empty runs are passed over whole.
            if (x % SKIP_RUN == 0 && x + SKIP_RUN <= width && is_transparent_run(line + std::size_t{x} * 4)) {
                x += SKIP_RUN - 1;
                continue;
            }
            PunyPixel pixel = read_puny_pixel(line + std::size_t{x} * 4);
            if (!is_opaque(pixel))
                continue;
            if (!map.empty())
                pixel = map.apply(pixel);
            i64 row = y;
            if (frame_offsets) {
                const std::size_t frame = std::size_t{y / PUNY_FRAME_SIZE} * PUNY_SHEET_COLUMNS + x / PUNY_FRAME_SIZE;
                if (frame < frame_offsets->size())
                    row += (*frame_offsets)[frame];
            }
            if (row < 0 || row >= PUNY_SHEET_HEIGHT)
                continue;
            write_puny_pixel(sheet.data() + (static_cast<std::size_t>(row) * sheet_width + x) * 4, pixel);
        }
    }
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
    const u32 width = sheet_width_of(columns);
    std::vector<u8> sheet(std::size_t{width} * PUNY_SHEET_HEIGHT * 4, 0);
    const std::size_t count = layers.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (progress)
            progress(static_cast<float>(k) / static_cast<float>(count));
        const PunyLayer& layer = layers[k];
        const RampMap map = layer_colour_map(library, layer);
        const DecodedImage* image = load_puny_image(library, layer.category, layer.asset, layer.substitutions);
        if (!image)
            continue;
        draw_layer(sheet, width, *image, map, layer.frame_offsets);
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
    const std::vector<PunyLayer> layers = build_puny_layers(library, recipe, gear);
    return finish_sheet(compose_puny_sheet(library, layers, progress));
}

Sprite build_puny_figure(PunyLibrary& library, const CharacterRecipe& recipe, const GearVisual& gear, u32 columns)
{
    const std::vector<PunyLayer> layers = build_puny_layers(library, recipe, gear);
    return sprite_from_rgba(sheet_width_of(columns), PUNY_SHEET_HEIGHT, compose_columns(library, layers, {}, columns));
}

std::vector<PunyLayer> npc_puny_layers(PunyLibrary& library, std::span<const NpcPunyLayer> entries)
{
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
