// GetInt runs every frame in places; a lookup must not build a temporary std::string.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/prefs/preference_store.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(LookupAllocationTest, ReadingAnExistingKeyDoesNotAllocate) {
    auto store = engine::PreferenceStore::InMemory();
    // Longer than any small-string buffer, so a temporary std::string would have to allocate.
    const std::string key = "a-key-long-enough-to-defeat-small-string-storage";
    store->SetInt(key, 3);
    store->SetInt("other-key-also-long-enough-to-need-the-heap-xx", 4);
    const std::string_view view = key;

    const long before = allocations.load();
    int sum = 0;
    for (int i = 0; i < 100; ++i) sum += store->GetInt(view, 0) + (store->HasKey(view) ? 1 : 0);
    const long after = allocations.load();

    EXPECT_EQ(sum, 400);
    EXPECT_EQ(after - before, 0);
}

}  // namespace
