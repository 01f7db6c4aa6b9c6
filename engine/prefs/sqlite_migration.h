#pragma once
// Saves an older build kept in an SQLite file, carried once into a store file of another kind:
// read without a database engine (engine/prefs/sqlite_reader.h), committed into the new file,
// then renamed "<old>.migrated", so it is kept but never read again.
#include <string>

#include "engine/prefs/file_format.h"

namespace engine::store {

/// Opens the store at `path` in `format` as OpenWith does. When that file is absent and an
/// SQLite file is at `oldPath`, its rows go into the new file first, outvoting a damaged copy
/// as a salvage does; a row that cannot be trusted starts from its default, named on stderr.
Opened OpenMigrating(const FileFormat& format, const std::string& path, const std::string& oldPath,
                     const Schema& schema);

}  // namespace engine::store
