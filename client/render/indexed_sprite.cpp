// Turning a sprite of few colours into indices and a palette.
#include "client/render/indexed_sprite.h"

#include "client/render/pixel.h"

#include <algorithm>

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

u32 channel_distance(u32 a, u32 b)
{
    u32 distance = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        const u32 x = (a >> shift) & 0xFF;
        const u32 y = (b >> shift) & 0xFF;
        distance += x > y ? x - y : y - x;
    }
    return distance;
}

u8 nearest_place(const std::array<u32, PALETTE_SIZE>& palette, u32 used, u32 word)
{
    u32 best = 1;
    for (u32 place = 2; place < used; ++place)
        if (channel_distance(palette[place], word) < channel_distance(palette[best], word))
            best = place;
    return static_cast<u8>(best);
}

} // namespace

IndexedSprite index_sprite(const Sprite& sprite)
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
                last_place = nearest_place(picture.palette, used, word);
                places.remember(word, last_place);
                ++picture.nearest_colours;
            }
        }
        picture.indices[i] = last_place;
    }
    return picture;
}

} // namespace morva
