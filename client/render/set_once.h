// Process-wide cells that are set once at start-up and read without locks
// afterwards: the first value stored stays, a later one is dropped.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

namespace morva {

// Stores a new copy of `value` in `cell` unless the cell already holds one;
// true when it was stored. What is stored is never replaced, so a pointer read
// from the cell with acquire order stays valid for as long as the cell's owner
// keeps it.
template <class T>
bool set_once(std::atomic<T*>& cell, std::remove_const_t<T> value)
{
    T* fresh = new std::remove_const_t<T>(std::move(value));
    T* expected = nullptr;
    if (!cell.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
        delete fresh;
        return false;
    }
    return true;
}

} // namespace morva
