// PNG decoding of every colour type into 8-bit RGBA, and the loader's error texts.
#include "client/assets/image_loader.h"

#include "tests/client/assets/pak_fixture.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <zlib.h>

namespace morva {
namespace {

namespace fs = std::filesystem;

// Encodes pixels given in the simplified-API layout `format` as PNG bytes.
std::vector<std::uint8_t> encode_with_format(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                             const std::vector<std::uint8_t>& pixels,
                                             const std::vector<std::uint8_t>& colourmap = {},
                                             std::uint32_t colourmap_entries = 0)
{
    // The struct is value-initialised and given PNG_IMAGE_VERSION, which libpng's simplified
    // writer requires.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    image.colormap_entries = colourmap_entries;
    png_alloc_size_t size = 0;
    const void* map = colourmap.empty() ? nullptr : colourmap.data();
    // The first call only measures the encoded size, using packed rows (stride 0) and the colour
    // map if one was given. The buffer is made that size, the image is written, and the buffer is
    // shrunk to the bytes actually used.
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, map));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, map));
    out.resize(size);
    return out;
}

// libpng calls this for each block it writes, and it appends the bytes to the vector registered as
// the io pointer.
void append_png_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The row table is made by the caller: a longjmp must not skip a destructor here.
bool write_raw_png(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height, int bit_depth,
                   int colour_type, int interlace, png_bytepp rows)
{
    // On a libpng error, control comes back here through longjmp and the function reports false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, bit_depth, colour_type, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Encodes rows given exactly as the file stores them (any depth, any interlace).
std::vector<std::uint8_t> encode_raw(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                                     int interlace, std::vector<std::uint8_t> raw)
{
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y)
        rows[y] = raw.data() + y * (raw.size() / height);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Output goes into out through append_png_bytes rather than a file. The structs are destroyed
    // whether or not the write succeeded.
    png_set_write_fn(png, &out, append_png_bytes, nullptr);
    EXPECT_TRUE(write_raw_png(png, info, width, height, bit_depth, colour_type, interlace, rows.data()));
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(DecodePng, EveryColourTypeComesOutAsEightBitRgba)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> png;
        std::vector<std::uint8_t> rgba;
    };
    // Four pixels, including alpha 128 and alpha 0, which must come through unchanged.
    const std::vector<std::uint8_t> rgba_pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    std::vector<Case> cases;
    cases.push_back({"rgba", test::encode_rgba_png(rgba_pixels.data(), 2, 2), rgba_pixels});
    // Formats without alpha gain 255, and grey is copied into all three colour channels.
    cases.push_back({"rgb", encode_with_format(PNG_FORMAT_RGB, 2, 1, {1, 2, 3, 250, 251, 252}),
                     {1, 2, 3, 255, 250, 251, 252, 255}});
    cases.push_back({"grey", encode_with_format(PNG_FORMAT_GRAY, 3, 1, {0, 77, 255}),
                     {0, 0, 0, 255, 77, 77, 77, 255, 255, 255, 255, 255}});
    cases.push_back({"grey+alpha", encode_with_format(PNG_FORMAT_GA, 2, 1, {90, 0, 200, 255}),
                     {90, 90, 90, 0, 200, 200, 200, 255}});
    // A palette with a transparent entry: indices 1, 0, 2.
    cases.push_back({"palette", encode_with_format(PNG_FORMAT_RGBA_COLORMAP, 3, 1, {1, 0, 2},
                                                   {0, 0, 0, 0, 200, 100, 50, 255, 9, 8, 7, 255}, 3),
                     {200, 100, 50, 255, 0, 0, 0, 0, 9, 8, 7, 255}});
    // 16-bit RGB keeps the high byte of each sample, with no gamma change.
    cases.push_back({"16-bit rgb",
                     encode_raw(1, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}),
                     {0x12, 0xAB, 0xFF, 255}});
    // 2-bit grey: 0, 1, 2, 3 scale to 0, 85, 170, 255.
    cases.push_back({"2-bit grey", encode_raw(4, 1, 2, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {0b00011011}),
                     {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}});
    // Interlaced: every pass must land in the right place.
    std::vector<std::uint8_t> gradient(9 * 9 * 4);
    // i * 13 wraps modulo 256, so neighbouring bytes differ and an Adam7 pass written to the wrong
    // place changes the result.
    for (std::size_t i = 0; i < gradient.size(); ++i)
        gradient[i] = static_cast<std::uint8_t>(i * 13);
    cases.push_back({"interlaced", encode_raw(9, 9, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, gradient), gradient});
    for (const Case& c : cases) {
        auto image = decode_png(c.png);
        ASSERT_TRUE(image) << c.what << ": " << image.error();
        EXPECT_EQ(image->rgba, c.rgba) << c.what;
        // The length must be width × height × 4, for example 9 × 9 × 4 = 324 in the interlaced
        // case.
        EXPECT_EQ(image->rgba.size(), std::size_t{image->width} * image->height * 4) << c.what;
    }
}

