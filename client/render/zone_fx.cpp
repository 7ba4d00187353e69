// Ground zones: texture loading into a set-once cell, mask shapes, the mask cache and the per-layer drawer.
#include "client/render/zone_fx.h"
#include "model/ints.h"

#include "client/assets/image_loader.h"
#include "client/core/log.h"
#include "client/render/pixel.h"
#include "client/render/projectile_fx.h"
#include "client/render/set_once.h"
#include "model/numeric.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace morva {
namespace {

struct ZoneLook {
    std::string_view name;
    ZoneLayer layer;
};

// Indexed by GroundZoneKind.
constexpr std::array<ZoneLook, 9> ZONE_LOOKS = {{
    {"web_zone", ZoneLayer::Upper},
    {"spore_cloud", ZoneLayer::Upper},
    {"magma_pool", ZoneLayer::Ground},
    {"void_field", ZoneLayer::Ground},
    {"vine_zone", ZoneLayer::Ground},
    {"fire_breath", ZoneLayer::Upper},
    {"smoke_cloud", ZoneLayer::Upper},
    {"thorn_wall", ZoneLayer::Ground},
    {"sanctuary", ZoneLayer::Ground},
}};

static_assert(ZONE_LOOKS.size() == enum_count<GroundZoneKind>());

const ZoneLook* look_of(GroundZoneKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return index < ZONE_LOOKS.size() ? &ZONE_LOOKS[index] : nullptr;
}

// Set once at start-up, never freed; read without locks afterwards.
std::atomic<const ZoneTextureMap*> g_zone_textures{nullptr};

constexpr u32 TEXTURE_SIDE = 16;
constexpr std::size_t TEXTURE_FRAME_BYTES = std::size_t{TEXTURE_SIDE} * TEXTURE_SIDE * 4;
// The three wobbles together move the edge by at most 1.1 + 0.7 + 0.4 pixels
// either way, which the radius doubles.
constexpr float WOBBLE_REACH = 2.0f * 2.2f;

// The coverage of one mask pixel at distance `distance` from the centre, with the full wobble.
u8 wobbled_coverage(const ZoneShape& shape, float step, float dx, float dy, float distance)
{
    const float angle = std::atan2(dy, dx);
    const float wobble = 1.1f * std::sin((shape.a + step * 0.45f) + angle * 3.0f) +
                         0.7f * std::sin((shape.b - step * 0.35f) + angle * 5.0f) +
                         0.4f * std::sin((shape.c + step * 0.6f) + angle * 7.0f);
    const float radius = shape.base_radius + 2.0f * wobble;
    if (distance < radius - ZONE_EDGE_WIDTH) {
        return 255;
    }
    if (distance >= radius) {
        return 0;
    }
    const float s = (radius - distance) / ZONE_EDGE_WIDTH;
    const float value = 255.0f * s * s * (3.0f - 2.0f * s);
    return static_cast<u8>(std::clamp(saturating_cast<i32>(value), 0, 255));
}

// Masks are made without trigonometry per pixel. A pixel's angle enters the
// formula only through sin(phase + k angle) for k = 3, 5 and 7, which is
// sin(phase) cos(k angle) + cos(phase) sin(k angle), and cos(k angle) and
// sin(k angle) are the powers of the pixel's unit direction. This estimate of
// the wobbled edge differs from the formula's float result by the roundings of
// the two only: under 5e-5 pixel even at the radius cap, a quarter of
// RADIUS_MARGIN. Where the estimate lies within a margin of a point at which
// the byte changes, the pixel is worked out by the formula itself, so the bytes
// are always the formula's.
constexpr float RADIUS_MARGIN = 2.0e-4f;
// The soft edge's coverage changes by at most 255 x 1.5 per edge width.
constexpr float COVERAGE_MARGIN = RADIUS_MARGIN * 255.0f * 1.5f / ZONE_EDGE_WIDTH + 1.0e-3f;
// Nearer the centre than this the direction is left to the formula.
constexpr float NEAR_CENTRE = 1.0f;
constexpr i32 UNDECIDED = -1;

// Band pixels are worked out this many at a time, gathered across rows, in
// loops of a fixed length without branches that the compiler can turn into
// vector instructions.
constexpr std::size_t LANES = 16;
using Lanes = std::array<float, LANES>;

// One animation step's wobble as weights on a pixel's harmonics: cos and sin
// of three, five and seven times its angle.
struct StepWobble {
    float step = 0.0f;
    std::array<float, 6> weights{};
};

StepWobble step_wobble(const ZoneShape& shape, u32 step)
{
    StepWobble wobble;
    wobble.step = static_cast<float>(step);
    const float k = wobble.step;
    // The phases exactly as the formula rounds them.
    const std::array<float, 3> phases = {shape.a + k * 0.45f, shape.b - k * 0.35f, shape.c + k * 0.6f};
    const std::array<float, 3> amplitudes = {1.1f, 0.7f, 0.4f};
    for (std::size_t m = 0; m < 3; ++m) {
        const double phase = phases[m];
        wobble.weights[2 * m] = static_cast<float>(amplitudes[m] * std::sin(phase));
        wobble.weights[2 * m + 1] = static_cast<float>(amplitudes[m] * std::cos(phase));
    }
    return wobble;
}

// Up to LANES band pixels and their geometry, shared by every step.
struct BandLanes {
    std::size_t count = 0;
    // Where each pixel lies in a mask.
    std::array<std::size_t, LANES> index{};
    Lanes dx{};
    Lanes dy{};
    // The formula's own float distance.
    Lanes distance{};
    // The unwobbled radius minus the distance.
    Lanes gap{};
    std::array<Lanes, 6> harmonics{};
};

// Works out the gap and the harmonics of every lane.
void measure_lanes(BandLanes& lanes, float base_radius)
{
    for (std::size_t k = 0; k < LANES; ++k) {
        const float distance = lanes.distance[k];
        lanes.gap[k] = base_radius - distance;
        // The distance's rounding (a few parts in 1e8) moves the harmonics by
        // far less than the margins. The tiny addend changes no distance but
        // zero, where it keeps the lane finite (pixels near the centre are left
        // to the formula); a test for zero would make the compiler branch.
        const float inverse = 1.0f / (distance + 1.0e-30f);
        const float c1 = lanes.dx[k] * inverse;
        const float s1 = lanes.dy[k] * inverse;
        const float c2 = c1 * c1 - s1 * s1;
        const float s2 = 2.0f * c1 * s1;
        const float c3 = c2 * c1 - s2 * s1;
        const float s3 = c2 * s1 + s2 * c1;
        const float c5 = c3 * c2 - s3 * s2;
        const float s5 = c3 * s2 + s3 * c2;
        lanes.harmonics[0][k] = c3;
        lanes.harmonics[1][k] = s3;
        lanes.harmonics[2][k] = c5;
        lanes.harmonics[3][k] = s5;
        lanes.harmonics[4][k] = c5 * c2 - s5 * s2;
        lanes.harmonics[5][k] = c5 * s2 + s5 * c2;
    }
}

// The coverage of each lane for one step, or UNDECIDED where the estimate is
// too near a change of the byte: beyond either end of the soft edge the
// coverage is 0 or 255, inside it the smooth step rounded down.
void estimate_lanes(std::array<i32, LANES>& coverage, const BandLanes& lanes, const StepWobble& wobble)
{
    constexpr float WIDTH = ZONE_EDGE_WIDTH;
    const std::array<float, 6> w = wobble.weights;
    const auto& h = lanes.harmonics;
    for (std::size_t k = 0; k < LANES; ++k) {
        const float sum = (w[0] * h[0][k] + w[1] * h[1][k]) + (w[2] * h[2][k] + w[3] * h[3][k]) +
                          (w[4] * h[4][k] + w[5] * h[5][k]);
        const float edge = lanes.gap[k] + 2.0f * sum;
        // The smooth step is taken on the unclamped edge, and its value used
        // only inside the soft edge: a clamp here would make the compiler
        // branch. A lane lies at most a mask's diagonal from the centre, so
        // the value stays far inside the range of i32.
        const float s = edge * (1.0f / WIDTH);
        const float value = 255.0f * s * s * (3.0f - 2.0f * s);
        const i32 whole = static_cast<i32>(value);
        const float fraction = value - static_cast<float>(whole);
        const bool clear = (edge > RADIUS_MARGIN) & (edge < WIDTH - RADIUS_MARGIN) &
                           (fraction >= COVERAGE_MARGIN) & (fraction <= 1.0f - COVERAGE_MARGIN);
        i32 result = clear ? whole : UNDECIDED;
        result = edge > WIDTH + RADIUS_MARGIN ? 255 : result;
        result = edge < -RADIUS_MARGIN ? 0 : result;
        coverage[k] = lanes.distance[k] >= NEAR_CENTRE ? result : UNDECIDED;
    }
}

// The first column in [begin, end) nearer the centre than `limit`, on a run of
// columns whose distance does not grow; `end` when there is none.
template <class Distance>
std::size_t first_within(const Distance& distance_at, std::size_t begin, std::size_t end, float limit)
{
    while (begin < end) {
        const std::size_t middle = begin + (end - begin) / 2;
        if (distance_at(middle) < limit) {
            end = middle;
        } else {
            begin = middle + 1;
        }
    }
    return begin;
}

// The first column in [begin, end) not nearer the centre than `limit`, on a
// run of columns whose distance does not shrink; `end` when there is none.
template <class Distance>
std::size_t first_beyond(const Distance& distance_at, std::size_t begin, std::size_t end, float limit)
{
    while (begin < end) {
        const std::size_t middle = begin + (end - begin) / 2;
        if (distance_at(middle) < limit) {
            begin = middle + 1;
        } else {
            end = middle;
        }
    }
    return begin;
}

// The band of every row: both circles are found per row with the same float
// distance the formula uses. Pixels nearer the centre than the inner circle
// are full for every wobble and pixels beyond the outer one empty, so only the
// band between them is worked out pixel by pixel, once for all steps.
void find_band_rows(const ZoneShape& shape, std::span<ZoneBandRow> rows)
{
    const std::size_t n = shape.size;
    // The one-pixel margins keep float rounding on the safe side.
    const float inner = shape.base_radius - WOBBLE_REACH - ZONE_EDGE_WIDTH - 1.0f;
    const float outer = shape.base_radius + WOBBLE_REACH + 1.0f;
    auto dx_at = [&](std::size_t j) { return static_cast<float>(j) + 0.5f - shape.centre; };
    // Columns left of `middle` lie left of the centre: their distance shrinks
    // towards it, and grows from it on the right.
    std::size_t middle = 0;
    while (middle < n && dx_at(middle) < 0.0f) {
        ++middle;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const float dy = static_cast<float>(i) + 0.5f - shape.centre;
        auto distance_at = [&](std::size_t j) {
            const float dx = dx_at(j);
            return std::sqrt(dx * dx + dy * dy);
        };
        ZoneBandRow& row = rows[i];
        row.band_begin = static_cast<u32>(first_within(distance_at, 0, middle, outer));
        row.full_begin = static_cast<u32>(first_within(distance_at, row.band_begin, middle, inner));
        row.full_end = static_cast<u32>(first_beyond(distance_at, middle, n, inner));
        row.band_end = static_cast<u32>(first_beyond(distance_at, row.full_end, n, outer));
    }
}

// The band pixels of one row.
std::size_t band_width(const ZoneBandRow& row)
{
    return std::size_t{row.full_begin - row.band_begin} + (row.band_end - row.full_end);
}

// Works out every band pixel of the given steps; `place(i, j, p)` says where
// pixel (i, j), the p-th of the band counted row by row, goes in each output.
template <class Place>
void fill_band(const ZoneShape& shape, std::span<const ZoneBandRow> rows, std::span<const StepWobble> wobbles,
               std::span<u8* const> outputs, const Place& place)
{
    auto dx_at = [&](std::size_t j) { return static_cast<float>(j) + 0.5f - shape.centre; };
    BandLanes lanes;
    std::array<i32, LANES> coverage;
    auto finish_lanes = [&] {
        measure_lanes(lanes, shape.base_radius);
        for (std::size_t s = 0; s < wobbles.size(); ++s) {
            estimate_lanes(coverage, lanes, wobbles[s]);
            u8* output = outputs[s];
            for (std::size_t k = 0; k < lanes.count; ++k) {
                output[lanes.index[k]] =
                    coverage[k] != UNDECIDED
                        ? static_cast<u8>(coverage[k])
                        : wobbled_coverage(shape, wobbles[s].step, lanes.dx[k], lanes.dy[k], lanes.distance[k]);
            }
        }
        lanes.count = 0;
    };

    std::size_t band_pixel = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float dy = static_cast<float>(i) + 0.5f - shape.centre;
        auto gather = [&](std::size_t begin, std::size_t end) {
            for (std::size_t j = begin; j < end; ++j) {
                const float dx = dx_at(j);
                const std::size_t k = lanes.count++;
                lanes.index[k] = place(i, j, band_pixel++);
                lanes.dx[k] = dx;
                lanes.dy[k] = dy;
                lanes.distance[k] = std::sqrt(dx * dx + dy * dy);
                if (lanes.count == LANES) {
                    finish_lanes();
                }
            }
        };
        gather(rows[i].band_begin, rows[i].full_begin);
        gather(rows[i].full_end, rows[i].band_end);
    }
    if (lanes.count > 0) {
        finish_lanes();
    }
}

