// Scaled image blits with alpha, the tinted silhouette blit and the doubled world view.
//
// Every source image is given as its pixel bytes (B, G, R, A per pixel, rows with
// no gap between them), its stride in pixels and a source rectangle `from`.
// The source is only borrowed for the call. Destination positions may lie off the
// surface; everything is clipped to the 640×480 back buffer, and no call allocates.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/image_rect.h"
#include "client/render/indexed_sprite.h"
#include "model/ints.h"

#include <optional>
#include <span>

namespace morva {

// Nearest-neighbour scale of the source rectangle onto the destination `to`. Source
// alpha 0 leaves the destination, 255 copies the four bytes, anything else blends
// and makes the destination opaque. When the source bytes are too short for the
// pixels this call would read, it draws nothing at all.
void blit_scaled(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from, DestRect to);

// As blit_scaled, drawing only the destination pixels that also lie inside
// `window` (screen coordinates); which source pixel each one shows is still
// that of the whole `to` rectangle. A caller that knows where the picture is
// transparent skips that part this way.
void blit_scaled_window(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from,
                        DestRect to, DestRect window);

// The part of `to` (screen coordinates, not clipped) whose pixels show a source
// pixel of `from` that is not fully transparent: the window to hand to
// blit_scaled_window so that the transparent margin of a figure is never
// visited. None when every pixel of `from` is transparent, or when `from` does
// not lie wholly inside the source.
std::optional<DestRect> opaque_window(std::span<const u8> source, u32 stride, SourceRect from, DestRect to);

// Asks for the rows of `from` to be fetched into the cache, for a caller that
// knows which picture it draws next; nothing when `from` does not lie wholly
// inside the source. Draws nothing.
void prefetch_source_rect(std::span<const u8> source, u32 stride, SourceRect from);

// The same for an indexed picture, whose stride is its width: the same pixels
// as the picture of four bytes a pixel it was indexed from. A picture kept
// wide (more colours than a byte's palette) draws a rectangle within one of
// its frames, as every caller draws one cell of a sheet; a rectangle across
// frames draws nothing.
void blit_scaled(Framebuffer& framebuffer, const IndexedSprite& picture, SourceRect from, DestRect to);
void blit_scaled_window(Framebuffer& framebuffer, const IndexedSprite& picture, SourceRect from, DestRect to,
                        DestRect window);
std::optional<DestRect> opaque_window(const IndexedSprite& picture, SourceRect from, DestRect to);
void prefetch_source_rect(const IndexedSprite& picture, SourceRect from);

// The same picture as blit_scaled onto a rectangle twice the source's size at
// (dx, dy), written two rows at a time: the tile layers of the doubled world.
void blit_doubled(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from, i32 dx, i32 dy);
// As blit_scaled with every source alpha scaled by the opacity; source pixels past
// the end of the bytes are skipped one by one.
void blit_scaled_alpha(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from,
                       DestRect to, u8 opacity);
void blit_scaled_alpha(Framebuffer& framebuffer, const IndexedSprite& picture, SourceRect from, DestRect to,
                       u8 opacity);

// As blit_scaled_alpha with a further per-pixel weight: `mask` holds
// to.width·to.height bytes in destination space, row-major. A mask shorter than that draws nothing.
// Only the destination pixels inside `window` (screen coordinates) are drawn.
void blit_scaled_masked(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from,
                        DestRect to, u8 opacity, std::span<const u8> mask,
                        DestRect window = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});

// Paints the colour wherever the scaled source is not fully transparent (a
// silhouette): opaque when the colour's alpha is 255, blended by it otherwise.
// A colour with alpha 0 draws nothing.
void blit_tinted(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from, DestRect to,
                 Colour colour);
void blit_tinted(Framebuffer& framebuffer, const IndexedSprite& picture, SourceRect from, DestRect to, Colour colour);

// Draws the world at twice its size: source pixel (window.x + k, window.y + i)
// becomes the 2×2 block at (2k − shift_x, 2i − shift_y), copied as whole words. The world view
// passes a 321×241 window with shifts of 0 or 1. A source that does not cover the
// whole window draws nothing.
void upscale_world_view(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect window,
                        i32 shift_x, i32 shift_y);

} // namespace morva
