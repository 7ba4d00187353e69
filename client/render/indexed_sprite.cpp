// Turning a sprite into indices and a palette, or, past the palette, into its frames' opaque boxes of wider values.
#include "client/render/indexed_sprite.h"

#include "client/render/pixel.h"
#include "model/wire.h"

#include <algorithm>
#include <cstring>

namespace morva {

namespace {

// Words already given a place, by open addressing over a power-of-two table:
// one multiply and usually one probe a pixel. The transparent word 0 never
// needs a place, so it marks an empty slot. Once half full, later words are
// not remembered and are looked up again each time.
class WordPlaces {
public:
    static constexpr std::size_t SLOTS = 1024;

    const u8* find(u32 word) const
    {
        for (std::size_t slot = slot_of(word);; slot = (slot + 1) % SLOTS) {
            if (m_words[slot] == word)
                return &m_places[slot];
            if (m_words[slot] == 0)
                return nullptr;
        }
    }

    void remember(u32 word, u8 place)
    {
        if (m_count >= SLOTS / 2)
            return;
        std::size_t slot = slot_of(word);
        while (m_words[slot] != 0)
            slot = (slot + 1) % SLOTS;
        m_words[slot] = word;
        m_places[slot] = place;
        ++m_count;
    }

private:
    static std::size_t slot_of(u32 word) { return (word * 2654435761u) >> 22; }

    std::array<u32, SLOTS> m_words{};
    std::array<u8, SLOTS> m_places{};
    std::size_t m_count = 0;
};

// The place each word of a wide picture was given, by open addressing over a
// power-of-two table that doubles once half full: at most 131,072 slots of
// six bytes for the 65,535 colours a palette of two bytes names, where a
// node-based map would take several times as many.
class WidePlaceTable {
public:
    // The word's place, 0 until one is given: the caller writes it.
    u16& place_of(u32 word)
    {
        if (m_count * 2 >= m_words.size())
            grow();
        std::size_t slot = slot_of(word, m_words.size());
        while (m_words[slot] != 0 && m_words[slot] != word)
            slot = (slot + 1) & (m_words.size() - 1);
        if (m_words[slot] == 0) {
            m_words[slot] = word;
            m_count += 1;
        }
        return m_places[slot];
    }

private:
    static std::size_t slot_of(u32 word, std::size_t size)
    {
        return static_cast<std::size_t>(word * 2654435761u) & (size - 1);
    }

    void grow()
    {
        std::vector<u32> words(std::max<std::size_t>(1024, m_words.size() * 2), 0);
        std::vector<u16> places(words.size(), 0);
        for (std::size_t k = 0; k < m_words.size(); ++k) {
            if (m_words[k] == 0)
                continue;
            std::size_t slot = slot_of(m_words[k], words.size());
            while (words[slot] != 0)
                slot = (slot + 1) & (words.size() - 1);
            words[slot] = m_words[k];
            places[slot] = m_places[k];
        }
        m_words = std::move(words);
        m_places = std::move(places);
    }

    std::vector<u32> m_words; // 0 marks an empty slot: the clear word never needs a place
    std::vector<u16> m_places;
    std::size_t m_count = 0;
};

// Names each box's places by a byte in its frame's list, when every frame's
// list holds them; else leaves the picture as it is.
void keep_places_by_frame(WidePicture& wide)
{
    std::vector<u8> frame_indices(wide.indices.size(), 0);
    std::vector<u16> frame_places;
    std::vector<u32> frame_starts(wide.frames.size(), 0);
    // The place in the frame's list of each place of the palette, 0 while
    // the list does not hold it: reset after each frame.
    std::vector<u8> in_list(wide.palette.size(), 0);
    for (std::size_t frame = 0; frame < wide.frames.size(); ++frame) {
        const FrameBox& box = wide.frames[frame];
        const std::size_t start = frame_places.size();
        frame_starts[frame] = static_cast<u32>(start);
        frame_places.push_back(0);
        const std::size_t end = box.offset + std::size_t{box.width} * box.height;
        for (std::size_t k = box.offset; k < end; ++k) {
            const u16 place = wide.indices[k];
            if (place == 0)
                continue;
            if (in_list[place] == 0) {
                if (frame_places.size() - start >= PALETTE_SIZE)
                    return; // a frame of more colours than a byte names
                in_list[place] = static_cast<u8>(frame_places.size() - start);
                frame_places.push_back(place);
            }
            frame_indices[k] = in_list[place];
        }
        for (std::size_t k = start + 1; k < frame_places.size(); ++k)
            in_list[frame_places[k]] = 0;
    }
    frame_places.shrink_to_fit();
    wide.frame_indices = std::move(frame_indices);
    wide.frame_places = std::move(frame_places);
    wide.frame_starts = std::move(frame_starts);
    wide.indices = std::vector<u16>(); // moved over, so its block is freed
}

} // namespace

IndexedSprite index_sprite(const Sprite& sprite, WidePlaces wide_places)
{
    IndexedSprite picture;
    if (sprite.width == 0)
        return picture;
    picture.width = sprite.width;
    picture.height = static_cast<u32>(std::min<u64>(sprite.height, sprite.pixels.size() / 4 / sprite.width));
    const std::size_t count = std::size_t{picture.width} * picture.height;
    picture.indices.assign(count, 0);
    WordPlaces places;
    u32 used = 1; // place 0 is the transparent word
    u32 last_word = 0;
    u8 last_place = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const u32 word = load_pixel(sprite.pixels.data() + i * 4);
        if (colour_alpha(word) == 0)
            continue;
        // Neighbours often share a shade: the last one answers without a lookup.
        if (word != last_word || last_place == 0) {
            last_word = word;
            if (const u8* known = places.find(word)) {
                last_place = *known;
            } else if (used < PALETTE_SIZE) {
                picture.palette[used] = word;
                last_place = static_cast<u8>(used++);
                places.remember(word, last_place);
            } else {
                // A colour past the palette: the whole picture is kept wide instead.
                picture.indices = std::vector<u8>(); // moved over, so its block is freed
                picture.palette = {};
                picture.wide = wide_picture(sprite.pixels.data(), picture.width, picture.height, wide_places);
                return picture;
            }
        }
        picture.indices[i] = last_place;
    }
    return picture;
}

