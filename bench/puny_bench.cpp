// Composing one paper-doll sheet of ten recoloured layers, against a plain copy of the sheet's 950,272 bytes.
// The art is placed in the library's cache, as after the first sheet a screen builds, so the
// figures are the composition alone and not PNG decoding.
#include "client/render/indexed_sprite.h"
#include "client/render/puny/sheet.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace morva {
namespace {

// A figure in every one of the 232 frames: about a third of each frame for
// the body, less for the other layers, painted in the ramp's row-0 shades.
DecodedImage figure_art(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height,
                        const RampRow& shades)
{
    DecodedImage image;
    image.width = PUNY_SHEET_WIDTH;
    image.height = PUNY_SHEET_HEIGHT;
    image.rgba.assign(PUNY_SHEET_BYTES, 0);
    for (std::uint32_t frame = 0; frame < PUNY_FRAME_COUNT; ++frame) {
        const std::uint32_t fx = frame % PUNY_SHEET_COLUMNS * PUNY_FRAME_SIZE;
        const std::uint32_t fy = frame / PUNY_SHEET_COLUMNS * PUNY_FRAME_SIZE;
        for (std::uint32_t y = top; y < top + height; ++y)
            for (std::uint32_t x = left; x < left + width; ++x)
                write_puny_pixel(image.rgba.data() + (std::size_t{fy + y} * PUNY_SHEET_WIDTH + fx + x) * 4,
                                 shades[(x - left) * shades.size() / width]);
    }
    return image;
}

RampRow shades(std::size_t count, std::uint8_t base)
{
    RampRow row;
    for (std::size_t k = 0; k < count; ++k)
        row.push_back(puny_pixel(static_cast<std::uint8_t>(base + 10 * k), static_cast<std::uint8_t>(base + 5 * k),
                                 static_cast<std::uint8_t>(base)));
    return row;
}

// A ramp image of `image_rows` colourways of row 0's length.
DecodedImage ramp_image(const RampRow& row0, std::uint32_t image_rows)
{
    DecodedImage image;
    image.width = static_cast<std::uint32_t>(row0.size());
    image.height = image_rows;
    for (std::uint32_t y = 0; y < image_rows; ++y) {
        for (PunyPixel entry : row0) {
            entry ^= (y * 0x0F0F0F) & 0xFFFFFF;
            image.rgba.resize(image.rgba.size() + 4);
            write_puny_pixel(image.rgba.data() + image.rgba.size() - 4, entry);
        }
    }
    return image;
}

struct CachedCharacter {
    CachedCharacter()
    {
        library = new_puny_library("/nonexistent/puny");
        const RampRow skin = shades(3, 120), cloth = shades(3, 60), leather = shades(3, 40), metal = shades(7, 30),
                      hair = shades(5, 90), eyes = shades(1, 20), mage = shades(7, 70);
        keep_palette_ramp(library, "skin", ramp_image(skin, 7));
        keep_palette_ramp(library, "tunic", ramp_image(cloth, 5));
        keep_palette_ramp(library, "leather", ramp_image(leather, 3));
        keep_palette_ramp(library, "metal", ramp_image(metal, 4));
        keep_palette_ramp(library, "hair", ramp_image(hair, 4));
        keep_palette_ramp(library, "eyes", ramp_image(eyes, 10));
        keep_palette_ramp(library, "mage", ramp_image(mage, 3));
        keep_palette_ramp(library, "esper-eye", ramp_image(eyes, 3));
        keep_puny_image(library, "race", "human", {}, figure_art(10, 6, 12, 24, skin));
        keep_puny_image(library, "shoes", "leather-boots", {}, figure_art(11, 27, 10, 3, leather));
        keep_puny_image(library, "clothes", "tunic", {}, figure_art(10, 15, 12, 10, cloth));
        keep_puny_image(library, "gloves", "metal-gloves", {}, figure_art(8, 21, 16, 3, metal));
        keep_puny_image(library, "hair", "m1", {}, figure_art(10, 4, 12, 6, hair));
        keep_puny_image(library, "facial-hair", "beard1", {}, figure_art(12, 12, 8, 3, hair));
        keep_puny_image(library, "eyes", "eyes", {}, figure_art(13, 10, 6, 1, eyes));
        keep_puny_image(library, "eyelashes", "m1", {}, figure_art(13, 9, 6, 1, eyes));
        keep_puny_image(library, "headwear", "esper-hat", {}, figure_art(8, 0, 16, 8, mage));
        keep_puny_image(library, "weapon-overlay", "weapon-overlay", {}, figure_art(23, 8, 3, 16, metal));
        recipe = {.skin_tone = 3, .hair = 4, .hair_color = 6, .facial_hair = 0, .facial_color = 2, .eye_color = 4,
                  .eyelashes = 3};
        gear = {.headwear = 14, .headwear_dye = 0x52, .clothes = 1, .clothes_dye = 3, .gloves = 1, .gloves_dye = 7,
                .boots = 0, .boots_dye = 1, .headwear_row = 255, .clothes_row = 12, .gloves_row = 255,
                .boots_row = 9, .headwear_accent_row = 255, .weapon = 2};
    }

