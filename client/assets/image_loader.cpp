// PNG decoding with libpng. libpng reports errors by longjmp, so the decoding
// step keeps every object with a destructor outside the frame that calls
// setjmp: a jump never skips a destructor.
#include "client/assets/image_loader.h"
#include "model/ints.h"

#include "client/assets/assets_pak.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace morva {

namespace {

struct PngSession {
    std::span<const u8> bytes;
    std::size_t cursor = 0;
    char message[200] = "";
    std::vector<png_bytep> rows;
};

void set_message(PngSession* session, const char* text)
{
    std::snprintf(session->message, sizeof session->message, "%s", text);
}

void read_from_memory(png_structp png, png_bytep out, png_size_t count)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    if (count > session->bytes.size() - session->cursor)
        png_error(png, "unexpected end of file");
    std::memcpy(out, session->bytes.data() + session->cursor, count);
    session->cursor += count;
}

[[noreturn]] void on_png_error(png_structp png, png_const_charp text)
{
    set_message(static_cast<PngSession*>(png_get_error_ptr(png)), text);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Frees libpng's structures on every way out of decode_png.
struct PngReadHandle {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadHandle() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Returns false with the session's message set; the image's pixel buffer and
// the row table live in the caller's objects.
bool decode_with_libpng(png_structp png, png_infop info, PngSession* session, DecodedImage* image)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_user_limits(png, MAX_IMAGE_SIDE, MAX_IMAGE_SIDE);
    png_set_read_fn(png, session, read_from_memory);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (static_cast<u64>(width) * height > MAX_IMAGE_PIXELS) {
        set_message(session, "image too large");
        return false;
    }

    const int colour_type = png_get_color_type(png, info);
    // Palette to RGB, grey below 8 bits to 8, a transparent colour to alpha.
    png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only where the rows have no alpha after expansion.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        set_message(session, "unsupported pixel layout");
        return false;
    }

    image->width = width;
    image->height = height;
    image->rgba.resize(static_cast<std::size_t>(width) * height * 4);
    session->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        session->rows[y] = image->rgba.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, session->rows.data());
    return true;
}

} // namespace

Expected<DecodedImage, std::string> decode_png(std::span<const u8> bytes)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return unexpected(std::string("not a PNG file"));

    PngSession session;
    session.bytes = bytes;
    PngReadHandle handle;
    handle.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, on_png_error, on_png_warning);
    if (!handle.png)
        return unexpected(std::string("out of memory"));
    handle.info = png_create_info_struct(handle.png);
    if (!handle.info)
        return unexpected(std::string("out of memory"));

    DecodedImage image;
    try {
        if (!decode_with_libpng(handle.png, handle.info, &session, &image))
            return unexpected(std::string(session.message));
    } catch (const std::bad_alloc&) {
        return unexpected(std::string("out of memory"));
    }
    return image;
}

Expected<DecodedImage, std::string> load_image_asset(std::string_view path)
{
    auto bytes = read_asset_bytes(path);
    if (!bytes)
        return unexpected("asset not found: " + std::string(path));
    auto image = decode_png(*bytes);
    if (!image)
        return unexpected(std::string(path) + ": " + image.error());
    return image;
}

Expected<DecodedImage, std::string> load_image_asset_owned(std::string path) { return load_image_asset(path); }

} // namespace morva
