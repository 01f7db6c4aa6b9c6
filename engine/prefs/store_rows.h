#pragma once
// Rows of a store file as plain values: reading them, checking them against their columns,
// and salvaging what a damaged file still holds.
#include <string>
#include <vector>

#include "engine/prefs/row_copies.h"
#include "engine/prefs/rows.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::store {

/// "key, value": the table's columns for a SELECT or an INSERT.
std::string ColumnList(const Table& table);
/// The two covering indexes that keep spare copies of every row: 0 and 1 (CopyIndexName).
std::string CreateCopyIndexSql(const Table& table, int copy);

/// The current row of `stmt`, columns 0..n-1.
Row ReadRow(sqlite3_stmt* stmt, int n);
/// Binds the value to ?slot, and the row's values to ?1..?n.
void BindValue(sqlite3_stmt* stmt, int slot, const Value& value);
void BindRow(sqlite3_stmt* stmt, const Row& row);

/// What the file at `path` still holds, table by table (in schema order), read without
/// changing it. A table that cannot be found yields nothing. `ignoreLocks` reads a file
/// another process holds locked.
std::vector<SalvagedTable> SalvageRows(const std::string& path, const Schema& schema,
                                       bool ignoreLocks);

}  // namespace engine::store
