// Loading and caching palette ramps and layer art, and measuring where headwear sits in each frame.
#include "client/render/puny/library.h"

#include "client/core/clock.h"
#include "client/core/escape.h"
#include "model/ints.h"

#include <algorithm>

namespace morva {

PunyLibrary new_puny_library(std::string dir)
{
    PunyLibrary library;
    library.dir = std::move(dir);
    return library;
}

bool is_plain_puny_name(std::string_view name)
{
    if (name.empty() || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    });
}

RampRow ramp_row_pixels(const DecodedImage& image, u32 y)
{
    RampRow row;
    if (y >= image.height)
        return row;
    const std::size_t stride = std::size_t{image.width} * 4;
    if (image.rgba.size() < (std::size_t{y} + 1) * stride)
        return row;
    row.reserve(image.width);
    const u8* line = image.rgba.data() + std::size_t{y} * stride;
    for (u32 x = 0; x < image.width; ++x)
        row.push_back(read_puny_pixel(line + std::size_t{x} * 4));
    return row;
}

namespace {

// Image rows that hold no colourway: the skin and eye ramp images carry
// spare rows that the characters never use.
bool is_dropped_ramp_row(std::string_view ramp_name, u32 y)
{
    if (ramp_name == "skin")
        return y >= 7 && y <= 10;
    if (ramp_name == "eyes")
        return y == 9 || y == 10 || y == 11 || y == 13;
    return false;
}

void apply_substitutions(DecodedImage& image, std::span<const ColourSubstitution> substitutions)
{
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        u8* pixel = image.rgba.data() + i;
        if (pixel[3] != 255)
            continue;
        for (const ColourSubstitution& pair : substitutions) {
            if (pixel[0] == pair.from.r && pixel[1] == pair.from.g && pixel[2] == pair.from.b) {
                pixel[0] = pair.to.r;
                pixel[1] = pair.to.g;
                pixel[2] = pair.to.b;
                break;
            }
        }
    }
}

// Names are plain file names by the time they reach a line, but the line
// escapes them anyway: the rule is the log's, not the caller's.
std::string layer_file(std::string_view category, std::string_view asset)
{
    return "layers/" + escape_text(category) + "/" + escape_text(asset) + ".png";
}

void note_art_line(PunyLibrary& library, std::string_view line)
{
    library.art_notes.note(line, MonotonicClock().now());
}

std::string size_text(u32 width, u32 height) { return std::to_string(width) + " x " + std::to_string(height); }

} // namespace

const PaletteRamp* keep_palette_ramp(PunyLibrary& library, std::string_view ramp_name, DecodedImage&& image)
{
    PaletteRamp ramp;
    for (u32 y = 0; y < image.height; ++y) {
        if (!is_dropped_ramp_row(ramp_name, y))
            ramp.rows.push_back(ramp_row_pixels(image, y));
    }
    ramp.file_rows = static_cast<u32>(ramp.rows.size());
    for (RampRow& row : builtin_ramp_rows(ramp_name))
        ramp.rows.push_back(std::move(row));
    return &library.ramps.insert_or_assign(std::string(ramp_name), std::move(ramp)).first->second;
}

const PaletteRamp* load_palette_ramp(PunyLibrary& library, std::string_view ramp_name)
{
    if (auto found = library.ramps.find(std::string(ramp_name)); found != library.ramps.end())
        return &found->second;
    if (!is_plain_puny_name(ramp_name))
        return nullptr;
    auto image = load_image_asset_owned(library.dir + "/palettes/" + std::string(ramp_name) + "-ramps.png");
    if (!image)
        return nullptr;
    return keep_palette_ramp(library, ramp_name, std::move(*image));
}

const PunyLayerArt* keep_puny_image(PunyLibrary& library, std::string_view category, std::string_view asset,
                                    std::span<const ColourSubstitution> substitutions, DecodedImage&& image)
{
    const u32 width = image.width;
    const u32 height = image.height;
    if (!substitutions.empty())
        apply_substitutions(image, substitutions);
    PunyLayerIntake intake = make_puny_layer_art(std::move(image));
    if (intake.cut || intake.nearest_colours > 0) {
        std::string line = "[puny] " + layer_file(category, asset) + " is " + size_text(width, height) + ":";
        if (intake.cut)
            line += " only the " + size_text(intake.art.width, intake.art.height) + " pixels a sheet draws are kept";
        if (intake.cut && intake.nearest_colours > 0)
            line += ";";
        if (intake.nearest_colours > 0)
            line += " " + std::to_string(intake.nearest_colours) +
                    " colours past its palette are drawn as the nearest kept";
        note_art_line(library, line);
    }
    std::string key = std::string(category) + "/" + std::string(asset) + "/" + std::to_string(substitutions.size());
    return &library.images.insert_or_assign(std::move(key), std::move(intake.art)).first->second;
}

const PunyLayerArt* load_puny_image(PunyLibrary& library, std::string_view category, std::string_view asset,
                                    std::span<const ColourSubstitution> substitutions)
{
    const std::string key =
        std::string(category) + "/" + std::string(asset) + "/" + std::to_string(substitutions.size());
    if (auto found = library.images.find(key); found != library.images.end())
        return &found->second;
    if (!is_plain_puny_name(category) || !is_plain_puny_name(asset))
        return nullptr;
    auto image = load_image_asset_owned(library.dir + "/layers/" + std::string(category) + "/" + std::string(asset) +
                                        ".png");
    if (!image)
        return nullptr;
    return keep_puny_image(library, category, asset, substitutions, std::move(*image));
}

std::array<std::optional<u8>, PUNY_FRAME_COUNT> frame_top_rows(PunyLibrary& library,
                                                                         std::string_view category,
                                                                         std::string_view asset)
{
    std::array<std::optional<u8>, PUNY_FRAME_COUNT> tops{};
    const PunyLayerArt* art = load_puny_image(library, category, asset);
    if (!art)
        return tops;
    // Only whole frames are measured; a partial one at the art's edge has none.
    const u32 columns = std::min(art->width / PUNY_FRAME_SIZE, PUNY_SHEET_COLUMNS);
    const u32 rows = std::min(art->height / PUNY_FRAME_SIZE, PUNY_SHEET_ROWS);
    for (u32 frame_row = 0; frame_row < rows; ++frame_row) {
        for (u32 column = 0; column < columns; ++column) {
            const PunyFrameBox& box = art->frame(frame_row, column);
            if (box.height > 0)
                tops[frame_row * PUNY_SHEET_COLUMNS + column] = box.top;
        }
    }
    return tops;
}

std::vector<i32> headwear_frame_offsets(PunyLibrary& library, std::string_view category,
                                                 std::string_view asset)
{
    const auto body = frame_top_rows(library, "race", "human");
    const auto hat = frame_top_rows(library, category, asset);
    std::vector<i32> offsets(PUNY_FRAME_COUNT, 0);
    for (u32 row = 0; row < PUNY_SHEET_ROWS; ++row) {
        const u32 first = row * PUNY_SHEET_COLUMNS;
        const u32 reference = first + 1;
        if (!body[reference] || !hat[reference])
            continue;
        for (u32 frame = first; frame < first + PUNY_SHEET_COLUMNS; ++frame) {
            if (!body[frame] || !hat[frame])
                continue;
            const i32 body_shift = i32{*body[frame]} - i32{*body[reference]};
            const i32 hat_shift = i32{*hat[frame]} - i32{*hat[reference]};
            offsets[frame] = body_shift - hat_shift;
        }
    }
    return offsets;
}

} // namespace morva