u64 indexed_rows(const IndexedSprite& picture)
{
    if (picture.width == 0)
        return 0;
    if (picture.is_wide())
        return picture.height;
    const u64 rows = picture.indices.size() / picture.width;
    return rows < picture.height ? rows : picture.height;
}

bool is_whole_wide_picture(const WidePicture& wide, u32 width, u32 height)
{
    if (wide.frame_columns != (u64{width} + WIDE_FRAME_SIZE - 1) / WIDE_FRAME_SIZE ||
        wide.frame_rows != (u64{height} + WIDE_FRAME_SIZE - 1) / WIDE_FRAME_SIZE ||
        wide.frames.size() != std::size_t{wide.frame_columns} * wide.frame_rows ||
        wide.palette.size() > WIDE_PALETTE_SIZE || (!wide.palette.empty() && !wide.words.empty()))
        return false;
    const int forms = (wide.indices.empty() ? 0 : 1) + (wide.frame_indices.empty() ? 0 : 1) + (wide.words.empty() ? 0 : 1);
    if (forms > 1 || (wide.by_frame() && wide.frame_starts.size() != wide.frames.size()))
        return false;
    const std::size_t values =
        wide.palette.empty() ? wide.words.size() : wide.by_frame() ? wide.frame_indices.size() : wide.indices.size();
    for (u32 row = 0; row < wide.frame_rows; ++row) {
        for (u32 column = 0; column < wide.frame_columns; ++column) {
            const FrameBox& box = wide.frame(row, column);
            const u64 frame_width = std::min<u64>(WIDE_FRAME_SIZE, width - u64{column} * WIDE_FRAME_SIZE);
            const u64 frame_height = std::min<u64>(WIDE_FRAME_SIZE, height - u64{row} * WIDE_FRAME_SIZE);
            if (u64{box.left} + box.width > frame_width || u64{box.top} + box.height > frame_height ||
                u64{box.offset} + u64{box.width} * box.height > values)
                return false;
            if (!wide.by_frame())
                continue;
            // Every place a box names lies in its frame's list.
            const std::size_t frame = std::size_t{row} * wide.frame_columns + column;
            const u64 start = wide.frame_starts[frame];
            const u64 end = frame + 1 < wide.frame_starts.size() ? wide.frame_starts[frame + 1] : wide.frame_places.size();
            if (start >= end || end > wide.frame_places.size())
                return false;
            for (u64 k = box.offset; k < u64{box.offset} + u64{box.width} * box.height; ++k)
                if (wide.frame_indices[k] >= end - start)
                    return false;
        }
    }
    // Every place named must be in the palette.
    for (const u16 place : wide.indices)
        if (place >= wide.palette.size())
            return false;
    for (const u16 place : wide.frame_places)
        if (place >= wide.palette.size())
            return false;
    return true;
}

