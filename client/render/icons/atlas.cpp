// The icon atlas: reading the image and its map, the set-once cell and the cell drawers.
#include "client/render/icons/atlas.h"
#include "model/ints.h"

#include "client/assets/image_loader.h"
#include "client/assets/text_loader.h"
#include "client/core/log.h"
#include "client/render/blit.h"
#include "client/render/set_once.h"
#include "client/render/sprite.h"

#include <limits>

namespace morva {
namespace {

// The names start with '/', and under_root appends them to the root with no separator of its own.
constexpr std::string_view ATLAS_IMAGE = "/gfx/icons/icons.png";
constexpr std::string_view ATLAS_MAP = "/gfx/icons/icons_map.json";

std::string under_root(std::string_view root, std::string_view file)
{
    std::string path;
    path.reserve(root.size() + file.size());
    path.append(root).append(file);
    return path;
}

// The origin of grid cell (column, row), or none when it does not fit 32 bits.
std::optional<IconCellOrigin> cell_origin(u32 column, u32 row)
{
    // For column ≤ LIMIT, column × ICON_CELL_SIZE ≤ the u32 maximum, because LIMIT is floored.
    constexpr u32 LIMIT = std::numeric_limits<u32>::max() / ICON_CELL_SIZE;
    if (column > LIMIT || row > LIMIT)
        return std::nullopt;
    return IconCellOrigin{column * ICON_CELL_SIZE, row * ICON_CELL_SIZE};
}

bool cell_inside(const IconCellOrigin& origin, u32 width, u32 height)
{
    // Summed in 64 bits so that an origin near the u32 limit cannot wrap into passing.
    return u64{origin.x} + ICON_CELL_SIZE <= width && u64{origin.y} + ICON_CELL_SIZE <= height;
}

// Leaves out the cells a 16x16 blit could not take from the image; returns how many.
std::size_t drop_cells_outside(IconCells& cells, u32 width, u32 height)
{
    // erase_if returns how many entries it removed; read_icon_atlas logs that count.
    return std::erase_if(cells, [&](const auto& entry) { return !cell_inside(entry.second, width, height); });
}

// The whole process reads this cell; it is never destroyed, so detached threads
// still drawing at exit find it intact.
IconAtlasCell& process_cell()
{
    // Function-local static initialisation is thread-safe, so simultaneous first calls still
    // create one cell.
    static IconAtlasCell* cell = new IconAtlasCell;
    return *cell;
}

} // namespace

JsonResult<IconCells> parse_icon_map(std::string_view text)
{
    JsonCursor cursor(text);
    const JsonEvent& open = cursor.take();
    if (open.kind != JsonEventKind::ObjectBegin)
        return unexpected(cursor.invalid_type(open, "a map of icon names to [column, row]"));
    IconCells cells;
    for (;;) {
        const JsonEvent& event = cursor.take();
        if (event.kind == JsonEventKind::ObjectEnd)
            break;
        if (event.kind != JsonEventKind::Key)
            return unexpected(cursor.invalid_type(event, "a key"));
        // The key is copied into its own string before the cursor moves on to read the pair.
        std::string name = event.text;
        auto grid = read_json_pair<read_json_u32>(cursor, "a [column, row] pair");
        if (!grid)
            return unexpected(grid.error());
        // With a repeated key the last pair wins. If that last pair overflows, any earlier entry
        // for the name is removed as well.
        if (auto origin = cell_origin(grid->first, grid->second))
            cells.insert_or_assign(std::move(name), *origin);
        else
            cells.erase(name);
    }
    // Anything after the closing brace fails the whole map.
    if (auto failure = cursor.expect_end())
        return unexpected(*failure);
    return cells;
}

std::optional<IconAtlas> read_icon_atlas(std::string_view root)
{
    // Each of the three failures logs its reason and yields no atlas; no partial atlas is
    // returned.
    auto image = load_image_asset(under_root(root, ATLAS_IMAGE));
    if (!image) {
        log_line("[icons] no icon atlas: " + image.error());
        return std::nullopt;
    }
    const std::string map_path = under_root(root, ATLAS_MAP);
    auto text = load_text_asset(map_path);
    if (!text) {
        log_line("[icons] no icon atlas: " + text.error());
        return std::nullopt;
    }
    auto cells = parse_icon_map(*text);
    if (!cells) {
        log_line("[icons] no icon atlas: " + map_path + ": " + cells.error().text());
        return std::nullopt;
    }

    IconAtlas atlas;
    atlas.width = image->width;
    atlas.height = image->height;
    atlas.pixels = convert_rgba_pixels(image->rgba);
    atlas.cells = std::move(cells).value();
    // After this step every kept cell lies wholly inside width × height, so the blit in draw_icon
    // reads only image pixels.
    if (std::size_t dropped = drop_cells_outside(atlas.cells, atlas.width, atlas.height))
        log_line("[icons] " + std::to_string(dropped) + " cells lie outside the atlas image and are left out");
    return atlas;
}

// The cell owns the optional its slot points to; a null slot deletes nothing.
IconAtlasCell::~IconAtlasCell() { delete m_slot.load(std::memory_order_acquire); }

bool IconAtlasCell::set(std::optional<IconAtlas> atlas)
{
    // A cell already set refuses, and the earlier value stays.
    if (is_set())
        return false;
    return set_once(m_slot, std::move(atlas));
}

const IconAtlas* IconAtlasCell::get() const
{
    const std::optional<IconAtlas>* slot = m_slot.load(std::memory_order_acquire);
    // Null both before any set and after a set with an empty optional, which is how a failed load
    // is stored.
    return slot != nullptr && slot->has_value() ? &**slot : nullptr;
}

void load_icon_atlas_into(IconAtlasCell& cell, std::string_view root)
{
    std::optional<IconAtlas> atlas = read_icon_atlas(root);
    if (atlas)
        log_line("[icons] atlas loaded: " + std::to_string(atlas->width) + "x" + std::to_string(atlas->height));
    // set's result is ignored, so when the cell refuses, this atlas is simply dropped.
    cell.set(std::move(atlas));
}

void load_icon_atlas(std::string_view root) { load_icon_atlas_into(process_cell(), root); }

const IconAtlas* icon_atlas() { return process_cell().get(); }

bool draw_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y, i32 size,
               std::string_view key)
{
    // An atlas with no cells is treated like no atlas.
    if (atlas == nullptr || atlas->cells.empty())
        return false;
    auto found = atlas->cells.find(key);
    if (found == atlas->cells.end())
        return false;
    // A size of zero or less draws nothing but still returns true, since the key was found.
    if (size > 0) {
        const IconCellOrigin origin = found->second;
        const auto side = static_cast<u32>(size);
        // The ICON_CELL_SIZE square is scaled to size×size at (x, y).
        blit_scaled(framebuffer, atlas->pixels, atlas->width, {origin.x, origin.y, ICON_CELL_SIZE, ICON_CELL_SIZE},
                    {x, y, side, side});
    }
    return true;
}

