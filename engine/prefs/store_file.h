#pragma once
// The SQLite file as one kind of store file (engine/prefs/file_format.h): checked in full when
// it opens (every page, and every index against its table), with a write-ahead log and a full
// sync at each commit natively.
//
// Every table also keeps two spare copies of each row as covering indexes: a full check then
// sees any damaged byte of a row, and salvage outvotes the one damaged copy.
#include <string>
#include <vector>

#include "engine/prefs/file_format.h"

namespace engine::store {

class SqliteFormat : public FileFormat {
  public:
    Attempt TryOpen(const std::string& path, const Schema& schema) const override;
    std::vector<SalvagedTable> Salvage(const std::string& path, const Schema& schema,
                                       bool ignoreLocks) const override;
    std::vector<std::string> Companions() const override;
};

}  // namespace engine::store
