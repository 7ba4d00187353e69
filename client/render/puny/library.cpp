// Loading ramps and layer art into the library's cache, and measuring where headwear sits in each frame.
#include "client/render/puny/library.h"

#include "client/core/clock.h"
#include "client/core/escape.h"
#include "model/ints.h"

#include <algorithm>

namespace morva {

// The cache is built from the given limits and starts empty.
PunyLibrary new_puny_library(std::string dir, const PunyArtCacheLimits& limits)
{
    PunyLibrary library;
    library.dir = std::move(dir);
    library.art = PunyArtCache(limits);
    return library;
}

bool is_plain_puny_name(std::string_view name)
{
    // Besides the leading '.', '/' and '\' are not among the accepted characters, so a name cannot
    // leave its folder.
    if (name.empty() || name.front() == '.' || name.size() > PUNY_NAME_BYTES_AT_MOST)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    });
}

RampRow ramp_row_pixels(const DecodedImage& image, u32 y)
{
    RampRow row;
    // A row past the height, or one the pixel buffer is too short to hold, comes back empty; at
    // width 8, row 2 needs 96 bytes.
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
    // Rows are image rows, so later rows move up: the skin image's row 11 becomes ramp row 7.
    if (ramp_name == "skin")
        return y >= 7 && y <= 10;
    if (ramp_name == "eyes")
        return y == 9 || y == 10 || y == 11 || y == 13;
    return false;
}

