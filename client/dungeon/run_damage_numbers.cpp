// The run's numbers through the tile engine's drawer, a few at a time so a
// frame allocates nothing.
#include "client/dungeon/run_damage_numbers.h"

#include "client/tiles/floating_text.h"

#include <algorithm>
#include <array>

namespace morva {

void draw_rising_numbers(Framebuffer& framebuffer, std::span<const RisingNumber> numbers, f32 camera_x,
                         f32 camera_y)
{
    std::array<FloatingText, 32> batch;
    for (std::size_t first = 0; first < numbers.size(); first += batch.size()) {
        const std::size_t count = std::min(batch.size(), numbers.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            const RisingNumber& number = numbers[first + i];
            batch[i] = FloatingText{.x = number.x, .y = number.y, .value = number.value, .age = number.age,
                                    .heal = number.heal ? u8{1} : u8{0}};
        }
        draw_damage_numbers(framebuffer, std::span<const FloatingText>(batch.data(), count), camera_x, camera_y);
    }
}

} // namespace morva