// Writes every byte of the given steps' size x size masks.
void fill_zone_masks(const ZoneShape& shape, std::span<const StepWobble> wobbles, std::span<u8* const> outputs)
{
    const std::size_t n = shape.size;
    std::vector<ZoneBandRow> rows(n);
    find_band_rows(shape, rows);
    for (std::size_t i = 0; i < n; ++i) {
        const ZoneBandRow& band = rows[i];
        const std::size_t row = i * n;
        for (u8* output : outputs) {
            std::memset(output + row, 0, band.band_begin);
            std::memset(output + row + band.full_begin, 255, band.full_end - band.full_begin);
            std::memset(output + row + band.band_end, 0, n - band.band_end);
        }
    }
    fill_band(shape, rows, wobbles, outputs, [n](std::size_t i, std::size_t j, std::size_t) { return i * n + j; });
}

// How many of the `count` bytes at `bytes` equal `value` from the first on.
std::size_t leading(const u8* bytes, std::size_t count, u8 value)
{
    std::size_t n = 0;
    while (n < count && bytes[n] == value) {
        ++n;
    }
    return n;
}

// How many of the `count` bytes at `bytes` equal `value` from the last back.
std::size_t trailing(const u8* bytes, std::size_t count, u8 value)
{
    std::size_t n = 0;
    while (n < count && bytes[count - 1 - n] == value) {
        ++n;
    }
    return n;
}

