/*
 * Opens saved files as SQLite, under the damage policy in OpenWith.
 */
#include "engine/prefs/open_store.h"

#include "engine/prefs/store_file.h"

namespace engine::store {

Opened OpenStore(const std::string& path, const Schema& schema) {
    return OpenWith(SqliteFormat(), path, schema);
}

}  // namespace engine::store