    PunyLibrary library;
    CharacterRecipe recipe;
    GearVisual gear;
};

void BM_CopySheet(benchmark::State& state)
{
    std::vector<std::uint8_t> source(PUNY_SHEET_BYTES, 7);
    std::vector<std::uint8_t> target(PUNY_SHEET_BYTES);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PUNY_SHEET_BYTES);
}
BENCHMARK(BM_CopySheet);

void BM_ComposeSheet(benchmark::State& state)
{
    CachedCharacter character;
    const std::vector<PunyLayer> layers = build_puny_layers(character.library, character.recipe, character.gear);
    for (auto _ : state) {
        std::vector<std::uint8_t> sheet = compose_puny_sheet(character.library, layers);
        benchmark::DoNotOptimize(sheet.data());
    }
    state.counters["layers"] = static_cast<double>(layers.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PUNY_SHEET_BYTES);
}
BENCHMARK(BM_ComposeSheet)->Unit(benchmark::kMillisecond);

// The whole builder as screens call it: layer list with headwear offsets,
// composition, and the turn into the back buffer's byte order.
void BM_BuildPunySprite(benchmark::State& state)
{
    CachedCharacter character;
    for (auto _ : state) {
        Sprite sprite = build_puny_sprite(character.library, character.recipe, character.gear);
        benchmark::DoNotOptimize(sprite.pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PUNY_SHEET_BYTES);
}
BENCHMARK(BM_BuildPunySprite)->Unit(benchmark::kMillisecond);

// A figure of the town's five columns as the town's cache keeps it: composed
// only that far, then turned into one byte a pixel and a palette. Its bytes
// processed are the whole sheet's, so its rate reads against the builder's.
void BM_BuildTownFigure(benchmark::State& state)
{
    CachedCharacter character;
    for (auto _ : state) {
        IndexedSprite figure = index_sprite(build_puny_figure(character.library, character.recipe, character.gear, 5));
        benchmark::DoNotOptimize(figure.indices.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PUNY_SHEET_BYTES);
}
BENCHMARK(BM_BuildTownFigure)->Unit(benchmark::kMillisecond);

// What a layer read again after it was let go costs besides its PNG decoding:
// the decoded body's 950,272 bytes (copied in each time, as the decoder hands
// over a fresh buffer) cut, indexed and boxed into the cache.
void BM_KeepLayerArt(benchmark::State& state)
{
    CachedCharacter character;
    const DecodedImage body = figure_art(10, 6, 12, 24, shades(3, 120));
    for (auto _ : state) {
        DecodedImage decoded = body;
        const PunyLayerArt* art = keep_puny_image(character.library, "race", "human", {}, std::move(decoded));
        benchmark::DoNotOptimize(art);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PUNY_SHEET_BYTES);
}
BENCHMARK(BM_KeepLayerArt)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morva