// The row of one step kept compact from its band bytes (`left` for [band_begin,
// full_begin), `right` for [full_end, band_end)): the empty bytes at both ends
// and the full run between are left out. The kept bytes are moved to `kept`
// within the same buffer, which never lies after them; returns how many.
std::size_t trim_band_row(const ZoneBandRow& band, const u8* left, const u8* right, u8* kept, ZoneMaskRow& row)
{
    const std::size_t left_n = band.full_begin - band.band_begin;
    const std::size_t right_n = band.band_end - band.full_end;
    std::size_t ring_begin = 0;
    std::size_t full_begin = 0;
    std::size_t full_end = 0;
    std::size_t ring_end = 0;
    if (band.full_begin < band.full_end) {
        // The full run spreads into the band on both sides.
        const std::size_t lead = leading(left, left_n, 0);
        const std::size_t full_left = trailing(left + lead, left_n - lead, 255);
        const std::size_t full_right = leading(right, right_n, 255);
        const std::size_t tail = trailing(right + full_right, right_n - full_right, 0);
        ring_begin = band.band_begin + lead;
        full_begin = band.full_begin - full_left;
        full_end = band.full_end + full_right;
        ring_end = band.band_end - tail;
        std::memmove(kept, left + lead, full_begin - ring_begin);
        std::memmove(kept + (full_begin - ring_begin), right + full_right, ring_end - full_end);
    } else {
        // No pixel of the row is full for every wobble: the band is one run of
        // columns, and its longest run of full bytes is left out.
        const std::size_t m = left_n + right_n;
        const u8* line = left;
        const std::size_t lead = leading(line, m, 0);
        const std::size_t end = m - trailing(line + lead, m - lead, 0);
        std::size_t best = end;
        std::size_t best_length = 0;
        for (std::size_t j = lead; j < end;) {
            if (line[j] != 255) {
                ++j;
                continue;
            }
            const std::size_t stop = j + leading(line + j, end - j, 255);
            if (stop - j > best_length) {
                best = j;
                best_length = stop - j;
            }
            j = stop;
        }
        ring_begin = band.band_begin + lead;
        full_begin = band.band_begin + best;
        full_end = full_begin + best_length;
        ring_end = band.band_begin + end;
        std::memmove(kept, line + lead, best - lead);
        std::memmove(kept + (best - lead), line + best + best_length, end - (best + best_length));
    }
    row.ring_begin = static_cast<u16>(ring_begin);
    row.full_begin = static_cast<u16>(full_begin);
    row.full_end = static_cast<u16>(full_end);
    row.ring_end = static_cast<u16>(ring_end);
    return (full_begin - ring_begin) + (ring_end - full_end);
}

