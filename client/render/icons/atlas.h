// The item icon atlas: one image of named 16x16 cells, loaded once at start-up,
// and the drawers that scale a cell to any square size.
#pragma once

#include "client/data/strict_json.h"
#include "client/render/framebuffer.h"
#include "client/render/icons/keys.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morva {

// Every cell of the atlas is this many pixels on a side.
inline constexpr u32 ICON_CELL_SIZE = 16;

// The pixel origin of a cell in the atlas image.
struct IconCellOrigin {
    u32 x = 0;
    u32 y = 0;
    bool operator==(const IconCellOrigin&) const = default;
};

// Looks names up by view, so drawing a key the caller spelled allocates nothing.
struct IconNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

using IconCells = std::unordered_map<std::string, IconCellOrigin, IconNameHash, std::equal_to<>>;

struct IconAtlas {
    std::vector<u8> pixels; // B, G, R, A per pixel, rows top to bottom, no gap
    u32 width = 0;          // also the row stride in pixels
    u32 height = 0;
    IconCells cells; // icon name -> origin of its cell
};

// Reads "gfx/icons/icons_map.json": one object mapping each icon name to
// [column, row], stored as the origin (column * 16, row * 16). A later member
// of the same name replaces an earlier one. A cell whose origin does not fit 32
// bits lies past any image and is left out.
JsonResult<IconCells> parse_icon_map(std::string_view text);

// Reads "{root}/gfx/icons/icons.png" and its map through the asset store. Cells
// whose 16x16 square does not lie wholly inside the image are left out, so such
// an item shows its painted icon rather than pixels of its neighbours. No
// atlas at all when either file is missing or broken; the reason is logged.
std::optional<IconAtlas> read_icon_atlas(std::string_view root);

// A set-once cell for an atlas: set exactly once (to an atlas or to nothing),
// never cleared; after that any thread may read it without locks.
class IconAtlasCell {
public:
    IconAtlasCell() = default;
    ~IconAtlasCell();
    IconAtlasCell(const IconAtlasCell&) = delete;
    IconAtlasCell& operator=(const IconAtlasCell&) = delete;

    // Stores the value when the cell is still unset; otherwise the value is
    // dropped and the first one stays. True when this call set the cell.
    bool set(std::optional<IconAtlas> atlas);
    bool is_set() const { return m_slot.load(std::memory_order_acquire) != nullptr; }
    // The atlas, or null when the cell is unset or holds nothing.
    const IconAtlas* get() const;

private:
    std::atomic<std::optional<IconAtlas>*> m_slot{nullptr};
};

// Reads the atlas under the root and stores it in the cell (logging
// "[icons] atlas loaded: {width}x{height}" when it was read).
void load_icon_atlas_into(IconAtlasCell& cell, std::string_view root);

// The process-wide atlas: start-up calls this once with the asset root; a later
// call keeps the first result.
void load_icon_atlas(std::string_view root);

// The process-wide atlas, or null before loading or when loading failed.
const IconAtlas* icon_atlas();

// Draws the named cell with its top-left corner at (x, y), scaled to size x size
// with blit_scaled. True when the atlas has the key, whatever the blit drew;
// false (drawing nothing) when there is no atlas, its map is empty or the key is
// missing. The first form uses the given atlas (null: none), the second the
// process-wide one.
bool draw_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y, i32 size,
               std::string_view key);
bool draw_icon(Framebuffer& framebuffer, i32 x, i32 y, i32 size, std::string_view key);

// The same for an item's key (item_icon_key); false at once for an item without one.
bool draw_item_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                    i32 size, const Item& item);
bool draw_item_icon(Framebuffer& framebuffer, i32 x, i32 y, i32 size, const Item& item);

// A tome ability's icon: "tome.{word}.hotbar", else "tome.{word}.inv"; the
// result of the second try is returned.
bool draw_tome_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                    i32 size, TomeAbility ability);
bool draw_tome_icon(Framebuffer& framebuffer, i32 x, i32 y, i32 size,
                    TomeAbility ability);

} // namespace morva
