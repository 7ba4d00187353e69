// Scaled image blits with alpha, the tinted silhouette blit and the doubled world view.
//
// Every source image is given as its pixel bytes (B, G, R, A per pixel, rows with
// no gap between them), its stride in pixels and a source rectangle sx, sy, sw, sh.
// The source is only borrowed for the call. Destination positions may lie off the
// surface; everything is clipped to the 640×480 back buffer, and no call allocates.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <span>

namespace morva {

// Nearest-neighbour scale of the source rectangle onto dw×dh at (dx, dy). Source
// alpha 0 leaves the destination, 255 copies the four bytes, anything else blends
// and makes the destination opaque. When the source bytes are too short for the
// pixels this call would read, it draws nothing at all.
void blit_scaled(Framebuffer& framebuffer, std::span<const u8> source, u32 stride,
                 u32 sx, u32 sy, u32 sw, u32 sh, i32 dx,
                 i32 dy, u32 dw, u32 dh);

// As blit_scaled with every source alpha scaled by the opacity; source pixels past
// the end of the bytes are skipped one by one.
void blit_scaled_alpha(Framebuffer& framebuffer, std::span<const u8> source, u32 stride,
                       u32 sx, u32 sy, u32 sw, u32 sh, i32 dx,
                       i32 dy, u32 dw, u32 dh, u8 opacity);

// As blit_scaled_alpha with a further per-pixel weight: `mask` holds dw·dh bytes in
// destination space, row-major. A mask shorter than that draws nothing.
void blit_scaled_masked(Framebuffer& framebuffer, std::span<const u8> source, u32 stride,
                        u32 sx, u32 sy, u32 sw, u32 sh, i32 dx,
                        i32 dy, u32 dw, u32 dh, u8 opacity,
                        std::span<const u8> mask);

// Paints the colour wherever the scaled source is not fully transparent (a
// silhouette): opaque when the colour's alpha is 255, blended by it otherwise.
// A colour with alpha 0 draws nothing.
void blit_tinted(Framebuffer& framebuffer, std::span<const u8> source, u32 stride,
                 u32 sx, u32 sy, u32 sw, u32 sh, i32 dx,
                 i32 dy, u32 dw, u32 dh, Colour colour);

// Draws the world at twice its size: source pixel (sx + k, sy + i) becomes the 2×2
// block at (2k − shift_x, 2i − shift_y), copied as whole words. The world view
// passes a 321×241 window with shifts of 0 or 1. A source that does not cover the
// whole window draws nothing.
void upscale_world_view(Framebuffer& framebuffer, std::span<const u8> source, u32 stride,
                        u32 sx, u32 sy, u32 width, u32 height,
                        i32 shift_x, i32 shift_y);

} // namespace morva