// The three phases from the zone id: a wrapping multiply-add, then three xorshift steps.
std::array<float, 3> zone_phases(u32 id)
{
    u32 x = id * 0x9E3779B9u + 0x85EBCA6Bu;
    std::array<float, 3> phases{};
    for (float& phase : phases) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        phase = static_cast<float>(x) * 2.3283064e-10f * TWO_PI;
    }
    return phases;
}

// One zone drawn through its mask. Colour rule: multiplier and offset of the
// texel alpha by layer and kind.
struct ZoneDraw {
    const ZoneMasks* masks;
    const u8* texture_frame;
    u32 mask_index;
    float scale;
    i64 x0;
    i64 y0;
    u32 multiplier;
    u32 offset;
};

// No column is sampled: the magnified mask lies outside the zone's square there.
constexpr u32 NO_COLUMN = 0xFFFFFFFF;

void draw_zone(u8* surface, const ZoneDraw& zone, float camera_x, float camera_y)
{
    const u32 n = zone.masks->width;
    if (n > MAX_ZONE_MASK_SIZE || zone.masks->rows.size() < std::size_t{n} * ZONE_MASK_STEPS) {
        return;
    }
    const float half = static_cast<float>(n) / 2.0f;
    const bool magnified = !(zone.scale >= 0.999f);
    const i64 i_begin = std::max<i64>(0, -zone.y0);
    const i64 i_end = std::min<i64>(n, i64{SCREEN_HEIGHT} - zone.y0);
    const i64 j_begin = std::max<i64>(0, -zone.x0);
    const i64 j_end = std::min<i64>(n, i64{SCREEN_WIDTH} - zone.x0);
    if (i_begin >= i_end || j_begin >= j_end) {
        return;
    }
    const float view_x = 32.0f * camera_x;
    const float view_y = 32.0f * camera_y;
    constexpr float HALF_WIDTH = SCREEN_WIDTH / 2;
    constexpr float HALF_HEIGHT = SCREEN_HEIGHT / 2;

    // What depends on the column alone is worked out once per call: the mask
    // column it samples and the texel column under it. The texture is fixed to
    // the world: each texel covers 2x2 screen pixels and repeats every 16 texels.
    const auto columns = static_cast<std::size_t>(j_end - j_begin);
    std::array<u32, SCREEN_WIDTH> mask_column;
    std::array<u8, SCREEN_WIDTH> texel_column;
    for (std::size_t k = 0; k < columns; ++k) {
        const i64 j = j_begin + static_cast<i64>(k);
        mask_column[k] = static_cast<u32>(j);
        if (magnified) {
            const float u = half + (static_cast<float>(j) + 0.5f - half) / zone.scale;
            mask_column[k] = u >= 0.0f && u < static_cast<float>(n) ? static_cast<u32>(u) : NO_COLUMN;
        }
        const float world_x = view_x + static_cast<float>(zone.x0 + j) - HALF_WIDTH;
        texel_column[k] = static_cast<u8>(saturating_floor<i64>(0.5f * world_x) & 15);
    }
    // The strength of a texel by its alpha, for this zone's layer and kind. A
    // clear texel draws nothing, whatever the layer's offset.
    std::array<u16, 256> strength;
    strength[0] = 0;
    for (u32 alpha = 1; alpha < 256; ++alpha) {
        strength[alpha] =
            static_cast<u16>(std::min<u32>(zone.offset + ((zone.multiplier * alpha) >> 2), 255));
    }

    // The mask row sampled, spread out from its compact form; a magnified mask
    // samples each row for several screen rows.
    std::array<u8, MAX_ZONE_MASK_SIZE> mask_line;
    u32 line_row = NO_COLUMN;
    for (i64 i = i_begin; i < i_end; ++i) {
        const i64 y = zone.y0 + i;
        auto mask_row = static_cast<u32>(i);
        if (magnified) {
            const float v = half + (static_cast<float>(i) + 0.5f - half) / zone.scale;
            if (!(v >= 0.0f && v < static_cast<float>(n))) {
                continue;
            }
            mask_row = static_cast<u32>(v);
        }
        if (mask_row != line_row) {
            read_zone_mask_row(*zone.masks, zone.mask_index, mask_row, mask_line.data());
            line_row = mask_row;
        }
        // Drawn 1:1, only the columns of the row's ring and full run can show.
        std::size_t k_begin = 0;
        std::size_t k_end = columns;
        if (!magnified) {
            const ZoneMaskRow& row = zone.masks->rows[std::size_t{zone.mask_index} * n + mask_row];
            k_begin = static_cast<std::size_t>(std::clamp<i64>(i64{row.ring_begin} - j_begin, 0, i64(columns)));
            k_end = static_cast<std::size_t>(std::clamp<i64>(i64{row.ring_end} - j_begin, i64(k_begin), i64(columns)));
        }
        const float world_y = view_y + static_cast<float>(y) - HALF_HEIGHT;
        const u8* texture_row =
            zone.texture_frame + static_cast<std::size_t>(saturating_floor<i64>(0.5f * world_y) & 15) * 64;
        u8* pixel = pixel_at(surface, zone.x0 + j_begin + static_cast<i64>(k_begin), y);
        for (std::size_t k = k_begin; k < k_end; ++k, pixel += 4) {
            if (mask_column[k] == NO_COLUMN) {
                continue;
            }
            const u32 coverage = mask_line[mask_column[k]];
            if (coverage == 0) {
                continue;
            }
            const u8* texel = texture_row + std::size_t{texel_column[k]} * 4;
            const u32 weight = u32{strength[texel[3]]} * coverage;
            if (weight < 255) {
                continue;
            }
            // weight / 255, rounded down, as a multiply-shift.
            const u32 a = (weight * 32897) >> 23;
            // Each colour byte becomes (d (255 - a) + t a) / 255 rounded down; the
            // alpha byte stays.
            store_pixel(pixel, blend_keep_alpha(load_pixel(pixel), load_pixel(texel), a));
        }
    }
}

} // namespace