bool draw_icon(Framebuffer& framebuffer, i32 x, i32 y, i32 size, std::string_view key)
{
    return draw_icon(icon_atlas(), framebuffer, x, y, size, key);
}

bool draw_item_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                    i32 size, const Item& item)
{
    if (atlas == nullptr || atlas->cells.empty())
        return false;
    auto key = item_icon_key(item);
    if (!key)
        return false;
    return draw_icon(atlas, framebuffer, x, y, size, *key);
}

bool draw_item_icon(Framebuffer& framebuffer, i32 x, i32 y, i32 size, const Item& item)
{
    return draw_item_icon(icon_atlas(), framebuffer, x, y, size, item);
}

bool draw_tome_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                    i32 size, TomeAbility ability)
{
    if (atlas == nullptr || atlas->cells.empty())
        return false;
    const std::string_view word = tome_icon_name(ability);
    std::string key;
    // 12 = 5 for "tome." plus 7 for ".hotbar".
    key.reserve(word.size() + 12);
    key.append("tome.").append(word).append(".hotbar");
    if (draw_icon(atlas, framebuffer, x, y, size, key))
        return true;
    // Dropping the 7 bytes of ".hotbar" turns "tome.x.hotbar" into the fallback key "tome.x.inv".
    key.resize(key.size() - 7);
    key.append(".inv");
    return draw_icon(atlas, framebuffer, x, y, size, key);
}

bool draw_tome_icon(Framebuffer& framebuffer, i32 x, i32 y, i32 size,
                    TomeAbility ability)
{
    return draw_tome_icon(icon_atlas(), framebuffer, x, y, size, ability);
}

} // namespace morva
