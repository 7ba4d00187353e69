// Artefacts, not checks: contact sheets for a person to look at, both fonts in
// every style, every shape, sweep and meter, and the blits, written as PNGs
// under the build folder. They fail only when a picture cannot be written.
#include "client/render/blit.h"
#include "client/render/blit_rotated.h"
#include "client/render/choice_menu.h"
#include "client/render/format_decimal.h"
#include "client/render/light_mask.h"
#include "client/render/perimeter_meter.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "client/render/sweeps.h"
#include "client/render/text.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace morva::test {
namespace {

// Colour words carry alpha in the top byte, as the translucent 0x80000000 sweep further down
// shows. These three keep it at 0xFF, so backgrounds and labels are opaque.
constexpr Colour BACKGROUND = 0xFF1E2430;
constexpr Colour LABEL = 0xFF8C96A0;
constexpr Colour WHITE = 0xFFF0F0F0;

// Draws `text` in lines that fit the screen from x = 10, returning the y below them.
int draw_wrapped(Framebuffer& framebuffer, int y, const std::string& text, TextStyle style, Colour colour)
{
    // Each chunk holds as many characters as fit in 620 pixels, which leaves a 10 px margin on
    // each side of the 640 px screen. For example, an advance of 6 px gives 103 characters per
    // line.
    const auto per_line = static_cast<std::size_t>(620 / text_advance(style));
    for (std::size_t start = 0; start < text.size(); start += per_line) {
        // substr clamps the last chunk to what is left, so a text shorter than a line still draws
        // once.
        draw_text(framebuffer, 10, y, std::string_view(text).substr(start, per_line), style, colour);
        // Lines are spaced by the style's height plus a 3 px gap, and the caller gets this running
        // y back to place what follows.
        y += text_height(style) + 3;
    }
    return y;
}

// This assertion is the only one in the three sheet tests. A sheet fails only when its PNG cannot
// be written under output_path.
void save(const Framebuffer& framebuffer, const std::string& name)
{
    ASSERT_TRUE(write_bgra_png_opaque(output_path(name), framebuffer.back.data(), SCREEN_WIDTH, SCREEN_HEIGHT));
}

TEST(ContactSheetArtefact, WritesTheTextPicture)
{
    Framebuffer framebuffer;
    fill_rect(framebuffer, 0, 0, 640, 480, BACKGROUND);
    std::string every_code;
    // Codes 33 to 126 are every printable ASCII character except the space, so the classic styles
    // show their whole range.
    for (int code = 33; code <= 126; ++code) {
        every_code += static_cast<char>(code);
    }
    // The pixel styles get this narrower set in place of the full ASCII run.
    const std::string pixel_set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.:!-/'?()+,_<>abcdefghijklmnopqrstuvwxyz";
    // Names and colours are indexed by the style number. The order must match the TextStyle values
    // 0 to 4, because the loop below casts the index straight to TextStyle.
    const char* names[] = {"0 PixelSmall", "1 Classic", "2 PixelMedium", "3 ClassicLarge", "4 PixelLarge"};
    const Colour colours[] = {0xFFFFE6C8, WHITE, 0xFFC8C828, 0xFF78DC5A, 0xFFDCC81E};
    int y = 4;
    for (int style = 0; style <= 4; ++style) {
        draw_text(framebuffer, 10, y, names[style], TextStyle::PixelSmall, LABEL);
        y += 10;
        const auto text_style = static_cast<TextStyle>(style);
        // By the names above, the even styles 0, 2 and 4 are the pixel fonts.
        const bool pixel_font = style % 2 == 0;
        y = draw_wrapped(framebuffer, y, pixel_font ? pixel_set : every_code, text_style, colours[style]);
        // Only PixelMedium also gets a sample sentence, which mixes case, digits and punctuation.
        if (style == 2) {
            y = draw_wrapped(framebuffer, y, "The quick brown fox - 12/40 HP (x3)!", text_style, colours[style]);
        }
        y += 2;
    }
    // Blended pixel-font numbers, as the floating damage figures fade.
    draw_text(framebuffer, 10, y, "draw_text_alpha 255 192 128 64 over a bar:", TextStyle::PixelSmall, LABEL);
    y += 10;
    // The bar is 24 px tall so the large digits drawn 2 px below its top sit on a known colour.
    fill_rect(framebuffer, 10, y, 620, 24, 0xFF505A6E);
    int x = 14;
    for (int alpha : {255, 192, 128, 64}) {
        DecimalBuffer digits;
        // Alpha is widened to 32 bits before the multiply. The four figures are 255000, 192000,
        // 128000 and 64000, drawn 150 px apart at the opacity each names. The digits buffer lives
        // for the whole call that draws them.
        draw_text_alpha(framebuffer, x, y + 2, format_decimal(static_cast<std::uint32_t>(alpha) * 1000, digits),
                        TextStyle::PixelLarge, 0xFFFF4030, static_cast<std::uint8_t>(alpha));
        x += 150;
    }
    save(framebuffer, "render_contact_text.png");
}

TEST(ContactSheetArtefact, WritesTheShapesPicture)
{
    Framebuffer framebuffer;
    fill_rect(framebuffer, 0, 0, 640, 480, BACKGROUND);
    auto label = [&](int lx, int ly, std::string_view text) {
        draw_text(framebuffer, lx, ly, text, TextStyle::PixelSmall, LABEL);
    };

    label(10, 4, "fill_circle r 0 1 2 4 8 16");
    int cx = 16;
    // Each circle's centre moves on by its diameter plus 12 px, so the row never overlaps. The
    // radius 16 circle lands at x = 106 and spans 90 to 122.
    for (int r : {0, 1, 2, 4, 8, 16}) {
        fill_circle(framebuffer, cx, 40, r, 0xFFE05050);
        cx += 2 * r + 12;
    }
    label(190, 4, "fill_soft_disc (cut at row 48)");
    // The grey panel behind the two soft discs shows how their edges blend.
    fill_rect(framebuffer, 190, 20, 170, 40, 0xFF607080);
    // The label places the cut of the left disc at row 48, below the centre row 40. The right disc
    // passes 1000, which lies below the screen, so it is drawn whole.
    fill_soft_disc(framebuffer, 230, 40, 30, 18, 48, 110, 0xFF000000);
    fill_soft_disc(framebuffer, 310, 40, 30, 18, 1000, 160, 0xFFFFD060);
    label(380, 4, "fill_triangle");
    fill_triangle(framebuffer, 380, 60, 420, 16, 450, 60, 0xFF50C878);
    fill_triangle(framebuffer, 460, 20, 520, 30, 470, 60, 0xFF5078E0);
    // All three corners share y = 30, so this triangle has zero height and shows how a flat case
    // is drawn.
    fill_triangle(framebuffer, 530, 30, 630, 30, 560, 30, 0xFFFFFFFF);

    label(10, 74, "draw_line (2 px wide)");
    for (int k = 0; k < 16; ++k) {
        // Spoke k points at angle k·π/8, so the sixteen spokes go once around the centre (70,
        // 135). The radii are 50 across and 45 down.
        const double angle = k * 3.14159265 / 8.0;
        draw_line(framebuffer, 70, 135, 70 + static_cast<int>(std::lround(50 * std::cos(angle))),
                  135 + static_cast<int>(std::lround(45 * std::sin(angle))), 0xFF000000u | (0x0F0F0Fu * k + 0x404040u));
    }
    label(150, 74, "draw_ellipse, thick");
    draw_ellipse(framebuffer, 190, 135, 35, 20, 0xFFFFFFFF);
    draw_ellipse(framebuffer, 190, 135, 10, 40, 0xFFFFD060);
    // This ellipse uses alpha 0xDC, so its thick outline blends with what is under it.
    draw_thick_ellipse(framebuffer, 280, 135, 40, 12, 3, 0xDC78DC5A);
    draw_thick_ellipse(framebuffer, 280, 135, 22, 22, 6, 0xFFF0963C);
    label(350, 74, "draw_arc alpha 140 and 200");
    // The disc under the arcs lets the alpha 140 blend be seen.
    fill_soft_disc(framebuffer, 400, 135, 38, 38, 1000, 90, 0xFF783C8C);
    // In radians, the arcs cover 150° to 210° and then 330° to 360° plus 0° to 30°. The right-hand
    // arc crosses angle zero, so it takes two calls, one on each side of 2π.
    draw_arc(framebuffer, 400, 135, 38, 38, 2.618f, 3.665f, 3, 140, 0xFFC864DC);
    draw_arc(framebuffer, 400, 135, 38, 38, 5.760f, 6.283f, 3, 140, 0xFFC864DC);
    draw_arc(framebuffer, 400, 135, 38, 38, 0.0f, 0.524f, 3, 140, 0xFFC864DC);
    // This half-ellipse from 0 to π is 8 px wide at alpha 200.
    draw_arc(framebuffer, 520, 135, 50, 30, 0.0f, 3.1416f, 8, 200, 0xFFFFFFFF);

    label(10, 190, "fill_sweep 0.125 0.25 0.5 0.75 1 (opaque, then translucent)");
    int sx = 10;
    for (float fraction : {0.125f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        fill_rect(framebuffer, sx, 202, 44, 44, 0xFF303848);
        // The left row draws opaque blue over a dark square.
        fill_sweep(framebuffer, sx, 202, 44, 44, fraction, 0xFF3CA0E6);
        fill_rect(framebuffer, sx + 280, 202, 44, 44, 0xFFC0C0C0);
        // The right row, 280 px along, draws half-alpha black over light grey, so the blend is
        // visible.
        fill_sweep(framebuffer, sx + 280, 202, 44, 44, fraction, 0x80000000);
        sx += 54;
    }
    label(10, 254, "fill_sweep_blended band 2 (stamina ring), draw_perimeter_progress from w/2");
    sx = 10;
    // The fractions include 0 and 1, so both ends of the stamina sweep appear.
    for (float fraction : {0.0f, 0.3f, 0.6f, 0.9f, 1.0f}) {
        fill_rect(framebuffer, sx, 266, 44, 44, 0xFF303848);
        fill_sweep_blended(framebuffer, sx, 266, 44, 44, fraction, 2, 0xFF50DC50, 0xFF404040);
        sx += 54;
    }
    // sx carries on from 280 after the five blended sweeps, so the perimeter meters continue on
    // the same row.
    for (float fraction : {0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        fill_rect(framebuffer, sx, 266, 44, 44, 0xFF303848);
        // 22 is half the 44 px width, the w/2 start point the label names.
        draw_perimeter_progress(framebuffer, sx, 266, 44, 44, fraction, 3, 22, 0xFFFFD060);
        sx += 54;
    }

    label(10, 318, "make_light_mask 96 inner 0.82, 0.3 (masked blit)");
    // The glow is all 0xFF bytes, a solid opaque white square. What shows in the picture is
    // therefore the light mask's shape alone.
    const std::vector<std::uint8_t> glow(96 * 96 * 4, 0xFF);
    // Two masks side by side compare inner 0.82 with inner 0.3, 110 px apart.
    for (const auto& [mx, inner] : {std::pair{10, 0.82f}, std::pair{120, 0.3f}}) {
        const std::vector<std::uint8_t> mask = make_light_mask(96, inner);
        blit_scaled_masked(framebuffer, glow, 96, {0, 0, 96, 96}, {mx, 332, 96, 96}, 255, mask);
    }
    label(330, 318, "clipped at the edges");
    // Each shape below runs past the screen. The triangle reaches x 700 and y 500, and the circle
    // is centred on the corner pixel (639, 479).
    fill_triangle(framebuffer, 600, 330, 700, 360, 560, 500, 0xFF50C878);
    fill_circle(framebuffer, 639, 479, 60, 0xFFE05050);
    draw_thick_ellipse(framebuffer, 640, 400, 50, 30, 4, 0xFFFFFFFF);
    draw_line(framebuffer, 240, 470, 700, 330, 0xFFFFD060);
    // This sweep starts at x = -22, so half of it lies off the left edge.
    fill_sweep(framebuffer, -22, 440, 44, 44, 0.6f, 0xFF3CA0E6);
    save(framebuffer, "render_contact_shapes.png");
}

// A 16×16 test sprite: a ring of colours with a transparent corner and a
// half-transparent band, so scaling, alpha and turning are easy to see.
std::vector<std::uint8_t> test_sprite()
{
    std::vector<std::uint8_t> sprite(16 * 16 * 4);
    for (int v = 0; v < 16; ++v) {
        for (int u = 0; u < 16; ++u) {
            std::uint8_t* p = sprite.data() + (v * 16 + u) * 4;
            const bool border = u == 0 || v == 0 || u == 15 || v == 15;
            p[0] = static_cast<std::uint8_t>(border ? 255 : 16 * u);
            p[1] = static_cast<std::uint8_t>(border ? 255 : 16 * v);
            p[2] = static_cast<std::uint8_t>(v < 4 ? 255 : 60);
            p[3] = static_cast<std::uint8_t>(u + v < 5 ? 0 : (v >= 10 && v < 12 ? 128 : 255));
        }
    }
    return sprite;
}

TEST(ContactSheetArtefact, WritesTheBlitsAndChoiceBoxPicture)
{
    Framebuffer framebuffer;
    // A checkerboard shows what alpha lets through.
    for (int y = 0; y < 480; y += 8) {
        for (int x = 0; x < 640; x += 8) {
            // x and y are multiples of 8, so (x + y) / 8 equals x/8 + y/8. Its parity alternates
            // the two greys in 8 px squares.
            fill_rect(framebuffer, x, y, 8, 8, ((x + y) / 8) % 2 ? 0xFF404850 : 0xFF586070);
        }
    }
    const std::vector<std::uint8_t> sprite = test_sprite();
    auto label = [&](int lx, int ly, std::string_view text) {
        // A black box one pixel larger than the text keeps labels readable over the checkerboard.
        fill_rect(framebuffer, lx - 1, ly - 1, text_width(text, TextStyle::PixelSmall) + 1, 9, 0xFF000000);
        draw_text(framebuffer, lx, ly, text, TextStyle::PixelSmall, WHITE);
    };
    label(10, 4, "blit_scaled 16 32 48, 8; blit_scaled_alpha 200 100; blit_tinted red, 50%");
    // The same 16×16 sprite is drawn at 1×, 2×, 3× and then shrunk to 8 px.
    blit_scaled(framebuffer, sprite, 16, {0, 0, 16, 16}, {10, 20, 16, 16});
    blit_scaled(framebuffer, sprite, 16, {0, 0, 16, 16}, {34, 20, 32, 32});
    blit_scaled(framebuffer, sprite, 16, {0, 0, 16, 16}, {74, 20, 48, 48});
    blit_scaled(framebuffer, sprite, 16, {0, 0, 16, 16}, {130, 20, 8, 8});
    // These two copies are drawn at opacity 200 and 100.
    blit_scaled_alpha(framebuffer, sprite, 16, {0, 0, 16, 16}, {150, 20, 48, 48}, 200);
    blit_scaled_alpha(framebuffer, sprite, 16, {0, 0, 16, 16}, {206, 20, 48, 48}, 100);
    blit_tinted(framebuffer, sprite, 16, {0, 0, 16, 16}, {262, 20, 48, 48}, 0xFFFF0000);
    // This tint has alpha 0x80, matching the "50%" in the label.
    blit_tinted(framebuffer, sprite, 16, {0, 0, 16, 16}, {318, 20, 48, 48}, 0x80FFFFFF);
    // The source rectangle {4, 4, 8, 8} picks the sprite's middle quarter and enlarges it sixfold.
    blit_scaled(framebuffer, sprite, 16, {4, 4, 8, 8}, {374, 20, 48, 48});

    label(10, 78, "blit_rotated 0, 0.4, pi/2, pi, -0.8 (centre at the dot)");
    // 1.5707964 and 3.1415927 are π/2 and π rounded to float. The negative angle shows a turn the
    // other way.
    const float angles[] = {0.0f, 0.4f, 1.5707964f, 3.1415927f, -0.8f};
    for (int k = 0; k < 5; ++k) {
        const int px = 50 + 80 * k;
        blit_rotated(framebuffer, sprite, 16, {0, 0, 16, 16}, angles[k], {px, 130, 48, 48});
        // The 3×3 green dot is centred on (px, 130), the x and y of the destination rectangle. By
        // the label, that point is the turning centre.
        fill_rect(framebuffer, px - 1, 129, 3, 3, 0xFF00FF00);
    }
    label(10, 330, "blit_rotated_tinted about the bottom centre: falling over, fading, greying");
    for (int k = 0; k < 6; ++k) {
        const int px = 50 + 100 * k;
        // Across k = 0 to 5, the angle rises by 0.3 up to 1.5, the first byte argument falls from
        // 255 to 80 and the second rises from 0 to 250.
        blit_rotated_tinted(framebuffer, sprite, 16, {0, 0, 16, 16}, 0.3f * static_cast<float>(k), {px, 420, 48, 48},
                            static_cast<std::uint8_t>(255 - 35 * k), static_cast<std::uint8_t>(50 * k));
        fill_rect(framebuffer, px - 1, 419, 3, 3, 0xFF00FF00);
    }
    label(10, 176, "dim_rect 3, 4");
    dim_rect(framebuffer, 10, 188, 90, 50, 3);
    dim_rect(framebuffer, 110, 188, 90, 50, 4);
    label(10, 246, "blend_rect 50 white");
    // 128 out of 255 is the 50% in the label.
    blend_rect(framebuffer, 10, 258, 190, 50, 0xFFFFFFFF, 128);

    const std::string_view options[] = {"SCREENSHOT", "GRID: OFF", "LOG OUT", "CANCEL"};
    // The count 4 matches the four entries of options.
    draw_choice_menu(framebuffer, 1, options, 4);

    label(440, 176, "upscale_world_view");
    std::vector<std::uint8_t> world(64 * 32 * 4);
    for (int v = 0; v < 32; ++v) {
        for (int u = 0; u < 64; ++u) {
            // The squares are 4 px, in two greens. Adding u to the low byte makes each column
            // differ. The largest low byte is 0x3C + 63 = 0x7B, so nothing carries into the next
            // byte.
            const std::uint32_t word = ((u / 4 + v / 4) % 2 ? 0xFF3C6E3Cu : 0xFF285028u) + static_cast<std::uint32_t>(u);
            std::memcpy(world.data() + (v * 64 + u) * 4, &word, 4);
        }
    }
    Framebuffer view;
    // The source window is 40×30 world pixels, starting at (3, 2).
    upscale_world_view(view, world, 64, {3, 2, 40, 30}, 1, 1);
    // The top-left 80×60 pixels of the view are copied, twice the 40×30 window, into the sheet at
    // (440, 188).
    for (int row = 0; row < 60; ++row) {
        // Offsets are in bytes: 4 per pixel and 640 pixels per row in both framebuffers.
        std::memcpy(framebuffer.back.data() + ((188 + row) * 640 + 440) * 4, view.back.data() + row * 640 * 4, 80 * 4);
    }
    save(framebuffer, "render_contact_blits.png");
}

} // namespace
} // namespace morva::test