std::string_view zone_texture_name(GroundZoneKind kind)
{
    const ZoneLook* look = look_of(kind);
    return look ? look->name : std::string_view{};
}

ZoneLayer zone_layer(GroundZoneKind kind)
{
    const ZoneLook* look = look_of(kind);
    return look ? look->layer : ZoneLayer::Ground;
}

ZoneTextureMap read_zone_textures(std::string_view root)
{
    ZoneTextureMap textures;
    for (const ZoneLook& look : ZONE_LOOKS) {
        auto image = load_image_asset_owned(std::string(root) + "/gfx/zones/" + std::string(look.name) + ".png");
        if (!image) {
            continue;
        }
        if (auto frames = cut_four_frames(*image, TEXTURE_SIDE, TEXTURE_SIDE)) {
            textures.emplace(look.name, std::move(*frames));
        }
    }
    return textures;
}

void load_zone_textures(std::string_view root)
{
    ZoneTextureMap textures = read_zone_textures(root);
    log_line("[zone_fx] " + std::to_string(textures.size()) + " zone textures loaded");
    set_once(g_zone_textures, std::move(textures));
}

const ZoneTextureMap* loaded_zone_textures() { return g_zone_textures.load(std::memory_order_acquire); }

ZoneShape zone_shape(u32 id, float radius)
{
    // Written so that NaN also ends at 0.
    const float capped = radius > 0.0f ? std::min(radius, MAX_ZONE_RADIUS) : 0.0f;
    const auto phases = zone_phases(id);
    ZoneShape shape;
    shape.a = phases[0];
    shape.b = phases[1];
    shape.c = phases[2];
    shape.base_radius = 2.0f * capped;
    shape.centre = shape.base_radius + 8.0f;
    shape.size = saturating_ceil<u32>(2.0f * shape.centre);
    return shape;
}

std::vector<u8> make_zone_mask(const ZoneShape& shape, u32 step)
{
    std::vector<u8> mask(std::size_t{shape.size} * shape.size);
    const StepWobble wobble = step_wobble(shape, step);
    u8* const output = mask.data();
    fill_zone_masks(shape, {&wobble, 1}, {&output, 1});
    return mask;
}

void make_zone_masks(const ZoneShape& shape, std::array<std::vector<u8>, ZONE_MASK_STEPS>& masks)
{
    std::array<StepWobble, ZONE_MASK_STEPS> wobbles;
    std::array<u8*, ZONE_MASK_STEPS> outputs;
    for (u32 step = 0; step < ZONE_MASK_STEPS; ++step) {
        // Every byte is written below, so old contents need no clearing.
        masks[step].resize(std::size_t{shape.size} * shape.size);
        wobbles[step] = step_wobble(shape, step);
        outputs[step] = masks[step].data();
    }
    fill_zone_masks(shape, wobbles, outputs);
}