TEST(DecodePng, DamagedFilesGiveTheDecodersMessage)
{
    const std::vector<std::uint8_t> pixels(16 * 16 * 4, 0x55);
    const auto good = test::encode_rgba_png(pixels.data(), 16, 16);

    auto truncated = good;
    // Keeping half the file cuts off the image data partway.
    truncated.resize(good.size() / 2);
    auto bad_crc = good;
    bad_crc[30] ^= 0xFF; // inside the IHDR chunk's data
    // Headers that claim a huge picture are refused before any pixel buffer exists.
    auto claiming = [&](std::uint32_t width, std::uint32_t height) {
        // The big-endian width goes into bytes 16 to 19 and the height into 20 to 23. These follow
        // the 8-byte signature and the IHDR chunk's length and type.
        auto bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            bytes[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
        }
        // A correct CRC over "IHDR" and its 13 data bytes, so only the size is wrong.
        const auto crc = static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17));
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        return bytes;
    };

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    // A side of 100000 is refused by the header check itself. 8000 × 8000, 4096 × 4096 and 2048 ×
    // 2049 all hit the pixel limit, so that limit lies below 2048 × 2049 pixels. Two bytes are too
    // short to be a PNG at all.
    const Case cases[] = {
        {"truncated", truncated, "unexpected end of file"},
        {"bad crc", bad_crc, "IHDR: CRC error"},
        {"past the side limit", claiming(100000, 16), "Invalid IHDR data"},
        {"past the pixel limit", claiming(8000, 8000), "image too large"},
        {"a full-size 4096 square title", claiming(4096, 4096), "image too large"},
        {"one row past 2048 squared", claiming(2048, 2049), "image too large"},
        {"two bytes", {'n', 'o'}, "not a PNG file"},
    };
    for (const Case& c : cases) {
        auto image = decode_png(c.bytes);
        ASSERT_FALSE(image) << c.what;
        EXPECT_EQ(image.error(), c.error) << c.what;
    }
    // A longer file that is not a PNG gives the same message as the two-byte one.
    EXPECT_EQ(decode_png(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}).error(),
              "not a PNG file");
}

TEST(LoadImageAsset, ReportsMissingAndUndecodableAssetsWithTheirPath)
{
    fs::path dir = test::make_temp_dir("morva_image_");
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 4};
    test::write_bytes(dir / "ok.png", test::encode_rgba_png(pixels.data(), 1, 1));
    test::write_text(dir / "junk.png", "junk");

    // A 1×1 file decodes back to exactly the four bytes it was made from.
    auto ok = load_image_asset((dir / "ok.png").string());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->width, 1u);
    EXPECT_EQ(ok->rgba, pixels);

    std::string missing = (dir / "missing.png").string();
    // Each cause has its own message. A missing file gives "asset not found: " followed by the
    // path, while undecodable content gives the path followed by the decoder's message.
    EXPECT_EQ(load_image_asset_owned(missing).error(), "asset not found: " + missing);
    std::string junk = (dir / "junk.png").string();
    EXPECT_EQ(load_image_asset(junk).error(), junk + ": not a PNG file");
    fs::remove_all(dir);
}

} // namespace
} // namespace morva
