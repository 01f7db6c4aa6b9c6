#pragma once
// A store file as the game's code sees it: every row is read when it opens, and changes are
// written in one all-or-nothing commit. Callers keep the rows in memory and never see which
// kind of file holds them (engine/prefs/file_format.h).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/rows.h"

namespace engine::store {

struct Change {
    std::size_t table = 0;  // index into the schema's tables
    Row row;                // the row to put, replacing any row with its key; a removal needs
                            // only row[0], the key
    bool remove = false;
};

class RowStore {
  public:
    virtual ~RowStore() = default;
    /// Writes the changes in order, all or none: false (and nothing written) on failure,
    /// with LastError() saying why.
    virtual bool Commit(const std::vector<Change>& changes) = 0;
    virtual std::string LastError() const = 0;
};

struct Opened {
    std::unique_ptr<RowStore> store;     // null: this run keeps its changes in memory only
    std::vector<std::vector<Row>> rows;  // every row read, table by table in schema order
};

}  // namespace engine::store
