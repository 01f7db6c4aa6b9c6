// The page keeps its saves in its own checked file (engine/prefs/page_format.h), with no
// database engine in the download. Earlier pages kept them in SQLite files under the names
// the callers still give ("prefs.sqlite"); the page's file sits beside, as "prefs.save", and
// an old file is carried into it once.
#include <string>

#include "engine/prefs/open_store.h"
#include "engine/prefs/page_format.h"
#include "engine/prefs/sqlite_migration.h"

namespace engine::store {
namespace {

/// "prefs.sqlite" -> "prefs.save", "game_services.db" -> "game_services.save".
std::string PageFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return path.substr(0, hasExtension ? dot : path.size()) + ".save";
}

}  // namespace

Opened OpenStore(const std::string& path, const Schema& schema) {
    return OpenMigrating(PageFormat(), PageFileName(path), path, schema);
}

}  // namespace engine::store