std::size_t zone_band_pixels(const ZoneShape& shape)
{
    std::vector<ZoneBandRow> rows(shape.size);
    find_band_rows(shape, rows);
    std::size_t pixels = 0;
    for (const ZoneBandRow& row : rows) {
        pixels += band_width(row);
    }
    return pixels;
}

std::size_t prepare_zone_masks(const ZoneShape& shape, ZoneMaskScratch& scratch)
{
    const std::size_t n = shape.size;
    if (n > MAX_ZONE_MASK_SIZE) {
        return 0;
    }
    // Reserved once at the bound, so the scratch never grows past it.
    if (scratch.band_rows.capacity() < MAX_ZONE_MASK_SIZE) {
        scratch.band_rows.reserve(MAX_ZONE_MASK_SIZE);
        scratch.band.reserve(ZONE_BAND_BYTES_AT_MOST);
        scratch.rows.reserve(std::size_t{MAX_ZONE_MASK_SIZE} * ZONE_MASK_STEPS);
    }
    scratch.band_rows.resize(n);
    find_band_rows(shape, scratch.band_rows);
    std::size_t band = 0;
    for (const ZoneBandRow& row : scratch.band_rows) {
        band += band_width(row);
    }
    if (band * ZONE_MASK_STEPS > ZONE_BAND_BYTES_AT_MOST) {
        return 0;
    }
    scratch.band.resize(band * ZONE_MASK_STEPS);
    std::array<StepWobble, ZONE_MASK_STEPS> wobbles;
    std::array<u8*, ZONE_MASK_STEPS> outputs;
    for (u32 step = 0; step < ZONE_MASK_STEPS; ++step) {
        wobbles[step] = step_wobble(shape, step);
        outputs[step] = scratch.band.data() + step * band;
    }
    fill_band(shape, scratch.band_rows, wobbles, outputs, [](std::size_t, std::size_t, std::size_t p) { return p; });

    // Each step's rows are trimmed in turn, their kept bytes moved forward to
    // the start of the same buffer.
    scratch.rows.resize(n * ZONE_MASK_STEPS);
    u8* bytes = scratch.band.data();
    std::size_t kept = 0;
    std::size_t source = 0;
    for (u32 step = 0; step < ZONE_MASK_STEPS; ++step) {
        for (std::size_t i = 0; i < n; ++i) {
            const ZoneBandRow& band_row = scratch.band_rows[i];
            const u8* left = bytes + source;
            const u8* right = left + (band_row.full_begin - band_row.band_begin);
            source += band_width(band_row);
            ZoneMaskRow& row = scratch.rows[step * n + i];
            row.offset = static_cast<u32>(kept);
            kept += trim_band_row(band_row, left, right, bytes + kept, row);
        }
    }
    scratch.ring_bytes = kept;
    return static_cast<std::size_t>(held_block_bytes(scratch.rows.size() * sizeof(ZoneMaskRow)) +
                                    held_block_bytes(kept));
}

void keep_zone_masks(const ZoneShape& shape, const ZoneMaskScratch& scratch, ZoneMasks& masks)
{
    // Built anew rather than assigned, so each buffer is exactly its size.
    masks.rows = std::vector<ZoneMaskRow>(scratch.rows.begin(), scratch.rows.end());
    const auto ring_end = scratch.band.begin() + static_cast<std::ptrdiff_t>(scratch.ring_bytes);
    masks.ring = std::vector<u8>(scratch.band.begin(), ring_end);
    masks.width = shape.size;
    masks.height = shape.size;
}

ZoneMasks make_compact_zone_masks(const ZoneShape& shape)
{
    ZoneMaskScratch scratch;
    ZoneMasks masks;
    masks.width = shape.size;
    masks.height = shape.size;
    masks.bytes = prepare_zone_masks(shape, scratch);
    if (masks.bytes != 0) {
        keep_zone_masks(shape, scratch, masks);
    }
    return masks;
}

std::size_t held_zone_mask_bytes(const ZoneMasks& masks)
{
    return static_cast<std::size_t>(held_block_bytes(masks.rows.capacity() * sizeof(ZoneMaskRow)) +
                                    held_block_bytes(masks.ring.capacity()));
}

void read_zone_mask_row(const ZoneMasks& masks, u32 step, u32 row, u8* out)
{
    const ZoneMaskRow& r = masks.rows[std::size_t{step} * masks.height + row];
    const u8* ring = masks.ring.data() + r.offset;
    const std::size_t left = r.full_begin - r.ring_begin;
    std::memset(out, 0, r.ring_begin);
    // An empty ring may have no buffer at all.
    if (r.ring_end > r.ring_begin + (r.full_end - r.full_begin)) {
        std::memcpy(out + r.ring_begin, ring, left);
        std::memcpy(out + r.full_end, ring + left, r.ring_end - r.full_end);
    }
    std::memset(out + r.full_begin, 255, r.full_end - r.full_begin);
    std::memset(out + r.ring_end, 0, masks.width - r.ring_end);
}

