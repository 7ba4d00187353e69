// libpng wrappers for the tests' pictures.
#include "tests/support/png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace morva::test {

namespace {

// Deleter for File, so the FILE closes on every return from write_rgba_png_file, including after
// libpng has reported an error.
struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng's write callback for encode_rgba_png: png_get_io_ptr gives back the vector handed to
// png_set_write_fn, and each chunk libpng emits is appended, so the vector ends up holding the
// whole encoded file in order.
void append_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing to flush when the output is a vector in memory.
void flush_nothing(png_structp) {}

// Writes RGBA rows through an already set-up png_struct.
bool write_rgba_rows(png_structp png, png_infop info, const std::uint8_t* rgba, std::uint32_t width,
                     std::uint32_t height)
{
    // libpng reports errors by jumping back here, where setjmp then returns nonzero, so a failure
    // in the header, any row or the end makes this return false; the caller still destroys both
    // structs.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // 8 bits per channel, RGBA, no interlace: each row is width * 4 bytes, the same stride the
    // loop below steps by; for width 3 that is 12 bytes.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + std::size_t{y} * width * 4));
    png_write_end(png, nullptr);
    return true;
}

// Swaps bytes 0 and 2 of each pixel and keeps byte 1: BGRA {1, 2, 3, 4} becomes RGBA {3, 2, 1, 4},
// or {3, 2, 1, 255} when opaque. Both buffers hold pixels * 4 bytes.
std::vector<std::uint8_t> bgra_to_rgba(const std::uint8_t* bgra, std::size_t pixels, bool opaque)
{
    std::vector<std::uint8_t> rgba(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba[i * 4 + 0] = bgra[i * 4 + 2];
        rgba[i * 4 + 1] = bgra[i * 4 + 1];
        rgba[i * 4 + 2] = bgra[i * 4 + 0];
        rgba[i * 4 + 3] = opaque ? 255 : bgra[i * 4 + 3];
    }
    return rgba;
}

bool write_rgba_png_file(const std::filesystem::path& path, const std::uint8_t* rgba, std::uint32_t width,
                         std::uint32_t height)
{
    // No folder is created here, so a path whose folder is missing returns false.
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is made only when the png struct was, so one null check covers both
    // failures.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    bool ok = write_rgba_rows(png, info, rgba, width, height);
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace

bool write_bgra_png(const std::filesystem::path& path, const std::uint8_t* bgra, std::uint32_t width,
                    std::uint32_t height)
{
    // width is widened to size_t before the multiply, so the pixel count is computed in size_t
    // rather than in 32 bits.
    auto rgba = bgra_to_rgba(bgra, std::size_t{width} * height, false);
    return write_rgba_png_file(path, rgba.data(), width, height);
}

bool write_bgra_png_opaque(const std::filesystem::path& path, const std::uint8_t* bgra,
                           std::uint32_t width, std::uint32_t height)
{
    auto rgba = bgra_to_rgba(bgra, std::size_t{width} * height, true);
    return write_rgba_png_file(path, rgba.data(), width, height);
}

std::vector<std::uint8_t> encode_rgba_png(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Sends libpng's output through append_to_vector into `out` instead of a FILE.
    png_set_write_fn(png, &out, append_to_vector, flush_nothing);
    bool ok = write_rgba_rows(png, info, rgba, width, height);
    png_destroy_write_struct(&png, &info);
    // On failure any partial output is dropped, so callers tell failure by an empty vector.
    return ok ? out : std::vector<std::uint8_t>{};
}

std::optional<RgbaImage> read_png_rgba(const std::filesystem::path& path)
{
    // The simplified API needs a zeroed struct with its version set before begin_read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    // Asking for RGBA makes libpng convert whatever the file holds to 8-bit RGBA on the finish
    // step.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.width = image.width;
    out.height = image.height;
    // PNG_IMAGE_SIZE is the byte count for the chosen format with packed rows: width * 4 * height.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

} // namespace morva::test
