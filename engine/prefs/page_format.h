#pragma once
// The page's kind of store file: the checked file of engine/prefs/checked_file.h, with no
// database engine behind it. Every row is read at open and kept in memory; a commit writes
// the whole file to "<path>.tmp", syncs it and renames it over the file, so a crash at any
// moment leaves the old file or the new one, never a mix.
#include <string>
#include <vector>

#include "engine/prefs/file_format.h"

namespace engine::store {

class PageFormat final : public FileFormat {
  public:
    Attempt TryOpen(const std::string& path, const Schema& schema) const override;
    std::vector<SalvagedTable> Salvage(const std::string& path, const Schema& schema,
                                       bool ignoreLocks) const override;
    std::vector<std::string> Companions() const override;
};

}  // namespace engine::store
