#pragma once
// Every table of a store file keeps three copies of each row (the table itself and two copy
// indexes): however a file is read, the copies are collected here and outvoted row by row, so
// one damaged copy never decides a value.
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/rows.h"

namespace engine::store {

/// The name of a table's copy index 0 or 1.
std::string CopyIndexName(const Table& table, int copy);

/// Rows one copy of a table holds, by key; complete when it was read to its end.
struct Copy {
    std::map<std::string, std::vector<Row>> byKey;
    bool complete = false;
    /// Keeps each distinct row once; a key may come with several rows when damaged.
    void Add(Row row);
};

/// The row most copies agree on, for every key any copy holds; a row whose copies disagree,
/// that fewer than `quorum` copies vouch for, or that does not fit its columns is named in
/// badKeys. A key that most complete copies lack was made by the damage (a flipped byte in a
/// key) and is dropped silently.
void Vote(const Table& table, const std::vector<Copy>& copies, SalvagedTable& out, int quorum = 1);

}  // namespace engine::store
