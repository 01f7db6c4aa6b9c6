#pragma once
// The rows of an SQLite store file read from its bytes alone, without a database engine: the
// page keeps its saves in its own format now, and this carries the saves it kept in SQLite
// files before into it.
//
// Only what the store writes is read: UTF-8 text, each table of the schema and its two copy
// indexes, each copy walked on its own and the three outvoted as a damaged file's salvage
// does. The freelist is never read. Every read is bounds-checked and every page is visited at
// most once per copy, so damage anywhere gives fewer rows (a row whose copies disagree is
// named), never a crash, a hang or a wrong value.
#include <string_view>
#include <vector>

#include "engine/prefs/rows.h"

namespace engine::store {

struct SqliteContents {
    std::vector<SalvagedTable> tables;  // schema order
    bool whole = false;  // every copy of every table read to its end, all of them agreeing
};

SqliteContents ReadSqliteFile(std::string_view bytes, const Schema& schema);

}  // namespace engine::store
