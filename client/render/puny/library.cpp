// Loading and caching palette ramps and layer art, and measuring where headwear sits in each frame.
#include "client/render/puny/library.h"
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

} // namespace

const PaletteRamp* load_palette_ramp(PunyLibrary& library, std::string_view ramp_name)
{
    std::string key(ramp_name);
    if (auto found = library.ramps.find(key); found != library.ramps.end())
        return &found->second;
    if (!is_plain_puny_name(ramp_name))
        return nullptr;
    auto image = load_image_asset_owned(library.dir + "/palettes/" + key + "-ramps.png");
    if (!image)
        return nullptr;

    PaletteRamp ramp;
    for (u32 y = 0; y < image->height; ++y) {
        if (!is_dropped_ramp_row(ramp_name, y))
            ramp.rows.push_back(ramp_row_pixels(*image, y));
    }
    ramp.file_rows = static_cast<u32>(ramp.rows.size());
    for (RampRow& row : builtin_ramp_rows(ramp_name))
        ramp.rows.push_back(std::move(row));
    return &library.ramps.emplace(std::move(key), std::move(ramp)).first->second;
}

const DecodedImage* load_puny_image(PunyLibrary& library, std::string_view category, std::string_view asset,
                                    std::span<const ColourSubstitution> substitutions)
{
    std::string key = std::string(category) + "/" + std::string(asset) + "/" + std::to_string(substitutions.size());
    if (auto found = library.images.find(key); found != library.images.end())
        return &found->second;
    if (!is_plain_puny_name(category) || !is_plain_puny_name(asset))
        return nullptr;
    auto image = load_image_asset_owned(library.dir + "/layers/" + std::string(category) + "/" + std::string(asset) +
                                        ".png");
    if (!image)
        return nullptr;
    if (!substitutions.empty())
        apply_substitutions(*image, substitutions);
    return &library.images.emplace(std::move(key), std::move(*image)).first->second;
}

std::array<std::optional<u8>, PUNY_FRAME_COUNT> frame_top_rows(PunyLibrary& library,
                                                                         std::string_view category,
                                                                         std::string_view asset)
{
    std::array<std::optional<u8>, PUNY_FRAME_COUNT> tops{};
    const DecodedImage* image = load_puny_image(library, category, asset);
    if (!image || image->width < PUNY_FRAME_SIZE || image->height < PUNY_FRAME_SIZE)
        return tops;
    if (image->rgba.size() < std::size_t{image->width} * image->height * 4)
        return tops;
    const u32 columns = std::min(image->width / PUNY_FRAME_SIZE, PUNY_SHEET_COLUMNS);
    const u32 rows = std::min(image->height / PUNY_FRAME_SIZE, PUNY_SHEET_ROWS);
    const std::size_t stride = std::size_t{image->width} * 4;
    for (u32 frame_row = 0; frame_row < rows; ++frame_row) {
        for (u32 column = 0; column < columns; ++column) {
            std::optional<u8>& top = tops[frame_row * PUNY_SHEET_COLUMNS + column];
            for (u32 dy = 0; dy < PUNY_FRAME_SIZE && !top; ++dy) {
                const u8* line = image->rgba.data() +
                                           std::size_t{frame_row * PUNY_FRAME_SIZE + dy} * stride +
                                           std::size_t{column * PUNY_FRAME_SIZE} * 4;
                for (u32 dx = 0; dx < PUNY_FRAME_SIZE; ++dx) {
                    if (line[dx * 4 + 3] != 0) {
                        top = static_cast<u8>(dy);
                        break;
                    }
                }
            }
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
