#pragma once
// Counts every heap allocation of the program, so a path that must not allocate is shown
// not to by counting. Include this header in exactly one source file of a test or
// benchmark program: it replaces the global operator new and delete.
#include <atomic>
#include <cstdlib>
#include <new>

namespace alloccount {

inline std::atomic<long long> allocations{0};

/// Allocations so far; take the difference around the code under test.
inline long long Count() {
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace alloccount

// The replacements pair malloc with free themselves; GCC cannot see that once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    alloccount::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
