/*
 * Hands out the process-wide preference store, or one in memory while none is set.
 */
#include "engine/prefs/preference_store.h"

namespace engine {
namespace {
// Not owned: it must outlive its use here.
PreferenceStore* current = nullptr;
}

PreferenceStore& Prefs() {
    if (current) return *current;
    static const std::unique_ptr<PreferenceStore> fallback = PreferenceStore::InMemory();
    return *fallback;
}

void SetPrefs(PreferenceStore* store) {
    current = store;
}

}  // namespace engine
