// Colour maps of palette ramps and the built-in colourways of the gear and hair ramps.
#include "client/render/puny/ramp.h"
#include "model/ints.h"

#include <algorithm>
#include <array>

namespace morva {

RampMap make_ramp_map(std::span<const RampRow> rows, std::size_t row_count, u32 chosen_row)
{
    RampMap map;
    // The count comes from the caller; a ramp never has fewer rows than it
    // says, but a count past the rows present must not index beyond them.
    std::size_t count = std::min(row_count, rows.size());
    if (count == 0)
        return map;
    if (count < 2)
        count = 1;
    const RampRow& source = rows[0];
    const RampRow& chosen = rows[chosen_row % count];
    // Every row should be as long as row 0; a shorter one (a built-in row
    // against a wider image) maps only the columns the two share.
    const std::size_t columns = std::min(source.size(), chosen.size());
    for (std::size_t k = 0; k < columns; ++k) {
        if (!is_opaque(source[k]) || !is_opaque(chosen[k]))
            continue;
        map.try_emplace(source[k], chosen[k]);
    }
    return map;
}

namespace {

struct Rgb8 {
    u8 r, g, b;
};

constexpr std::size_t DYE_COUNT = 20;
constexpr std::size_t DYE_SHADES = 9;
using DyeShades = std::array<Rgb8, DYE_SHADES>;

// Each dye colour as nine shades from highlight to deep shadow. A gear ramp of
// a given length takes evenly spaced shades out of a window of these, so every
// ramp of one dye shows the same colour at the depth its art is painted with.
// The shades stay clear of pure black and white and keep their hue saturated
// enough to tell apart at 32 x 32 pixels on the 640 x 480 panel.
constexpr std::array<DyeShades, DYE_COUNT> DYE_COLOUR_SHADES = {{
    // 0 Bonewhite
    {{{246, 244, 234}, {226, 222, 208}, {204, 199, 184}, {180, 177, 166}, {162, 158, 146},
      {144, 140, 126}, {127, 122, 108}, {111, 105, 91}, {88, 82, 70}}},
    // 1 Hollowblue
    {{{214, 232, 246}, {176, 206, 232}, {140, 180, 218}, {108, 152, 200}, {86, 128, 180},
      {66, 104, 158}, {50, 82, 132}, {36, 60, 104}, {24, 40, 76}}},
    // 2 Petalight
    {{{255, 226, 236}, {250, 198, 216}, {240, 168, 196}, {226, 138, 174}, {206, 112, 152},
      {182, 88, 130}, {152, 66, 108}, {120, 48, 86}, {86, 32, 62}}},
    // 3 Bloodbloom
    {{{252, 160, 140}, {240, 122, 104}, {222, 88, 76}, {198, 60, 54}, {172, 46, 46},
      {146, 34, 38}, {122, 27, 33}, {98, 20, 29}, {72, 14, 22}}},
    // 4 Sunwilt
    {{{255, 244, 184}, {246, 226, 140}, {232, 204, 104}, {214, 180, 76}, {192, 154, 56},
      {166, 128, 42}, {138, 102, 32}, {108, 78, 24}, {76, 54, 18}}},
    // 5 Void-violet
    {{{222, 196, 250}, {192, 158, 236}, {164, 122, 220}, {138, 92, 200}, {116, 70, 178},
      {96, 52, 152}, {76, 38, 124}, {58, 26, 96}, {40, 16, 68}}},
    // 6 Duskblack
    {{{134, 134, 134}, {112, 112, 112}, {92, 92, 92}, {75, 75, 75}, {62, 62, 62},
      {50, 50, 50}, {41, 41, 41}, {33, 33, 33}, {24, 24, 24}}},
    // 7 Mossgold
    {{{236, 232, 150}, {212, 204, 112}, {186, 176, 82}, {160, 150, 60}, {136, 126, 46},
      {112, 104, 36}, {90, 84, 28}, {68, 64, 22}, {48, 46, 16}}},
    // 8 Verdance
    {{{190, 240, 160}, {150, 220, 120}, {112, 196, 88}, {82, 170, 66}, {60, 144, 52},
      {44, 120, 42}, {32, 96, 34}, {22, 74, 28}, {14, 52, 20}}},
    // 9 Gravemist
    {{{222, 228, 224}, {196, 204, 200}, {170, 180, 176}, {146, 156, 152}, {124, 134, 132},
      {104, 114, 112}, {84, 94, 94}, {66, 74, 76}, {48, 54, 58}}},
    // 10 Emberwane
    {{{255, 212, 150}, {252, 180, 104}, {240, 148, 68}, {222, 118, 44}, {198, 92, 32},
      {170, 70, 26}, {138, 52, 22}, {106, 38, 18}, {74, 26, 14}}},
    // 11 Wispteal
    {{{190, 246, 236}, {140, 226, 214}, {96, 202, 192}, {62, 176, 170}, {40, 150, 148},
      {28, 124, 126}, {20, 100, 104}, {14, 76, 82}, {8, 54, 60}}},
    // 12 Winestain
    {{{236, 170, 190}, {210, 128, 156}, {184, 92, 126}, {160, 64, 102}, {138, 46, 84},
      {116, 34, 70}, {94, 24, 56}, {74, 16, 44}, {54, 10, 32}}},
    // 13 Frostpetal
    {{{244, 250, 255}, {222, 236, 252}, {198, 220, 246}, {174, 202, 238}, {152, 184, 226},
      {130, 164, 212}, {110, 142, 194}, {90, 120, 172}, {70, 96, 146}}},
    // 14 Duskrose
    {{{246, 200, 196}, {226, 170, 168}, {206, 142, 144}, {184, 118, 124}, {162, 98, 108},
      {138, 80, 92}, {114, 64, 78}, {90, 50, 64}, {66, 36, 48}}},
    // 15 Copperfall
    {{{250, 196, 150}, {232, 164, 112}, {212, 134, 82}, {188, 108, 60}, {164, 88, 46},
      {138, 70, 36}, {112, 54, 28}, {86, 40, 22}, {60, 28, 16}}},
    // 16 Nightmoss
    {{{150, 184, 140}, {120, 156, 110}, {94, 130, 86}, {72, 108, 66}, {56, 90, 52},
      {44, 74, 42}, {34, 60, 34}, {26, 46, 26}, {18, 32, 18}}},
    // 17 Ambergleam
    {{{255, 230, 150}, {255, 206, 96}, {246, 178, 52}, {228, 150, 28}, {204, 126, 18},
      {176, 104, 14}, {146, 84, 12}, {114, 64, 10}, {80, 44, 8}}},
    // 18 Stormgrey
    {{{214, 220, 232}, {184, 192, 208}, {156, 166, 184}, {130, 140, 160}, {108, 118, 138},
      {90, 98, 118}, {72, 80, 98}, {56, 62, 78}, {40, 44, 58}}},
    // 19 Deepmire
    {{{120, 176, 150}, {92, 148, 124}, {70, 122, 102}, {52, 100, 84}, {40, 82, 70},
      {30, 66, 58}, {22, 52, 46}, {16, 40, 36}, {10, 28, 26}}},
}};

// The dye shop lists the leather colourways with Duskblack first; every other
// ramp follows the dye list's order.
constexpr std::array<u8, DYE_COUNT> LEATHER_DYE_ORDER = {6, 0, 1, 2, 3, 4, 5, 7, 8, 9,
                                                                   10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

enum class DyeOrder { DyeList, LeatherFirstDusk };

// A gear ramp's row length and the window of dye shades its rows sample.
struct GearRampShape {
    std::string_view name;
    u8 length;
    u8 first_shade;
    u8 last_shade;
    DyeOrder order;
};

constexpr std::array<GearRampShape, 11> GEAR_RAMP_SHAPES = {{
    {"tunic", 3, 3, 7, DyeOrder::DyeList},
    {"musketeer", 9, 0, 8, DyeOrder::DyeList},
    {"mongol-3-step", 3, 2, 6, DyeOrder::DyeList},
    {"metal", 7, 0, 8, DyeOrder::DyeList},
    {"mage", 7, 1, 8, DyeOrder::DyeList},
    {"leather", 3, 3, 7, DyeOrder::LeatherFirstDusk},
    {"japan-6-step", 6, 1, 8, DyeOrder::DyeList},
    {"japan-4-step", 7, 0, 8, DyeOrder::DyeList},
    {"esper-eye", 1, 2, 2, DyeOrder::DyeList},
    {"clothes", 5, 1, 7, DyeOrder::DyeList},
    {"bandana", 4, 2, 8, DyeOrder::DyeList},
}};

constexpr std::size_t HAIR_ROWS = 6;
constexpr std::size_t HAIR_SHADES = 5;

// Auburn, golden blonde, jet black, silver, copper red and dark brown.
constexpr std::array<std::array<Rgb8, HAIR_SHADES>, HAIR_ROWS> HAIR_COLOUR_ROWS = {{
    {{{146, 74, 43}, {130, 62, 37}, {110, 49, 29}, {88, 38, 23}, {72, 30, 18}}},
    {{{236, 200, 110}, {214, 172, 84}, {186, 140, 62}, {150, 108, 46}, {116, 80, 34}}},
    {{{70, 66, 74}, {54, 50, 58}, {40, 37, 44}, {28, 26, 32}, {18, 16, 22}}},
    {{{224, 224, 228}, {196, 196, 204}, {164, 164, 176}, {130, 130, 144}, {98, 98, 112}}},
    {{{214, 98, 46}, {190, 76, 34}, {160, 56, 26}, {126, 40, 20}, {96, 28, 16}}},
    {{{104, 72, 50}, {88, 60, 41}, {72, 48, 33}, {56, 37, 26}, {42, 27, 19}}},
}};

static_assert(DYE_COUNT <= PUNY_BUILTIN_RAMP_ROWS_AT_MOST && HAIR_ROWS <= PUNY_BUILTIN_RAMP_ROWS_AT_MOST);
static_assert(HAIR_SHADES <= PUNY_BUILTIN_RAMP_SHADES_AT_MOST);
static_assert(std::all_of(GEAR_RAMP_SHAPES.begin(), GEAR_RAMP_SHAPES.end(), [](const GearRampShape& shape) {
    return shape.length <= PUNY_BUILTIN_RAMP_SHADES_AT_MOST;
}));

PunyPixel to_pixel(Rgb8 colour)
{
    return puny_pixel(colour.r, colour.g, colour.b);
}

// Shade k of `length` spread evenly, rounded, over the shape's window.
std::size_t shade_index(const GearRampShape& shape, std::size_t k)
{
    if (shape.length < 2)
        return shape.first_shade;
    const std::size_t span = std::size_t{shape.last_shade} - shape.first_shade;
    const std::size_t steps = std::size_t{shape.length} - 1;
    return shape.first_shade + (k * span + steps / 2) / steps;
}

} // namespace

std::vector<RampRow> builtin_ramp_rows(std::string_view ramp_name)
{
    std::vector<RampRow> rows;
    if (ramp_name == "hair") {
        for (const auto& colours : HAIR_COLOUR_ROWS) {
            RampRow row;
            for (Rgb8 colour : colours)
                row.push_back(to_pixel(colour));
            rows.push_back(std::move(row));
        }
        return rows;
    }
    for (const GearRampShape& shape : GEAR_RAMP_SHAPES) {
        if (shape.name != ramp_name)
            continue;
        for (std::size_t i = 0; i < DYE_COUNT; ++i) {
            const std::size_t dye = shape.order == DyeOrder::LeatherFirstDusk ? LEATHER_DYE_ORDER[i] : i;
            RampRow row;
            for (std::size_t k = 0; k < shape.length; ++k)
                row.push_back(to_pixel(DYE_COLOUR_SHADES[dye][shade_index(shape, k)]));
            rows.push_back(std::move(row));
        }
        break;
    }
    return rows;
}

} // namespace morva