std::size_t indexed_sprite_block_bytes(const IndexedSprite& picture)
{
    const WidePicture& wide = picture.wide;
    return static_cast<std::size_t>(held_block_bytes(picture.indices.capacity()) +
                                    held_block_bytes(u64{wide.frames.capacity()} * sizeof(FrameBox)) +
                                    held_block_bytes(u64{wide.indices.capacity()} * sizeof(u16)) +
                                    held_block_bytes(wide.frame_indices.capacity()) +
                                    held_block_bytes(u64{wide.frame_places.capacity()} * sizeof(u16)) +
                                    held_block_bytes(u64{wide.frame_starts.capacity()} * sizeof(u32)) +
                                    held_block_bytes(u64{wide.palette.capacity()} * sizeof(u32)) +
                                    held_block_bytes(u64{wide.words.capacity()} * sizeof(u32)));
}

std::vector<FrameBox> opaque_frame_boxes(const u8* pixels, u32 width, u32 height, std::size_t& pixels_boxed)
{
    const u32 columns = static_cast<u32>((u64{width} + WIDE_FRAME_SIZE - 1) / WIDE_FRAME_SIZE);
    const u32 rows = static_cast<u32>((u64{height} + WIDE_FRAME_SIZE - 1) / WIDE_FRAME_SIZE);
    std::vector<FrameBox> boxes(std::size_t{columns} * rows);
    pixels_boxed = 0;
    for (u32 row = 0; row < rows; ++row) {
        for (u32 column = 0; column < columns; ++column) {
            const u32 left = column * WIDE_FRAME_SIZE;
            const u32 top = row * WIDE_FRAME_SIZE;
            const u32 right = std::min(left + WIDE_FRAME_SIZE, width);
            const u32 bottom = std::min(top + WIDE_FRAME_SIZE, height);
            u32 min_x = right, max_x = left, min_y = bottom, max_y = top;
            for (u32 y = top; y < bottom; ++y) {
                const u8* line = pixels + std::size_t{y} * width * 4;
                for (u32 x = left; x < right; ++x) {
                    if (line[std::size_t{x} * 4 + 3] == 0)
                        continue;
                    min_x = std::min(min_x, x);
                    max_x = std::max(max_x, x + 1);
                    min_y = std::min(min_y, y);
                    max_y = std::max(max_y, y + 1);
                }
            }
            FrameBox& box = boxes[std::size_t{row} * columns + column];
            box.offset = static_cast<u32>(pixels_boxed);
            if (min_x >= max_x)
                continue;
            box.left = static_cast<u8>(min_x - left);
            box.top = static_cast<u8>(min_y - top);
            box.width = static_cast<u8>(max_x - min_x);
            box.height = static_cast<u8>(max_y - min_y);
            pixels_boxed += std::size_t{box.width} * box.height;
        }
    }
    return boxes;
}

WidePicture wide_picture(const u8* pixels, u32 width, u32 height, WidePlaces wide_places)
{
    WidePicture wide;
    std::size_t boxed = 0;
    wide.frames = opaque_frame_boxes(pixels, width, height, boxed);
    wide.frame_columns = static_cast<u32>((u64{width} + WIDE_FRAME_SIZE - 1) / WIDE_FRAME_SIZE);
    wide.frame_rows = static_cast<u32>((u64{height} + WIDE_FRAME_SIZE - 1) / WIDE_FRAME_SIZE);
    // Each box's words in turn, transparent ones as the word 0.
    wide.words.resize(boxed);
    for_each_box_row(wide.frames, wide.frame_columns, [&](u32 x, u32 y, std::size_t offset, u32 count) {
        const u8* line = pixels + (std::size_t{y} * width + x) * 4;
        for (u32 i = 0; i < count; ++i) {
            const u32 word = load_pixel(line + std::size_t{i} * 4);
            wide.words[offset + i] = colour_alpha(word) == 0 ? 0 : word;
        }
    });
    // Two bytes a pixel name the colours while a palette of 65,536 places holds them.
    WidePlaceTable places;
    std::vector<u32> palette{0};
    wide.indices.resize(wide.words.size());
    for (std::size_t i = 0; i < wide.words.size(); ++i) {
        const u32 word = wide.words[i];
        if (word == 0)
            continue;
        u16& place = places.place_of(word);
        if (place == 0) {
            if (palette.size() >= WIDE_PALETTE_SIZE) {
                wide.indices = std::vector<u16>(); // more colours still: the words themselves are kept
                return wide;
            }
            place = static_cast<u16>(palette.size());
            palette.push_back(word);
        }
        wide.indices[i] = place;
    }
    wide.words = std::vector<u32>(); // moved over, so its block is freed
    palette.shrink_to_fit();
    wide.palette = std::move(palette);
    if (wide_places == WidePlaces::ByFrame)
        keep_places_by_frame(wide);
    return wide;
}

} // namespace morva