std::vector<u8> expand_zone_mask(const ZoneMasks& masks, u32 step)
{
    std::vector<u8> mask(std::size_t{masks.width} * masks.height);
    if (masks.rows.size() < std::size_t{masks.height} * ZONE_MASK_STEPS) {
        return mask;
    }
    for (u32 i = 0; i < masks.height; ++i) {
        read_zone_mask_row(masks, step, i, mask.data() + std::size_t{i} * masks.width);
    }
    return mask;
}

u32 zone_mask_step_at(float time)
{
    const u32 p = saturating_cast<u32>(time / 0.14f) % 6;
    return p < 4 ? p : 6 - p;
}

u32 zone_texture_frame_at(float time) { return saturating_cast<u32>(time * 4.0f) % 4; }

float zone_grow_scale(float elapsed)
{
    // Written so that NaN counts as no time at all.
    const float since = elapsed > 0.0f ? elapsed : 0.0f;
    const float s = std::min(since / ZONE_GROW_SECONDS, 1.0f);
    return 0.25f + 0.75f * s * s * (3.0f - 2.0f * s);
}

namespace {

// Where a zone's masks of n × n bytes land on the surface, and whether any of
// them does.
struct ZonePlace {
    i64 x0 = 0;
    i64 y0 = 0;
    bool on_surface = false;
};

ZonePlace zone_place(const GroundZoneSnapshot& zone, u32 n, float camera_x, float camera_y)
{
    const float half = static_cast<float>(n) / 2.0f;
    // Positions from the server can be anything; this far out a zone is off
    // the surface, and the sums below stay well inside 64 bits.
    constexpr i64 FAR = i64{1} << 40;
    ZonePlace place;
    place.x0 = std::clamp(saturating_cast<i64>(static_cast<float>(SCREEN_WIDTH / 2) +
                                               (2.0f * zone.x - 32.0f * camera_x) - half),
                          -FAR, FAR);
    place.y0 = std::clamp(saturating_cast<i64>(static_cast<float>(SCREEN_HEIGHT / 2) +
                                               (2.0f * zone.y - 32.0f * camera_y) - half),
                          -FAR, FAR);
    const i64 size = n;
    place.on_surface = !(size == 0 || place.x0 + size < 1 || place.y0 + size < 1 || place.x0 >= SCREEN_WIDTH ||
                         place.y0 >= SCREEN_HEIGHT);
    return place;
}

bool zone_reaches_surface(const GroundZoneSnapshot& zone, u32 n, float camera_x, float camera_y)
{
    return zone_place(zone, n, camera_x, camera_y).on_surface;
}

} // namespace

namespace {

constexpr std::string_view NOT_DRAWN_LINE =
    "[zone_fx] a zone on the screen was not drawn: its masks or its pixels find no room in their budget this frame";

// Lets go of the masks of one zone; its birth and radius stay.
void drop_masks(ZoneMaskCache& cache, ZoneMasks& masks)
{
    cache.mask_bytes -= std::min(cache.mask_bytes, held_zone_mask_bytes(masks));
    std::vector<ZoneMaskRow>().swap(masks.rows);
    std::vector<u8>().swap(masks.ring);
}

// Makes room for `bytes` more of masks, letting go of the masks of zones off
// the screen first; makes none when even that would not do.
bool make_room(ZoneMaskCache& cache, std::size_t bytes)
{
    if (cache.mask_bytes + bytes <= MAX_ZONE_MASK_BYTES) {
        return true;
    }
    std::size_t off_screen = 0;
    for (const auto& [id, masks] : cache.zones) {
        if (!masks.on_screen) {
            off_screen += held_zone_mask_bytes(masks);
        }
    }
    if (cache.mask_bytes - std::min(cache.mask_bytes, off_screen) + bytes > MAX_ZONE_MASK_BYTES) {
        return false;
    }
    for (auto& [id, masks] : cache.zones) {
        if (cache.mask_bytes + bytes <= MAX_ZONE_MASK_BYTES) {
            break;
        }
        if (!masks.on_screen && !masks.rows.empty()) {
            drop_masks(cache, masks);
        }
    }
    return cache.mask_bytes + bytes <= MAX_ZONE_MASK_BYTES;
}

// Gives a zone on the screen its masks: made from its id and first radius,
// within the budget and the frame's share of mask making.
bool hold_masks(ZoneMaskCache& cache, ZoneMasks& masks, u32 id)
{
    const ZoneShape shape = zone_shape(id, masks.radius);
    if (cache.rows_made + shape.size > MAX_ZONE_MASK_ROWS_MADE_PER_FRAME) {
        return false;
    }
    if (masks.bytes != 0) {
        // Masks made before: their size is known, and they are made again
        // only when they will have room.
        if (!make_room(cache, masks.bytes)) {
            return false;
        }
    } else if (shape.size >= cache.no_room_size) {
        // Masks grow with their side: once masks found no room in this frame,
        // none as wide is made only to be dropped.
        return false;
    }
    cache.rows_made += shape.size;
    masks.bytes = prepare_zone_masks(shape, cache.scratch);
    if (masks.bytes == 0 || !make_room(cache, masks.bytes)) {
        cache.no_room_size = std::min(cache.no_room_size, shape.size);
        return false;
    }
    keep_zone_masks(shape, cache.scratch, masks);
    cache.mask_bytes += held_zone_mask_bytes(masks);
    return true;
}

// The run's clock for the log line's once a second.
Nanoseconds log_time(float time) { return Nanoseconds{saturating_cast<i64>(static_cast<double>(time) * 1.0e9)}; }

} // namespace

