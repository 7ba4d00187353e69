// The one ordered list of what is open in a frame loop, bottom first: the town
// and the run each derive both their input dispatch and their drawing from
// it, so the layer that takes a press is always the one drawn on top.
#pragma once

#include <array>
#include <cstddef>

namespace morva {

// `Layer` is an enumeration whose first value (zero) is the world, which lies
// under everything; `Count` is how many layers it has. Fixed room, so building
// the list every frame allocates nothing.
template <class Layer, std::size_t Count>
class FocusLayers {
public:
    void push(Layer layer)
    {
        if (m_count < m_layers.size())
            m_layers[m_count++] = layer;
    }

    const Layer* begin() const { return m_layers.data(); }
    const Layer* end() const { return m_layers.data() + m_count; }
    std::size_t size() const { return m_count; }
    Layer operator[](std::size_t k) const { return m_layers[k]; }

    // The layer drawn on top, which alone takes the frame's presses.
    Layer top() const { return m_count == 0 ? Layer{} : m_layers[m_count - 1]; }

    bool contains(Layer layer) const
    {
        for (std::size_t k = 0; k < m_count; ++k)
            if (m_layers[k] == layer)
                return true;
        return false;
    }

private:
    std::array<Layer, Count> m_layers{};
    std::size_t m_count = 0;
};

} // namespace morva