void apply_substitutions(DecodedImage& image, std::span<const ColourSubstitution> substitutions)
{
    // i + 3 keeps a trailing partial pixel from being read.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        u8* pixel = image.rgba.data() + i;
        if (pixel[3] != 255)
            continue;
        for (const ColourSubstitution& pair : substitutions) {
            if (pixel[0] == pair.from.r && pixel[1] == pair.from.g && pixel[2] == pair.from.b) {
                pixel[0] = pair.to.r;
                pixel[1] = pair.to.g;
                pixel[2] = pair.to.b;
                // Stopping at the first match keeps a changed pixel from matching a later pair:
                // with REDS_TO_BROWNS, (216,0,0) becomes (109,62,35) and is not looked at again.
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

std::string ramp_file(std::string_view ramp_name) { return "palettes/" + escape_text(ramp_name) + "-ramps.png"; }

void note_art_line(PunyLibrary& library, std::string_view line)
{
    // RepeatedLogLine is given the time so it can hold lines back to one a second.
    library.art_notes.note(line, MonotonicClock().now());
}

std::string size_text(u32 width, u32 height) { return std::to_string(width) + " x " + std::to_string(height); }

void note_no_room(PunyLibrary& library, const std::string& file)
{
    note_art_line(library, "[puny] " + file + " left out: the art the build in progress holds leaves no room for it (" +
                               std::to_string(library.art.pinned_count()) + " entries, " +
                               std::to_string(library.art.bytes()) + " bytes held)");
}

} // namespace

const PaletteRamp* keep_palette_ramp(PunyLibrary& library, std::string_view ramp_name, DecodedImage&& image)
{
    // Rows the pixel buffer actually holds, never more than the height; width 0 gives 0.
    const u32 image_rows = static_cast<u32>(
        std::min<u64>(image.height, image.width == 0 ? 0 : image.rgba.size() / 4 / image.width));
    std::vector<u32> kept_rows;
    bool cut = image.width > PUNY_RAMP_SHADES_AT_MOST;
    for (u32 y = 0; y < image_rows; ++y) {
        if (is_dropped_ramp_row(ramp_name, y))
            continue;
        // The cut is set only when a further kept row turns up, so an image of exactly
        // PUNY_RAMP_ROWS_AT_MOST usable rows is not reported as cut.
        if (kept_rows.size() == PUNY_RAMP_ROWS_AT_MOST) {
            cut = true;
            break;
        }
        kept_rows.push_back(y);
    }
    const u32 shades = std::min(image.width, PUNY_RAMP_SHADES_AT_MOST);
    if (cut)
        note_art_line(library, "[puny] " + ramp_file(ramp_name) + " is " + size_text(image.width, image.height) +
                                   ": only its first " + std::to_string(kept_rows.size()) + " rows of " +
                                   std::to_string(shades) + " shades are kept");

    std::vector<RampRow> builtin = builtin_ramp_rows(ramp_name);
    PaletteRamp ramp;
    // Each list is reserved at its length, so the ramp holds what its charge says.
    ramp.rows.reserve(kept_rows.size() + builtin.size());
    const std::size_t stride = std::size_t{image.width} * 4;
    for (const u32 y : kept_rows) {
        RampRow& row = ramp.rows.emplace_back();
        row.reserve(shades);
        // Lines are found by the image's full stride, while only the first shades pixels of each
        // are read.
        const u8* line = image.rgba.data() + std::size_t{y} * stride;
        for (u32 x = 0; x < shades; ++x)
            row.push_back(read_puny_pixel(line + std::size_t{x} * 4));
    }
    // Set before the built-in rows are appended, so a dye byte picks only among the painted
    // colourways.
    ramp.file_rows = static_cast<u32>(ramp.rows.size());
    for (RampRow& row : builtin)
        ramp.rows.push_back(std::move(row));
    image = {};
    const PaletteRamp* kept = library.art.keep_ramp(ramp_name, std::move(ramp));
    // keep_ramp hands back null when the cache has no room; the caller then treats the ramp as
    // missing.
    if (!kept)
        note_no_room(library, ramp_file(ramp_name));
    return kept;
}

const PaletteRamp* load_palette_ramp(PunyLibrary& library, std::string_view ramp_name)
{
    // A cached ramp is returned without reading its file or counting a decode.
    if (const PaletteRamp* kept = library.art.find_ramp(ramp_name))
        return kept;
    // Checked before the name is put into a path.
    if (!is_plain_puny_name(ramp_name))
        return nullptr;
    auto image = load_image_asset_owned(library.dir + "/palettes/" + std::string(ramp_name) + "-ramps.png");
    if (!image)
        return nullptr;
    // Counted only when the file decoded.
    library.files_decoded += 1;
    return keep_palette_ramp(library, ramp_name, std::move(*image));
}

const PunyLayerArt* keep_puny_image(PunyLibrary& library, std::string_view category, std::string_view asset,
                                    std::span<const ColourSubstitution> substitutions, DecodedImage&& image)
{
    // Taken before the image is moved, for the log line about cutting.
    const u32 width = image.width;
    const u32 height = image.height;
    // Applied before indexing, so the palette holds the substituted colours, not the painted ones.
    if (!substitutions.empty())
        apply_substitutions(image, substitutions);
    PunyLayerIntake intake = make_puny_layer_art(std::move(image));
    if (intake.cut)
        note_art_line(library, "[puny] " + layer_file(category, asset) + " is " + size_text(width, height) +
                                   ": only the " + size_text(intake.art.width, intake.art.height) +
                                   " pixels a sheet draws are kept");
    // The key holds the number of substitutions, not their colours: the rogue hood is kept once
    // with 5 and once with 0, the leather gloves with 3 and with 0.
    const PunyLayerArt* kept = library.art.keep_layer(category, asset, static_cast<u32>(substitutions.size()),
                                                      std::move(intake.art));
    if (!kept)
        note_no_room(library, layer_file(category, asset));
    return kept;
}

const PunyLayerArt* load_puny_image(PunyLibrary& library, std::string_view category, std::string_view asset,
                                    std::span<const ColourSubstitution> substitutions)
{
    const u32 substitution_count = static_cast<u32>(substitutions.size());
    // Looked up under the same count-based key keep_puny_image stores with.
    if (const PunyLayerArt* kept = library.art.find_layer(category, asset, substitution_count))
        return kept;
    if (!is_plain_puny_name(category) || !is_plain_puny_name(asset))
        return nullptr;
    auto image = load_image_asset_owned(library.dir + "/layers/" + std::string(category) + "/" + std::string(asset) +
                                        ".png");
    if (!image)
        return nullptr;
    library.files_decoded += 1;
    return keep_puny_image(library, category, asset, substitutions, std::move(*image));
}

std::array<std::optional<u8>, PUNY_FRAME_COUNT> frame_top_rows(PunyLibrary& library,
                                                                         std::string_view category,
                                                                         std::string_view asset)
{
    std::array<std::optional<u8>, PUNY_FRAME_COUNT> tops{};
    // Measured without substitutions, which only change colours and leave which pixels are opaque
    // unchanged.
    const PunyLayerArt* art = load_puny_image(library, category, asset);
    if (!art)
        return tops;
    // Only whole frames are measured; a partial one at the art's edge has none.
    const u32 columns = std::min(art->width / PUNY_FRAME_SIZE, PUNY_SHEET_COLUMNS);
    // Example: a width of 100 gives 3 whole columns; the fourth, 4 pixels wide, is not measured.
    const u32 rows = std::min(art->height / PUNY_FRAME_SIZE, PUNY_SHEET_ROWS);
    for (u32 frame_row = 0; frame_row < rows; ++frame_row) {
        for (u32 column = 0; column < columns; ++column) {
            const PunyFrameBox& box = art->frame(frame_row, column);
            // A box of height 0 holds no opaque pixel, so that frame stays empty.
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
        // A row whose column 1 is empty in either image keeps all its offsets at 0.
        if (!body[reference] || !hat[reference])
            continue;
        for (u32 frame = first; frame < first + PUNY_SHEET_COLUMNS; ++frame) {
            if (!body[frame] || !hat[frame])
                continue;
            const i32 body_shift = i32{*body[frame]} - i32{*body[reference]};
            const i32 hat_shift = i32{*hat[frame]} - i32{*hat[reference]};
            // Example: body top 5 against 4 at column 1, hat top 3 against 3, gives 1 - 0 = 1, the
            // shift in rows the hat's top must make to keep the same distance from the body's top
            // as at column 1.
            offsets[frame] = body_shift - hat_shift;
        }
    }
    return offsets;
}

} // namespace morva