void draw_ground_zones(Framebuffer& framebuffer, const ZoneTextureMap* textures,
                       std::span<const GroundZoneSnapshot> zones, ZoneMaskCache& cache, float camera_x,
                       float camera_y, float time, ZoneLayer layer)
{
    if (textures == nullptr) {
        return;
    }
    if (zones.empty()) {
        cache.zones.clear();
        cache.mask_bytes = 0;
        return;
    }
    // Each frame has its own share of mask making and drawing; a call with a
    // clock of its own counts as a frame of its own.
    if (layer == ZoneLayer::Ground || std::bit_cast<u32>(time) != std::bit_cast<u32>(cache.rows_made_time)) {
        cache.rows_made = 0;
        cache.pixels_drawn = 0;
        cache.rows_made_time = time;
        cache.no_room_size = std::numeric_limits<u32>::max();
    }
    if (layer == ZoneLayer::Ground) {
        // Zones no longer listed go; the others learn whether they reach the
        // screen in this frame, on either layer, so that the masks of those
        // off it are the first to make room.
        ++cache.frame;
        for (const GroundZoneSnapshot& zone : zones) {
            const auto seen = cache.zones.find(zone.id);
            if (seen == cache.zones.end()) {
                continue;
            }
            ZoneMasks& masks = seen->second;
            if (masks.listed_frame != cache.frame) {
                masks.listed_frame = cache.frame;
                masks.on_screen = false;
            }
            masks.on_screen = masks.on_screen || zone_reaches_surface(zone, masks.width, camera_x, camera_y);
        }
        std::erase_if(cache.zones, [&](auto& entry) {
            if (entry.second.listed_frame == cache.frame) {
                return false;
            }
            cache.mask_bytes -= std::min(cache.mask_bytes, held_zone_mask_bytes(entry.second));
            return true;
        });
    }
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || textures->empty()) {
        return;
    }
    const u32 mask_index = zone_mask_step_at(time);
    const u32 texture_frame = zone_texture_frame_at(time);

    for (const GroundZoneSnapshot& zone : zones) {
        const ZoneLook* look = look_of(zone.kind);
        if (look == nullptr || look->layer != layer) {
            continue;
        }
        const auto texture = textures->find(look->name);
        if (texture == textures->end() || texture->second.size() < TEXTURE_FRAME_BYTES * FX_FRAME_COUNT) {
            continue;
        }
        auto cached = cache.zones.find(zone.id);
        if (cached == cache.zones.end()) {
            const ZoneShape shape = zone_shape(zone.id, zone.radius);
            // A zone is first drawn when it first reaches the surface: its
            // grow-in starts then, whether or not its masks find room at once.
            if (!zone_reaches_surface(zone, shape.size, camera_x, camera_y)) {
                continue;
            }
            ZoneMasks seen;
            seen.width = shape.size;
            seen.height = shape.size;
            seen.born = time;
            seen.radius = zone.radius;
            seen.listed_frame = cache.frame;
            seen.on_screen = true;
            cached = cache.zones.emplace(zone.id, std::move(seen)).first;
        }
        ZoneMasks& masks = cached->second;
        const ZonePlace place = zone_place(zone, masks.width, camera_x, camera_y);
        if (!place.on_surface) {
            continue;
        }
        // The frame's share of drawing: the part of the zone's square on the screen.
        const i64 columns = std::min<i64>(place.x0 + masks.width, SCREEN_WIDTH) - std::max<i64>(place.x0, 0);
        const i64 rows = std::min<i64>(place.y0 + masks.height, SCREEN_HEIGHT) - std::max<i64>(place.y0, 0);
        const u64 visible = static_cast<u64>(std::max<i64>(columns, 0) * std::max<i64>(rows, 0));
        if (cache.pixels_drawn + visible > MAX_ZONE_PIXELS_DRAWN_PER_FRAME ||
            (masks.rows.empty() && !hold_masks(cache, masks, zone.id))) {
            cache.not_drawn_log.note(NOT_DRAWN_LINE, log_time(time));
            continue;
        }
        cache.pixels_drawn += visible;
        ZoneDraw draw{};
        draw.masks = &masks;
        draw.texture_frame = texture->second.data() + texture_frame * TEXTURE_FRAME_BYTES;
        draw.mask_index = mask_index;
        draw.scale = zone_grow_scale(time - masks.born);
        draw.x0 = place.x0;
        draw.y0 = place.y0;
        if (layer == ZoneLayer::Ground) {
            draw.multiplier = 4;
            draw.offset = 0;
        } else if (zone.kind == GroundZoneKind::SmokeCloud) {
            draw.multiplier = 3;
            draw.offset = 0;
        } else {
            draw.multiplier = 5;
            draw.offset = 30;
        }
        draw_zone(surface, draw, camera_x, camera_y);
    }
}

void draw_ground_zones(Framebuffer& framebuffer, std::span<const GroundZoneSnapshot> zones, ZoneMaskCache& cache,
                       float camera_x, float camera_y, float time, ZoneLayer layer)
{
    draw_ground_zones(framebuffer, loaded_zone_textures(), zones, cache, camera_x, camera_y, time, layer);
}

} // namespace morva
