#pragma once
// Where the game opens its saved files: the kind of file this build keeps (see
// engine/prefs/file_format.h for what happens to a damaged or busy one).
#include <string>

#include "engine/prefs/row_store.h"

namespace engine::store {

Opened OpenStore(const std::string& path, const Schema& schema);

}  // namespace engine::store
