// Counts the program's calls of the global operator new, so that a benchmark
// can show how often its hot path allocates. It replaces operator new and
// delete: include it in one file of a benchmark program only.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace morva::bench {

// Benchmarks run on one thread, so a plain counter serves.
inline std::size_t allocation_count = 0;

} // namespace morva::bench

// The counting allocator pairs malloc with free; GCC cannot see that the pair
// is consistent once the operators are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    ++morva::bench::allocation_count;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
