#pragma once
// The one way the game keeps a file (the preferences, the game services' scores and
// achievements): an SQLite file checked in full when it opens. A file that fails the check
// is set aside under a name that never replaces an earlier one, and every row that can still
// be read is carried into a fresh file; a row that cannot be trusted is left out and named.
// A file that cannot be used right now (locked, unreadable, read-only) is retried, then left
// as it is while the run keeps its rows in memory, saying so. Problems are reported on
// stderr here, in one line each, so callers only look at what comes back.
//
// Every table also keeps two spare copies of each row as covering indexes: a full check then
// sees any damaged byte of a row, and salvage outvotes the one damaged copy.
#include <string>

#include "engine/prefs/rows.h"

struct sqlite3;

namespace engine::store {

struct Opened {
    sqlite3* db =
        nullptr;  // the file, or an in-memory database with what could be read; caller closes
    bool persistent = false;  // false: changes last until the process ends
};

/// Opens or creates the store at `path` (see above). db is null only if not even an
/// in-memory database could be made.
Opened Open(const std::string& path, const Schema& schema);
/// An in-memory store with the schema (a run without a data folder).
Opened OpenInMemory(const Schema& schema);

}  // namespace engine::store
