#pragma once
// The stores' own tables, as the preferences and the game services declare them, for tests
// that write or read their files below the stores.
#include "engine/prefs/preference_store.h"
#include "engine/prefs/rows.h"
#include "services/services_schema.h"

namespace storetest {

inline const engine::store::Schema& kPrefs = engine::PreferenceStore::FileSchema();
inline const engine::store::Schema& kServices = services::ServicesSchema();

}  // namespace storetest
