// A shared memory mapping owned by one value: unmapped when the value goes away.
#pragma once

#include "model/ints.h"

#include <cstddef>
#include <utility>

namespace morva {

class MappedMemory {
public:
    MappedMemory() = default;
    MappedMemory(void* address, std::size_t length) : m_address(address), m_length(length) {}
    MappedMemory(const MappedMemory&) = delete;
    MappedMemory& operator=(const MappedMemory&) = delete;
    // Moving hands the mapping over and leaves the source empty, so exactly one value unmaps it.
    MappedMemory(MappedMemory&& other) noexcept
        : m_address(std::exchange(other.m_address, nullptr)), m_length(std::exchange(other.m_length, 0))
    {
    }
    // The mapping held before is unmapped first, and assigning a value to itself changes nothing.
    MappedMemory& operator=(MappedMemory&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_address = std::exchange(other.m_address, nullptr);
            m_length = std::exchange(other.m_length, 0);
        }
        return *this;
    }
    ~MappedMemory() { reset(); }

    // The address as bytes, null when nothing is mapped; it stays usable only while this value
    // holds the mapping.
    u8* data() const { return static_cast<u8*>(m_address); }
    std::size_t size() const { return m_length; }
    void reset();

private:
    void* m_address = nullptr;
    std::size_t m_length = 0;
};

} // namespace morva
