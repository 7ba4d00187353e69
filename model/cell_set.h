// A set of map cells kept as one sorted list of four-byte keys.
#pragma once

#include "model/ints.h"
#include "model/records/dungeon_map.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace morva {

// The cells a run marks on its map (canals, platforms, chests, breakables,
// blocked tiles). A map of 40,000 cells can list every one of them in each of
// these, so each cell costs four bytes here, where a node of a hash set cost
// about forty: 160 KB for a full list instead of 1.6 MB. Looking a cell up is a
// binary search; building from a whole list sorts it once, and a single insert
// or erase moves the keys after it.
class CellSet {
public:
    using value_type = MapCellPos;

    // Walks the cells in order of column, then row.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MapCellPos;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = MapCellPos;

        const_iterator() = default;
        explicit const_iterator(std::vector<u32>::const_iterator at) : m_at(at) {}
        MapCellPos operator*() const { return cell_of(*m_at); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        std::vector<u32>::const_iterator m_at;
    };
    using iterator = const_iterator;

    CellSet() = default;
    CellSet(std::initializer_list<MapCellPos> cells) : CellSet(of(std::vector<MapCellPos>(cells))) {}

    // The set of the listed cells, each once, sorted in one pass.
    static CellSet of(const std::vector<MapCellPos>& cells)
    {
        CellSet set;
        set.m_keys.reserve(cells.size());
        for (const MapCellPos& cell : cells)
            set.m_keys.push_back(key_of(cell));
        std::sort(set.m_keys.begin(), set.m_keys.end());
        set.m_keys.erase(std::unique(set.m_keys.begin(), set.m_keys.end()), set.m_keys.end());
        set.m_keys.shrink_to_fit();
        return set;
    }

    bool contains(MapCellPos cell) const { return std::binary_search(m_keys.begin(), m_keys.end(), key_of(cell)); }

    // Adds the cell; false when it was there already. The list grows by an
    // eighth at a time, so a full map's list never holds twice its keys.
    bool insert(MapCellPos cell)
    {
        const u32 key = key_of(cell);
        const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
        if (at != m_keys.end() && *at == key)
            return false;
        const auto offset = at - m_keys.begin();
        if (m_keys.size() == m_keys.capacity())
            m_keys.reserve(m_keys.size() + m_keys.size() / 8 + 16);
        m_keys.insert(m_keys.begin() + offset, key);
        return true;
    }

    // Takes the cell out; returns how many were taken (0 or 1).
    std::size_t erase(MapCellPos cell)
    {
        const u32 key = key_of(cell);
        const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
        if (at == m_keys.end() || *at != key)
            return 0;
        m_keys.erase(at);
        return 1;
    }

    void clear() { m_keys.clear(); }
    std::size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    // The keys the list has room for, which is what it holds in memory.
    std::size_t capacity() const { return m_keys.capacity(); }
    const_iterator begin() const { return const_iterator(m_keys.begin()); }
    const_iterator end() const { return const_iterator(m_keys.end()); }

    bool operator==(const CellSet&) const = default;

private:
    static u32 key_of(MapCellPos cell) { return (u32{cell.first} << 16) | cell.second; }
    static MapCellPos cell_of(u32 key) { return {static_cast<u16>(key >> 16), static_cast<u16>(key & 0xFFFF)}; }

    std::vector<u32> m_keys; // sorted, each once
};

} // namespace morva
