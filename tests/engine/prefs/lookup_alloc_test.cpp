// GetInt runs every frame in places; a lookup must not build a temporary std::string.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/preference_store.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(LookupAllocationTest, ReadingAnExistingKeyDoesNotAllocate) {
    auto store = engine::PreferenceStore::InMemory();
    // Longer than any small-string buffer, so a temporary std::string would have to allocate.
    const std::string key = "a-key-long-enough-to-defeat-small-string-storage";
    store->SetInt(key, 3);
    store->SetInt("other-key-also-long-enough-to-need-the-heap-xx", 4);
    const std::string_view view = key;

    const long long before = alloccount::Count();
    int sum = 0;
    for (int i = 0; i < 100; ++i) sum += store->GetInt(view, 0) + (store->HasKey(view) ? 1 : 0);
    const long long after = alloccount::Count();

    EXPECT_EQ(sum, 400);
    EXPECT_EQ(after - before, 0);
}

}  // namespace
